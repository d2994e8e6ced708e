#!/usr/bin/env bash
# export_speed.sh JETDUMP WRITE_BIG_TABLE FIXTURES [ROUNDS]: side by side in
# one run, rounds alternating, medians of ROUNDS (7 by default):
#  1. every user table of each fixture: `jetdump export --all` into a folder
#     against a loop of `mdb-export` over the tables `mdb-tables` lists, each
#     into a file; the totals over all fixtures and their ratio (goal <= 0.25);
#  2. a 200,000-row table written by our writer (write_big_table): `jetdump
#     export` against `mdb-export`, into a file each (goal <= 0.15).
# Prints every round and the medians; a benchmark, it passes or fails nothing.
set -euo pipefail
jetdump=$1 writer=$2 fixtures=$3 rounds=${4:-7}
command -v mdb-export >/dev/null || { echo "SKIP: mdbtools is not installed"; exit 0; }
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
now() { date +%s%N; }
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

files=()
for f in "$fixtures"/*.mdb; do [ -f "$f" ] && files+=("$f"); done
ours_all() {
  for f in "${files[@]}"; do rm -rf "$work/all"; "$jetdump" export "$f" --all --dir="$work/all" > /dev/null; done
}
theirs_all() {
  for f in "${files[@]}"; do
    mkdir -p "$work/theirs"
    mdb-tables -1 "$f" | while IFS= read -r t; do mdb-export "$f" "$t" > "$work/theirs/out.csv"; done
  done
}
"$writer" "$work/big.mdb" 200000
ours_big() { "$jetdump" export "$work/big.mdb" Big > "$work/big_ours.csv"; }
theirs_big() { mdb-export "$work/big.mdb" Big > "$work/big_theirs.csv"; }

if [ ${#files[@]} -gt 0 ]; then ours_all; theirs_all; fi  # warm the file cache
ours_big; theirs_big
a=() b=() c=() d=()
for ((i = 1; i <= rounds; i++)); do
  if [ ${#files[@]} -gt 0 ]; then
    t0=$(now); ours_all; t1=$(now); theirs_all; t2=$(now)
    a+=($(( (t1 - t0) / 1000 ))); b+=($(( (t2 - t1) / 1000 )))
  fi
  t0=$(now); ours_big; t1=$(now); theirs_big; t2=$(now)
  c+=($(( (t1 - t0) / 1000 ))); d+=($(( (t2 - t1) / 1000 )))
  awk -v i="$i" -v a="${a[-1]:-0}" -v b="${b[-1]:-0}" -v c="${c[-1]}" -v d="${d[-1]}" 'BEGIN {
    printf "round %2d: fixtures jetdump %7.1f ms  mdbtools %7.1f ms   200,000 rows jetdump %7.1f ms  mdbtools %7.1f ms\n",
      i, a / 1000, b / 1000, c / 1000, d / 1000}'
done
echo "medians of $rounds rounds"
if [ ${#files[@]} -gt 0 ]; then
  ma=$(median "${a[@]}") mb=$(median "${b[@]}")
  awk -v a="$ma" -v b="$mb" -v n="${#files[@]}" 'BEGIN {printf "  %d fixtures, every user table: export --all %8.1f ms, mdb-export loop %8.1f ms, ratio %.3f (goal <= 0.25)\n", n, a / 1000, b / 1000, a / b}'
else
  echo "  SKIP the fixtures: none in $fixtures"
fi
mc=$(median "${c[@]}") md=$(median "${d[@]}")
awk -v a="$mc" -v b="$md" 'BEGIN {printf "  200,000 rows: jetdump export %8.1f ms, mdb-export %8.1f ms, ratio %.3f (goal <= 0.15)\n", a / 1000, b / 1000, a / b}'
