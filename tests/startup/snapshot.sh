#!/usr/bin/env bash
# snapshot.sh [FOLDER]: pictures of the splash, the agreement and the About
# box (FOLDER/splash.png, agreement.png, about.png; default docs/), taken in
# the prefix ./run sets up (DORVANE_PICTURE_PREFIX names another). Run after
# ./scripts/build.sh; scripts/pictures.sh remakes every picture.
set -euo pipefail
out=$(realpath -m "${1:-docs}")
source "$(dirname "$0")/../../scripts/snapshot-lib.sh"
snapshot_enter "$@"
mkdir -p "$out"
# The agreement is pictured on a first start, which removes the first-use
# record; the prefix's own record (./run's, when it is ./run's prefix) is put
# back afterwards.
record=$snapshot_prefix/drive_c/SAVE/KV/kv001.txt
[ -f "$record" ] && cp -p "$record" "$snapshot_tmp/kv001.txt"
restore_record() {
  if [ -f "$snapshot_tmp/kv001.txt" ]; then mkdir -p "$(dirname "$record")" && cp -p "$snapshot_tmp/kv001.txt" "$record"; else rm -f "$record"; fi
}
snapshot_at_exit restore_record
snapshot_take startup_snapshot '@TMP@'
for name in splash agreement about; do
  snapshot_png "$name" "$out/$name.png"
done
