#!/usr/bin/env bash
# snapshot.sh OUT.png: a picture of the main window after a search of a small
# sample drive, taken in the prefix ./run sets up (DORVANE_PICTURE_PREFIX
# names another; Trawlbox registered there first, and unregistered
# afterwards). Run after ./scripts/build.sh; TRAWLBOX_OCX names another
# Trawlbox.ocx to register. scripts/pictures.sh remakes every picture.
set -euo pipefail
out=$(realpath -m "${1:-docs/main-window.png}")
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=$top/build/windows
prefix=${DORVANE_PICTURE_PREFIX:-$build/run-prefix}
exec "$top/scripts/with-wine.sh" "$prefix" -- bash -c '
  set -euo pipefail
  build=$1 here=$2 out=$3 ocx=$(winepath -w "$4")
  wine regsvr32 /s "$ocx"
  trap "wine regsvr32 /s /u \"$ocx\"" EXIT
  "$here/with-drive.sh" s -- bash -c "
    mkdir -p \"\$DORVANE_TEST_DRIVE_UNIX\"/{Photos/2025,Photos/2026,Music,Notes}
    for f in Photos/2025/harbour.jpg Photos/2025/lighthouse.jpg Photos/2026/garden.jpg Photos/2026/kite.jpg beach.jpg; do
      : > \"\$DORVANE_TEST_DRIVE_UNIX/\$f\"
    done
    : > \"\$DORVANE_TEST_DRIVE_UNIX/Notes/list.txt\"
    wine \"$build/out/main_window_snapshot.exe\" \"\$(winepath -w /tmp)\\\\main-window.bmp\" s: \"*.jpg\"
  "
  mkdir -p "$(dirname "$out")"
  python3 "$here/bmp2png.py" /tmp/main-window.bmp "$out"
  rm -f /tmp/main-window.bmp
' snapshot "$build" "$here" "$out" "${TRAWLBOX_OCX:-$build/bin/Trawlbox.ocx}"
