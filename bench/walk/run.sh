#!/usr/bin/env bash
# bench/walk/run.sh [x86|x64|both] [ROUNDS] [--listers=N] [--window=N] [--cold] [--cmd] [--chain]:
# builds the Windows tree, makes the benchmark tree on the Wine C: drive of
# each prefix, registers Trawlbox.ocx there when it has been built (for the
# measurement through COM), runs walk_bench.exe and unregisters again. Every
# argument but the width goes to walk_bench.exe. x86 is the 32-bit control and
# walker in the build's 32-bit prefix; x64 the 64-bit ones in the 64-bit tree's
# prefix (made if missing); both (the default) runs x86, then x64, and puts
# their ratios side by side. Pinned to one CPU: taskset -c 0 bench/walk/run.sh x86.
# --chain walks the two 120-deep chains of make_chain.sh (C:\chain) instead:
# every level named alike against every level named apart, and the floor.
set -uo pipefail
cd "$(dirname "$0")/../.."
which=both
case "${1:-}" in x86|x64|both) which=$1; shift ;; esac
[ $# -gt 0 ] || set -- 5
./scripts/build.sh windows >/dev/null || exit 1
prefix32=$PWD/build/windows/wineprefix
# A prefix of its own, apart from the tests' (made anew by every test run).
prefix64=$PWD/build/windows/x64/bench-prefix
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# bench_in PREFIX LOADER OCX EXE REGSVR32 ARGS...: one run of walk_bench in PREFIX.
bench_in() {
  ./scripts/with-wine.sh "$1" -- bash -c '
    set -uo pipefail
    loader=$1 ocx=$2 exe=$3 regsvr32=$4
    shift 4
    bash bench/walk/make_tree.sh "$WINEPREFIX/drive_c/bench" || exit 1
    bash bench/walk/make_chain.sh "$WINEPREFIX/drive_c/chain" || exit 1
    folder="C:\\bench"
    case " $* " in *" --chain "*) folder="C:\\chain" ;; esac
    registered=0
    if [ -f "$ocx" ] && "$loader" "$regsvr32" /s "$(winepath -w "$ocx")"; then registered=1; fi
    # --cold: the page cache is dropped on request (a Wine program cannot).
    helper=
    request=$WINEPREFIX/drive_c/walk-bench-drop-request
    case " $* " in *" --cold "*)
      if [ -w /proc/sys/vm/drop_caches ]; then
        (while kill -0 $$ 2>/dev/null; do
           if [ -e "$request" ]; then sync; echo 3 > /proc/sys/vm/drop_caches; rm -f "$request"; fi
           sleep 0.01
         done) &
        helper=$!
      fi ;;
    esac
    "$loader" "$exe" "$folder" "$@"
    status=$?
    [ -n "$helper" ] && kill $helper 2>/dev/null
    [ $registered = 1 ] && "$loader" "$regsvr32" /s /u "$(winepath -w "$ocx")"
    exit $status
  ' bench "${@:2}"
}

status=0
if [ "$which" != x64 ]; then
  echo "== x86: 32-bit control and walker, 32-bit prefix"
  bench_in "$prefix32" wine build/windows/bin/Trawlbox.ocx build/windows/out/walk_bench.exe regsvr32 "$@" |
    tee -a "$log" || status=1
fi
if [ "$which" != x86 ]; then
  wine64=$(command -v wine64 || echo /usr/lib/wine/wine64)
  echo "== x64: 64-bit control and walker, 64-bit prefix"
  DORVANE_WINEARCH=win64 bench_in "$prefix64" "$wine64" build/windows/bin/x64/Trawlbox.ocx \
    build/windows/x64/out/walk_bench.exe 'C:\windows\system32\regsvr32.exe' "$@" |
    tee -a "$log" || status=1
fi
if [ "$which" = both ]; then
  echo
  echo "SearchFile through COM against the bare walker of the same width (ratio medians, lister on / off):"
  for width in on off; do
    grep -E "^  \(b\)  SearchFile through COM, lister $width " "$log" | sed -E 's/.*ratio median ([0-9.]+).*/\1/' |
      paste -sd' ' | awk -v w="$width" '{ printf "  lister %-3s x86 %s    x64 %s\n", w, $1, $2 }'
  done
fi
exit $status
