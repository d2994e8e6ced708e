#!/usr/bin/env bash
# snapshot.sh OUT.png: a picture of the saved-paths panel showing a few saved
# paths, taken in the prefix ./run sets up (DORVANE_PICTURE_PREFIX names
# another). Run after ./scripts/build.sh; scripts/pictures.sh remakes every
# picture.
set -euo pipefail
out=$(realpath -m "${1:-docs/saved-paths.png}")
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=$top/build/windows
work=$(mktemp -d /tmp/dorvane-saved-snapshot.XXXXXX)
trap 'rm -rf "$work"' EXIT
printf '"%s"\r\n' 'C:\users\Public\Pictures\harbour.jpg' 'C:\users\Public\Pictures\Smith, John\kite.jpg' \
  'D:\Music\evening.wav' 'C:\Projects\notes\list.txt' 'C:\Projects\data\authors.mdb' > "$work/save.txt"
exec "$top/scripts/with-wine.sh" "${DORVANE_PICTURE_PREFIX:-$build/run-prefix}" -- bash -c '
  set -euo pipefail
  build=$1 here=$2 out=$3 work=$4
  wine "$build/out/saved_paths_snapshot.exe" "$(winepath -w "$work")\\saved-paths.bmp" "$(winepath -w "$work")"
  mkdir -p "$(dirname "$out")"
  python3 "$here/../main_window/bmp2png.py" "$work/saved-paths.bmp" "$out"
' snapshot "$build" "$here" "$out" "$work"
