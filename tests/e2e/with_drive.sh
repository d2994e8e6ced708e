#!/usr/bin/env bash
# with_drive.sh WINE_RUN PREFIX LETTER FOLDER -- PROGRAM ARGS...
# Gives the Wine prefix a drive LETTER (e.g. m) on an empty FOLDER, with a
# symbolic link "zlink" in it to a folder outside the drive that holds one
# file, runs PROGRAM under Wine, and removes the drive and the folder again,
# whatever PROGRAM's outcome. Arguments @DRIVE@ are replaced by "M:".
# PROGRAM runs in a Wine session that starts after the drive is made, so it
# may wait for other Wine programs of the prefix to end first.
set -uo pipefail
wine_run=$1 prefix=$2 letter=${3,,} folder=$4
shift 4
[ "${1:-}" = "--" ] && shift

link="$prefix/dosdevices/$letter:"
if [ -e "$link" ] || [ -L "$link" ]; then
  echo "with_drive: drive $letter: already exists in $prefix; not touching it" >&2
  exit 1
fi
cleanup() {
  rm -f "$link"
  rm -rf "$folder"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

rm -rf "$folder"
mkdir -p "$folder/drive" "$folder/outside"
echo "reached through a link" > "$folder/outside/linked.txt"
ln -s ../outside "$folder/drive/zlink"
ln -s "$folder/drive" "$link"
# A running wineserver lists only the drives that were there when it started
# (file access finds a new drive at once, the drive lists do not). So the
# program starts in a new Wine session: wait for the current one to end.
WINEPREFIX=$prefix wineserver -w

drive="${letter^^}:"
args=()
for a in "$@"; do args+=("${a//@DRIVE@/$drive}"); done
"$wine_run" "${args[@]}"
