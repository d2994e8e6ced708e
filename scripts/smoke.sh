#!/usr/bin/env bash
# The run command's smoke check, inside a fresh prefix with a display (see
# ./run --smoke): the demonstration search prints what a small folder holds,
# and Dorvane starts, shows its first window and ends cleanly when closed.
set -uo pipefail
cd "$(dirname "$0")/.."
say() { echo "smoke: $*"; }
fail() { echo "smoke: FAIL: $*" >&2; exit 1; }

# 1. The demonstration search through the same path as ./run FOLDER PATTERN,
# on names outside every console code page (Cyrillic, Greek, and one beyond
# the 16-bit range), which must come out exactly, in UTF-8, with nothing on
# standard error.
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree/sub/deeper" "$work/tree/фото"
touch "$work/tree/one.txt" "$work/tree/sub/two.txt" "$work/tree/sub/deeper/three.txt" \
      "$work/tree/skip.dat" "$work/tree/фото/лето.txt" "$work/tree/αβγ δέλτα.txt" \
      "$work/tree/smile 🙂.txt"
./scripts/run-in-prefix.sh "$work/tree" '*.txt' > "$work/demo.out" 2> "$work/demo.err" \
  || fail "the demonstration search failed: $(cat "$work/demo.out" "$work/demo.err")"
[ -s "$work/demo.err" ] && fail "the demonstration wrote to standard error: $(cat "$work/demo.err")"
grep -q $'\r' "$work/demo.out" && fail "the demonstration's lines end in CR LF"
root=$(winepath -w "$(realpath "$work/tree")" | tr -d '\r')
for name in 'sub\deeper\three.txt' 'sub\two.txt' 'one.txt' 'фото\лето.txt' 'αβγ δέλτα.txt' 'smile 🙂.txt'; do
  grep -qxF "$root\\$name" "$work/demo.out" || fail "the demonstration did not list $root\\$name: $(cat "$work/demo.out")"
done
grep -qxF '6 file(s) found' "$work/demo.out" || fail "no count line: $(cat "$work/demo.out")"
grep -q 'skip.dat' "$work/demo.out" && fail "the demonstration listed a file the pattern excludes"
say "the demonstration search listed the 6 files, Cyrillic, Greek and emoji names exactly"

# 2. Dorvane itself: started as ./run starts it, its first window shown, then
# closed from outside as the task bar would close it.
./scripts/run-in-prefix.sh > "$work/dorvane.out" 2>&1 &
runner=$!
viewable() {  # the X windows of Dorvane that are mapped and visible
  xwininfo -root -children 2>/dev/null | awk '/"dorvane.exe"/ {print $1}' | while read -r id; do
    xwininfo -id "$id" 2>/dev/null | grep -q 'IsViewable' && echo "$id"
  done
}
shown=
for _ in $(seq 1 240); do
  kill -0 "$runner" 2>/dev/null || fail "Dorvane ended before showing a window: $(cat "$work/dorvane.out")"
  shown=$(viewable | head -n1)
  [ -n "$shown" ] && break
  sleep 0.25
done
[ -n "$shown" ] || { kill "$runner"; fail "no Dorvane window within 60 s"; }
say "Dorvane shows its first window ($(xwininfo -id "$shown" | sed -n 's/.*Window id: [^ ]* //p'))"
wine taskkill /IM Dorvane.exe > /dev/null 2>&1 || fail "the close request could not be sent"
for _ in $(seq 1 120); do
  kill -0 "$runner" 2>/dev/null || break
  sleep 0.25
done
if kill -0 "$runner" 2>/dev/null; then
  kill "$runner"; fail "Dorvane was still running 30 s after it was closed"
fi
wait "$runner"; rc=$?
[ $rc -eq 0 ] || fail "Dorvane ended with status $rc: $(cat "$work/dorvane.out")"
say "Dorvane closed cleanly"

# 3. What the user's scripts print leaves out Wine's notice that a drive's
# volume label cannot be read (Dorvane's drive box reads the labels), and
# nothing else.
notice='wine: Read access denied for device L"\\??\\Z:\\", FS volume label and serial are not available.'
kept=$(bash -c 'source scripts/quiet-wine.sh; printf "%s\n" "$1" "wine: Read access denied for device L\"x\"" "run: a real error" >&2' \
  quiet "$notice" 2>&1)
expected=$(printf '%s\n' 'wine: Read access denied for device L"x"' 'run: a real error')
[ "$kept" = "$expected" ] || fail "the notice filter printed: $kept"
say "Wine's volume-label notice is left out, other lines stay"
