#!/usr/bin/env bash
# read_only_start.sh WORK WINE_RUN E2E_EXE DORVANE_EXE
# Copies Dorvane.exe into WORK/read-only, makes that folder read-only for the
# test (a read-only bind mount in a mount namespace of its own: file
# permissions alone do not stop root) and runs the end-to-end test's
# read-only case on the copy. Where the namespace cannot be made, the case
# runs without the copy and reports itself skipped.
set -uo pipefail
work=$1 wine_run=$2 e2e=$3 dorvane=$4
ro=$work/read-only
rm -rf "$ro" && mkdir -p "$ro" && cp "$dorvane" "$ro/Dorvane.exe" || exit 1
filter=--gtest_filter=StartupEndToEnd.StartFromAReadOnlyFolder*
if unshare -m true 2>/dev/null; then
  exec unshare -m bash -c '
    set -e
    mount --bind "$1" "$1" && mount -o remount,bind,ro "$1"
    if mkdir "$1/Logs" 2>/dev/null; then echo "read_only_start: the folder is still writable" >&2; exit 1; fi
    exec "$2" "$3" "$4" --dorvane="$5" --read-only-dorvane="$1/Dorvane.exe"
  ' read-only "$ro" "$wine_run" "$e2e" "$filter" "$dorvane"
fi
echo "read_only_start: no mount namespace here; the read-only case is skipped"
exec "$wine_run" "$e2e" "$filter" --dorvane="$dorvane"
