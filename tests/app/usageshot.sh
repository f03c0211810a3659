#!/usr/bin/env bash
# The token-usage view in the built program on a virtual 1600x900 screen:
# the screenshot run opens it for the last 7 days over a usage log written
# here, and its picture (kept in the output folder) shows the header, the
# five cards and the stacked bars, checked by their pixels.
# Usage: usageshot.sh PROGRAM OUTPUT_DIR
set -euo pipefail
app=$1
out=$2
. "$(dirname "$0")/../support/xvfb.sh"
start_xvfb 1600x900x24
unset ZMO_SHOT_SCREEN ZMO_SHOT_MS ZMO_SHOT_VISIBLE ZMO_NO_SPLASH ZMO_PROBE_SEND ZMO_SHOT_DATA
export ZMO_ANTHROPIC_BASE=http://127.0.0.1:9 ZMO_DEEPSEEK_BASE=http://127.0.0.1:9

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A log of the last ten days, two chats and two models; every day has all
# four kinds of tokens, so that each bar stacks four segments.
export ZMO_USAGE_FILE="$work/usage.json"
/usr/bin/python3 - "$ZMO_USAGE_FILE" <<'PY'
import datetime, json, sys
today = datetime.date.today()
rows = []
for back in range(10):
    day = (today - datetime.timedelta(days=back)).isoformat()
    scale = 10 - back
    rows.append({"day": day, "provider": "anthropic", "model": "claude-opus-4-1", "chat": "n1",
                 "requests": 3, "input": 40000 * scale, "output": 30000 * scale,
                 "cacheRead": 60000 * scale, "cacheWrite": 20000 * scale})
    rows.append({"day": day, "provider": "deepseek", "model": "deepseek-chat", "chat": "n2",
                 "requests": 1, "input": 10000, "output": 5000, "cacheRead": 0, "cacheWrite": 0})
json.dump({"version": 1, "rows": rows, "titles": {"n1": "Склад", "n2": "Училище"}},
          open(sys.argv[1], "w"))
PY

picture="$out/usage-7.png"
rm -f "$picture"
status=0
env ZMO_SHOT="$picture" ZMO_SHOT_USAGE=7 timeout 90 "$app" > "$work/usage.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
[ -f "$picture" ] || fail "no picture"
if grep -q "Font not loaded:" "$work/usage.log"; then fail "a font did not load"; fi

# Counts of the named colours in bands of the picture: the header's white
# band, the dots of the four series in the cards, and the bars' segments in
# the chart (many pixels of every series colour).
if [ -f "$picture" ]; then
  /usr/bin/python3 - "$picture" <<'PY' || failures=$((failures + 1))
import sys
from pngpixels import load

width, height, px = load(sys.argv[1])

def count(colour, y0, y1):
    return sum(1 for y in range(y0, y1) for x in range(width) if px(x, y) == colour)

series = ["#2B5797", "#7EA6DE", "#C9DBF2", "#16335C"]
failed = []
# The title bar's height: the first row from the top whose pixel at x 10 is
# the view's background.
top = next(y for y in range(height) if px(10, y) == "#FFFFFF" and y > 20)
header = range(top, top + 60)
if not all(px(x, top + 34) == "#FFFFFF" for x in (300, 700)):
    failed.append("the header is not white at %d" % (top + 34))
cards = (top + 68 + 22, top + 68 + 22 + 96)
for colour in series[:4]:
    n = count(colour, *cards)
    if n < 40:
        failed.append("card dot %s: %d pixels" % (colour, n))
chart = (cards[1] + 16 + 40, height - 10)
for colour in series:
    n = count(colour, *chart)
    if n < 400:
        failed.append("bars %s: %d pixels" % (colour, n))
for f in failed:
    print("FAIL:", f)
sys.exit(1 if failed else 0)
PY
fi

echo "$failures failures"
[ "$failures" -eq 0 ]
