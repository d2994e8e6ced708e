#!/usr/bin/env bash
# with-wine.sh PREFIX [--fresh] -- COMMAND...
# Runs COMMAND with a private 32-bit Wine prefix (64-bit with
# DORVANE_WINEARCH=win64, as the 64-bit benchmark asks) and a display. The prefix is
# made if missing (or anew with --fresh). The display is the caller's DISPLAY
# when it answers, otherwise an Xvfb on a free display number that is stopped
# on exit, whatever COMMAND's outcome (DORVANE_XVFB_SCREEN sets its size,
# 1280x1024x24 unless given).
set -uo pipefail

prefix=$1; shift
fresh=0
if [ "${1:-}" = "--fresh" ]; then fresh=1; shift; fi
[ "${1:-}" = "--" ] && shift

export WINEPREFIX=$prefix
export WINEARCH=${DORVANE_WINEARCH:-win32}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="

. "$(dirname "$0")/xvfb-lib.sh"
xvfb_pid=
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" >/dev/null 2>&1 || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

display_answers() { [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; }

if ! display_answers; then
  start_xvfb 90 189 "${DORVANE_XVFB_SCREEN:-1280x1024x24}" ||
    { echo "with-wine: no display could be started" >&2; exit 1; }
fi

if [ $fresh -eq 1 ]; then
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$prefix"
fi
if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$(dirname "$prefix")"
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi
"$(dirname "$0")/wine-fonts.sh" "$prefix"

"$@"
