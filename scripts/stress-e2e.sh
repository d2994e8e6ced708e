#!/usr/bin/env bash
# stress-e2e.sh [--lanes N] [--rounds N] [--big-rounds N] [--cpus LIST]
#               [--busy N] [--nice N] [--minutes M] [--out DIR]
# Runs the end-to-end programs over and over under load, to catch a stall of
# Dorvane: LANES lanes side by side, each in a Wine prefix, on a display and
# with a copy of the program of its own, each running ROUNDS rounds of the
# e2e, database, files and start-up suites and BIG-ROUNDS searches of
# 33,000 files (tests/e2e/big_search_e2e.cpp); BUSY busy loops load the
# CPUs meanwhile; with --cpus all of it (lanes, their Wine servers and the
# busy loops) is squeezed onto those CPUs with taskset; --nice gives the
# lanes that niceness against the loops (the scheduler's autogroup niceness:
# each lane and each loop is a session of its own). --minutes stops starting
# new rounds after M minutes.
#
# The driver's hang watch fails a run whose program leaves a window
# unanswered for 10 s and saves every thread's stack as
# OUT/laneN/hang-*.txt. Each run's output is OUT/laneN/RUN-ROUND.log; the
# summary at the end counts the runs, the failures and the stacks found.
# Wine's own report of a lock waited on for long ("err:sync:...", the only
# Wine messages let through unless WINEDEBUG says otherwise) is counted too.
# Not part of ./test. Needs a built tree (scripts/build.sh).
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build/windows
lanes=3 rounds=3 big_rounds=3 cpus="" busy=0 nice=0 minutes=0 out=$root/build/stress

if [ "${1:-}" = "--lane-body" ]; then
  # One lane, inside its own with-wine.sh session: WINEPREFIX, DISPLAY set.
  n=$2 dir=$3 rounds=$4 big_rounds=$5 deadline=$6
  prefix=$WINEPREFIX
  wine_run=$build/wine-run
  dorvane=$dir/bin/Dorvane.exe
  wine regsvr32 /s "$(winepath -w "$dir/bin/Trawlbox.ocx" | tr -d '\r')"
  wineserver -w
  scripts/url-recorder.sh "$build/out/url_recorder.exe" 'C:\opened-urls.txt'
  wineserver -w
  run() {  # NAME ROUND LOCALE COMMAND...
    local name=$1 round=$2 locale=$3; shift 3
    local log=$dir/$name-$round.log start=$SECONDS rc
    LANG=$locale LC_ALL=$locale timeout -k 10 1200 "$@" >"$log" 2>&1
    rc=$?
    if [ $rc -eq 124 ] || [ $rc -eq 137 ]; then
      echo "*** stress-e2e: the run outlasted 20 minutes and was stopped" >>"$log"
      wineserver -k
    fi
    local hang=no
    grep -q '^\*\*\* HANG' "$log" && hang=yes
    echo "lane=$n round=$round run=$name rc=$rc hang=$hang seconds=$((SECONDS - start))" | tee -a "$dir/results.txt"
  }
  for round in $(seq 1 "$rounds"); do
    if [ "$deadline" -gt 0 ] && [ "$(date +%s)" -ge "$deadline" ]; then break; fi
    run e2e "$round" C.UTF-8 bash tests/support/with_drives.sh --new-session --link-out m -- \
      "$wine_run" "$build/out/e2e_test.exe" --dorvane="$dorvane" --drive=M:
    run database_e2e "$round" C.UTF-8 bash tests/support/with_drives.sh --new-session --link-out o -- \
      "$wine_run" "$build/out/database_e2e_test.exe" --dorvane="$dorvane" --drive=O:
    run files_e2e "$round" C.UTF-8 bash tests/support/with_drives.sh --new-session --link-out p -- \
      "$wine_run" "$build/out/files_e2e_test.exe" --dorvane="$dorvane" --drive=P:
    run startup_e2e "$round" en_US.UTF-8 "$wine_run" "$build/out/startup_e2e.exe" \
      --gtest_filter=-*ReadOnly* --dorvane="$dorvane"
    wineserver -w
    run big_search "$round" C.UTF-8 "$wine_run" "$build/out/big_search_e2e.exe" \
      --dorvane="$dorvane" --drive=Q: --flat-drive=R: --rounds="$big_rounds"
    wineserver -w
  done
  exit 0
fi

while [ $# -gt 0 ]; do
  case "$1" in
    --lanes) lanes=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --big-rounds) big_rounds=$2; shift 2 ;;
    --cpus) cpus=$2; shift 2 ;;
    --busy) busy=$2; shift 2 ;;
    --nice) nice=$2; shift 2 ;;
    --minutes) minutes=$2; shift 2 ;;
    --out) out=$(realpath -m "$2"); shift 2 ;;
    *) sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2 ;;
  esac
done

