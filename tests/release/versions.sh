#!/usr/bin/env bash
# versions.sh WINE_RUN VERSION_INFO MKADODEMO_EXE BIN NATIVE_BIN VERSION VERSION_TEXT
# The one version of cmake/version.cmake in every shipped file's version
# resource, as the platform reads it back (version_info.exe under Wine), and
# in every tool's --version line: jetdump.exe and mkadodemo.exe under Wine,
# and the native jetdump and mkadodemo in NATIVE_BIN when that tree is built.
set -uo pipefail
wine_run=$1 version_info=$2 mkadodemo=$3 bin=$4 native=$5 version=$6 text=$7
failures=0
check() {  # check NAME GOT EXPECTED
  if [ "$2" = "$3" ]; then echo "ok   $1"; else
    echo "FAIL $1"; echo "     got:      $2"; echo "     expected: $3"; failures=$((failures + 1)); fi
}

# file | field | value. The control's description, names and comment are its
# own; the other files carry the product "Dorvane".
expected=$(cat <<ROWS
Dorvane.exe|fixed-file|$version
Dorvane.exe|fixed-product|$version
Dorvane.exe|file-type|app
Dorvane.exe|translation|0409 1200
Dorvane.exe|CompanyName|Kelvarin
Dorvane.exe|FileDescription|Dorvane file finder
Dorvane.exe|FileVersion|$text
Dorvane.exe|InternalName|Dorvane
Dorvane.exe|OriginalFilename|Dorvane.exe
Dorvane.exe|ProductName|Dorvane
Dorvane.exe|ProductVersion|$text
jetdump.exe|fixed-file|$version
jetdump.exe|fixed-product|$version
jetdump.exe|file-type|app
jetdump.exe|translation|0409 1200
jetdump.exe|CompanyName|Kelvarin
jetdump.exe|FileDescription|jetdump, reader of Access databases
jetdump.exe|FileVersion|$text
jetdump.exe|InternalName|jetdump
jetdump.exe|OriginalFilename|jetdump.exe
jetdump.exe|ProductName|Dorvane
jetdump.exe|ProductVersion|$text
ROWS
)
for ocx in Trawlbox.ocx 'x64\Trawlbox.ocx'; do
  expected+=$'\n'$(cat <<ROWS
$ocx|fixed-file|$version
$ocx|fixed-product|$version
$ocx|file-type|dll
$ocx|translation|0409 1200
$ocx|CompanyName|Kelvarin
$ocx|FileDescription|Trawl Box
$ocx|FileVersion|$text
$ocx|InternalName|Trawlbox
$ocx|OriginalFilename|Trawlbox.ocx
$ocx|ProductName|Trawlbox Search Control
$ocx|ProductVersion|$text
$ocx|OLESelfRegister|
ROWS
)
done

got=$(cd "$bin" && "$wine_run" "$version_info" Dorvane.exe jetdump.exe Trawlbox.ocx 'x64\Trawlbox.ocx' | tr -d '\r')
check "version_info read every file" "$?" 0
while IFS='|' read -r file field value; do
  line=$(awk -v f="$file" -v k="$field" '$1 == f && $2 == k' <<<"$got" | head -1)
  check "$file $field" "$line" "$file $field${value:+ $value}"
done <<<"$expected"
check "the 64-bit control is another file" "$(grep -c '^x64' <<<"$got")" 12

check "jetdump.exe --version" "$("$wine_run" "$bin/jetdump.exe" --version | tr -d '\r')" "jetdump $version"
check "mkadodemo.exe --version" "$("$wine_run" "$mkadodemo" --version | tr -d '\r')" "mkadodemo $version"
if [ -x "$native/jetdump" ] && [ -x "$native/mkadodemo" ]; then
  check "native jetdump --version" "$("$native/jetdump" --version)" "jetdump $version"
  check "native mkadodemo --version" "$("$native/mkadodemo" --version)" "mkadodemo $version"
else
  echo "skip the native tools' --version: no native tree in $native (its own tests check them)"
fi

if [ $failures -eq 0 ]; then echo "ALL PASSED"; else echo "$failures FAILED"; exit 1; fi
