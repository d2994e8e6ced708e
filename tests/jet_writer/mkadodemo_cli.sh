#!/usr/bin/env bash
# mkadodemo_cli.sh [--wine RUN] MKADODEMO: mkadodemo's command line, as
# jetdump's: help and version with status 0, a wrong command line with its
# usage and status 2; a folder, a device, a pipe or a link as OUTPUT refused
# with status 1 and left as it was; a regular file replaced whole, and a
# file beside it that happens to carry the temporary name left alone. The
# version line expected is "mkadodemo $DORVANE_VERSION".
set -u
version=${DORVANE_VERSION:?the version expected, from cmake/version.cmake}
run=()
if [ "$1" = --wine ]; then run=("$2"); shift 2; fi
tool=$1
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
fail=0
usage_line='usage: mkadodemo OUTPUT'
mkdir folder.mdb
echo 'not a database' > folder.mdb/inside.txt
"${run[@]}" "$tool" fresh.mdb || { echo "FAIL: cannot write a fresh file"; exit 1; }
if [ ${#run[@]} -eq 0 ]; then
  mkfifo pipe.mdb
  ln -s fresh.mdb link.mdb
  device=/dev/null
else
  device=NUL
fi

# name ; exit status ; arguments (tab-separated) ; first line expected ; stream
while IFS=';' read -r name status args expected stream; do
  [ -z "$name" ] && continue
  case "$name" in *pipe*|*link*) [ ${#run[@]} -eq 0 ] || continue ;; esac
  IFS=$'\t' read -r -a argv <<< "$args"
  argv=("${argv[@]//@D/$device}"); expected=${expected//@D/$device}; expected=${expected//@V/$version}
  "${run[@]}" "$tool" "${argv[@]}" > out 2> err; rc=$?
  tr -d '\r' < out > out.n; tr -d '\r' < err > err.n
  if [ $rc -ne "$status" ]; then echo "FAIL $name: exit $rc, expected $status: $(cat err.n)"; fail=1; continue; fi
  other=err; [ "$stream" = err ] && other=out
  got=$(head -n1 "$stream.n")
  if [ "$got" != "$expected" ]; then echo "FAIL $name: got [$got], expected [$expected]"; fail=1; fi
  [ -s "$other.n" ] && { echo "FAIL $name: wrote to std$other: $(head -n2 "$other.n")"; fail=1; }
  [ "$status" -eq 1 ] && [ "$(wc -l < err.n)" -ne 1 ] && { echo "FAIL $name: error is not one line"; fail=1; }
  if [ "$status" -eq 2 ] && ! grep -qxF "$usage_line" err.n; then echo "FAIL $name: no usage after the error"; fail=1; fi
  if [ "$status" -eq 0 ] && [ "$stream" = out ] && [ "$name" != version ] && ! grep -qxF "$usage_line" out.n; then
    echo "FAIL $name: no usage in the help"; fail=1
  fi
done <<'CASES'
long help;0;--help;usage: mkadodemo OUTPUT;out
short help;0;-h;usage: mkadodemo OUTPUT;out
help after the output;0;x.mdb	--help;usage: mkadodemo OUTPUT;out
version;0;--version;mkadodemo @V;out
no arguments;2;;mkadodemo: missing OUTPUT;err
unknown option;2;--force	x.mdb;mkadodemo: unknown option "--force";err
extra argument;2;x.mdb	y.mdb;mkadodemo: unexpected argument "y.mdb";err
a folder;1;folder.mdb;mkadodemo: folder.mdb is a folder, not a database file;err
a device;1;@D;mkadodemo: @D is not a regular file;err
a pipe;1;pipe.mdb;mkadodemo: pipe.mdb is not a regular file;err
a link;1;link.mdb;mkadodemo: link.mdb is not a regular file;err
a missing folder;1;nowhere/x.mdb;mkadodemo: cannot create nowhere/x.mdb.part: No such file or directory;err
CASES

# what was refused is as it was, and no option became a file
[ -d folder.mdb ] && [ "$(cat folder.mdb/inside.txt)" = 'not a database' ] || { echo "FAIL: the folder changed"; fail=1; }
if [ ${#run[@]} -eq 0 ]; then
  [ -p pipe.mdb ] || { echo "FAIL: the pipe was replaced"; fail=1; }
  [ -L link.mdb ] || { echo "FAIL: the link was replaced"; fail=1; }
fi
for f in ./--help ./-h ./--version ./--force x.mdb y.mdb; do
  [ -e "$f" ] && { echo "FAIL: $f was written"; fail=1; }
done
# "--" ends the options: a name that starts with "-" is written
"${run[@]}" "$tool" -- -dash.mdb || { echo "FAIL: -- -dash.mdb"; fail=1; }
cmp -s -- -dash.mdb fresh.mdb || { echo "FAIL: -dash.mdb differs"; fail=1; }
# a regular file is replaced whole; a file carrying the temporary name stays
printf 'old contents' > old.mdb
printf 'somebody else' > old.mdb.part
"${run[@]}" "$tool" old.mdb || { echo "FAIL: cannot replace a regular file"; fail=1; }
cmp -s old.mdb fresh.mdb || { echo "FAIL: the replaced file differs from a fresh one"; fail=1; }
[ "$(cat old.mdb.part)" = 'somebody else' ] || { echo "FAIL: old.mdb.part was touched"; fail=1; }
ls | grep -q '\.part[0-9]' && { echo "FAIL: a temporary file stayed: $(ls)"; fail=1; }

[ $fail -eq 0 ] && echo "mkadodemo: all cases pass"
exit $fail
