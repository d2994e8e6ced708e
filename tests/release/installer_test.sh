#!/usr/bin/env bash
# installer_test.sh MSI ZIP PREFIX WINE64 RECORD_VBS VERSION PRODUCT_CODE
# The installer as a user meets it, in PREFIX made anew as a 64-bit prefix:
#   - msiexec /i, silently: the archive's files, byte for byte, in C:\Dorvane\,
#     a Start-menu shortcut to the program, the uninstall entry, and both
#     controls registered with exactly the keys their own DllRegisterServer
#     writes (compared by unregistering and registering them with regsvr32);
#   - in use: a 32-bit and a 64-bit script create the control by ProgID and
#     search; jetdump.exe reads ADODEMO.MDB; Dorvane started by its shortcut
#     makes its Logs folder and the first-use record; the saved paths beside
#     the program;
#   - msiexec /x by product code, silently: what is left afterwards, files and
#     the registry of both views, is the user's files and nothing else.
set -uo pipefail
msi=$1 zip=$2 prefix=$3 wine64=$4 script=$5 version=$6 product=$7
here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
work=$(mktemp -d)
cleanup() { wineserver -k >/dev/null 2>&1; rm -rf "$prefix" "$work"; }
trap cleanup EXIT

failures=0
check() {  # check NAME GOT EXPECTED
  if [ "$2" = "$3" ]; then echo "ok   $1"; else
    echo "FAIL $1"; echo "     got:      $2"; echo "     expected: $3"; failures=$((failures + 1)); fi
}
win() { echo "Z:${1//\//\\}"; }
value() {  # value VIEW KEY [NAME]: a registry value as reg.exe prints it; empty when missing
  local args=(/ve)
  [ -n "${3:-}" ] && args=(/v "$3")
  "$wine64" reg query "$2" "${args[@]}" "/reg:$1" 2>/dev/null | tr -d '\r' |
    sed -n 's/^ *[^ ].*REG_SZ *//p' | head -1
}
exists() { "$wine64" reg query "$2" "/reg:$1" >/dev/null 2>&1 && echo yes || echo no; }
clsid='{CF35656B-6EDF-43D3-B463-6F20D3398EEE}'
ids='CF35656B-6EDF-43D3-B463-6F20D3398EEE|3D1F0E0F-FFB9-4C9B-B1C9-E8EF08C0CF59|48E72660-F4F0-40ED-BC0F-143EB7A18E3D|CEEB9DBE-4640-4BC3-853A-5027B51F8FC0|Trawlkit\.Trawler'
# Every registry key of the control in both views with its values, from the
# prefix's registry files (written when the server has stopped): one line
# per value, key paths in lower case (the two writers need not agree on the
# case of a key that both make), sorted.
control_keys() {
  wineserver -w
  python3 - "$prefix/system.reg" "$ids" <<'PY'
import re, sys
text = open(sys.argv[1], encoding='utf-8', errors='replace').read()
ours = re.compile(sys.argv[2], re.I)
lines = []
for block in text.split('\n\n'):
    head = block.lstrip('\n').split('\n', 1)
    m = re.match(r'\[(.*)\] \d+$', head[0])
    if not m or not ours.search(m.group(1)):
        continue
    key = m.group(1).lower()
    values = [v for v in (head[1].split('\n') if len(head) > 1 else []) if v and not v.startswith('#')]
    lines += [key + ' ' + v for v in values] or [key]
if lines:
    print('\n'.join(sorted(lines)))
PY
}
files_of() { (cd "$prefix/drive_c" && find . | LC_ALL=C sort); }

[ -f "$msi" ] || { echo "FAIL $msi is missing"; exit 1; }
check "installer name carries the version" "$(basename "$msi")" "Dorvane-$version-windows-x64.msi"
bash "$here/../../scripts/fresh-prefix.sh" "$prefix" win64 || { echo "FAIL no prefix"; exit 1; }
c=$prefix/drive_c
wineserver -w
files_of >"$work/files.before"
cp "$prefix/system.reg" "$work/system.before"

