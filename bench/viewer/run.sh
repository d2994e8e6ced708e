#!/usr/bin/env bash
# bench/viewer/run.sh [RUNS] [WIDTH HEIGHT]: builds the Windows tree's viewer
# benchmark and runs it under Wine in the build's prefix, on a virtual display
# when there is none.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --build build/windows --target viewer_bench >/dev/null
exec ./scripts/with-wine.sh "$PWD/build/windows/wineprefix" -- build/windows/wine-run build/windows/out/viewer_bench.exe "$@"
