#!/usr/bin/env bash
# The screenshot run of the built program on a virtual 1600x900 screen:
# exit status, log line, no missing font, and the fitted picture's size.
set -euo pipefail
app=$1
. "$(dirname "$0")/../support/xvfb.sh"
start_xvfb 1600x900x24
unset ZMO_SHOT_SCREEN ZMO_SHOT_MS ZMO_SHOT_VISIBLE ZMO_NO_SPLASH ZMO_PROBE_SEND

failures=0 passed=0 failed=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

png_size() {
  /usr/bin/python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' "$1"
}

# shoot NAME PICTURE EXPECTED_SIZE [VAR=VALUE...]
shoot() {
  local name=$1 picture=$2 expected=$3; shift 3
  local log="$work/$name.log" status=0 before=$failures
  env "$@" ZMO_SHOT="$picture" timeout 90 "$app" > "$log" 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "$name: exit status $status"
  grep -q "ZMO_SHOT: записана $picture" "$log" || fail "$name: no log line of the saved picture"
  if grep -q "Font not loaded:" "$log"; then fail "$name: a font did not load"; fi
  if [ -f "$picture" ]; then
    local size; size=$(png_size "$picture")
    [ "$size" = "$expected" ] || fail "$name: picture $size, expected $expected"
  else
    fail "$name: no picture"
  fi
  if [ "$failures" -eq "$before" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    cat "$log"
  fi
}

# How fast the picture comes is a benchmark's matter; here only a hang fails.
shoot design "$work/a.png" 1517x820
shoot capitals "$work/b.PNG" 1517x820
shoot screen-1280 "$work/c.png" 1248x768 ZMO_SHOT_SCREEN=1280x800
shoot screen-1024 "$work/d.png" 1040x668 ZMO_SHOT_SCREEN=1024x700
shoot screen-abc "$work/e.png" 1040x820 ZMO_SHOT_SCREEN=abcx900
shoot visible "$work/f.png" 1517x820 ZMO_SHOT_VISIBLE=1

echo "$passed passed, $failed failed"
[ "$failures" -eq 0 ]
