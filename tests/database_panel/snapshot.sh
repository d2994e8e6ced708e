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
source "$(dirname "$0")/../../scripts/snapshot-lib.sh"
sample=$(realpath "${SAMPLE_MDB:-$snapshot_top/../shared/fixtures/mdb/nwind.mdb}")
snapshot_enter --search s "$@"
mkdir -p "$DORVANE_TEST_DRIVE_UNIX/Office/Sales"
cp "$sample" "$DORVANE_TEST_DRIVE_UNIX/Office/Sales/Northwind.mdb"
# The report reads ADODEMO.MDB beside the program, for the moment it runs.
adodemo=$snapshot_build/out/ADODEMO.MDB
remove_adodemo() { rm -f "$adodemo"; }
snapshot_at_exit remove_adodemo
cp "$snapshot_build/bin/ADODEMO.MDB" "$adodemo"
snapshot_take database_snapshot '@TMP@\database-panel.bmp' s:
remove_adodemo
snapshot_png database-panel "$out"
