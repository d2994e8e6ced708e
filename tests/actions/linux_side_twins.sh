#!/usr/bin/env bash
# linux_side_twins.sh RUN_MARKER FIXTURES -- COMMAND...
# Makes, from the Linux side, the files of the exact-name tests on the test
# drive (DORVANE_TEST_DRIVE_UNIX, from with_drives.sh): names ending in "." and
# " " beside their twins without them, device names, which Windows programs
# can only make through the \\?\ form, and names that differ only in letter
# case, which no Windows program can make beside each other there. Each file
# holds its own name in angle brackets (a name in a folder as folder\name),
# so that a test sees which one an action reached. The same tree is shared
# as \\HOST\share through the prefix's dosdevices/unc, HOST passed on as
# DORVANE_TWINS_HOST; the component's twins lie in a folder of C: passed on
# as DORVANE_TWINS_COMPONENT. Runs COMMAND, then removes the share and that
# folder whatever its outcome.
set -euo pipefail
marker=$1 fixtures=$2
shift 2
[ "${1:-}" = "--" ] && shift
: "${DORVANE_TEST_DRIVE_UNIX:?linux_side_twins: run under with_drives.sh}"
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

# Case twins: names that differ only in letter case side by side, as a
# case-sensitive Linux folder holds them. "both" holds every pair, "upper"
# only the capital one of each, as if the other had gone after the search.
# case_twins FOLDER LOWER UPPER INNER MAKE: MAKE FILE NAME makes one file.
case_twins() {
  local folder=$1 lower=$2 upper=$3 inner=$4 make=$5
  mkdir -p "$folder/both/box" "$folder/both/Box" "$folder/upper/Box"
  for name in "$lower" "$upper" "box/$inner" "Box/$inner"; do $make "$folder/both/$name" "$name"; done
  for name in "$upper" "Box/$inner"; do $make "$folder/upper/$name" "$name"; done
}
own_file() { printf '<%s>' "${2//\//\\}" > "$1"; }
program() { cp "$marker" "$1"; }
# Pictures by name: the capital and the inner ones in colours of their own.
picture() {
  case $2 in
    p.bmp) bmp "$1" 20 20 e0 ;;      # red
    P.BMP) bmp "$1" 40 c0 20 ;;      # green
    box/p.bmp) bmp "$1" 80 80 80 ;;  # grey
    Box/p.bmp) bmp "$1" e0 e0 20 ;;  # cyan
  esac
}
for folder in delete copy play; do case_twins "$root/case/$folder" "my notes.txt" "My Notes.txt" in.txt own_file; done
# The copy twins again through folder links, as a Wine prefix's user folders
# are links: the checks must hold where the final path names the target.
mkdir -p "$root/case/links"
ln -s ../copy/both "$root/case/links/both"
ln -s ../copy/upper "$root/case/links/upper"
case_twins "$root/case/run" mark.exe MARK.EXE mark.exe program
case_twins "$root/case/pictures" p.bmp P.BMP p.bmp picture
if [ $have_fixtures = 1 ]; then
  database() {
    case $2 in
      db.mdb|box/db.mdb) cp "$root/databases/reference-1.mdb" "$1" ;;
      DB.MDB|Box/db.mdb) cp "$root/databases/reference-2.mdb" "$1" ;;
    esac
  }
  case_twins "$root/case/databases" db.mdb DB.MDB db.mdb database
fi
# Search and Copy Trawlbox.ocx walks C: and D:: twins of the component in a
# folder of C: that the walk enters first (subfolders go last to first).
component=$WINEPREFIX/drive_c/zz-dorvane-twins-$$
mkdir -p "$component"
own_file "$component/Trawlbox.ocx" Trawlbox.ocx
own_file "$component/TRAWLBOX.OCX" TRAWLBOX.OCX

host=dorvane-twins-$$
unc=$WINEPREFIX/dosdevices/unc
made_unc=0
[ -d "$unc" ] || { mkdir -p "$unc"; made_unc=1; }
mkdir -p "$unc/$host"
ln -s "$root" "$unc/$host/share"
cleanup() {
  rm -rf "$component"
  rm -f "$unc/$host/share"
  rmdir "$unc/$host" 2>/dev/null || true
  [ $made_unc = 1 ] && rmdir "$unc" 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM
set +e
DORVANE_TWINS_HOST=$host DORVANE_TWINS_COMPONENT="C:\\${component##*/}" "$@"
