#!/usr/bin/env bash
# side_by_side.sh PREFIX WINE_RUN OCX_X86 OCX_X64 RECORD_VBS
# In the 64-bit prefix PREFIX: registers the 32-bit control with the 32-bit
# regsvr32 beside the 64-bit one, and checks
#   - each view holds its own class and type library path, one shared ProgID;
#   - a 32-bit and a 64-bit cscript walk the same tree with exactly the same
#     ADD and caption lines;
#   - unregistering either file removes only its own view's entries, and the
#     other control still works by ProgID; unregistering both removes all.
# It ends with the 64-bit control registered and the 32-bit one not, as the
# other tests of the 64-bit tree expect, whatever the outcome.
set -uo pipefail
prefix=$1 wine_run=$2 ocx86=$3 ocx64=$4 script=$5
export DORVANE_WINEPREFIX64=$prefix
clsid='{CF35656B-6EDF-43D3-B463-6F20D3398EEE}'
libid='{3D1F0E0F-FFB9-4C9B-B1C9-E8EF08C0CF59}'
iid='{48E72660-F4F0-40ED-BC0F-143EB7A18E3D}'
progid=Trawlkit.Trawler
win() { echo "Z:${1//\//\\}"; }
w86=$(win "$ocx86") w64=$(win "$ocx64") vbs=$(win "$script")
reg32='C:\windows\syswow64\regsvr32.exe' reg64='C:\windows\system32\regsvr32.exe'
cs32='C:\windows\syswow64\cscript.exe' cs64='C:\windows\system32\cscript.exe'

