#!/usr/bin/env bash
# Start-up time of Dorvane: launch to the main window at opacity 230, against
# the inherent time of the chain's timer ticks, in the build's Wine prefix
# (it builds nothing: run ./scripts/build.sh windows first).
#
#   bench/startup/run.sh [ROUNDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/windows
[ -f "$build/out/startup_bench.exe" ] || { echo "run.sh: no startup_bench.exe; build the Windows tree first" >&2; exit 1; }
exec "$root/scripts/with-wine.sh" "$build/wineprefix" -- bash -c '
  set -euo pipefail
  "$1/scripts/url-recorder.sh" "$2/out/url_recorder.exe" "C:\\opened-urls.txt"
  wine regsvr32 /s "$(winepath -w "$2/bin/Trawlbox.ocx")"
  trap "wine regsvr32 /s /u \"\$(winepath -w \"$2/bin/Trawlbox.ocx\")\"" EXIT
  wine "$2/out/startup_bench.exe" --dorvane="$2/bin/Dorvane.exe" --rounds="$3"
' run "$root" "$build" "${1:-3}"
