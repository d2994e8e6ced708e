#!/usr/bin/env bash
# line_ends.sh WINE_RUN JETDUMP_EXE MDB [NATIVE_JETDUMP]
# jetdump.exe's line ends under Wine, for each form of the command line
# (tables, schema with and without --ddl, export as CSV, TSV, JSON and SQL,
# export --all): CR LF without a switch, as Windows tools expect; LF with
# --lf; the last of two switches counts. Its output is
# the native tool's byte for byte except the line ends: with --lf it is the
# native default, with --crlf the native --crlf (compared when the native
# tree's jetdump is there).
set -uo pipefail
wine_run=$1 exe=$2 mdb=$3 native=${4:-}
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
failures=0
check() {  # check NAME GOT EXPECTED
  if [ "$2" = "$3" ]; then echo "ok   $1"; else
    echo "FAIL $1"; echo "     got:      $2"; echo "     expected: $3"; failures=$((failures + 1)); fi
}
same() { cmp -s "$1" "$2" && echo same || echo differ; }
wmdb="Z:${mdb//\//\\}"
lines() { wc -l <"$1" | tr -d ' '; }
crlf_lines() { grep -c $'\r$' "$1"; }

index=0
for command in "tables" "schema" "export Authors" "tables --system" "schema --ddl=postgres" \
  "schema Authors --ddl=access" "export Authors --format=json" "export Authors --format=sql --dialect=mysql" \
  "export Authors --format=tsv --quote=all --null=N --date-format=%d.%m.%Y" \
  "export Authors --no-header --delimiter=;"; do
  index=$((index + 1)) name=${command%% *}$index
  # shellcheck disable=SC2086
  set -- $command
  args=("$1" "$wmdb" "${@:2}")
  "$wine_run" "$exe" "${args[@]}" >"$work/$name.default"; check "$name: status" "$?" 0
  "$wine_run" "$exe" --lf "${args[@]}" >"$work/$name.lf"
  "$wine_run" "$exe" --crlf "${args[@]}" >"$work/$name.crlf"
  "$wine_run" "$exe" --crlf --lf "${args[@]}" >"$work/$name.crlf-lf"
  "$wine_run" "$exe" --lf --crlf "${args[@]}" >"$work/$name.lf-crlf"
  check "$name: output" "$([ "$(lines "$work/$name.lf")" -gt 0 ] && echo lines)" lines
  check "$name: every line ends in CR LF by default" "$(crlf_lines "$work/$name.default")" "$(lines "$work/$name.default")"
  check "$name: no CR with --lf" "$(grep -c $'\r' "$work/$name.lf")" 0
  check "$name: --crlf is the default" "$(same "$work/$name.crlf" "$work/$name.default")" same
  check "$name: --crlf --lf is --lf" "$(same "$work/$name.crlf-lf" "$work/$name.lf")" same
  check "$name: --lf --crlf is --crlf" "$(same "$work/$name.lf-crlf" "$work/$name.crlf")" same
  sed 's/$/\r/' "$work/$name.lf" >"$work/$name.lf-as-crlf"
  check "$name: the default is --lf but for the line ends" "$(same "$work/$name.lf-as-crlf" "$work/$name.default")" same
  if [ -n "$native" ] && [ -x "$native" ]; then
    "$native" "$1" "$mdb" "${@:2}" >"$work/$name.native"
    "$native" --crlf "$1" "$mdb" "${@:2}" >"$work/$name.native-crlf"
    # names of the file differ (Z:\... against /...) nowhere in these outputs
    check "$name: --lf is the native default, byte for byte" "$(same "$work/$name.lf" "$work/$name.native")" same
    check "$name: --crlf is the native --crlf, byte for byte" \
      "$(same "$work/$name.crlf" "$work/$name.native-crlf")" same
  fi
done
# export --all: the files jetdump.exe writes, CR LF by default; with --lf
# the native tool's files byte for byte.
mkdir -p "$work/all_default" "$work/all_lf"
"$wine_run" "$exe" export "$wmdb" --all "--dir=Z:${work//\//\\}\\all_default" > "$work/all.listing"
check "export --all: status" "$?" 0
"$wine_run" "$exe" --lf export "$wmdb" --all "--dir=Z:${work//\//\\}\\all_lf" > /dev/null
check "export --all: one file" "$(ls "$work/all_default")" "Authors.csv"
check "export --all: the listing" "$(tr -d '\r' < "$work/all.listing")" "$(printf 'Authors\tAuthors.csv')"
check "export --all: the file is export's, CR LF" "$(same "$work/all_default/Authors.csv" "$work/export3.default")" same
check "export --all --lf: the file is export --lf's" "$(same "$work/all_lf/Authors.csv" "$work/export3.lf")" same
if [ -n "$native" ] && [ -x "$native" ]; then
  mkdir -p "$work/all_native"
  "$native" export "$mdb" --all --dir="$work/all_native" > /dev/null
  check "export --all --lf: the native tool's file, byte for byte" \
    "$(same "$work/all_lf/Authors.csv" "$work/all_native/Authors.csv")" same
fi

[ -n "$native" ] && [ -x "$native" ] || echo "skip the comparison with the native jetdump: none at '$native'"

if [ $failures -eq 0 ]; then echo "ALL PASSED"; else echo "$failures FAILED"; exit 1; fi
