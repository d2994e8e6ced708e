#!/usr/bin/env bash
# wine-fonts.sh PREFIX: puts Wine's own Tahoma (package fonts-wine, which
# scripts/setup.sh installs) into the prefix's font folder, where Wine loads
# it from. The forms ask for Tahoma; without it Wine substitutes a wider face
# that cuts captions short. Idempotent and quick: run it for every prefix.
set -uo pipefail
prefix=$1
source_dir=/usr/share/wine/fonts
fonts=$prefix/drive_c/windows/Fonts
[ -d "$prefix/drive_c" ] || exit 0
mkdir -p "$fonts"
for face in tahoma.ttf tahomabd.ttf; do
  if [ ! -f "$source_dir/$face" ]; then
    echo "wine-fonts: $source_dir/$face is missing (install fonts-wine)" >&2
    continue
  fi
  [ -e "$fonts/$face" ] || ln -s "$source_dir/$face" "$fonts/$face"
done
exit 0
