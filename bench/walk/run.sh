#!/usr/bin/env bash
# bench/walk/run.sh [ROUNDS] [--listers=N] [--window=N] [--cold] [--cmd]: builds the Windows tree, makes the benchmark tree
# on the Wine C: drive of the build's prefix, registers Trawlbox.ocx there when
# it has been built (for the measurement through COM), runs walk_bench.exe and
# unregisters again. The arguments go to walk_bench.exe. Pinned to one CPU:
# taskset -c 0 bench/walk/run.sh.
set -uo pipefail
cd "$(dirname "$0")/../.."
./scripts/build.sh windows >/dev/null || exit 1
prefix=$PWD/build/windows/wineprefix
exec ./scripts/with-wine.sh "$prefix" -- bash -c '
  set -uo pipefail
  bash bench/walk/make_tree.sh "$WINEPREFIX/drive_c/bench" || exit 1
  ocx=build/windows/bin/Trawlbox.ocx
  registered=0
  if [ -f "$ocx" ] && wine regsvr32 /s "$(winepath -w "$ocx")"; then registered=1; fi
  [ $# -gt 0 ] || set -- 5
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
  wine build/windows/out/walk_bench.exe "C:\\bench" "$@"
  status=$?
  [ -n "$helper" ] && kill $helper 2>/dev/null
  [ $registered = 1 ] && wine regsvr32 /s /u "$(winepath -w "$ocx")"
  exit $status
' bench "$@"
