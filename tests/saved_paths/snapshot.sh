#!/usr/bin/env bash
# snapshot.sh OUT.png: a picture of the saved-paths panel showing a few saved
# paths, taken in the prefix ./run sets up (DORVANE_PICTURE_PREFIX names
# another). Run after ./scripts/build.sh; scripts/pictures.sh remakes every
# picture.
set -euo pipefail
out=$(realpath -m "${1:-docs/saved-paths.png}")
source "$(dirname "$0")/../../scripts/snapshot-lib.sh"
snapshot_enter "$@"
printf '"%s"\r\n' 'C:\users\Public\Pictures\harbour.jpg' 'C:\users\Public\Pictures\Smith, John\kite.jpg' \
  'D:\Music\evening.wav' 'C:\Projects\notes\list.txt' 'C:\Projects\data\authors.mdb' > "$snapshot_tmp/save.txt"
snapshot_take saved_paths_snapshot '@TMP@\saved-paths.bmp' '@TMP@'
snapshot_png saved-paths "$out"
