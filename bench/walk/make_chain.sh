#!/usr/bin/env bash
# make_chain.sh FOLDER: two chains of 120 nested folders, each level holding
# one f.txt: FOLDER/same, where every level has the same name (a\a\a\...),
# and FOLDER/diff, where every level has a name of its own (one CJK letter
# each, so that the paths are as long as in the first and no two levels fold
# to the same name). Kept between runs; a marker names the layout.
set -euo pipefail
root=$1
marker="$root/.layout-chain-120"
[ -f "$marker" ] && exit 0
rm -rf "$root"
same="$root/same" diff="$root/diff"
mkdir -p "$same" "$diff"
touch "$same/f.txt" "$diff/f.txt"
for i in $(seq 0 119); do
  same="$same/a"
  diff="$diff/$(printf "\\u$(printf '%04x' $((0x4e00 + i)))")"
  mkdir "$same" "$diff"
  touch "$same/f.txt" "$diff/f.txt"
done
touch "$marker"
echo "made $root: two chains of 120 folders"
