#!/usr/bin/env bash
# linux_side_twins.sh RUN_MARKER FIXTURES -- COMMAND...
# Makes, from the Linux side, the files of the exact-name tests on the test
# drive (DORVANE_TEST_DRIVE_UNIX, from with-drive.sh): names ending in "." and
# " " beside their twins without them, and device names, which Windows
# programs can only make through the \\?\ form. Each file holds its own name
# in angle brackets (a name in a folder as folder\name), so that a test sees
# which one an action reached. The same tree is shared as \\HOST\share through
# the prefix's dosdevices/unc, HOST passed on as DORVANE_TWINS_HOST. Runs
# COMMAND, then removes the share whatever its outcome.
set -euo pipefail
marker=$1 fixtures=$2
shift 2
[ "${1:-}" = "--" ] && shift
: "${DORVANE_TEST_DRIVE_UNIX:?linux_side_twins: run under with-drive.sh}"
: "${WINEPREFIX:?linux_side_twins: WINEPREFIX is not set}"
root=$DORVANE_TEST_DRIVE_UNIX/twins
mkdir -p "$root"

# A file holding its own name: FOLDER NAME
own() { mkdir -p "$1/$(dirname "$2")"; printf '<%s>' "${2//\//\\}" > "$1/$2"; }
# A 2 x 2 bitmap of one colour: FILE B G R (two hex digits each)
bmp() {
  local px="\\x$2\\x$3\\x$4"
  printf "BM\\x46\\0\\0\\0\\0\\0\\0\\0\\x36\\0\\0\\0\\x28\\0\\0\\0\\x02\\0\\0\\0\\x02\\0\\0\\0\\x01\\0\\x18\\0\\0\\0\\0\\0\\x10\\0\\0\\0\\x13\\x0b\\0\\0\\x13\\x0b\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0${px}${px}\\0\\0${px}${px}\\0\\0" > "$1"
}

# The family of twins, in every folder that an action works through.
twins=("report" "report." "report.." "report " "report. " "notes" "notes " "nul.txt" "aux"
       "box/inside.txt" "box./inside.txt" "box /inside.txt")
for folder in delete copy play unc; do
  for name in "${twins[@]}"; do own "$root/$folder" "$name"; done
done

# Programs: copies of a tiny program that notes the path it was started by.
mkdir -p "$root/run/box" "$root/run/box." "$root/run/box "
for name in "mark.exe" "mark.exe." "mark.exe " "box/mark.exe" "box./mark.exe" "box /mark.exe" "con.exe"; do
  cp "$marker" "$root/run/$name"
done

# Pictures of distinct colours.
mkdir -p "$root/pictures/box" "$root/pictures/box."
bmp "$root/pictures/pic.bmp" 20 20 e0     # red
bmp "$root/pictures/pic.bmp." 40 c0 20    # green
bmp "$root/pictures/pic.bmp " e0 40 20    # blue
bmp "$root/pictures/pic.bmp.." 20 e0 e0   # yellow
bmp "$root/pictures/box/p.bmp" 80 80 80   # grey
bmp "$root/pictures/box./p.bmp" e0 e0 20  # cyan

# Databases of distinct tables, each also under a plain name for reference,
# from the shared fixtures; without them the folder stays absent and the
# database test skips.
pairs=("db.mdb:nwind.mdb" "db.mdb.:testV1997.mdb" "db.mdb :DateTestDatabase.mdb")
have_fixtures=1
for pair in "${pairs[@]}"; do [ -f "$fixtures/${pair#*:}" ] || have_fixtures=0; done
if [ $have_fixtures = 1 ]; then
  mkdir -p "$root/databases"
  n=1
  for pair in "${pairs[@]}"; do
    cp "$fixtures/${pair#*:}" "$root/databases/${pair%%:*}"
    cp "$fixtures/${pair#*:}" "$root/databases/reference-$n.mdb"
    n=$((n + 1))
  done
else
  echo "linux_side_twins: shared fixtures not found in $fixtures; the database twins are not made" >&2
fi

host=dorvane-twins-$$
unc=$WINEPREFIX/dosdevices/unc
made_unc=0
[ -d "$unc" ] || { mkdir -p "$unc"; made_unc=1; }
mkdir -p "$unc/$host"
ln -s "$root" "$unc/$host/share"
cleanup() {
  rm -f "$unc/$host/share"
  rmdir "$unc/$host" 2>/dev/null || true
  [ $made_unc = 1 ] && rmdir "$unc" 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM
set +e
DORVANE_TWINS_HOST=$host "$@"
