#!/usr/bin/env bash
# jetdump_forms.sh JETDUMP FIXTURES WRITE_EXPORT_NAMES: jetdump's output forms.
#  - wrong command lines: status 2, the reason, the usage, nothing on stdout;
#  - a table of option combinations against expected output (tests/jet/forms/)
#    on a file of awkward names and values that our writer makes, and on
#    fixtures;
#  - --date-format against Python's strftime on every date of the fixtures;
#  - JSON of every table parsed back and checked against its CSV;
#  - export --all against single exports byte for byte, its file names, and
#    a damaged file leaving every table's file as it was;
#  - the sqlite round trip: schema --ddl=sqlite and export --format=sql of
#    every table loaded by sqlite3, compared with mdb-export.
# Parts that need the fixtures, mdbtools or sqlite3 are skipped with a message.
set -u
jetdump=$1 fixtures=$2 writer=$3
here=$(cd "$(dirname "$0")" && pwd)
expected=$here/forms
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
fail=0 skipped=0
say_fail() { echo "FAIL $*"; fail=1; }

names=$work/names.mdb
"$writer" "$names" || { echo "FAIL cannot write $names"; exit 1; }

# ---- wrong command lines ----
usage_line='usage: jetdump [--crlf|--lf] tables FILE [--system]'
# name ^ arguments (tab-separated) ^ first line on stderr
while IFS='^' read -r name args want; do
  [ -z "$name" ] && continue
  IFS=$'\t' read -r -a argv <<< "$args"
  argv=("${argv[@]//@N/$names}")
  "$jetdump" "${argv[@]}" > "$work/out" 2> "$work/err"; rc=$?
  [ $rc -eq 2 ] || { say_fail "$name: exit $rc, expected 2"; continue; }
  got=$(head -n1 "$work/err")
  [ "$got" = "$want" ] || say_fail "$name: got [$got], expected [$want]"
  grep -qxF "$usage_line" "$work/err" || say_fail "$name: no usage after the error"
  [ -s "$work/out" ] && say_fail "$name: wrote to stdout"
done <<'CASES'
unknown format^export	@N	Trail	--format=xml^jetdump: unknown format "xml"
empty format^export	@N	Trail	--format=^jetdump: unknown format ""
unknown DDL dialect^schema	@N	--ddl=oracle^jetdump: unknown dialect "oracle"
unknown SQL dialect^export	@N	Trail	--format=sql	--dialect=db2^jetdump: unknown dialect "db2"
dialect without sql^export	@N	Trail	--dialect=mysql^jetdump: option "--dialect" goes with --format=sql
dialect with json^export	@N	Trail	--format=json	--dialect=mysql^jetdump: option "--dialect" goes with --format=sql
two-character delimiter^export	@N	Trail	--delimiter=;;^jetdump: --delimiter takes one character
empty delimiter^export	@N	Trail	--delimiter=^jetdump: --delimiter takes one character
quote as delimiter^export	@N	Trail	--delimiter="^jetdump: --delimiter cannot be a quote or a line end
unknown quoting^export	@N	Trail	--quote=some^jetdump: unknown quoting "some"
unknown date field^export	@N	Trail	--date-format=%Y-%Q^jetdump: unknown field "%Q" in --date-format
date format ending in %^export	@N	Trail	--date-format=%Y%^jetdump: unknown field "%" in --date-format
empty date format^export	@N	Trail	--date-format=^jetdump: --date-format takes a format
no header with json^export	@N	Trail	--format=json	--no-header^jetdump: option "--no-header" goes with --format=csv or --format=tsv
null with sql^export	@N	Trail	--format=sql	--null=x^jetdump: option "--null" goes with --format=csv or --format=tsv
system with export^export	@N	Trail	--system^jetdump: option "--system" does not go with export
ddl with tables^tables	@N	--ddl=sqlite^jetdump: option "--ddl" does not go with tables
format with schema^schema	@N	--format=csv^jetdump: option "--format" does not go with schema
all with a table^export	@N	Trail	--all	--dir=x^jetdump: unexpected argument "Trail"
all without dir^export	@N	--all^jetdump: missing --dir
dir without all^export	@N	Trail	--dir=x^jetdump: option "--dir" goes with --all
all with an empty dir^export	@N	--all	--dir=^jetdump: --dir takes a folder
all takes no value^export	@N	--all=yes	--dir=x^jetdump: unknown option "--all=yes"
mdbtools' short option^export	@N	Trail	-H^jetdump: unknown option "-H"
CASES
"$jetdump" --help > "$work/help"
for form in 'tables FILE [--system]' 'schema FILE [TABLE] [--ddl=sqlite|postgres|mysql|access]' \
  'export FILE TABLE [--format=csv|tsv|json|sql]' 'export FILE --all --dir=DIR' '--dialect=DIALECT' '--no-header' \
  '--delimiter=C' '--quote=WHEN' '--date-format=F' '--null=TEXT'; do
  grep -qF -- "$form" "$work/help" || say_fail "--help does not name \"$form\""
