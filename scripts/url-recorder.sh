#!/usr/bin/env bash
# url-recorder.sh RECORDER FILE: in the Wine prefix named by WINEPREFIX, web
# addresses opened through the shell (http and https) go to RECORDER (the
# url_recorder.exe of the build), which appends each to FILE, a Windows path,
# one a line, instead of starting a browser. ./run's prefix and the test
# prefix use it, so that neither ever opens a real web page.
set -euo pipefail
recorder=${1:?usage: url-recorder.sh RECORDER WINDOWS-FILE}
file=${2:?usage: url-recorder.sh RECORDER WINDOWS-FILE}
[ -f "$recorder" ] || { echo "url-recorder: $recorder is not built" >&2; exit 1; }
exe=$(winepath -w "$recorder" | tr -d '\r')
for scheme in http https; do
  wine reg add "HKCR\\$scheme\\shell\\open\\command" /ve /d "\"$exe\" \"$file\" \"%1\"" /f >/dev/null
done
