#!/usr/bin/env bash
# Inside the run's prefix: register the control, then start Dorvane, or, when
# a FOLDER is given, run the demonstration search of FOLDER for PATTERN
# (default *.*) through the control with Wine's VBScript engine and print
# every result in UTF-8.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$PWD/build/windows/bin
source "$here/quiet-wine.sh"
wine regsvr32 /s "$(winepath -w "$bin/Trawlbox.ocx")" || { echo "run: regsvr32 failed" >&2; exit 1; }
# Web pages the program opens are listed in C:\opened-urls.txt of the prefix
# instead of being shown in a browser.
"$here/url-recorder.sh" "$PWD/build/windows/out/url_recorder.exe" 'C:\opened-urls.txt' || { echo "run: no web address handler" >&2; exit 1; }
if [ $# -eq 0 ]; then
  cd "$bin" && exec wine Dorvane.exe
fi
if [ ! -d "$1" ]; then echo "run: $1 is not a folder" >&2; exit 2; fi
folder=$(winepath -w "$(realpath "$1")")
# The console's code page holds few of the characters a name may have, so the
# script writes its lines as UTF-16 into a pipe, and they are printed in
# UTF-8 as they come. The shell holds the pipe open for writing too, so the
# reader ends even when the script never opens it.
command -v python3 >/dev/null || { echo "run: python3 is missing (scripts/setup.sh installs it)" >&2; exit 1; }
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
mkfifo "$work/lines"
python3 "$here/utf16-to-utf8.py" < "$work/lines" &
reader=$!
exec 3> "$work/lines"
wine cscript //nologo "$(winepath -w "$here/demo-search.vbs")" "$folder" "${2:-*.*}" "$(winepath -w "$work/lines")"
status=$?
exec 3>&-
wait "$reader"
exit $status