for f in bin/Dorvane.exe bin/Trawlbox.ocx bin/ADODEMO.MDB symbols/Trawlbox.ocx wine-run \
         out/e2e_test.exe out/database_e2e_test.exe out/files_e2e_test.exe out/startup_e2e.exe \
         out/big_search_e2e.exe out/url_recorder.exe; do
  [ -e "$build/$f" ] || { echo "stress-e2e: $build/$f is missing: build first (scripts/build.sh)" >&2; exit 1; }
done

pin=()
[ -n "$cpus" ] && pin=(taskset -c "$cpus")
mkdir -p "$out"

# The 33,000 files, laid out once from the Linux side: in 33 folders of
# 1,000 for drive Q:, and in one folder for drive R:.
tree=$out/tree33k flat=$out/flat33k
if [ ! -f "$tree/d32/f999.txt" ] || [ ! -f "$flat/flat/f32999.txt" ]; then
  python3 - "$tree" "$flat" <<'EOF'
import os, sys
def make(folder, names):
    os.makedirs(folder, exist_ok=True)
    for name in names:
        with open(os.path.join(folder, name), "w") as out:
            out.write("x")
for d in range(33):
    make(os.path.join(sys.argv[1], "d%02d" % d), ["f%03d.txt" % f for f in range(1000)])
make(os.path.join(sys.argv[2], "flat"), ["f%05d.txt" % f for f in range(33000)])
EOF
fi

# One prefix made (with its fonts), then copied for every lane.
base=$out/base-prefix
if [ ! -f "$base/system.reg" ]; then
  env -u DISPLAY scripts/with-wine.sh "$base" -- true || { echo "stress-e2e: no prefix" >&2; exit 1; }
fi

busy_file=$out/busy-pids
: >"$busy_file"
lane_pids=()
stop_all() {
  while read -r p; do kill "$p" 2>/dev/null; done <"$busy_file"
  for p in "${lane_pids[@]}"; do kill -- "-$p" 2>/dev/null; done
}
trap stop_all EXIT
trap 'exit 130' INT TERM
# Each busy loop in a session of its own: with the scheduler's autogroups
# (sched_autogroup_enabled) a session shares the CPU as one, so loops in one
# session would take no more from a lane than a single loop.
for _ in $(seq 1 "$busy"); do
  setsid "${pin[@]}" bash -c 'echo $$ >>"$1"; while :; do :; done' busy "$busy_file" &
done

deadline=0
[ "$minutes" -gt 0 ] && deadline=$(( $(date +%s) + minutes * 60 ))
echo "stress-e2e: $lanes lanes x $rounds rounds (big search x $big_rounds), busy loops $busy," \
     "CPUs ${cpus:-all}, lanes' niceness $nice, output in $out"
for n in $(seq 1 "$lanes"); do
  dir=$out/lane$n
  rm -rf "$dir"
  mkdir -p "$dir/bin" "$dir/symbols"
  cp "$build/bin/Dorvane.exe" "$build/bin/Trawlbox.ocx" "$build/bin/ADODEMO.MDB" "$dir/bin/"
  cp "$build/symbols/Trawlbox.ocx" "$dir/symbols/"
  cp -a "$base" "$dir/prefix"
  ln -s "$tree" "$dir/prefix/dosdevices/q:"
  ln -s "$flat" "$dir/prefix/dosdevices/r:"
  # Each lane in a process group of its own, so that it can be stopped whole.
  setsid env -u DISPLAY WINEPREFIX="$dir/prefix" DORVANE_HANG_DUMPS="$dir" WINEDEBUG="${WINEDEBUG:--all,err+sync}" \
    "${pin[@]}" bash -c 'echo "$0" >/proc/self/autogroup 2>/dev/null; exec "$@"' "$nice" scripts/with-wine.sh "$dir/prefix" -- \
    "$0" --lane-body "$n" "$dir" "$rounds" "$big_rounds" "$deadline" >"$dir/lane.log" 2>&1 &
  lane_pids+=($!)
done
for p in "${lane_pids[@]}"; do wait "$p"; done
lane_pids=()

results=$(cat "$out"/lane*/results.txt 2>/dev/null)
total=$(printf '%s\n' "$results" | grep -c 'run=' || true)
failed=$(printf '%s\n' "$results" | grep -c 'rc=[1-9]' || true)
hangs=$(printf '%s\n' "$results" | grep -c 'hang=yes' || true)
locks=$(cat "$out"/lane*/*.log 2>/dev/null | grep -c 'err:sync' || true)
echo "stress-e2e: $total runs, $failed failed, $hangs stopped answering, $locks long lock waits reported by Wine"
printf '%s\n' "$results" | grep 'rc=[1-9]' || true
grep -l 'err:sync' "$out"/lane*/*.log 2>/dev/null | sed 's/^/lock waits: /' || true
find "$out" -maxdepth 2 -name 'hang-*.txt' -printf 'stacks: %p\n'
[ "$failed" -eq 0 ]
