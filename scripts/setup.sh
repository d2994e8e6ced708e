#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Idempotent: it
# checks what is present first, so a second run takes a moment.
set -euo pipefail

need_i386=0
packages=(
  cmake make g++ clang
  g++-mingw-w64-i686 mingw-w64-tools
  g++-mingw-w64-x86-64          # the 64-bit Trawlbox.ocx
  zip unzip                     # the release archive and its test
  wixl msitools                 # the release's installer (wixl) and its test (msiinfo)
  wine wine32:i386 wine64 libwine-dev
  fonts-wine                    # Wine's own Tahoma (and the rest of its fonts), which the forms ask for
  fonts-dejavu-extra python3    # the bold face made from DejaVu Sans Condensed Bold (scripts/wine-fonts.sh)
  xvfb xauth x11-utils
  mdbtools
  sqlite3                       # jetdump's SQL loaded back in the tests (the sqlite round trip)
  libclang-rt-14-dev
  googletest
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
  need_i386=1
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ] && [ $need_i386 -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
