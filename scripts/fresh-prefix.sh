#!/usr/bin/env bash
# fresh-prefix.sh PREFIX ARCH: makes PREFIX anew as a Wine prefix of ARCH
# (win32 or win64), with Wine's own Tahoma, and waits until it is settled.
# The caller provides the display.
set -uo pipefail
prefix=$1 arch=$2
export WINEPREFIX=$prefix WINEARCH=$arch
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="
wineserver -k >/dev/null 2>&1 || true
rm -rf "$prefix"
mkdir -p "$(dirname "$prefix")"
wineboot -i >/dev/null 2>&1
wineserver -w
[ -f "$prefix/system.reg" ] || { echo "fresh-prefix: $prefix was not made" >&2; exit 1; }
"$(dirname "$0")/wine-fonts.sh" "$prefix"
