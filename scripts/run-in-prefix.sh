#!/usr/bin/env bash
# Inside the run's prefix: register the control, then start Dorvane, or run the
# demonstration search of FOLDER (default: the current folder) for PATTERN.
set -uo pipefail
bin=$PWD/build/windows/bin
wine regsvr32 /s "$(winepath -w "$bin/Trawlbox.ocx")" || { echo "run: regsvr32 failed" >&2; exit 1; }
if [ -f "$bin/Dorvane.exe" ]; then
  cd "$bin" && exec wine Dorvane.exe
fi
folder=$(winepath -w "$(realpath "${1:-.}")")
exec wine cscript //nologo "$(winepath -w "$PWD/scripts/demo-search.vbs")" "$folder" "${2:-*.*}"
