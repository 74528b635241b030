# Shared by the window benches: a private work folder and an Xvfb server on
# the first free display of a range, both gone when the script exits.
# Usage (after `set -eu`): . "$here/bench/window/xvfb.sh"; start_xvfb NAME FIRST LAST
# Sets work, xvfb_pid and display.

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

start_xvfb() {  # start_xvfb NAME FIRST LAST
  display=
  for n in $(seq "$2" "$3"); do
    [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] && continue
    Xvfb ":$n" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    i=0
    while [ $i -lt 100 ] && [ ! -e /tmp/.X11-unix/X$n ] && kill -0 "$xvfb_pid" 2>/dev/null; do
      sleep 0.05; i=$((i + 1))
    done
    if [ -e /tmp/.X11-unix/X$n ]; then display=":$n"; break; fi
    kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; xvfb_pid=
  done
  [ -n "$display" ] || { echo "$1: no Xvfb display could be started" >&2; exit 1; }
}
