#!/usr/bin/env bash
# full_volume.sh PREFIX WINE_RUN EXE...
# Mounts a small tmpfs on the folder of the test drive of with_drives.sh and
# runs the full-volume tests of each EXE on it (SAVED_PATHS_FULL_DRIVE names
# the drive); then unmounts it, whatever the outcome. Where no tmpfs can be
# mounted (not root, no mount rights), the tests report themselves skipped.
set -uo pipefail
prefix=$1 wine_run=$2; shift 2
export WINEPREFIX=$prefix
volume=${DORVANE_TEST_DRIVE_UNIX:?full_volume: run under with_drives.sh}
mounted=
cleanup() {
  [ -n "$mounted" ] && umount "$volume" 2>/dev/null
}
trap cleanup EXIT

if mount -t tmpfs -o size=256k,mode=0777 dorvane-full "$volume" 2>/dev/null; then
  mounted=1
  export SAVED_PATHS_FULL_DRIVE="${DORVANE_TEST_DRIVE^^}:"
else
  echo "full_volume: no tmpfs can be mounted here; the full-volume tests skip"
fi

status=0
for exe in "$@"; do
  "$wine_run" "$exe" --gtest_filter='*FullVolume*' || status=1
done
exit $status
