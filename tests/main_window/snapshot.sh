#!/usr/bin/env bash
# snapshot.sh OUT.png: a picture of the main window after a search of a small
# sample drive, taken in the prefix ./run sets up (DORVANE_PICTURE_PREFIX
# names another; Trawlbox registered there first, and unregistered
# afterwards). Run after ./scripts/build.sh; TRAWLBOX_OCX names another
# Trawlbox.ocx to register. scripts/pictures.sh remakes every picture.
set -euo pipefail
out=$(realpath -m "${1:-docs/main-window.png}")
source "$(dirname "$0")/../../scripts/snapshot-lib.sh"
snapshot_enter --search s "$@"
drive=$DORVANE_TEST_DRIVE_UNIX
mkdir -p "$drive"/{Photos/2025,Photos/2026,Music,Notes}
for f in Photos/2025/harbour.jpg Photos/2025/lighthouse.jpg Photos/2026/garden.jpg Photos/2026/kite.jpg \
    beach.jpg Notes/list.txt; do
  : > "$drive/$f"
done
snapshot_take main_window_snapshot '@TMP@\main-window.bmp' s: '*.jpg'
snapshot_png main-window "$out"
