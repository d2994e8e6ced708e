#!/usr/bin/env bash
# wine-fonts.sh PREFIX: puts the Tahoma faces the forms ask for into the
# prefix's font folder, where Wine loads them from (Wine does not look in the
# font packages' folders by itself). Without them Wine substitutes a wider
# face that cuts captions short. Idempotent and quick: run it for every prefix.
#
# Tahoma: Wine's own (package fonts-wine).
# Tahoma Bold: DejaVu Sans Condensed Bold (package fonts-dejavu-extra) under
# the name Tahoma Bold. Wine's own Tahoma Bold does not draw as it measures:
# its embedded bitmaps at 13, 15 and 16 pixels are the regular face's, and
# the one at 12 pixels is wider than the outlines; Wine measures text with
# the outlines and draws it with the bitmaps, so bold looked regular and
# overran its measured width, and its outlines, which carry no hinting, come
# out with one-pixel strokes when drawn without the bitmaps. The condensed
# DejaVu bold is hinted, has no bitmaps and is a little narrower than Tahoma
# Bold's own widths at every size the forms use.
set -uo pipefail
prefix=$1
fonts=$prefix/drive_c/windows/Fonts
[ -d "$prefix/drive_c" ] || exit 0
mkdir -p "$fonts"
regular=/usr/share/wine/fonts/tahoma.ttf
bold=/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf
if [ -f "$regular" ]; then
  [ -e "$fonts/tahoma.ttf" ] || ln -s "$regular" "$fonts/tahoma.ttf"
else
  echo "wine-fonts: $regular is missing (install fonts-wine)" >&2
fi
if [ -f "$bold" ]; then
  target=$fonts/tahomabd.ttf
  tool=$(dirname "$0")/rename-font.py
  # Made anew when missing, when an older set-up left a link to Wine's own
  # Tahoma Bold there, or when the source or the tool changed since.
  if [ -L "$target" ] || [ ! -f "$target" ] || [ "$bold" -nt "$target" ] || [ "$tool" -nt "$target" ]; then
    python3 "$tool" "$bold" "$target.tmp" Tahoma Bold && mv -f "$target.tmp" "$target" ||
      { rm -f "$target.tmp"; echo "wine-fonts: cannot make $target" >&2; }
  fi
else
  echo "wine-fonts: $bold is missing (install fonts-dejavu-extra)" >&2
fi
exit 0
