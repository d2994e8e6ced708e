#!/usr/bin/env bash
# release_test.sh ZIP PREFIX WINE64 RECORD_VBS VERSION
# Makes PREFIX anew as a 64-bit Wine prefix, unpacks ZIP into its C:\ as the
# readme says, registers both controls from there with the regsvr32 of each
# width, walks a tree by ProgID from a 32-bit and a 64-bit script, reads
# ADODEMO.MDB with the unpacked jetdump, unregisters, and removes the prefix.
set -uo pipefail
zip=$1 prefix=$2 wine64=$3 script=$4 version=$5
here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() { wineserver -k >/dev/null 2>&1; rm -rf "$prefix"; }
trap cleanup EXIT

failures=0
check() {  # check NAME GOT EXPECTED
  if [ "$2" = "$3" ]; then echo "ok   $1"; else
    echo "FAIL $1"; echo "     got:      $2"; echo "     expected: $3"; failures=$((failures + 1)); fi
}
# The machine field of a PE file's header: 014c for i386, 8664 for x86-64.
machine() {
  local pe
  pe=$(od -An -t u4 -j 60 -N 4 "$1" | tr -d ' ')
  od -An -t x2 -j $((pe + 4)) -N 2 "$1" | tr -d ' '
}

check "archive name carries the version" "$(basename "$zip")" "Dorvane-$version-windows.zip"
[ -f "$zip" ] || { echo "FAIL $zip is missing"; exit 1; }
check "archive contents" "$(unzip -Z1 "$zip" | sort | tr '\n' ' ')" \
  "ADODEMO.MDB Dorvane.exe LICENCE.txt README.txt Trawlbox.ocx jetdump.exe x64/Trawlbox.ocx "

bash "$here/../../scripts/fresh-prefix.sh" "$prefix" win64 || { echo "FAIL no prefix"; exit 1; }
c=$prefix/drive_c
unzip -q "$zip" -d "$c" || { echo "FAIL unzip"; exit 1; }

check "Dorvane.exe is 32-bit" "$(machine "$c/Dorvane.exe")" 014c
check "Trawlbox.ocx is 32-bit" "$(machine "$c/Trawlbox.ocx")" 014c
check "x64\\Trawlbox.ocx is 64-bit" "$(machine "$c/x64/Trawlbox.ocx")" 8664
for text in README.txt LICENCE.txt; do
  check "$text has CR LF line ends" "$(grep -c $'\r$' "$c/$text")" "$(wc -l <"$c/$text")"
done
check "readme names the version" "$(head -1 "$c/README.txt" | tr -d '\r')" "Dorvane $version for Windows"
check "readme: 64-bit registration" "$(grep -c 'System32\\regsvr32.exe C:\\x64\\Trawlbox.ocx' "$c/README.txt")" 1
check "readme: 32-bit registration" "$(grep -c 'SysWOW64\\regsvr32.exe C:\\Trawlbox.ocx' "$c/README.txt")" 1
# The readme tells what goes over a network: the pages the program opens.
check "readme: the terms page Accept opens" "$(grep -c '^    https://social.kelvarin.example/quennick/terms' "$c/README.txt")" 1
check "readme: the web site the About box opens" "$(grep -c '^    web site, https://www.kelvarin.example/' "$c/README.txt")" 1
check "readme: the installer's name" "$(grep -c "msiexec /i Dorvane-$version-windows-x64.msi /qn" "$c/README.txt")" 1
check "licence is the agreement" "$(head -1 "$c/LICENCE.txt" | tr -d '\r')" \
  "END USER LICENCE AGREEMENT FOR TEVRIN DORVANE V2.0"

"$wine64" 'C:\windows\syswow64\regsvr32.exe' /s 'C:\Trawlbox.ocx'; check "register the 32-bit control" "$?" 0
"$wine64" 'C:\windows\system32\regsvr32.exe' /s 'C:\x64\Trawlbox.ocx'; check "register the 64-bit control" "$?" 0

mkdir -p "$c/Photos/2026/May" "$c/Photos/Old"
: > "$c/Photos/a.jpg"; : > "$c/Photos/2026/May/b.jpg"; : > "$c/Photos/Old/c.jpg"; : > "$c/Photos/Old/c.txt"
vbs="Z:${script//\//\\}"
expected="ADD C:\\Photos\\Old\\c.jpg ADD C:\\Photos\\2026\\May\\b.jpg ADD C:\\Photos\\a.jpg "
for arch in x86:syswow64 AMD64:system32; do
  name=${arch%%:*} dir=${arch#*:}
  out=$("$wine64" "C:\\windows\\$dir\\cscript.exe" //nologo "$vbs" 'C:\Photos' '*.jpg' 2>/dev/null | tr -d '\r')
  check "$name search from the unpacked control" "$(grep '^ADD ' <<<"$out" | tr '\n' ' ')" "$expected"
  check "$name script engine" "$(tail -1 <<<"$out")" "ARCH $name"
done

tables=$(cd "$c" && "$wine64" 'C:\jetdump.exe' tables 'C:\ADODEMO.MDB' 2>/dev/null | tr -d '\r')
check "jetdump reads ADODEMO.MDB" "$(grep -c $'^Authors\t' <<<"$tables")" 1

"$wine64" 'C:\windows\system32\regsvr32.exe' /u /s 'C:\x64\Trawlbox.ocx'; check "unregister the 64-bit control" "$?" 0
"$wine64" 'C:\windows\syswow64\regsvr32.exe' /u /s 'C:\Trawlbox.ocx'; check "unregister the 32-bit control" "$?" 0
check "nothing left registered" "$("$wine64" reg query 'HKCR\Trawlkit.Trawler' >/dev/null 2>&1 && echo left || echo none)" none

if [ $failures -eq 0 ]; then echo "ALL PASSED"; else echo "$failures FAILED"; exit 1; fi
