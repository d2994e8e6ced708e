#!/usr/bin/env bash
# make_tree.sh FOLDER: the benchmark tree, 2,221 folders (1 + 20 + 200 + 2,000)
# holding 40,000 files, of which every fifth (8,000) is a .txt. File k lies in
# folder k mod 2,221. Kept between runs; a marker names the layout.
set -euo pipefail
root=$1
marker="$root/.layout-2221-40000-8000"
[ -f "$marker" ] && exit 0
rm -rf "$root"
folders=("$root")
for a in $(seq -w 0 19); do
  folders+=("$root/d$a")
  for b in $(seq 0 9); do
    folders+=("$root/d$a/e$b")
    for c in $(seq 0 9); do folders+=("$root/d$a/e$b/g$c"); done
  done
done
mkdir -p "${folders[@]}"
n=${#folders[@]}
for k in $(seq 0 39999); do
  if (( k % 5 == 0 )); then ext=txt; else ext=dat; fi
  printf '%s\0' "${folders[k % n]}/f$k.$ext"
done | xargs -0 touch
touch "$marker"
echo "made $root: $n folders, 40000 files"
