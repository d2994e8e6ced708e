#!/usr/bin/env bash
# snapshot.sh OUT.png: a picture of the main window with the viewer open on a
# found picture, taken in the prefix ./run sets up (DORVANE_PICTURE_PREFIX
# names another; Trawlbox registered there first, and unregistered
# afterwards). Run after ./scripts/build.sh; TRAWLBOX_OCX names another
# Trawlbox.ocx to register. scripts/pictures.sh remakes every picture.
set -euo pipefail
out=$(realpath -m "${1:-docs/viewer.png}")
source "$(dirname "$0")/../../scripts/snapshot-lib.sh"
snapshot_enter --search v "$@"
snapshot_take viewer_snapshot '@TMP@\viewer.bmp' v:
snapshot_png viewer "$out"
