#!/usr/bin/env bash
# with-drive.sh LETTER -- COMMAND...
# Maps drive LETTER: of the Wine prefix to a new empty temporary folder, runs
# COMMAND with DORVANE_TEST_DRIVE=LETTER and DORVANE_TEST_DRIVE_UNIX=the folder,
# then removes the mapping and the folder, whatever COMMAND's outcome.
set -uo pipefail
letter=$1; shift
[ "${1:-}" = "--" ] && shift
: "${WINEPREFIX:?with-drive: WINEPREFIX is not set}"
link=$WINEPREFIX/dosdevices/$letter:
if [ -e "$link" ] || [ -L "$link" ]; then
  echo "with-drive: drive $letter: exists already in $WINEPREFIX" >&2
  exit 1
fi
dir=$(mktemp -d /tmp/dorvane-drive-$letter.XXXXXX)
cleanup() { rm -f "$link"; rm -rf "$dir"; }
trap cleanup EXIT
trap 'exit 130' INT TERM
ln -s "$dir" "$link"
DORVANE_TEST_DRIVE=$letter DORVANE_TEST_DRIVE_UNIX=$dir "$@"
