#!/usr/bin/env bash
# mark_event_interface.sh TLB
# widl refuses "version" and "nonextensible" on a dispinterface, so the type
# library it writes leaves the event interface at version 0.0 and extensible.
# This marks every plain (non-dual) dispinterface of TLB as version 1.0 and
# not extensible, in place, by editing its type-info record:
#   file header: type-info count at 0x20, flags at 0x14 (0x100: one extra word),
#   then the offsets of the type infos, then the segment directory whose first
#   entry gives the start of the type-info segment; each record holds the kind
#   at +0x00, the type flags at +0x30 and the version at +0x38.
set -euo pipefail
tlb=$1
u32() { od -An -t u4 -j "$1" -N 4 "$tlb" | tr -d ' '; }
put32() {
  local v=$2
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((v & 255)) $(((v >> 8) & 255)) \
    $(((v >> 16) & 255)) $(((v >> 24) & 255)))" |
    dd of="$tlb" bs=1 seek="$1" conv=notrunc status=none
}
[ "$(u32 0)" = $((0x5446534D)) ] || { echo "$tlb: not a type library" >&2; exit 1; }
count=$(u32 $((0x20)))
offsets=$((0x54))
(( $(u32 $((0x14))) & 0x100 )) && offsets=$((offsets + 4))
segment=$(u32 $((offsets + 4 * count)))
marked=0
for ((i = 0; i < count; i++)); do
  rec=$((segment + $(u32 $((offsets + 4 * i)))))
  kind=$(( $(u32 $rec) & 0xF ))
  flags=$(u32 $((rec + 0x30)))
  if (( kind == 4 && (flags & 0x40) == 0 )); then   # TKIND_DISPATCH, not TYPEFLAG_FDUAL
    put32 $((rec + 0x30)) $((flags | 0x80))          # TYPEFLAG_FNONEXTENSIBLE
    put32 $((rec + 0x38)) 1                          # major 1, minor 0
    marked=$((marked + 1))
  fi
done
(( marked > 0 )) || { echo "$tlb: no event interface found" >&2; exit 1; }
