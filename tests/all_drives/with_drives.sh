#!/usr/bin/env bash
# with_drives.sh PREFIX OCX LETTERS -- COMMAND...
# Runs COMMAND in a Wine prefix of its own (made when missing, with OCX
# registered) whose drives are C:, Z: and one drive for each of LETTERS
# (e.g. "defg"), each on a new empty folder, so that the drive count the
# program sees is exact. A capital letter is a CD drive without a disc: listed
# by the system, but its root cannot be read. DORVANE_DRIVES=LETTERS is passed
# on. The drives and folders are removed afterwards, whatever COMMAND's
# outcome.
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
cd_drives=
cleanup() {
  for l in d e f g h i j k l m n o p q r s t u v w x y; do rm -f "$prefix/dosdevices/$l:"; done
  rm -rf "$root"
  for l in $cd_drives; do wine reg delete 'HKLM\Software\Wine\Drives' /v "$l:" /f >/dev/null 2>&1; done
  WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1
}
trap cleanup EXIT
trap 'exit 130' INT TERM
# Only C: and Z: stay from before.
for l in d e f g h i j k l m n o p q r s t u v w x y; do rm -f "$prefix/dosdevices/$l:" "$prefix/dosdevices/$l::"; done
for ((i = 0; i < ${#letters}; i++)); do
  l=${letters:i:1}
  lower=${l,,}
  if [ "$l" != "$lower" ]; then
    # The drive type comes from the prefix's registry; the link leads to a
    # folder that is never made, as an empty CD drive has no root to read.
    wine reg add 'HKLM\Software\Wine\Drives' /v "$lower:" /d cdrom /f >/dev/null 2>&1 ||
      { echo "with_drives: the CD drive $lower: could not be registered" >&2; exit 1; }
    cd_drives="$cd_drives $lower"
    ln -s "$root/no-disc-$lower" "$prefix/dosdevices/$lower:"
  else
    mkdir -p "$root/$l"
    ln -s "$root/$l" "$prefix/dosdevices/$l:"
  fi
done
# A running session keeps the drive types it started with.
[ -n "$cd_drives" ] && { wineserver -k >/dev/null 2>&1; wineserver -w >/dev/null 2>&1; }
DORVANE_DRIVES=$letters "$@"
