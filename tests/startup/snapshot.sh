#!/usr/bin/env bash
# snapshot.sh [FOLDER]: pictures of the splash, the agreement and the About
# box (FOLDER/splash.png, agreement.png, about.png; default docs/), taken in
# the build's Wine prefix. Run after ./scripts/build.sh.
set -euo pipefail
out=$(realpath -m "${1:-docs}")
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=$top/build/windows
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$top/scripts/with-wine.sh" "$build/wineprefix" -- bash -c '
  wine "$1" "$(winepath -w "$2")"
' snapshot "$build/out/startup_snapshot.exe" "$tmp"
for name in splash agreement about; do
  python3 "$top/tests/main_window/bmp2png.py" "$tmp/$name.bmp" "$out/$name.png"
done
