#!/usr/bin/env bash
# The skill flow view in the built program on a virtual screen: the
# screenshot run opens it on a skill and saves the chart's own picture,
# which is the chart's natural size times the pixel ratio.
set -euo pipefail
app=$1
. "$(dirname "$0")/../support/xvfb.sh"
start_xvfb 1600x900x24
unset ZMO_SHOT_SCREEN ZMO_SHOT_VISIBLE ZMO_NO_SPLASH ZMO_PROBE_SEND ZMO_SHOT_ZOOM ZMO_SHOT_Y

log="$work/flow.log" chart="${ZMO_FLOW_KEEP:-$work}/chart.png" status=0
# The chart is grabbed at 2600 ms; the window picture waits for it.
ZMO_SHOT_FLOW=lkg ZMO_SHOT_CHART="$chart" ZMO_SHOT="$work/window.png" timeout 90 "$app" > "$log" 2>&1 \
  || status=$?
fail() { echo "FAIL: $*"; cat "$log"; exit 1; }
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q "ZMO_SHOT_CHART: записана" "$log" || fail "no log line of the saved chart"
[ -f "$chart" ] || fail "no chart picture"
line=$(grep -o "ZMO_SHOT_CHART: схема .*" "$log") || fail "no chart size in the log"
/usr/bin/python3 - "$chart" "$line" <<'PY' || fail "picture size"
import math, re, struct, sys
w, h = struct.unpack(">II", open(sys.argv[1], "rb").read(24)[16:24])
cw, ch, ratio = (float(v) for v in re.findall(r"[\d.]+", sys.argv[2])[:3])
if cw <= 0 or ch <= 0:
    sys.exit("the chart was not laid out: %s" % sys.argv[2])
want = (math.ceil(cw * ratio - 1e-6), math.ceil(ch * ratio - 1e-6))
if abs(w - want[0]) > 1 or abs(h - want[1]) > 1:
    sys.exit("picture %dx%d, expected %dx%d" % (w, h, want[0], want[1]))
print("chart picture %dx%d" % (w, h))
PY
echo "1 passed"
