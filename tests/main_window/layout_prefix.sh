#!/usr/bin/env bash
# layout_prefix.sh setup PREFIX FONTS
# layout_prefix.sh run PREFIX DPI -- COMMAND...
# Prefixes of their own for the runs that check the forms at each display
# resolution with a given set of fonts, made anew once per run by setup:
#   project  the faces the forms are designed with (scripts/wine-fonts.sh)
#   wine     Wine's own Tahoma and Tahoma Bold (package fonts-wine) in the
#            prefix's font folder, as a Wine user who installs them has
#   none     no Tahoma at all, as a fresh prefix is: Wine does not look in
#            its font package's folder by itself, so a request for Tahoma
#            gets a substitute of the system's (DejaVu Sans)
# run sets the prefix's resolution (LogPixels, read by each process as it
# starts) and runs COMMAND on a virtual display of its own; the runs in one
# prefix take turns (a lock).
set -uo pipefail
action=$1 prefix=$2
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
case $action in
  setup)
    fonts=$3
    wineserver -k >/dev/null 2>&1
    rm -rf "$prefix"
    mkdir -p "$(dirname "$prefix")"
    wineboot -i >/dev/null 2>&1 || { echo "layout_prefix: wineboot failed" >&2; exit 1; }
    wineserver -w
    case $fonts in
      project) "$(dirname "$0")/../../scripts/wine-fonts.sh" "$prefix" ;;
      wine)
        for face in tahoma.ttf tahomabd.ttf; do
          [ -f "/usr/share/wine/fonts/$face" ] || { echo "layout_prefix: Wine's $face is missing (install fonts-wine)" >&2; exit 1; }
          mkdir -p "$prefix/drive_c/windows/Fonts"
          ln -s "/usr/share/wine/fonts/$face" "$prefix/drive_c/windows/Fonts/$face"
        done ;;
      none) ;;
      *) echo "layout_prefix: unknown font set $fonts" >&2; exit 2 ;;
    esac
    wineserver -w
    ;;
  run)
    dpi=$3
    shift 3
    [ "${1:-}" = -- ] && shift
    # A virtual display of its own, large enough for the windows at 192 dpi:
    # the run then takes no turn at the shared desktop, and its windows take
    # no focus from the tests there.
    xvfb_pid=
    stop() {
      wineserver -k >/dev/null 2>&1
      if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
    }
    trap stop EXIT
    . "$(dirname "$0")/../../scripts/xvfb-lib.sh"
    start_xvfb 200 299 2560x2048x24 || { echo "layout_prefix: no display could be started" >&2; exit 1; }
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 ||
      { echo "layout_prefix: cannot set LogPixels" >&2; exit 1; }
    wineserver -w
    "$@"
    exit
    ;;
  *) echo "usage: layout_prefix.sh setup PREFIX FONTS | run PREFIX DPI -- COMMAND..." >&2; exit 2 ;;
esac