work=$(mktemp -d "$prefix/drive_c/side-by-side-XXXXXX")
root='C:\'$(basename "$work")
cleanup() {
  "$wine_run" "$reg32" /u /s "$w86" >/dev/null 2>&1
  "$wine_run" "$reg64" /s "$w64" >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
check() {  # check NAME GOT EXPECTED
  if [ "$2" = "$3" ]; then echo "ok   $1"; else
    echo "FAIL $1"; echo "     got:      $2"; echo "     expected: $3"; failures=$((failures + 1)); fi
}

# A tree with nesting, empty folders, several matches per folder and files
# that match neither pattern.
for d in A A/A1 A/A2 A/A2/Deep B C Empty "With Space"; do mkdir -p "$work/$d"; done
for f in top.txt top.doc A/a.txt A/A1/one.txt A/A1/one.doc A/A2/two.txt A/A2/Deep/d.txt A/A2/Deep/d.rtf \
         B/b1.txt B/b2.txt B/b3.doc C/c.bin "With Space/s p.txt"; do : > "$work/$f"; done

# Registry value as reg.exe prints it, in one view; empty when missing.
value() {  # value VIEW KEY [NAME]
  local args=(/ve)
  [ -n "${3:-}" ] && args=(/v "$3")
  "$wine_run" reg query "$2" "${args[@]}" "/reg:$1" 2>/dev/null | tr -d '\r' |
    sed -n 's/^ *[^ ].*REG_SZ *//p' | head -1
}
exists() { "$wine_run" reg query "$2" "/reg:$1" >/dev/null 2>&1 && echo yes || echo no; }
walk() {  # walk CSCRIPT PATTERN: the recorded lines, the exit status last
  "$wine_run" "$1" //nologo "$vbs" "$root" "$2" 2>/dev/null | tr -d '\r'
  echo "exit ${PIPESTATUS[0]}"
}

"$wine_run" "$reg64" /s "$w64"; check "64-bit regsvr32" "$?" 0
"$wine_run" "$reg32" /s "$w86"; check "32-bit regsvr32" "$?" 0

check "64-bit view: server" "$(value 64 "HKCR\\CLSID\\$clsid\\InprocServer32")" "$w64"
check "32-bit view: server" "$(value 32 "HKCR\\CLSID\\$clsid\\InprocServer32")" "$w86"
check "type library path win64" "$(value 64 "HKCR\\TypeLib\\$libid\\5.0\\0\\win64")" "$w64"
check "type library path win32" "$(value 32 "HKCR\\TypeLib\\$libid\\5.0\\0\\win32")" "$w86"
for view in 32 64; do
  check "$view-bit view: interface" "$(value $view "HKCR\\Interface\\$iid\\TypeLib")" "$libid"
done
# The ProgID is one key for both views (read here without a view: Wine's
# reg.exe looks for it under Wow6432Node when asked for the 32-bit view).
check "ProgID" "$(value 64 "HKCR\\$progid\\CLSID")" "$clsid"

for pattern in '*.txt' '*.doc;*.rtf' '*.*'; do
  out32=$(walk "$cs32" "$pattern")
  out64=$(walk "$cs64" "$pattern")
  check "32-bit walk of $pattern ends" "$(tail -2 <<<"$out32" | tr '\n' ' ')" "ARCH x86 exit 0 "
  check "64-bit walk of $pattern ends" "$(tail -2 <<<"$out64" | tr '\n' ' ')" "ARCH AMD64 exit 0 "
  events32=$(grep -E '^(ADD|CAPTION) ' <<<"$out32")
  events64=$(grep -E '^(ADD|CAPTION) ' <<<"$out64")
  check "same ADD and caption lines for $pattern" "$events64" "$events32"
  [ "$pattern" = '*.txt' ] && check "ADD lines for *.txt" "$(grep -c '^ADD ' <<<"$events32")" 8
  [ "$pattern" = '*.txt' ] && check "last ADD is the start folder's own" "$(grep '^ADD ' <<<"$events32" | tail -1)" \
    "ADD $root\\top.txt"
done
reference=$(walk "$cs32" '*.txt' | grep -E '^(ADD|CAPTION) ')
# Two per pass at every level, one more on the way back below the top:
# 10 at the top, 5 in A, 3 in A2, 1 in each of the other six.
check "captions written" "$(grep -c '^CAPTION ' <<<"$reference")" 24

# Without one view's file: that view holds nothing of the control, and the
# other view's control is unharmed and still works by ProgID.
declare -A file=([32]=$w86 [64]=$w64) cscript=([32]=$cs32 [64]=$cs64)
one_view_left() {  # one_view_left GONE KEPT
  local gone=$1 kept=$2
  check "$gone-bit view: class gone" "$(exists "$gone" "HKCR\\CLSID\\$clsid")" no
  check "$kept-bit view: class kept" "$(value "$kept" "HKCR\\CLSID\\$clsid\\InprocServer32")" "${file[$kept]}"
  check "type library win$gone gone" "$(exists "$gone" "HKCR\\TypeLib\\$libid\\5.0\\0\\win$gone")" no
  check "type library win$kept kept" "$(value "$kept" "HKCR\\TypeLib\\$libid\\5.0\\0\\win$kept")" "${file[$kept]}"
  check "$gone-bit view: interface gone" "$(exists "$gone" "HKCR\\Interface\\$iid")" no
  check "$kept-bit view: interface kept" "$(value "$kept" "HKCR\\Interface\\$iid\\TypeLib")" "$libid"
  check "ProgID kept for the $kept-bit control" "$(value 64 "HKCR\\$progid\\CLSID")" "$clsid"
  check "$kept-bit walk after the $gone-bit unregister" \
    "$(walk "${cscript[$kept]}" '*.txt' | grep -E '^(ADD|CAPTION) ')" "$reference"
  check "$gone-bit script cannot create it" "$(walk "${cscript[$gone]}" '*.txt' | tail -1)" "exit 3"
}

"$wine_run" "$reg64" /u /s "$w64"; check "64-bit unregister" "$?" 0
one_view_left 64 32

"$wine_run" "$reg64" /s "$w64"; check "64-bit register again" "$?" 0
"$wine_run" "$reg32" /u /s "$w86"; check "32-bit unregister" "$?" 0
one_view_left 32 64
"$wine_run" "$reg32" /u /s "$w86"; check "32-bit unregister twice is harmless" "$?" 0

# Both gone: nothing of the control is left in either view.
"$wine_run" "$reg64" /u /s "$w64"; check "64-bit unregister" "$?" 0
for view in 32 64; do
  check "$view-bit view: class gone" "$(exists $view "HKCR\\CLSID\\$clsid")" no
  check "$view-bit view: interface gone" "$(exists $view "HKCR\\Interface\\$iid")" no
done
check "ProgID gone" "$(exists 64 "HKCR\\$progid")" no
check "type library gone" "$(exists 64 "HKCR\\TypeLib\\$libid")" no

if [ $failures -eq 0 ]; then echo "ALL PASSED"; else echo "$failures FAILED"; exit 1; fi
