#!/usr/bin/env bash
# jetdump_cli.sh JETDUMP FIXTURES VERSION: jetdump's commands on real files,
# their output, and the one-line error with exit status 1 and empty output.
set -u
jetdump=$1 fixtures=$2 version=$3
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
fail=0

# The command line itself, on no database file: help and version on standard
# output with status 0; a wrong command line names what is wrong, then gives
# the usage, with status 2; a folder given as FILE is said to be one.
usage_line='usage: jetdump [--crlf|--lf] tables FILE [--system]'
mkdir "$work/folder.mdb"
# name ; exit status ; arguments (tab-separated) ; first line expected ; stream
while IFS=';' read -r name status args expected stream; do
  [ -z "$name" ] && continue
  IFS=$'\t' read -r -a argv <<< "$args"
  argv=("${argv[@]//@W/$work}"); expected=${expected//@W/$work}; expected=${expected//@V/$version}
  "$jetdump" "${argv[@]}" > "$work/out" 2> "$work/err"; rc=$?
  if [ $rc -ne "$status" ]; then echo "FAIL $name: exit $rc, expected $status"; fail=1; continue; fi
  other=err; [ "$stream" = err ] && other=out
  got=$(head -n1 "$work/$stream")
  if [ "$got" != "$expected" ]; then echo "FAIL $name: got [$got], expected [$expected]"; fail=1; fi
  [ -s "$work/$other" ] && { echo "FAIL $name: wrote to std$other: $(head -n2 "$work/$other")"; fail=1; }
  if [ "$status" -eq 2 ] && ! grep -qxF "$usage_line" "$work/err"; then
    echo "FAIL $name: no usage after the error"; fail=1
  fi
  if [ "$status" -eq 0 ] && [ "$name" != version ] && ! grep -qxF "$usage_line" "$work/out"; then
    echo "FAIL $name: no usage in the help"; fail=1
  fi
done <<'CASES'
long help;0;--help;usage: jetdump [--crlf|--lf] tables FILE [--system];out
short help;0;-h;usage: jetdump [--crlf|--lf] tables FILE [--system];out
help after a command;0;tables	x.mdb	--help;usage: jetdump [--crlf|--lf] tables FILE [--system];out
version;0;--version;jetdump @V;out
no arguments;2;;jetdump: no command given;err
unknown command;2;dump	x.mdb;jetdump: unknown command "dump";err
unknown option;2;--tabs	tables	x.mdb;jetdump: unknown option "--tabs";err
extra argument to tables;2;tables	x.mdb	Extra;jetdump: unexpected argument "Extra";err
extra argument to export;2;export	x.mdb	T	U;jetdump: unexpected argument "U";err
missing file;2;tables;jetdump: missing FILE;err
missing table;2;export	x.mdb;jetdump: missing TABLE;err
folder as file;1;tables	@W/folder.mdb;jetdump: @W/folder.mdb: is a folder, not a database file;err
CASES

if [ ! -f "$fixtures/nwind.mdb" ]; then
  echo "SKIP: the command-line cases ran (fail=$fail); no fixtures in $fixtures for the rest"
  [ $fail -eq 0 ] && exit 77 || exit 1
fi
printf 'not a database at all\n%.0s' {1..400} > "$work/foreign.mdb"
head -c 8192 "$fixtures/test2V2003.mdb" > "$work/truncated.mdb"
cp "$fixtures/testV1997.mdb" "$work/password.mdb"; chmod u+w "$work/password.mdb"
# set one byte of the (masked) Jet 3 password field
byte=$(od -An -tu1 -j66 -N1 "$work/password.mdb" | tr -d ' ')
printf "$(printf '\\%03o' $(( byte ^ 112 )))" | dd of="$work/password.mdb" bs=1 seek=66 conv=notrunc status=none

# name | exit status | arguments (tab-separated) | expected first line of stdout or stderr
while IFS='|' read -r name status args expected; do
  [ -z "$name" ] && continue
  IFS=$'\t' read -r -a argv <<< "$args"
  argv=("${argv[@]//@F/$fixtures}"); argv=("${argv[@]//@W/$work}")
  expected=${expected//@F/$fixtures}; expected=${expected//@W/$work}
  "$jetdump" "${argv[@]}" > "$work/out" 2> "$work/err"; rc=$?
  if [ $rc -ne "$status" ]; then echo "FAIL $name: exit $rc, expected $status"; fail=1; continue; fi
  if [ "$status" -eq 0 ]; then
    got=$(head -n1 "$work/out")
    [ -s "$work/err" ] && { echo "FAIL $name: wrote to stderr: $(cat "$work/err")"; fail=1; }
  else
    got=$(cat "$work/err")
    [ -s "$work/out" ] && { echo "FAIL $name: wrote to stdout on failure"; fail=1; }
    [ "$(wc -l < "$work/err")" -eq 1 ] || { echo "FAIL $name: error is not one line"; fail=1; }
  fi
  if [ "$got" != "$expected" ]; then echo "FAIL $name: got [$got], expected [$expected]"; fail=1; fi
done <<'CASES'
tables Jet 3|0|tables	@F/testV1997.mdb|Table1	0
tables Jet 3 with system tables|0|tables	@F/testV1997.mdb	--system|MSysACEs	2147483650
tables Jet 4|0|tables	@F/DateTestDatabase.mdb|DateTest	0
schema one table|0|schema	@F/testV1997.mdb	Table1|Table1
export header|0|export	@F/nwind.mdb	Shippers|ShipperID,CompanyName,Phone
export name outside ASCII|0|export	@F/nwind.mdb	Umsätze|OrderID,CustomerID,EmployeeID,OrderDate,RequiredDate,ShippedDate,ShipVia,Freight,ShipName,ShipAddress,ShipCity,ShipRegion,ShipPostalCode,ShipCountry
missing file|1|tables	@W/none.mdb|jetdump: @W/none.mdb: cannot open the file: No such file or directory
foreign file|1|tables	@W/foreign.mdb|jetdump: @W/foreign.mdb: not an Access database
truncated file|1|export	@W/truncated.mdb	MSP_PROJECTS|jetdump: @W/truncated.mdb: damaged database: the file is truncated
password-protected|1|tables	@W/password.mdb|jetdump: @W/password.mdb: the database is protected by a password
unknown table|1|export	@F/nwind.mdb	Nonesuch|jetdump: @F/nwind.mdb: no table named "Nonesuch"
unknown table in schema|1|schema	@F/nwind.mdb	Nonesuch|jetdump: @F/nwind.mdb: no table named "Nonesuch"
CASES

# Whole outputs: CSV quoting (a line break inside a field), nulls, numbers.
expect_output() {  # name, file with the expected output, jetdump arguments...
  local name=$1 want=$2; shift 2
  "$jetdump" "$@" > "$work/got"
  cmp -s "$work/got" "$want" || { echo "FAIL $name:"; diff "$want" "$work/got" | cat -A | head; fail=1; }
}
{ cat <<'OUT'
IDCol,DateTimeCol,DateCol,TimeCol,LongTextCol,ShortTextCol
1,2021-12-02 00:00:00,2021-12-02 00:00:00,2021-12-02 00:00:00,Hello,Hello
2,9999-01-01 00:00:00,9999-01-01 00:00:00,9999-01-01 00:00:00,Year 9999,Year 1999
3,1898-01-01 00:00:00,1899-01-01 00:00:00,1900-01-01 00:00:00,Pre-1900 years,Pre-1900 years
4,0632-01-01 00:00:00,0633-01-01 00:00:00,0634-01-01 00:00:00,Pre-1000 years,Pre-1000 years
5,2021-12-02 00:00:00,2021-12-02 00:00:00,2021-12-02 00:00:00,Escaped new line \r\n in field,Escaped new line \r\n in field
OUT
  printf '6,2021-12-02 00:00:00,2021-12-02 00:00:00,2021-12-02 00:00:00,"New line\r\nin field",No new line\n'
} > "$work/want1"
expect_output "export with quoting" "$work/want1" export "$fixtures/DateTestDatabase.mdb" DateTest
cat > "$work/want2" <<'OUT'
A,B,C,D,E,F,G,H,I
a,b,0,0,0,0,1981-12-12 00:00:00,0.0000,0
abcdefg,hijklmnop,2,222,333333333,444.555,1974-09-21 00:00:00,3.5000,1
OUT
expect_output "export of a Jet 3 table" "$work/want2" export "$fixtures/testV1997.mdb" Table1
{ echo test; printf '\tcol1\tMemo/Hyperlink\t0\tvariable,nullable\n'
  for c in 2 3 4 5 6 7; do printf '\tcol%s\tNumeric(18,0)\t17\tfixed,nullable\n' $c; done; } > "$work/want3"
expect_output "schema of a table" "$work/want3" schema "$fixtures/fixedNumericTestV2000.mdb" test
# --crlf ends every line with CR LF, inside quoted fields untouched.
"$jetdump" --crlf export "$fixtures/DateTestDatabase.mdb" DateTest > "$work/crlf"
python3 - "$work/want1" "$work/want_crlf" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
# the field's own CR LF stays; every record's LF becomes CR LF
out, quoted = bytearray(), False
for b in data:
    if b == 0x22: quoted = not quoted
    if b == 0x0A and not quoted: out += b'\r\n'
    else: out.append(b)
open(sys.argv[2], 'wb').write(out)
PY
cmp -s "$work/crlf" "$work/want_crlf" || { echo "FAIL --crlf export:"; diff "$work/want_crlf" "$work/crlf" | cat -A | head; fail=1; }
"$jetdump" --crlf tables "$fixtures/testV1997.mdb" > "$work/crlf_tables"
if grep -qv $'\r$' "$work/crlf_tables"; then echo "FAIL --crlf tables: a line without CR LF"; fail=1; fi
# Here (not Windows) lines end in LF without a switch, and with --lf; of
# two switches the last counts.
for switches in "" "--lf" "--crlf --lf" "--lf --crlf"; do
  # shellcheck disable=SC2086
  "$jetdump" $switches export "$fixtures/DateTestDatabase.mdb" DateTest > "$work/switched"
  want=$work/want1; [ "${switches##* }" = --crlf ] && want=$work/want_crlf
  cmp -s "$work/switched" "$want" || { echo "FAIL line ends with [$switches]"; fail=1; }
done

[ $fail -eq 0 ] && echo "jetdump: all cases pass"
exit $fail
