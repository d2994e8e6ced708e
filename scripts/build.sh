#!/usr/bin/env bash
# Configures and builds the native tree (build/native) and the Windows tree
# (build/windows).
#   build.sh          both trees, everything (the tests included)
#   build.sh native   the native tree alone
#   build.sh windows  the Windows tree, and the native tools it needs
#   build.sh run      what ./run needs: the deliverables and their native tools
#   build.sh dist     the release archive build/dist/Dorvane-<version>-windows.zip
# Configuring every time is cheap and picks up newly added test folders.
set -euo pipefail
cd "$(dirname "$0")/.."
which=${1:-all}
jobs=$(nproc)
# Native tools the Windows tree runs while it builds (ADODEMO.MDB's writer,
# the licence text of the release).
native_tools=(mkadodemo agreement_text)
# What a user copies from build/windows/bin.
deliverables=(Dorvane Trawlbox adodemo_mdb jetdump)

configure_native() {
  CC=clang CXX=clang++ cmake -S . -B build/native -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
}
configure_windows() {
  # The toolchain file is named only until the cache holds it: CMake reads it
  # on the first configure alone and warns about it on later ones.
  local toolchain=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake)
  grep -qs '^CMAKE_TOOLCHAIN_FILE:' build/windows/CMakeCache.txt && toolchain=()
  cmake -S . -B build/windows "${toolchain[@]}" \
    -DCMAKE_BUILD_TYPE=Release -DDORVANE_NATIVE_TOOLS="$PWD/build/native/bin" >/dev/null
}

case "$which" in
  all|native|windows|run|dist) ;;
  *) echo "usage: build.sh [native|windows|run|dist]" >&2; exit 2 ;;
esac
configure_native
case "$which" in
  all|native) cmake --build build/native -j "$jobs" ;;
  *) cmake --build build/native -j "$jobs" --target "${native_tools[@]}" ;;
esac
[ "$which" = native ] && exit 0
configure_windows
if [ "$which" = run ]; then
  cmake --build build/windows -j "$jobs" --target "${deliverables[@]}"
elif [ "$which" = dist ]; then
  cmake --build build/windows -j "$jobs" --target dist
else
  cmake --build build/windows -j "$jobs"
fi
