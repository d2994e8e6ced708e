#!/usr/bin/env bash
# Benchmark of a whole search in Dorvane against the floor walker and Wine's
# "cmd /c dir /s /b", on the build's Windows tree (it builds nothing: run
# ./scripts/build.sh windows first).
#
#   bench/search/run.sh [ROUNDS [PATTERN EXPECTED]]
#
# ROUNDS is 5 unless given. Each round measures the search with Trawlbox's
# lister on and off, in alternating order, each in a Dorvane started for it:
# the floor walk and at once the whole search. BENCH_CMD=1 adds Wine's
# "cmd /c dir /s /b" after each, and BENCH_POLL=MS sets how often the summary
# box is looked for (20 ms).
#
# PATTERN is "*" and a suffix ("*.txt", the default, matches 8,000 files;
# "*.zzz" none, which leaves the results list out of the measurement).
#
# The tree (2,221 folders, 40,000 files, 8,000 of them "*.txt", the walk
# benchmark's layout) is made once in build/windows/bench-search-tree and kept
# for later runs. For the run it is
# drive N: of the build's prefix; Trawlbox is registered there when it is not
# already, and both are undone afterwards.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/windows
rounds=${1:-5}
pattern=${2:-*.txt}
expected=${3:-8000}
[ -f "$build/out/search_bench.exe" ] || { echo "run.sh: no search_bench.exe; build the Windows tree first" >&2; exit 1; }
dorvane_arg=--dorvane=$build/bin/Dorvane.exe
if [ ! -f "$build/bin/Dorvane.exe" ] || [ ! -f "$build/bin/Trawlbox.ocx" ]; then
  echo "run.sh: Dorvane.exe or Trawlbox.ocx is not built; measuring the references only" >&2
  dorvane_arg=
fi

tree=$build/bench-search-tree
bash "$root/bench/walk/make_tree.sh" "$tree" >&2

prefix=$build/wineprefix
inside() {
  set -uo pipefail
  link=$WINEPREFIX/dosdevices/n:
  if [ -e "$link" ] || [ -L "$link" ]; then echo "run.sh: drive n: is in use in $WINEPREFIX" >&2; return 1; fi
  # The drive comes first: a running wineserver lists only the drives that
  # were there when it started, so the session starts after it is made.
  ln -s "$tree" "$link"
  trap 'rm -f "$link"' EXIT
  wineserver -w
  clsid='{CF35656B-6EDF-43D3-B463-6F20D3398EEE}'
  registered=1
  [ -z "$dorvane_arg" ] || { wine reg query "HKCR\\CLSID\\$clsid\\InprocServer32" >/dev/null 2>&1 || registered=0; }
  ocx=
  [ $registered -eq 1 ] || ocx=$(winepath -w "$build/bin/Trawlbox.ocx" | tr -d "\r")
  undo() {
    rm -f "$link"
    [ $registered -eq 1 ] || wine regsvr32 /s /u "$ocx"
  }
  trap undo EXIT
  [ $registered -eq 1 ] || wine regsvr32 /s "$ocx"
  LANG=C.UTF-8 LC_ALL=C.UTF-8 wine "$build/out/search_bench.exe" ${dorvane_arg:+"$dorvane_arg"} --drive=N: \
    --pattern="$pattern" --expect="$expected" --rounds="$rounds" ${BENCH_POLL:+--poll=$BENCH_POLL} ${BENCH_CMD:+--cmd}
}
export -f inside
export build tree rounds pattern expected dorvane_arg BENCH_POLL BENCH_CMD
exec "$root/scripts/with-wine.sh" "$prefix" -- bash -c inside
