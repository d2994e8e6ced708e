#!/usr/bin/env bash
# snapshot.sh [FOLDER]: pictures of the splash, the agreement and the About
# box (FOLDER/splash.png, agreement.png, about.png; default docs/), taken in
# the prefix ./run sets up (DORVANE_PICTURE_PREFIX names another). Run after
# ./scripts/build.sh; scripts/pictures.sh remakes every picture.
set -euo pipefail
out=$(realpath -m "${1:-docs}")
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=$top/build/windows
prefix=${DORVANE_PICTURE_PREFIX:-$build/run-prefix}
mkdir -p "$out"
tmp=$(mktemp -d)
# The agreement is pictured on a first start, which removes the first-use
# record; the prefix's own record (./run's, when it is ./run's prefix) is put
# back afterwards.
record=$prefix/drive_c/SAVE/KV/kv001.txt
[ -f "$record" ] && cp -p "$record" "$tmp/kv001.txt"
restore() {
  if [ -f "$tmp/kv001.txt" ]; then mkdir -p "$(dirname "$record")" && cp -p "$tmp/kv001.txt" "$record"; else rm -f "$record"; fi
  rm -rf "$tmp"
}
trap restore EXIT
"$top/scripts/with-wine.sh" "$prefix" -- bash -c '
  wine "$1" "$(winepath -w "$2")"
' snapshot "$build/out/startup_snapshot.exe" "$tmp"
for name in splash agreement about; do
  python3 "$top/tests/main_window/bmp2png.py" "$tmp/$name.bmp" "$out/$name.png"
done
