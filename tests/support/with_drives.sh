#!/usr/bin/env bash
# with_drives.sh [--only] [--new-session] [--link-out] LETTERS -- COMMAND...
# Gives the Wine prefix WINEPREFIX a drive for each of LETTERS (e.g. "q" or
# "defg"), each on a new empty folder, runs COMMAND with
#   DORVANE_DRIVES=LETTERS
#   DORVANE_TEST_DRIVE=the first letter, DORVANE_TEST_DRIVE_UNIX=its folder
# and removes the drives and folders again, whatever COMMAND's outcome. The
# letters come from the table in cmake/test_drives.cmake. A letter the prefix
# has already stops the run: another run has it.
#   --only         the prefix is for these runs alone, and its drives are
#                  exactly C:, Z: and LETTERS: its Wine session is ended and
#                  every other letter removed first. Only here may a letter
#                  be a capital: a CD drive without a disc, listed by the
#                  system, but its root cannot be read.
#   --new-session  COMMAND starts after the prefix's Wine session has ended,
#                  so it waits for the prefix's other Wine programs: a running
#                  session lists only the drives it started with (file access
#                  finds a new drive at once, the drive lists do not).
#   --link-out     the first drive holds a symbolic link "zlink" to a folder
#                  outside it that holds one file, linked.txt.
set -uo pipefail
only= new_session= link_out=
while :; do
  case ${1:-} in
    --only) only=1; shift ;;
    --new-session) new_session=1; shift ;;
    --link-out) link_out=1; shift ;;
    *) break ;;
  esac
done
letters=${1:-}
shift
[ "${1:-}" = "--" ] && shift
: "${WINEPREFIX:?with_drives: WINEPREFIX is not set}"
if ! [[ $letters =~ ^[d-yD-Y]+$ ]] || [ $# -eq 0 ]; then
  echo "with_drives: usage: with_drives.sh [--only] [--new-session] [--link-out] LETTERS -- COMMAND..." >&2
  exit 2
fi
if [ -z "$only" ] && [[ $letters =~ [D-Y] ]]; then
  echo "with_drives: a CD drive ($letters) only in a prefix of its own (--only)" >&2
  exit 2
fi
devices=$WINEPREFIX/dosdevices
others="d e f g h i j k l m n o p q r s t u v w x y"

quiet() { "$@" >/dev/null 2>&1; }
end_session() { quiet wineserver -k; quiet wineserver -w; }

if [ -n "$only" ]; then
  end_session
  for l in $others; do rm -f "$devices/$l:" "$devices/$l::"; done
else
  for ((i = 0; i < ${#letters}; i++)); do
    link=$devices/${letters:i:1}:
    if [ -e "$link" ] || [ -L "$link" ]; then
      echo "with_drives: drive ${letters:i:1}: exists already in $WINEPREFIX; not touching it" >&2
      exit 1
    fi
  done
fi

root=$(mktemp -d "${TMPDIR:-/tmp}/dorvane-drives.XXXXXX")
made= cd_drives=
cleanup() {
  for l in $made; do rm -f "$devices/$l:"; done
  rm -rf "$root"
  for l in $cd_drives; do quiet wine reg delete 'HKLM\Software\Wine\Drives' /v "$l:" /f; done
  [ -n "$only" ] && quiet wineserver -k
}
trap cleanup EXIT
trap 'exit 130' INT TERM

for ((i = 0; i < ${#letters}; i++)); do
  l=${letters:i:1}
  lower=${l,,}
  if [ "$l" != "$lower" ]; then
    # The drive type comes from the prefix's registry; the link leads to a
    # folder that is never made, as an empty CD drive has no root to read.
    quiet wine reg add 'HKLM\Software\Wine\Drives' /v "$lower:" /d cdrom /f ||
      { echo "with_drives: the CD drive $lower: could not be registered" >&2; exit 1; }
    cd_drives="$cd_drives $lower"
    target=$root/no-disc-$lower
  else
    target=$root/$l
    mkdir "$target"
  fi
  # ln refuses a link that another run made meanwhile.
  ln -sT "$target" "$devices/$lower:" || { echo "with_drives: drive $lower: could not be made" >&2; exit 1; }
  made="$made $lower"
done
first=$root/${letters:0:1}

if [ -n "$link_out" ]; then
  mkdir "$root/outside"
  echo "reached through a link" > "$root/outside/linked.txt"
  ln -s ../outside "$first/zlink"
fi
# A running session keeps the drive types it started with.
[ -n "$cd_drives" ] && end_session
[ -n "$new_session" ] && wineserver -w

DORVANE_DRIVES=$letters DORVANE_TEST_DRIVE=${letters:0:1} DORVANE_TEST_DRIVE_UNIX=$first "$@"
