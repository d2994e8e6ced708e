#!/usr/bin/env bash
# snapshot.sh OUT.png: a picture of the main window with the database panel
# after a search for *.mdb on a small sample drive, a Select on the first
# result and a Database Information report, taken in the prefix ./run sets
# up (DORVANE_PICTURE_PREFIX names another; Trawlbox registered there first,
# and unregistered afterwards). Run after ./scripts/build.sh; SAMPLE_MDB
# names the file searched for (default: the shared fixture nwind.mdb).
# scripts/pictures.sh remakes every picture.
set -euo pipefail
out=$(realpath -m "${1:-docs/database-panel.png}")
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=$top/build/windows
prefix=${DORVANE_PICTURE_PREFIX:-$build/run-prefix}
sample=$(realpath "${SAMPLE_MDB:-$top/../shared/fixtures/mdb/nwind.mdb}")
exec "$top/scripts/with-wine.sh" "$prefix" -- bash -c '
  set -euo pipefail
  build=$1 here=$2 out=$3 ocx=$(winepath -w "$4") sample=$5
  wine regsvr32 /s "$ocx"
  trap "wine regsvr32 /s /u \"$ocx\"" EXIT
  "$here/../main_window/with-drive.sh" s -- bash -c "
    mkdir -p \"\$DORVANE_TEST_DRIVE_UNIX\"/Office/Sales
    cp \"$sample\" \"\$DORVANE_TEST_DRIVE_UNIX/Office/Sales/Northwind.mdb\"
    cp \"$build/bin/ADODEMO.MDB\" \"$build/out/ADODEMO.MDB\"
    wine \"$build/out/database_snapshot.exe\" \"\$(winepath -w /tmp)\\\\database-panel.bmp\" s:
    rm -f \"$build/out/ADODEMO.MDB\"
  "
  mkdir -p "$(dirname "$out")"
  python3 "$here/../main_window/bmp2png.py" /tmp/database-panel.bmp "$out"
  rm -f /tmp/database-panel.bmp
' snapshot "$build" "$here" "$out" "${TRAWLBOX_OCX:-$build/bin/Trawlbox.ocx}" "$sample"
