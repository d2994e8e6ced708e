#!/usr/bin/env bash
# locale_prefix.sh setup|cleanup PREFIX [OCX]
# A Wine prefix of its own for the runs under a second locale. Wine keeps the
# user's formats in the prefix's registry and rewrites them when a process
# starts under another locale, so two locales at once in one prefix disturb
# each other; this prefix is used by those runs alone. setup makes it when
# missing and registers OCX (when given and present); cleanup unregisters it.
set -uo pipefail
action=$1 prefix=$2 ocx=${3:-}
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
case $action in
  setup)
    if [ ! -f "$prefix/system.reg" ]; then
      mkdir -p "$(dirname "$prefix")"
      wineboot -i >/dev/null 2>&1 || { echo "locale_prefix: wineboot failed" >&2; exit 1; }
      wineserver -w
    fi
    "$(dirname "$0")/../../scripts/wine-fonts.sh" "$prefix"
    if [ -n "$ocx" ] && [ -f "$ocx" ]; then
      wine regsvr32 /s "$(winepath -w "$ocx")" || { echo "locale_prefix: regsvr32 failed" >&2; exit 1; }
    else
      echo "locale_prefix: no Trawlbox.ocx; the second-locale run goes without the search control"
    fi
    # Wine writes the caller's formats into the prefix as a process starts;
    # let that finish before the tests that share the prefix start at once.
    wine cmd /c exit >/dev/null 2>&1
    wineserver -w
    ;;
  cleanup)
    if [ -n "$ocx" ] && [ -f "$ocx" ]; then wine regsvr32 /s /u "$(winepath -w "$ocx")"; fi
    ;;
  *) echo "usage: locale_prefix.sh setup|cleanup PREFIX [OCX]" >&2; exit 2 ;;
esac
