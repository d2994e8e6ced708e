# Sourced by scripts that need a virtual display of their own.
# start_xvfb FIRST LAST SCREEN: starts an Xvfb of SCREEN (WxHxDEPTH) on the
# first free display number from FIRST to LAST, waits until it answers and
# exports DISPLAY; its process id is left in xvfb_pid (empty when none could
# be started, and then the status is 1). The caller stops it.
start_xvfb() {
  local first=$1 last=$2 screen=$3 n
  xvfb_pid=
  for n in $(seq "$first" "$last"); do
    [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ] && continue
    Xvfb :$n -screen 0 "$screen" -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 100); do
      [ -e /tmp/.X11-unix/X$n ] && break
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.05
    done
    if [ -e /tmp/.X11-unix/X$n ] && kill -0 "$xvfb_pid" 2>/dev/null; then
      export DISPLAY=:$n
      return 0
    fi
    xvfb_pid=
  done
  return 1
}
