#!/usr/bin/env bash
# full_volume.sh PREFIX WINE_RUN EXE...
# Mounts a small tmpfs, maps it to a free drive letter of the prefix and runs
# the full-volume tests of each EXE on it (SAVED_PATHS_FULL_DRIVE names the
# drive); then unmounts and removes it all, whatever the outcome. Where no
# tmpfs can be mounted (not root, no mount rights), the tests report
# themselves skipped.
set -uo pipefail
prefix=$1 wine_run=$2; shift 2
export WINEPREFIX=$prefix
work=$(mktemp -d "${TMPDIR:-/tmp}/full-volume-XXXXXX")
letter= mounted=
cleanup() {
  [ -n "$letter" ] && rm -f "$prefix/dosdevices/$letter:"
  [ -n "$mounted" ] && umount "$work/volume" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/volume"
if mount -t tmpfs -o size=256k,mode=0777 dorvane-full "$work/volume" 2>/dev/null; then
  mounted=1
  # A drive letter of its own; ln fails when another run took the same letter.
  for l in l k j i h; do
    if ln -s "$work/volume" "$prefix/dosdevices/$l:" 2>/dev/null; then letter=$l; break; fi
  done
  [ -n "$letter" ] && export SAVED_PATHS_FULL_DRIVE="${letter^^}:"
else
  echo "full_volume: no tmpfs can be mounted here; the full-volume tests skip"
fi

status=0
for exe in "$@"; do
  "$wine_run" "$exe" --gtest_filter='*FullVolume*' || status=1
done
exit $status