# Install.
"$wine64" msiexec /i "$(win "$msi")" /qn /l*v "$(win "$work/install.log")"
check "msiexec /i /qn" "$?" 0
mkdir "$work/zip" && unzip -q "$zip" -d "$work/zip"
for f in Dorvane.exe Trawlbox.ocx x64/Trawlbox.ocx jetdump.exe ADODEMO.MDB README.txt LICENCE.txt; do
  check "installed $f as in the archive" "$(cmp -s "$work/zip/$f" "$c/Dorvane/$f" && echo same || echo differs)" same
done
check "nothing else installed" "$(cd "$c/Dorvane" && find . -type f | LC_ALL=C sort | tr '\n' ' ')" \
  "./ADODEMO.MDB ./Dorvane.exe ./LICENCE.txt ./README.txt ./Trawlbox.ocx ./jetdump.exe ./x64/Trawlbox.ocx "
shortcut=$(find "$c" -path '*Start Menu/Programs/Dorvane.lnk' | head -1)
check "Start-menu shortcut" "$([ -n "$shortcut" ] && echo there || echo missing)" there
check "the shortcut starts C:\\Dorvane\\Dorvane.exe" \
  "$([ -n "$shortcut" ] && grep -caF 'C:\Dorvane\Dorvane.exe' "$shortcut")" 1
uninstall="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{$product}"
check "uninstall entry: name" "$(value 64 "$uninstall" DisplayName)" Dorvane
check "uninstall entry: version" "$(value 64 "$uninstall" DisplayVersion)" "$version"
check "uninstall entry: publisher" "$(value 64 "$uninstall" Publisher)" Kelvarin
check "64-bit view: server" "$(value 64 "HKCR\\CLSID\\$clsid\\InprocServer32")" 'C:\Dorvane\x64\Trawlbox.ocx'
check "32-bit view: server" "$(value 32 "HKCR\\CLSID\\$clsid\\InprocServer32")" 'C:\Dorvane\Trawlbox.ocx'

