#!/usr/bin/env bash
# bench/readout/run.sh [CALLS]: builds the Windows tree's readout benchmark and
# runs it under Wine in the build's prefix.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --build build/windows --target readout_bench >/dev/null
exec ./scripts/with-wine.sh "$PWD/build/windows/wineprefix" -- build/windows/wine-run build/windows/out/readout_bench.exe "${1:-2000}"
