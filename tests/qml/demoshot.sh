#!/usr/bin/env bash
# The demonstration bill of quantities in the built program on a virtual
# 1600x900 screen: the prototype switch on, session b0 open, the tree with the
# analysis panel of the start selection under it. The log names the session,
# its view and a point of the panel's empty body, which must be the dark
# panel's colour. The picture stays in the output folder.
# Usage: demoshot.sh PROGRAM OUTPUT_DIR
set -euo pipefail
app=$1
out=$2
. "$(dirname "$0")/../support/xvfb.sh"
start_xvfb 1600x900x24
unset ZMO_SHOT_SCREEN ZMO_SHOT_MS ZMO_SHOT_VISIBLE ZMO_NO_SPLASH ZMO_PROBE_SEND ZMO_SHOT_SIZE ZMO_SHOT_FULL

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

picture="$out/demo-b0.png"
log="$work/demo.log"
rm -f "$picture"
status=0
env ZMO_SHOT_DATA="$work/data" ZMO_SHOT_DEMO=b0 ZMO_SHOT="$picture" timeout 90 "$app" > "$log" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q "ZMO_SHOT: записана $picture" "$log" || fail "no picture"
grep -q "ZMO_SHOT_DEMO: b0 — kss" "$log" || fail "session b0 not shown with its bill of quantities"
grep -q "ZMO_SHOT_DEMO: анализ на „I03.“" "$log" || fail "no analysis panel of I03."
if grep -q "\.qml:[0-9]*:" "$log"; then fail "QML warnings"; grep "\.qml:[0-9]*:" "$log" | head; fi
at=$(sed -n 's/.*ZMO_SHOT_DEMO: анализ на „I03.“, тяло при \([0-9]*,[0-9]*\)$/\1/p' "$log" | head -1)
if [ -n "$at" ] && [ -f "$picture" ]; then
  /usr/bin/python3 - "$picture" "${at%,*}" "${at#*,}" <<'PY' || fail "the panel's body is not dark"
import sys
from pngpixels import load
w, h, px = load(sys.argv[1])
c = px(int(sys.argv[2]), int(sys.argv[3]))
print("panel body pixel", c)
sys.exit(0 if c.lower() == "#33383f" else 1)
PY
fi
[ "$failures" -eq 0 ] || cat "$log"
echo "$failures failures"
[ "$failures" -eq 0 ]
