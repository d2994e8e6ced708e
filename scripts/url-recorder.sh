#!/usr/bin/env bash
# url-recorder.sh FILE: in the Wine prefix named by WINEPREFIX, web addresses
# opened through the shell (http and https) are appended to FILE, a Windows
# path, one a line, instead of starting a browser. ./run's prefix and the
# test prefix use it, so that neither ever opens a real web page.
set -euo pipefail
file=${1:?usage: url-recorder.sh WINDOWS-FILE}
for scheme in http https; do
  wine reg add "HKCR\\$scheme\\shell\\open\\command" /ve /d "C:\\windows\\system32\\cmd.exe /c echo %1>>\"$file\"" /f >/dev/null
done
