# Sourced by the acts view's picture tests, after xvfb.sh: shows_acts runs
# the built program on the acts view of the data folder $data and waits for
# it to show the view with its data read; the picture is $work/aktove.png,
# the log $work/aktove.log, and a copy of the picture goes to $keep/NAME.png
# when $keep is set. The pixel checks import actsview.py from this folder.
# Usage: show_acts WIDTHxHEIGHT NAME [VARIABLE=VALUE …]
export PYTHONPATH="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd):$PYTHONPATH"
show_acts() {
  local size=$1 name=$2 status=0
  shift 2
  env "$@" ZMO_SHOT_DATA="$data" ZMO_SHOT_CHAT=1 ZMO_SHOT_DOC=aktove ZMO_SHOT_SIZE="$size" \
    ZMO_SHOT="$work/aktove.png" timeout 90 "$app" > "$work/aktove.log" 2>&1 || status=$?
  [ "$status" -eq 0 ] || { cat "$work/aktove.log"; echo "FAIL: exit status $status"; exit 1; }
  grep -q "ZMO_SHOT_DOC: aktove е показан" "$work/aktove.log" || { cat "$work/aktove.log"; echo "FAIL: not shown"; exit 1; }
  [ -z "$keep" ] || cp "$work/aktove.png" "$keep/$name.png"
  grep "ZMO_SHOT_DOC: " "$work/aktove.log"
}
