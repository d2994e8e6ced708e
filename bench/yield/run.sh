#!/usr/bin/env bash
# bench/yield/run.sh [TURNS]
#
# What one turn of the yield costs under Wine, on an empty queue and with a
# message every tenth turn, each way it can ask the queue (see
# yield_bench.cpp). Runs in the build's prefix; it builds nothing: run
# ./scripts/build.sh windows first.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/windows
[ -f "$build/out/yield_bench.exe" ] || { echo "run.sh: no yield_bench.exe; build the Windows tree first" >&2; exit 1; }
exec "$root/scripts/with-wine.sh" "$build/wineprefix" -- wine "$build/out/yield_bench.exe" "${1:-10000}"
