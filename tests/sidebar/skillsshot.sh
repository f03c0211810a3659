#!/usr/bin/env bash
# The skills menu in the built program on a virtual 1600x900 screen: the
# screenshot run opens it from the sessions sidebar and previews the linear
# schedule's flow; the picture (kept in the output folder) is checked by its
# pixels: the menu right of the sidebar, its list, divider and preview
# column, the preview's width, the chart's start node and the marked row.
# Usage: skillsshot.sh PROGRAM OUTPUT_DIR
set -euo pipefail
app=$1
out=$2
. "$(dirname "$0")/../support/xvfb.sh"
start_xvfb 1600x900x24
unset ZMO_SHOT_SCREEN ZMO_SHOT_VISIBLE ZMO_NO_SPLASH ZMO_PROBE_SEND ZMO_SHOT_DATA ZMO_SHOT_SIZE

picture="$out/skills-lkg.png"
log="$work/skills.log"
rm -f "$picture"
status=0
env ZMO_SHOT="$picture" ZMO_SHOT_SKILLS=1 ZMO_SHOT_SKILL=lkg timeout 90 "$app" > "$log" 2>&1 \
  || status=$?
fail() { echo "FAIL: $*"; cat "$log"; exit 1; }
[ "$status" -eq 0 ] || fail "exit status $status"
[ -f "$picture" ] || fail "no picture"
grep -q "ZMO_SHOT_SKILL: lkg — Линеен календарен график" "$log" || fail "the menu does not preview lkg"

/usr/bin/python3 - "$picture" <<'PY'
import sys
from pngpixels import load

w, h, px = load(sys.argv[1])
failures = []
def check(ok, what):
    if not ok:
        failures.append(what)

# The sidebar's right border line, below the menu and its shadow.
line = [x for x in range(0, 500) if px(x, h - 40) == "#D6DDE8"]
check(line, "no sidebar border line")
side_w = line[0] + 1 if line else 296
left = side_w + 8
y = h // 2
check(px(left, y) == "#D6DDE8", "menu border at x %d is %s" % (left, px(left, y)))
check(px(left + 1, y) == "#FFFFFF", "menu list at x %d is %s" % (left + 1, px(left + 1, y)))
divider = left + 468
check(px(divider, y) == "#EDF0F5", "divider at x %d is %s" % (divider, px(divider, y)))
check(px(divider + 1, y) == "#F5F7FA", "preview area at x %d is %s" % (divider + 1, px(divider + 1, y)))
preview_w = min(560, w - left - 468 - 24)
end = divider + preview_w
check(px(end, y) == "#F5F7FA" and px(end + 1, y) != "#F5F7FA",
      "the preview does not end at x %d (%s, %s)" % (end, px(end, y), px(end + 1, y)))
# The chart's start node, filled with the brand colour, inside the preview.
brand = [(x, yy) for yy in range(60, h - 60, 2) for x in range(divider + 1, end, 2) if px(x, yy) == "#2B5797"]
check(len(brand) > 100, "only %d brand pixels in the preview" % len(brand))
# The previewed row keeps the card fill in the list.
card = [(x, yy) for yy in range(60, h - 60, 2) for x in range(left + 9, divider - 20, 2) if px(x, yy) == "#F8FAFD"]
check(len(card) > 1000, "only %d card pixels in the list" % len(card))
print("sidebar %d, menu at %d, preview %d wide, %d brand and %d card pixels"
      % (side_w, left, preview_w, len(brand), len(card)))
for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
PY

# A state that never comes fails the run loudly, within the bound it is given.
status=0
env ZMO_SHOT="$work/none.png" ZMO_SHOT_SKILLS=1 ZMO_SHOT_SKILL=no-such-skill ZMO_SHOT_MS=20000 \
  timeout 90 "$app" > "$work/none.log" 2>&1 || status=$?
[ "$status" -eq 1 ] || { log="$work/none.log"; fail "unknown skill: exit status $status"; }
grep -q "ZMO_SHOT: състоянието „ZMO_SHOT_SKILL“ не настъпи за 20000 ms" "$work/none.log" \
  || { log="$work/none.log"; fail "unknown skill: no line of the missing state"; }
[ ! -e "$work/none.png" ] || fail "unknown skill: a picture was written"
echo "2 passed"
