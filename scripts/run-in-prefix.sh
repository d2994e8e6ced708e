#!/usr/bin/env bash
# Inside the run's prefix: register the control, then start Dorvane, or, when
# a FOLDER is given, run the demonstration search of FOLDER for PATTERN
# (default *.*) through the control with Wine's VBScript engine.
set -uo pipefail
bin=$PWD/build/windows/bin
wine regsvr32 /s "$(winepath -w "$bin/Trawlbox.ocx")" || { echo "run: regsvr32 failed" >&2; exit 1; }
# Web pages the program opens are listed in C:\opened-urls.txt of the prefix
# instead of being shown in a browser.
"$(dirname "$0")/url-recorder.sh" "$PWD/build/windows/out/url_recorder.exe" 'C:\opened-urls.txt' || { echo "run: no web address handler" >&2; exit 1; }
if [ $# -eq 0 ]; then
  cd "$bin" && exec wine Dorvane.exe
fi
if [ ! -d "$1" ]; then echo "run: $1 is not a folder" >&2; exit 2; fi
folder=$(winepath -w "$(realpath "$1")")
exec wine cscript //nologo "$(winepath -w "$PWD/scripts/demo-search.vbs")" "$folder" "${2:-*.*}"
