#!/usr/bin/env bash
# register.sh WINE_RUN OCX [/u]: registers (or with /u unregisters) the control
# in the Wine prefix that WINE_RUN uses.
set -uo pipefail
wine_run=$1 ocx=$2 mode=${3:-}
[ -f "$ocx" ] || { echo "register: $ocx is missing" >&2; exit 1; }
path=$("$wine_run" winepath -w "$ocx" | tr -d '\r')
"$wine_run" regsvr32 /s $mode "$path"
