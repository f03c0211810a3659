# Sourced by test scripts: starts a virtual X server with OpenGL (Mesa) of the
# given screen size, points Qt at it, and keeps the run off the home folder.
# Sets $work (a temporary folder removed at exit) and lets the scripts'
# Python import the helpers of this folder. Usage: start_xvfb 1280x800x24
work=$(mktemp -d)
# The pixel checks import pngpixels.py from this folder.
export PYTHONPATH="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)${PYTHONPATH:+:$PYTHONPATH}"
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start_xvfb() {
  # Xvfb picks a free display itself and reports it on the given descriptor.
  exec 3> "$work/display"
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp > "$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  # A hang guard, not a time limit: a loaded machine may start it slowly.
  for _ in $(seq 600); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }

  export DISPLAY=":$(head -1 "$work/display")"
  export QT_QPA_PLATFORM=xcb QT_FORCE_STDERR_LOGGING=1
  export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
  export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home"
  # The program's update check goes to a closed loopback port unless the
  # script serves one: no run reaches an outside host.
  export ZMO_UPDATE_BASE="${ZMO_UPDATE_BASE:-http://127.0.0.1:9/updates/zmoffice}"
  mkdir -p "$XDG_RUNTIME_DIR" "$HOME" && chmod 700 "$XDG_RUNTIME_DIR"
}
