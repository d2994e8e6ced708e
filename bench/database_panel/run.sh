#!/usr/bin/env bash
# The Database Information report on a 100,000-row table through the
# database panel, shown under Wine, against jetdump.exe export of the same
# table, on the build's Windows tree (it builds nothing: run
# ./scripts/build.sh windows first).
#
#   bench/database_panel/run.sh [ROUNDS [ROWS [none]]]
#
# With "none" no author matches the report's query: the rounds show how long
# the event loop waited at most while the report read every row.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/windows
rounds=${1:-5}
rows=${2:-100000}
mode=${3:-}
for f in "$build/out/panel_report_bench.exe" "$build/bin/jetdump.exe"; do
  [ -f "$f" ] || { echo "run.sh: $f is missing; build the Windows tree first" >&2; exit 1; }
done
exec "$root/scripts/with-wine.sh" "$build/wineprefix" -- bash -c '
  LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8 wine "$1" "$(winepath -w "$2")" "$3" "$4" $5
' bench "$build/out/panel_report_bench.exe" "$build/bin/jetdump.exe" "$rows" "$rounds" "$mode"
