#!/usr/bin/env bash
# bench/idle/run.sh [SECONDS [PROFILE]]
#
# CPU use of an idle Dorvane with its main window open (the 1 ms mirror, the
# 110 ms readout, the title pulse running, the fade done) and of the Wine
# processes of its session, over SECONDS (20 by default), from the user and
# system times in /proc/PID/stat. Goal: Dorvane and wineserver together under
# 2 % of one core. With PROFILE=1 a perf profile of Dorvane is taken as well,
# and its share per library printed (the readout's Windows Sockets start-ups
# must not show). It builds nothing: run ./scripts/build.sh windows first.
#
# Runs in a prefix of its own (build/windows/bench-idle-prefix) with Trawlbox
# registered and a first-use record in place, so that the start goes to the
# main window without the agreement. DORVANE_EXE names another Dorvane.exe to
# measure (an A/B comparison of two builds); FLOORS=0 leaves the floors out.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/windows
seconds=${1:-20}
profile=${2:-0}
exe=${DORVANE_EXE:-$build/bin/Dorvane.exe}
[ -f "$exe" ] || { echo "run.sh: build the Windows tree first" >&2; exit 1; }

inside() {
  set -uo pipefail
  wine regsvr32 /s "$(winepath -w "$build/bin/Trawlbox.ocx")"
  # First-use record: five lines, the date of first use last.
  mkdir -p "$WINEPREFIX/drive_c/SAVE/KV"
  printf 'Kelvarin\r\n\r\n\r\n\r\n%s\r\n' "$(LC_ALL=C date +%-m/%-d/%Y)" > "$WINEPREFIX/drive_c/SAVE/KV/kv001.txt"
  LANG=C.UTF-8 LC_ALL=C.UTF-8 wine "$exe" >/dev/null 2>&1 &
  runner=$!
  # The main window's caption is "Not Set" until a search.
  main=
  for _ in $(seq 1 240); do
    main=$(xwininfo -root -children 2>/dev/null | awk '/"Not Set": \("dorvane.exe"/ {print $1}' | head -n1)
    if [ -n "$main" ] && xwininfo -id "$main" 2>/dev/null | grep -q IsViewable; then break; fi
    main=
    sleep 0.25
  done
  [ -n "$main" ] || { echo "run.sh: the main window did not open within 60 s" >&2; kill $runner; return 1; }
  sleep 3  # the fade-in and the first ticks are over

  # The processes of this prefix's session, by their environment.
  ours() { for p in $(pgrep -f "$1" || true); do
             [ -r /proc/$p/environ ] || continue
             [ "$(cat /proc/$p/comm 2>/dev/null)" = bash ] && continue  # a shell naming it
             tr '\0' '\n' < /proc/$p/environ 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo $p
           done 2>/dev/null; }
  dorvane=$(ours 'Dorvane.exe' | head -n1)
  server=$(ours 'wineserver' | head -n1)
  others=$(for p in $(ours '\.exe'); do [ "$p" = "$dorvane" ] || [ ! -e /proc/$p ] || echo $p; done)
  ticks() { local t=0; for p in "$@"; do
              set -- $(cut -d' ' -f14,15 /proc/$p/stat 2>/dev/null || echo "0 0"); t=$((t + $1 + $2))
            done; echo $t; }
  hz=$(getconf CLK_TCK)
  d0=$(ticks $dorvane); s0=$(ticks $server); o0=$(ticks $others)
  if [ "$profile" = 1 ]; then
    perf record -q -o "$build/bench-idle.perf" -p "$dorvane" -- sleep "$seconds" >/dev/null 2>&1
  else
    sleep "$seconds"
  fi
  d1=$(ticks $dorvane); s1=$(ticks $server); o1=$(ticks $others)
  pct() { awk -v a="$1" -v b="$2" -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.2f", (b - a) / hz / s * 100 }'; }
  echo "idle main window over $seconds s (share of one core):"
  echo "  Dorvane.exe                $(pct $d0 $d1) %"
  echo "  wineserver                 $(pct $s0 $s1) %"
  echo "  together                   $(awk -v a="$(pct $d0 $d1)" -v b="$(pct $s0 $s1)" 'BEGIN { printf "%.2f", a + b }') %   (goal: under 2 %)"
  echo "  other Wine processes       $(pct $o0 $o1) %"
  if [ "$profile" = 1 ]; then
    echo "profile of Dorvane.exe by library (perf, $build/bench-idle.perf):"
    perf report -q -i "$build/bench-idle.perf" --no-children --sort dso 2>/dev/null | head -n 15
  fi
  wine taskkill /IM Dorvane.exe >/dev/null 2>&1
  wait $runner 2>/dev/null || true

  # The floors: a bare message loop woken as often as a 1 ms timer fires (every
  # 10 ms), by a system timer and by a wait with a time-out, measured the same
  # way.
  if [ "${FLOORS:-1}" != 0 ] && [ -f "$build/out/idle_timer_floor.exe" ]; then
    for mode in timer wait; do
      wineserver -w
      wine "$build/out/idle_timer_floor.exe" $mode >/dev/null 2>&1 &
      floor_runner=$!
      sleep 4
      floor=$(ours 'idle_timer_floor.exe' | head -n1)
      server=$(ours 'wineserver' | head -n1)
      f0=$(ticks $floor); s0=$(ticks $server)
      sleep "$seconds"
      f1=$(ticks $floor); s1=$(ticks $server)
      echo "floor: a bare loop woken every 10 ms by a $( [ $mode = timer ] && echo "1 ms system timer" || echo "wait's time-out"), over $seconds s:"
      echo "  idle_timer_floor.exe       $(pct $f0 $f1) %"
      echo "  wineserver                 $(pct $s0 $s1) %"
      echo "  together                   $(awk -v a="$(pct $f0 $f1)" -v b="$(pct $s0 $s1)" 'BEGIN { printf "%.2f", a + b }') %"
      wine taskkill /F /IM idle_timer_floor.exe >/dev/null 2>&1
      wait "$floor_runner" 2>/dev/null || true
    done
  fi
}
export -f inside
export build exe seconds profile FLOORS
exec "$root/scripts/with-wine.sh" "$build/bench-idle-prefix" -- bash -c inside
