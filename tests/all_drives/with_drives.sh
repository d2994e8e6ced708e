#!/usr/bin/env bash
# with_drives.sh PREFIX OCX LETTERS -- COMMAND...
# Runs COMMAND in a Wine prefix of its own (made when missing, with OCX
# registered) whose drives are C:, Z: and one drive for each of LETTERS
# (e.g. "defg"), each on a new empty folder, so that the drive count the
# program sees is exact. DORVANE_DRIVES=LETTERS is passed on. The drives and
# folders are removed afterwards, whatever COMMAND's outcome.
# The prefix is for these tests alone: its Wine session is ended before the
# drives are made (a running session lists only the drives it started with).
set -uo pipefail
prefix=$1 ocx=$2 letters=$3
shift 3
[ "${1:-}" = "--" ] && shift
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$(dirname "$prefix")"
  wineboot -i >/dev/null 2>&1 || { echo "with_drives: wineboot failed" >&2; exit 1; }
fi
"$(dirname "$0")/../../scripts/wine-fonts.sh" "$prefix"
if [ -f "$ocx" ]; then
  wine regsvr32 /s "$(winepath -w "$ocx")" || { echo "with_drives: regsvr32 failed" >&2; exit 1; }
fi
wineserver -k >/dev/null 2>&1
wineserver -w >/dev/null 2>&1

root=$(mktemp -d /tmp/dorvane-drives.XXXXXX)
cleanup() {
  for l in d e f g h i j k l m n o p q r s t u v w x y; do rm -f "$prefix/dosdevices/$l:"; done
  rm -rf "$root"
  WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1
}
trap cleanup EXIT
trap 'exit 130' INT TERM
# Only C: and Z: stay from before.
for l in d e f g h i j k l m n o p q r s t u v w x y; do rm -f "$prefix/dosdevices/$l:" "$prefix/dosdevices/$l::"; done
for ((i = 0; i < ${#letters}; i++)); do
  l=${letters:i:1}
  mkdir -p "$root/$l"
  ln -s "$root/$l" "$prefix/dosdevices/$l:"
done
DORVANE_DRIVES=$letters "$@"