# In use: both widths create the control by ProgID from the installed files.
mkdir -p "$c/Photos/2026/May" "$c/Photos/Old"
: > "$c/Photos/a.jpg"; : > "$c/Photos/2026/May/b.jpg"; : > "$c/Photos/Old/c.jpg"; : > "$c/Photos/Old/c.txt"
expected="ADD C:\\Photos\\Old\\c.jpg ADD C:\\Photos\\2026\\May\\b.jpg ADD C:\\Photos\\a.jpg "
for arch in x86:syswow64 AMD64:system32; do
  name=${arch%%:*} dir=${arch#*:}
  out=$("$wine64" "C:\\windows\\$dir\\cscript.exe" //nologo "$(win "$script")" 'C:\Photos' '*.jpg' 2>/dev/null | tr -d '\r')
  check "$name search through the installed control" "$(grep '^ADD ' <<<"$out" | tr '\n' ' ')" "$expected"
  check "$name script engine" "$(tail -1 <<<"$out")" "ARCH $name"
done
rm -rf "$c/Photos"
(cd "$c/Dorvane" && "$wine64" 'C:\Dorvane\jetdump.exe' tables 'C:\Dorvane\ADODEMO.MDB' >"$work/tables" 2>/dev/null)
check "installed jetdump reads ADODEMO.MDB, CR LF" "$(grep -c $'^Authors\t.*\r$' "$work/tables")" 1

# The installer's keys are the ones each control's own registration writes:
# unregistering both with regsvr32 leaves none of them, registering both
# again (32-bit first, as the readme says) gives the same keys and values.
control_keys >"$work/keys.msi"
check "the installer wrote the control's keys" "$([ -s "$work/keys.msi" ] && echo yes || echo no)" yes
"$wine64" 'C:\windows\system32\regsvr32.exe' /u /s 'C:\Dorvane\x64\Trawlbox.ocx'; check "regsvr32 /u the 64-bit control" "$?" 0
"$wine64" 'C:\windows\syswow64\regsvr32.exe' /u /s 'C:\Dorvane\Trawlbox.ocx'; check "regsvr32 /u the 32-bit control" "$?" 0
check "unregistered: none of the keys left" "$(control_keys | wc -l)" 0
"$wine64" 'C:\windows\syswow64\regsvr32.exe' /s 'C:\Dorvane\Trawlbox.ocx'; check "regsvr32 the 32-bit control" "$?" 0
"$wine64" 'C:\windows\system32\regsvr32.exe' /s 'C:\Dorvane\x64\Trawlbox.ocx'; check "regsvr32 the 64-bit control" "$?" 0
# The one difference allowed: the help folder, which the installer writes as
# a folder property, ends in a backslash.
control_keys | sed 's/^\(.*\\helpdir @="C:\\\\Dorvane\\\\x64\)"$/\1\\\\"/' >"$work/keys.regsvr32"
check "installer's keys = regsvr32's keys" "$(diff "$work/keys.regsvr32" "$work/keys.msi" | head -20)" ""

# The program started through its shortcut, as from the Start menu: on its
# first start it makes Logs beside itself and writes the first-use record,
# then shows the agreement; it is stopped there.
if [ -n "$shortcut" ]; then
  link='C:\'$(realpath --relative-to="$c" "$shortcut" | tr / '\\')
  "$wine64" start "$link" >/dev/null 2>&1
  for _ in $(seq 1 120); do
    [ -d "$c/Dorvane/Logs" ] && [ -f "$c/SAVE/KV/kv001.txt" ] && break
    sleep 0.5
  done
  sleep 1
  "$wine64" taskkill /f /im Dorvane.exe >/dev/null 2>&1
  check "still running at the agreement, then stopped" "$?" 0
fi
check "started from the shortcut: Logs beside the program" "$([ -d "$c/Dorvane/Logs" ] && echo made || echo missing)" made
check "started from the shortcut: the first-use record" "$([ -f "$c/SAVE/KV/kv001.txt" ] && echo written || echo missing)" written
# The saved paths, as Save writes them (Save itself is tested elsewhere).
printf '"C:\\Photos\\a.jpg"\r\n' >"$c/Dorvane/save.txt"
: >"$c/Dorvane/Temp.txt"
mkdir -p "$c/SAVE/KV"
cp "$c/Dorvane/save.txt" "$work/save.txt"; cp "$c/SAVE/KV/kv001.txt" "$work/kv001.txt" 2>/dev/null

# Uninstall, as Add/Remove Programs does: by product code.
"$wine64" msiexec /x "{$product}" /qn /l*v "$(win "$work/uninstall.log")"
check "msiexec /x /qn" "$?" 0
wineserver -w
files_of >"$work/files.after"
left=$(LC_ALL=C comm -13 "$work/files.before" "$work/files.after" | tr '\n' ' ')
echo "left in C: after uninstall: $left"
# Wine's installer keeps its (now empty) cache folder C:\windows\Installer.
check "left after uninstall: the user's files only" "$left" \
  "./Dorvane ./Dorvane/Logs ./Dorvane/Temp.txt ./Dorvane/save.txt ./SAVE ./SAVE/KV ./SAVE/KV/kv001.txt ./windows/Installer "
check "save.txt kept as it was" "$(cmp -s "$work/save.txt" "$c/Dorvane/save.txt" && echo same || echo changed)" same
check "first-use record kept as it was" "$(cmp -s "$work/kv001.txt" "$c/SAVE/KV/kv001.txt" && echo same || echo changed)" same
check "gone: files the installer put" "$(LC_ALL=C comm -23 "$work/files.before" "$work/files.after" | tr '\n' ' ')" ""
check "no shortcut left" "$(find "$c" -name 'Dorvane.lnk' | wc -l)" 0
for view in 32 64; do
  check "$view-bit view: no uninstall entry" "$(exists $view "$uninstall")" no
  check "$view-bit view: no class" "$(exists $view "HKCR\\CLSID\\$clsid")" no
done
check "registry: none of the control's keys left" "$(control_keys | head -5)" ""
# Nothing else of the product either, in the machine's or the user's
# registry: its name, its folder, its product code plain or in the packed
# form the installer's own keys use.
packed=$(python3 -c "
import sys; g = sys.argv[1].replace('-', '')
print(g[7::-1] + g[11:7:-1] + g[15:11:-1] + ''.join(g[i + 1] + g[i] for i in range(16, 32, 2)))" "$product")
for reg in system.reg user.reg; do
  check "$reg: nothing of Dorvane or its product code" \
    "$(grep -aiE "Dorvane|$product|$packed|$ids" "$prefix/$reg" | head -5)" ""
done

if [ $failures -eq 0 ]; then echo "ALL PASSED"; else echo "$failures FAILED"; exit 1; fi
