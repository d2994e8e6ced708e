#!/usr/bin/env bash
# drives_prefix.sh OCX
# Makes the all-drives tests' own Wine prefix WINEPREFIX when it is missing,
# with the project's fonts and OCX registered, and ends its Wine session; each
# run then sets the prefix's drives (tests/support/with_drives.sh --only).
set -uo pipefail
ocx=$1
: "${WINEPREFIX:?drives_prefix: WINEPREFIX is not set}"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  wineboot -i >/dev/null 2>&1 || { echo "drives_prefix: wineboot failed" >&2; exit 1; }
fi
"$(dirname "$0")/../../scripts/wine-fonts.sh" "$WINEPREFIX"
if [ -f "$ocx" ]; then
  wine regsvr32 /s "$(winepath -w "$ocx")" || { echo "drives_prefix: regsvr32 failed" >&2; exit 1; }
fi
wineserver -k >/dev/null 2>&1
wineserver -w >/dev/null 2>&1
exit 0
