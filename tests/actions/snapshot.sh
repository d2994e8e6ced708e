#!/usr/bin/env bash
# snapshot.sh OUT.png: a picture of the main window with the viewer open on a
# found picture, taken in the prefix ./run sets up (DORVANE_PICTURE_PREFIX
# names another; Trawlbox registered there first, and unregistered
# afterwards). Run after ./scripts/build.sh; TRAWLBOX_OCX names another
# Trawlbox.ocx to register. scripts/pictures.sh remakes every picture.
set -euo pipefail
out=$(realpath -m "${1:-docs/viewer.png}")
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=$top/build/windows
prefix=${DORVANE_PICTURE_PREFIX:-$build/run-prefix}
exec "$top/scripts/with-wine.sh" "$prefix" -- bash -c '
  set -euo pipefail
  build=$1 top=$2 out=$3 ocx=$(winepath -w "$4")
  wine regsvr32 /s "$ocx"
  trap "wine regsvr32 /s /u \"$ocx\"" EXIT
  "$top/tests/main_window/with-drive.sh" v -- bash -c "
    wine \"$build/out/viewer_snapshot.exe\" \"\$(winepath -w /tmp)\\\\viewer.bmp\" v:
  "
  mkdir -p "$(dirname "$out")"
  python3 "$top/tests/main_window/bmp2png.py" /tmp/viewer.bmp "$out"
  rm -f /tmp/viewer.bmp
' snapshot "$build" "$top" "$out" "${TRAWLBOX_OCX:-$build/bin/Trawlbox.ocx}"
