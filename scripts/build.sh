#!/usr/bin/env bash
# Configures and builds the native tree (build/native) and the Windows tree
# (build/windows). Pass "windows" or "native" to build only one of them.
# Configuring every time is cheap and picks up newly added test folders.
set -euo pipefail
cd "$(dirname "$0")/.."
which=${1:-all}
jobs=$(nproc)
if [ "$which" != windows ]; then
  CC=clang CXX=clang++ cmake -S . -B build/native -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build/native -j "$jobs"
fi
if [ "$which" != native ]; then
  cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
    -DCMAKE_BUILD_TYPE=Release -DDORVANE_NATIVE_TOOLS="$PWD/build/native/bin" >/dev/null
  cmake --build build/windows -j "$jobs"
fi
