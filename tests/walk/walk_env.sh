#!/usr/bin/env bash
# walk_env.sh PREFIX WINE_RUN WALK_TEST_EXE
# Prepares on the Unix side what a Windows program cannot make itself, runs
# the WalkEnv tests against it, and removes it all again, whatever the outcome:
#   WALK_DRIVE      the test drive of with_drives.sh, on an empty folder
#   WALK_LINK_LOOP  a tree holding a symbolic link to its own top folder
#   WALK_BIND_LOOP  a tree holding a bind mount of its own top folder (if mounts work)
#   WALK_BIND_DEEP  a chain of folders of one name with bind mounts of its own
#                   folders at two depths and a link at a third (if mounts work)
#   WALK_BIG        a folder with 33,000 matching files, more than a 16-bit count holds
#   WALK_WIDE       a folder with 33,000 subfolders, three of them with a match
#   WALK_SWAP       a tree whose folder B a helper here swaps for a link to a
#                   folder of six files outside it, when the test asks through
#                   the folder WALK_SWAP_CONTROL (and puts it back again)
#   WALK_DEEP       a chain of folders whose fifth lies beyond the path limit
#   WALK_EXACT      folders and files whose names end in "." or " ", beside
#                   their twins: Windows programs make such names only through
#                   the \\?\ form, Linux-side ones any day
#   WALK_LOCKED     a tree with a folder that cannot be read; as root this runs
#                   without the capabilities that pass file permissions, in a
#                   copy of the prefix (sharing drive C:) so that its Wine
#                   server is its own
set -uo pipefail
prefix=$1 wine_run=$2 exe=$3
export WINEPREFIX=$prefix
work=$(mktemp -d "$prefix/drive_c/walk-env-XXXXXX")
win_work='C:\'$(basename "$work")
bound= copy= swapper= deep_bound=()
cleanup() {
  [ -n "$swapper" ] && kill "$swapper" 2>/dev/null && wait "$swapper" 2>/dev/null
  [ -n "$bound" ] && umount "$bound" 2>/dev/null
  for m in "${deep_bound[@]}"; do umount "$m" 2>/dev/null; done
  if [ -n "$copy" ]; then WINEPREFIX=$copy wineserver -k 2>/dev/null; rm -rf "$copy"; fi
  chmod -R u+rwx "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

[ -n "${DORVANE_TEST_DRIVE:-}" ] && export WALK_DRIVE="${DORVANE_TEST_DRIVE^^}:"

mkdir -p "$work/loop/a/b"
touch "$work/loop/a/b/f.txt" "$work/loop/g.txt"
ln -s "$work/loop" "$work/loop/a/b/up"
export WALK_LINK_LOOP="$win_work\\loop"

mkdir -p "$work/bind/s/m"
touch "$work/bind/r.txt"
if mount --bind "$work/bind" "$work/bind/s/m" 2>/dev/null; then
  bound="$work/bind/s/m"
  export WALK_BIND_LOOP="$win_work\\bind"
else
  echo "walk_env: bind mounts unavailable, the unmarked-loop case skips"
fi

mkdir -p "$work/bdeep/a/a/a/a/a" "$work/bdeep/b/a/a"
for d in "" /a /a/a /a/a/a /a/a/a/a; do touch "$work/bdeep$d/f.txt"; done
touch "$work/bdeep/b/a/h.txt"
ln -s "$work/bdeep" "$work/bdeep/a/a/a/up"
if mount --bind "$work/bdeep/a/a" "$work/bdeep/a/a/a/a/a" 2>/dev/null; then
  deep_bound+=("$work/bdeep/a/a/a/a/a")
  if mount --bind "$work/bdeep/b" "$work/bdeep/b/a/a" 2>/dev/null; then
    deep_bound+=("$work/bdeep/b/a/a")
    export WALK_BIND_DEEP="$win_work\\bdeep"
  fi
fi
[ -n "${WALK_BIND_DEEP:-}" ] || echo "walk_env: bind mounts unavailable, the deep-loop case skips"

mkdir -p "$work/big/Big"
touch "$work/big/s.txt"
(cd "$work/big/Big" && seq 0 32999 | sed 's/$/.txt/' | xargs touch)
export WALK_BIG="$win_work\\big"

mkdir -p "$work/wide"
(cd "$work/wide" && seq -f 'd%05g' 0 32999 | xargs mkdir)
touch "$work/wide/d00000/a.txt" "$work/wide/d16500/a.txt" "$work/wide/d32999/a.txt" "$work/wide/top.txt"
export WALK_WIDE="$win_work\\wide"

# The swap runs on this side: a Windows program cannot make a Linux link, and
# Wine's rename of a link moves the folder it leads to.
mkdir -p "$work/swap/A" "$work/swap/B" "$work/swap/C" "$work/outside" "$work/swapctl"
touch "$work/swap/A/a.txt" "$work/swap/B/b.txt" "$work/swap/C/c.txt" "$work/swap/s.txt"
for i in 1 2 3 4 5 6; do touch "$work/outside/o$i.txt"; done
(
  ctl=$work/swapctl
  while :; do
    if [ -e "$ctl/swap" ]; then
      mv "$work/swap/B" "$work/B.away" && ln -s "$work/outside" "$work/swap/B" && touch "$ctl/swapped"
      rm -f "$ctl/swap"
    fi
    if [ -e "$ctl/restore" ]; then
      rm -f "$work/swap/B" && mv "$work/B.away" "$work/swap/B" && touch "$ctl/restored"
      rm -f "$ctl/restore"
    fi
    sleep 0.005
  done
) </dev/null >/dev/null 2>&1 &
swapper=$!
export WALK_SWAP="$win_work\\swap" WALK_SWAP_CONTROL="$win_work\\swapctl"

n50=$(printf 'n%.0s' $(seq 1 50))
deep="$work/deep/${n50}1/${n50}2/${n50}3/${n50}4/${n50}5"
mkdir -p "$deep"
touch "$work/deep/top.txt" "$work/deep/${n50}1/${n50}2/${n50}3/l3.txt" \
      "$work/deep/${n50}1/${n50}2/${n50}3/${n50}4/l4.txt" "$deep/l5.txt"
export WALK_DEEP="$win_work\\deep"

# and one whose "*" came through a share that maps it to U+F02A.
star="star$(printf '\xef\x80\xaa')x"
mkdir -p "$work/exact/trail./deeper." "$work/exact/both" "$work/exact/both." "$work/exact/sp " \
         "$work/exact/dots.." "$work/exact/$star"
touch "$work/exact/trail./t.txt" "$work/exact/trail./deeper./d.txt" "$work/exact/both/inside.txt" \
      "$work/exact/both./dotonly.txt" "$work/exact/sp /s.txt" "$work/exact/dots../in2.txt" "$work/exact/$star/st.txt" \
      "$work/exact/report" "$work/exact/report." "$work/exact/notes" "$work/exact/notes " "$work/exact/x.txt"
export WALK_EXACT="$win_work\\exact"

mkdir -p "$work/locked/M" "$work/locked/Z/A" "$work/locked/Z/B" "$work/locked/Z/C"
touch "$work/locked/M/m.txt" "$work/locked/Z/A/a.txt" "$work/locked/Z/B/b.txt" \
      "$work/locked/Z/C/c.txt" "$work/locked/s.txt"
chmod 000 "$work/locked/Z/B"

status=0
"$wine_run" "$exe" --gtest_filter='WalkEnv.*:-WalkEnv.SubfolderThatCannotBeEntered' || status=1

locked_filter=WalkEnv.SubfolderThatCannotBeEntered:WalkEnv.SameTraceWithListersOnAndOff
if [ "$(id -u)" != 0 ]; then
  WALK_LOCKED="$win_work\\locked" "$wine_run" "$exe" --gtest_filter=$locked_filter || status=1
elif command -v setpriv >/dev/null &&
     setpriv --inh-caps=-all --bounding-set=-dac_override,-dac_read_search true 2>/dev/null; then
  # The copy has its own registry and shares drive C: through its link.
  copy=$(mktemp -d "${TMPDIR:-/tmp}/walk-prefix-XXXXXX")
  for entry in "$prefix"/* "$prefix"/.[!.]*; do
    [ -e "$entry" ] || continue
    case $(basename "$entry") in drive_c|dosdevices) ;; *) cp -a "$entry" "$copy/" ;; esac
  done
  mkdir "$copy/dosdevices"
  ln -s "$prefix/drive_c" "$copy/dosdevices/c:"
  ln -s / "$copy/dosdevices/z:"
  # (DORVANE_WINEPREFIX64 is the name under which the 64-bit tree's wrapper takes it.)
  WINEPREFIX=$copy DORVANE_WINEPREFIX64=$copy WALK_LOCKED="$win_work\\locked" \
    setpriv --inh-caps=-all --bounding-set=-dac_override,-dac_read_search \
    "$wine_run" "$exe" --gtest_filter=$locked_filter || status=1
else
  echo "walk_env: SKIPPED $locked_filter: running as root and cannot drop the capabilities that pass file permissions"
fi
exit $status
