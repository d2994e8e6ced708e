#!/usr/bin/env bash
# big_search.sh WINE_RUN TEST_EXE
# Fills the test drive of with_drives.sh with folders beyond a 16-bit count,
# made on the Unix side where it takes a moment, then runs the test program:
#   many\p00000.txt .. p32999.txt             33,000 matches in one folder
#   wide\d00000 .. d32999, a.txt in three      33,000 subfolders
set -euo pipefail
: "${DORVANE_TEST_DRIVE_UNIX:?run under with_drives.sh}"
root=$DORVANE_TEST_DRIVE_UNIX
mkdir -p "$root/many" "$root/wide"
(cd "$root/many" && seq -f 'p%05g.txt' 0 32999 | xargs touch)
(cd "$root/wide" && seq -f 'd%05g' 0 32999 | xargs mkdir)
touch "$root/wide/d00000/a.txt" "$root/wide/d16500/a.txt" "$root/wide/d32999/a.txt" "$root/wide/top.txt"
exec "$1" "$2"
