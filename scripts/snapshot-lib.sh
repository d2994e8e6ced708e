# Sourced by the tests/*/snapshot.sh scripts, which take the documentation's
# pictures of real windows (scripts/pictures.sh runs them all). Each picture
# is taken after ./scripts/build.sh, in the prefix ./run sets up
# (DORVANE_PICTURE_PREFIX names another), on the caller's display or an Xvfb.
set -euo pipefail
snapshot_top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
snapshot_build=$snapshot_top/build/windows
snapshot_prefix=${DORVANE_PICTURE_PREFIX:-$snapshot_build/run-prefix}

# Steps run when the script ends, however it ends, last registered first.
snapshot_exit_steps=()
snapshot_at_exit() { snapshot_exit_steps=("$1" "${snapshot_exit_steps[@]}"); }
snapshot_run_exit_steps() {
  local step
  for step in "${snapshot_exit_steps[@]}"; do "$step" || true; done
}
trap snapshot_run_exit_steps EXIT

# snapshot_enter [--search LETTER] "$@": reruns the calling script, with its
# arguments, under Wine in the picture prefix (scripts/with-wine.sh); the rerun
# returns from here and goes on. With --search, Trawlbox is registered in the
# prefix for the run (TRAWLBOX_OCX names another control than the build's) and
# unregistered afterwards, and drive LETTER: is mapped to a new empty folder,
# DORVANE_TEST_DRIVE_UNIX (tests/support/with_drives.sh). The rerun gets a
# temporary folder, snapshot_tmp, removed at its end.
snapshot_enter() {
  local letter=
  if [ "${1:-}" = --search ]; then letter=$2; shift 2; fi
  local script
  script=$(realpath "$0")
  case ${DORVANE_SNAPSHOT_STAGE:-} in
    '')
      DORVANE_SNAPSHOT_STAGE=wine exec "$snapshot_top/scripts/with-wine.sh" "$snapshot_prefix" -- "$script" "$@" ;;
    wine)
      if [ -n "$letter" ]; then
        snapshot_ocx=$(winepath -w "${TRAWLBOX_OCX:-$snapshot_build/bin/Trawlbox.ocx}")
        wine regsvr32 /s "$snapshot_ocx"
        snapshot_at_exit snapshot_unregister
        DORVANE_SNAPSHOT_STAGE=drive "$snapshot_top/tests/support/with_drives.sh" "$letter" -- "$script" "$@"
        exit 0
      fi ;;
  esac
  snapshot_tmp=$(mktemp -d /tmp/dorvane-snapshot.XXXXXX)
  snapshot_at_exit snapshot_remove_tmp
}
snapshot_unregister() { wine regsvr32 /s /u "$snapshot_ocx"; }
snapshot_remove_tmp() { rm -rf "$snapshot_tmp"; }

# snapshot_take PROGRAM ARGS...: runs the snapshot program PROGRAM (of the
# build's out/) under Wine as a user runs Dorvane: from the root of drive C:
# of the prefix, with the deliverables beside it (so the pictures show the
# Application Path a user has, C:\). Each argument @TMP@ stands for the
# Windows path of snapshot_tmp. What it puts into C:\ (the program, the
# deliverables and whatever the program makes there: Logs, save.txt) is
# removed again; what was there before is left as it was.
snapshot_take() {
  local program=$1 tmp_win arg args=() root name status=0 added=()
  shift
  tmp_win=$(winepath -w "$snapshot_tmp")
  for arg in "$@"; do args+=("${arg//@TMP@/$tmp_win}"); done
  root=$snapshot_prefix/drive_c
  for name in "$program.exe" Trawlbox.ocx ADODEMO.MDB Logs save.txt Temp.txt "Trawl Box.ocx"; do
    [ -e "$root/$name" ] || added+=("$name")
  done
  cp "$snapshot_build/out/$program.exe" "$root/$program.exe"
  for name in Trawlbox.ocx ADODEMO.MDB; do
    [ -e "$root/$name" ] || cp "$snapshot_build/bin/$name" "$root/$name"
  done
  (cd "$root" && wine "C:\\$program.exe" "${args[@]}") || status=$?
  for name in "${added[@]}"; do rm -rf "${root:?}/$name"; done
  return $status
}

# snapshot_png NAME OUT.png: snapshot_tmp/NAME.bmp, which a snapshot program
# wrote, as OUT.png.
snapshot_png() {
  mkdir -p "$(dirname "$2")"
  python3 "$snapshot_top/tests/main_window/bmp2png.py" "$snapshot_tmp/$1.bmp" "$2"
}
