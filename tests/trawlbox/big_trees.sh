#!/usr/bin/env bash
# big_trees.sh PREFIX make|remove
# The two trees beyond a 16-bit count that the client tests search, made on
# the Unix side of the prefix's C: drive, where it takes a moment:
#   C:\trawlbox-big\many   33,000 files p00000.txt .. p32999.txt
#   C:\trawlbox-big\wide   33,000 subfolders d00000 .. d32999, a.txt in
#                          d00000, d16500 and d32999, and top.txt
set -euo pipefail
root=$1/drive_c/trawlbox-big
rm -rf "$root"
[ "$2" = remove ] && exit 0
mkdir -p "$root/many" "$root/wide"
(cd "$root/many" && seq -f 'p%05g.txt' 0 32999 | xargs touch)
(cd "$root/wide" && seq -f 'd%05g' 0 32999 | xargs mkdir)
touch "$root/wide/d00000/a.txt" "$root/wide/d16500/a.txt" "$root/wide/d32999/a.txt" "$root/wide/top.txt"
