#!/usr/bin/env bash
# pictures.sh [--dpi N] [FOLDER]: remakes every picture of the README
# (FOLDER, default docs/) as a user of ./run sees the windows: builds what is
# missing, then takes each picture in the prefix ./run sets up
# (build/windows/run-prefix, with the same fonts and Trawlbox registered as
# ./run registers it), on a virtual display of its own, so that no window of
# the caller's desktop lies over them. Each program pictured runs from C:\ of
# the prefix, as the release's README tells a user to place it.
# --dpi N takes them at N pixels to the inch instead (120, 144, 192), in a
# prefix of that resolution of its own (build/windows/pictures-prefix-N).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/quiet-wine.sh
dpi=
if [ "${1:-}" = --dpi ]; then dpi=$2; shift 2; fi
out=$(realpath -m "${1:-docs}")
./scripts/setup.sh
./scripts/build.sh windows
export DORVANE_PICTURE_PREFIX=$PWD/build/windows/run-prefix
if [ -n "$dpi" ]; then
  DORVANE_PICTURE_PREFIX=$PWD/build/windows/pictures-prefix-$dpi
  # A screen as much larger as the windows are, so that each lies on it whole.
  export DORVANE_XVFB_SCREEN=$((1280 * dpi / 96))x$((1024 * dpi / 96))x24
fi
env -u DISPLAY DORVANE_PICTURE_DPI="$dpi" ./scripts/with-wine.sh "$DORVANE_PICTURE_PREFIX" -- bash -c '
  set -euo pipefail
  out=$1
  if [ -n "$DORVANE_PICTURE_DPI" ]; then
    wine reg add "HKCU\\Control Panel\\Desktop" /v LogPixels /t REG_DWORD /d "$DORVANE_PICTURE_DPI" /f >/dev/null
    wineserver -w
  fi
  tests/startup/snapshot.sh "$out"
  tests/main_window/snapshot.sh "$out/main-window.png"
  tests/actions/snapshot.sh "$out/viewer.png"
  tests/saved_paths/snapshot.sh "$out/saved-paths.png"
  tests/database_panel/snapshot.sh "$out/database-panel.png"
' pictures "$out"
echo "pictures: splash, agreement, about, main-window, viewer, saved-paths and database-panel in $out"