done

# ---- option combinations against expected output ----
# name ^ file (@N the written file, @F/ a fixture) ^ arguments (tab-separated) ^ expected file in forms/
while IFS='^' read -r name file args want; do
  [ -z "$name" ] && continue
  case $file in
    @N) path=$names ;;
    @F/*) path=$fixtures/${file#@F/}; [ -f "$path" ] || { skipped=$((skipped + 1)); continue; } ;;
  esac
  IFS=$'\t' read -r -a argv <<< "$args"
  "$jetdump" "${argv[0]}" "$path" "${argv[@]:1}" > "$work/got" 2> "$work/err"; rc=$?
  if [ $rc -ne 0 ]; then say_fail "$name: exit $rc: $(cat "$work/err")"; continue; fi
  cmp -s "$work/got" "$expected/$want" || { say_fail "$name:"; diff "$expected/$want" "$work/got" | cat -A | head -8; }
done <<'CASES'
csv, the default^@N^export	Trail^trail.csv
csv named^@N^export	Trail	--format=csv^trail.csv
csv, all quoted, nulls apart^@N^export	Trail	--quote=all	--null=NULL^trail_quote_all.csv
csv, no header, semicolons, null text^@N^export	Trail	--no-header	--delimiter=;	--null=\N^trail_semicolon.csv
csv, a delimiter outside ASCII^@N^export	Trail	--delimiter=§	--no-header^trail_section.csv
csv, the last of two values counts^@N^export	Trail	--delimiter=,	--delimiter=|	--quote=all	--quote=minimal^trail_bar.csv
tsv^@N^export	Trail	--format=tsv^trail.tsv
tsv, dates by fields^@N^export	Trail	--format=tsv	--date-format=%d/%m/%y %I:%M:%S %p (%a %j)^trail_dates.tsv
json^@N^export	Trail	--format=json	--crlf^trail_crlf.json
sql, sqlite^@N^export	Dbl"Quote	--format=sql^quote_sqlite.sql
sql, postgres^@N^export	Dbl"Quote	--format=sql	--dialect=postgres^quote_postgres.sql
sql, mysql^@N^export	Dbl"Quote	--format=sql	--dialect=mysql^quote_mysql.sql
sql, access^@N^export	Dbl"Quote	--format=sql	--dialect=access^quote_access.sql
ddl, sqlite^@N^schema	Dbl"Quote	--ddl=sqlite^quote_sqlite.ddl
ddl, postgres^@N^schema	Dbl"Quote	--ddl=postgres^quote_postgres.ddl
ddl, mysql^@N^schema	Dbl"Quote	--ddl=mysql^quote_mysql.ddl
ddl, access^@N^schema	Dbl"Quote	--ddl=access^quote_access.ddl
user tables^@N^tables^names_tables.txt
a Jet 3 table with a date, currency and a primary key: ddl, postgres^@F/testV1997.mdb^schema	Table1	--ddl=postgres^table1_postgres.ddl
a Jet 3 table: json^@F/testV1997.mdb^export	Table1	--format=json^table1.json
a Jet 3 table: dates by fields, all quoted^@F/testV1997.mdb^export	Table1	--date-format=%A %e %B %Y, %H:%M	--quote=all^table1_dates.csv
a two-column primary key, mysql^@F/nwind.mdb^schema	Order Details	--ddl=mysql^order_details_mysql.ddl
a text key, access^@F/nwind.mdb^schema	Customers	--ddl=access^customers_access.ddl
years before 1000 and after 9000^@F/DateTestDatabase.mdb^export	DateTest	--format=tsv	--date-format=%Y|%C|%y|%j|%u|%w|%F	--quote=all^datetest_years.tsv
Numeric columns, sqlite^@F/fixedNumericTestV2000.mdb^schema	--ddl=sqlite^fixed_numeric_sqlite.ddl
CASES

# ---- a name the dialect cannot quote, a value it cannot hold ----
# (Access names cannot hold brackets; the writer refuses them, so a catalog
# cannot be made to hold one here: the in-process quoting covers it.)

if [ ! -f "$fixtures/nwind.mdb" ]; then
  echo "SKIP: no fixtures in $fixtures: the fixture parts"
  skipped=$((skipped + 1))
  fixture_files=()
else
  fixture_files=("$fixtures"/*.mdb)
fi
files=("$names" "${fixture_files[@]}")

# ---- --date-format against Python's strftime ----
if [ ${#fixture_files[@]} -gt 0 ]; then
  fields='%a %A %b %B %d %e %H %I %j %m %M %p %S %u %w %y %C %F %T %D %R %% %h'
  for f in "$fixtures/nwind.mdb" "$fixtures/DateTestDatabase.mdb"; do
    for t in Orders Employees DateTest; do
      "$jetdump" export "$f" "$t" > "$work/plain.csv" 2>/dev/null || continue
      "$jetdump" export "$f" "$t" --date-format="$fields" > "$work/fields.csv"
      python3 - "$work/plain.csv" "$work/fields.csv" "$fields" <<'PY' || say_fail "--date-format of $t"
import csv, sys, datetime
plain = list(csv.reader(open(sys.argv[1], newline="")))
fields = list(csv.reader(open(sys.argv[2], newline="")))
fmt, checked, bad = sys.argv[3], 0, 0
for a, b in zip(plain, fields):
    for x, y in zip(a, b):
        try:
            d = datetime.datetime.strptime(x, "%Y-%m-%d %H:%M:%S")
        except ValueError:
            if x != y: bad += 1; print("not a date, yet changed:", x, y)
            continue
        if d.year < 1000: continue  # Python writes such a %Y without its zeros
        checked += 1
        if d.strftime(fmt) != y:
            bad += 1
            if bad < 4: print("date", x, "python", repr(d.strftime(fmt)), "jetdump", repr(y))
print(f"date fields: {checked} dates checked")
sys.exit(1 if bad or not checked else 0)
PY
    done
  done
fi

# ---- JSON parsed back, against the CSV ----
for f in "${files[@]}"; do
  mapfile -t tables < <("$jetdump" tables "$f" | cut -f1)
  for t in "${tables[@]}"; do
    "$jetdump" export "$f" "$t" --format=json > "$work/t.json" || { say_fail "json of $t"; continue; }
    "$jetdump" export "$f" "$t" > "$work/t.csv"
    python3 "$here/json_against_csv.py" "$work/t.json" "$work/t.csv" || say_fail "json of $t in $(basename "$f")"
  done
  echo "json: $(basename "$f"): ${#tables[@]} tables parsed back"
done

# ---- export --all against single exports ----
for f in "${files[@]}"; do
  for opts in "" "--format=json" "--format=sql --dialect=postgres" "--format=tsv --no-header --null=- --crlf"; do
    dir=$work/all; rm -rf "$dir"
    # shellcheck disable=SC2086
    "$jetdump" export "$f" --all --dir="$dir" $opts > "$work/listing" 2> "$work/err" || {
      say_fail "--all $opts on $(basename "$f"): $(cat "$work/err")"; continue; }
    n=0
    while IFS=$'\t' read -r table file; do
      n=$((n + 1)) file=${file%$'\r'}
      # shellcheck disable=SC2086
      "$jetdump" export "$f" "$table" $opts > "$work/single"
      cmp -s "$dir/$file" "$work/single" || say_fail "--all $opts: $file is not the export of $table"
    done < "$work/listing"
    [ "$n" -eq "$("$jetdump" tables "$f" | wc -l)" ] || say_fail "--all $opts: $n files for $(basename "$f")"
    [ "$(find "$dir" -type f | wc -l)" -eq "$n" ] || say_fail "--all $opts: other files left: $(ls -A "$dir")"
  done
done
"$jetdump" export "$names" --all --dir="$work/named" | cut -f2 | sort > "$work/named.txt"
cmp -s "$work/named.txt" "$expected/names_files.txt" || { say_fail "--all file names:"; diff "$expected/names_files.txt" "$work/named.txt"; }

# a damaged file: status 1, one line, nothing on stdout, every file as it was
if [ ${#fixture_files[@]} -gt 0 ]; then
  head -c 300000 "$fixtures/nwind.mdb" > "$work/cut.mdb"
  dir=$work/kept; mkdir -p "$dir"
  "$jetdump" export "$fixtures/nwind.mdb" --all --dir="$dir" > /dev/null
  (cd "$dir" && sha256sum -- * > "$work/before")
  "$jetdump" export "$work/cut.mdb" --all --dir="$dir" > "$work/out" 2> "$work/err"; rc=$?
  [ $rc -eq 1 ] || say_fail "--all on a damaged file: exit $rc"
  [ -s "$work/out" ] && say_fail "--all on a damaged file wrote to stdout"
  [ "$(wc -l < "$work/err")" -eq 1 ] || say_fail "--all on a damaged file: not one line: $(cat "$work/err")"
  (cd "$dir" && sha256sum -- * > "$work/after")
  cmp -s "$work/before" "$work/after" || say_fail "--all on a damaged file changed or left files: $(diff "$work/before" "$work/after")"
  # a table's final name held by a folder: refused before anything is written
  rm -rf "$dir"; mkdir -p "$dir/Orders.csv"; echo old > "$dir/Shippers.csv"
  "$jetdump" export "$fixtures/nwind.mdb" --all --dir="$dir" > "$work/out" 2> "$work/err"; rc=$?
  [ $rc -eq 1 ] && [ ! -s "$work/out" ] || say_fail "--all over a folder: exit $rc"
  [ "$(cat "$dir/Shippers.csv")" = old ] || say_fail "--all over a folder replaced another table's file"
  [ "$(ls -A "$dir" | wc -l)" -eq 2 ] || say_fail "--all over a folder left files: $(ls -A "$dir")"
fi

# ---- the sqlite round trip ----
if ! command -v sqlite3 > /dev/null || ! command -v mdb-export > /dev/null; then
  echo "SKIP: the sqlite round trip needs sqlite3 and mdbtools"
  skipped=$((skipped + 1))
else
  for f in "${files[@]}"; do
    db=$work/$(basename "$f" .mdb).sqlite; rm -f "$db"
    mapfile -t tables < <("$jetdump" tables "$f" | cut -f1)
    { "$jetdump" schema "$f" --ddl=sqlite
      for t in "${tables[@]}"; do "$jetdump" export "$f" "$t" --format=sql; done
    } > "$work/load.sql" || { say_fail "sql of $(basename "$f")"; continue; }
    sqlite3 -bail "$db" < "$work/load.sql" 2> "$work/err" || { say_fail "sqlite3 refused $(basename "$f"): $(head -3 "$work/err")"; continue; }
    # every table there, named as in the file
    got=$(sqlite3 "$db" "SELECT count(*) FROM sqlite_master WHERE type = 'table'")
    [ "$got" -eq "${#tables[@]}" ] || say_fail "sqlite has $got tables of ${#tables[@]} from $(basename "$f")"
    python3 "$here/roundtrip_compare.py" "$db" "$f" "${tables[@]}" > "$work/compare" || {
      say_fail "round trip of $(basename "$f")"; }
    grep -v '^same' "$work/compare"
    echo "round trip: $(basename "$f"): $(grep -c '^same' "$work/compare") of ${#tables[@]} tables the same as mdb-export"
  done
fi

if [ $fail -ne 0 ]; then echo "jetdump forms: FAILED"; exit 1; fi
echo "jetdump forms: all cases pass ($skipped parts skipped)"
[ ${#fixture_files[@]} -gt 0 ] || exit 77
exit 0
