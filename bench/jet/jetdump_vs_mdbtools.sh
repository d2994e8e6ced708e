#!/usr/bin/env bash
# jetdump_vs_mdbtools.sh JETDUMP [FILE] [ROUNDS]: lists the tables of FILE
# (nwind.mdb by default) and exports each of them to CSV, once with jetdump
# and once with mdb-tables and mdb-export, alternating for ROUNDS rounds.
# Prints the time of each round, the medians and their ratio.
set -euo pipefail
jetdump=$1
file=${2:-$(dirname "$0")/../../../shared/fixtures/mdb/nwind.mdb}
rounds=${3:-10}
command -v mdb-export >/dev/null || { echo "SKIP: mdbtools is not installed"; exit 0; }
[ -f "$file" ] || { echo "SKIP: $file not found"; exit 0; }

mapfile -t tables < <(mdb-tables -1 "$file")
now() { date +%s%N; }
ours() {
  "$jetdump" tables "$file" > /dev/null
  for t in "${tables[@]}"; do "$jetdump" export "$file" "$t" > /dev/null; done
}
theirs() {
  mdb-tables -1 "$file" > /dev/null
  for t in "${tables[@]}"; do mdb-export "$file" "$t" > /dev/null; done
}
ours; theirs  # warm the file cache

a=() b=()
for ((i = 1; i <= rounds; i++)); do
  t0=$(now); ours; t1=$(now); theirs; t2=$(now)
  a+=($(( (t1 - t0) / 1000 ))); b+=($(( (t2 - t1) / 1000 )))
  awk -v i="$i" -v a="${a[-1]}" -v b="${b[-1]}" 'BEGIN {printf "round %2d: jetdump %7.1f ms   mdbtools %7.1f ms\n", i, a / 1000, b / 1000}'
done
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
ma=$(median "${a[@]}") mb=$(median "${b[@]}")
echo "$(basename "$file"): tables plus ${#tables[@]} exports, median of $rounds rounds"
awk -v a="$ma" -v b="$mb" 'BEGIN {printf "  jetdump   %8.1f ms\n  mdbtools  %8.1f ms\n  ratio     %8.2f (jetdump / mdbtools; goal <= 0.50)\n", a / 1000, b / 1000, a / b}'
