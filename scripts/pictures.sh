#!/usr/bin/env bash
# pictures.sh [FOLDER]: remakes every picture of the README (FOLDER, default
# docs/) as a user of ./run sees the windows: builds what is missing, then
# takes each picture in the prefix ./run sets up (build/windows/run-prefix,
# with the same fonts and Trawlbox registered as ./run registers it), on a
# virtual display of its own, so that no window of the caller's desktop
# lies over them.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/quiet-wine.sh
out=$(realpath -m "${1:-docs}")
./scripts/setup.sh
./scripts/build.sh windows
export DORVANE_PICTURE_PREFIX=$PWD/build/windows/run-prefix
env -u DISPLAY ./scripts/with-wine.sh "$DORVANE_PICTURE_PREFIX" -- bash -c '
  set -euo pipefail
  out=$1
  tests/startup/snapshot.sh "$out"
  tests/main_window/snapshot.sh "$out/main-window.png"
  tests/actions/snapshot.sh "$out/viewer.png"
  tests/saved_paths/snapshot.sh "$out/saved-paths.png"
  tests/database_panel/snapshot.sh "$out/database-panel.png"
' pictures "$out"
echo "pictures: splash, agreement, about, main-window, viewer, saved-paths and database-panel in $out"
