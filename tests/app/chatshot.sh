#!/usr/bin/env bash
# The transcript of a fixture chat in the built program on a virtual
# 1600x900 screen: the user's bubble at the column's right edge with its
# colours, the reply head's badge and name, and the reply text 40 px in,
# checked by their pixels. Usage: chatshot.sh PROGRAM ZMO_DEV [PICTURE_DIR]
set -euo pipefail
app=$1
dev=$2
keep=${3:-}
. "$(dirname "$0")/../support/xvfb.sh"
start_xvfb 1600x900x24
unset ZMO_SHOT_SCREEN ZMO_SHOT_MS ZMO_SHOT_VISIBLE ZMO_NO_SPLASH ZMO_PROBE_SEND

# One chat with a user message, a reply head and a reply text, written into
# the chat's file as the chat engine keeps it.
data="$work/data"
zmo() { "$dev" --data "$data" "$@"; }
order=$(zmo order create "Склад")
chat=$(zmo chat create --order "$order")
/usr/bin/python3 - "$data/chats/$chat.json" <<'EOF'
import json, sys
path = sys.argv[1]
chat = json.load(open(path, encoding="utf-8"))
chat["ui"] = [
    {"k": "user", "text": "Колко бетон е нужен?", "time": "10:12", "files": []},
    {"k": "head", "time": "10:12"},
    {"k": "text", "text": "Нужни са **24 m³** бетон.", "md": True},
]
json.dump(chat, open(path, "w", encoding="utf-8"), ensure_ascii=False)
EOF

picture="$work/chat.png"
status=0
env ZMO_SHOT_DATA="$data" ZMO_SHOT_CHAT=1 ZMO_SHOT="$picture" \
  timeout 90 "$app" > "$work/chat.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat "$work/chat.log"; echo "FAIL: exit status $status"; exit 1; }
grep -q "ZMO_SHOT_CHAT: 1 от 1 чата" "$work/chat.log" || { cat "$work/chat.log"; echo "FAIL: no chat"; exit 1; }
[ -z "$keep" ] || cp "$picture" "$keep/chatshot.png"

/usr/bin/python3 - "$picture" <<'EOF'
import sys
from pngpixels import load

w, h, px = load(sys.argv[1])
failures = []
def check(ok, what):
    if not ok:
        failures.append(what)

def dark(c):
    return sum(int(c[i:i + 2], 16) for i in (1, 3, 5)) < 3 * 150

# The centre pane: right of the sessions list's border line, left of the
# splitter, whose line is its last column.
mid_y = 400
xs = [x for x in range(w) if px(x, mid_y) == "#D6DDE8"]
left_line = min(x for x in xs if x < 400)
split_line = min(x for x in xs if x > 600)
pane_left, pane_right = left_line + 1, split_line - 5
col_w = min(780, (pane_right - pane_left) - 56)
col_x = pane_left + ((pane_right - pane_left) - col_w) // 2

# The bubble: its fill, then its border one pixel outside at the right.
fill = [(x, y) for y in range(100, 700) for x in range(pane_left, pane_right) if px(x, y) == "#EAF1FB"]
check(fill, "no bubble fill #EAF1FB")
if fill:
    right = max(x for x, y in fill)
    top, bottom = min(y for x, y in fill), max(y for x, y in fill)
    bmid = (top + bottom) // 2
    check(px(right + 1, bmid) == "#D6E2F3", "bubble border at (%d,%d) is %s" % (right + 1, bmid, px(right + 1, bmid)))
    check(abs((right + 2) - (col_x + col_w)) <= 1,
          "bubble ends at %d, the column at %d" % (right + 2, col_x + col_w))

    # The badge: a 28 x 28 frame at the column's left, below the bubble.
    frame = [(x, y) for y in range(bottom, min(h, bottom + 160)) for x in range(col_x - 2, col_x + 4)
             if px(x, y) == "#D6DDE8"]
    check(frame, "no badge frame at x %d" % col_x)
    if frame:
        bx = min(x for x, y in frame)
        ys = [y for x, y in frame if x == bx]
        by0, by1 = min(ys), max(ys)
        cy = (by0 + by1) // 2
        row = [x for x in range(bx, bx + 40) if px(x, cy) == "#D6DDE8"]
        check(max(row) - bx + 1 == 28, "badge %d wide" % (max(row) - bx + 1))
        col = [y for y in range(cy - 20, cy + 20) if px(bx + 14, y) == "#D6DDE8"]
        check(col and max(col) - min(col) + 1 == 28, "badge %s high" % (max(col) - min(col) + 1 if col else 0))
        blue = [x for x in range(bx + 2, bx + 26) for y in range(cy - 6, cy + 6)
                if px(x, y).startswith("#2") and int(px(x, y)[5:7], 16) > 120]
        check(blue, "no brand-coloured ZM in the badge")
        name = [x for x in range(bx + 30, bx + 140) for y in range(cy - 6, cy + 6) if dark(px(x, y))]
        check(name and min(name) >= bx + 40, "the name starts at %s" % (min(name) - bx if name else None))
        # The reply text: its first ink 40 px right of the badge's left edge.
        ink = [x for y in range(by1 + 6, by1 + 60) for x in range(bx, bx + 80) if dark(px(x, y))]
        check(ink and 40 <= min(ink) - bx <= 42, "the text starts %s px in" % (min(ink) - bx if ink else None))
        print("column %d..%d, bubble to %d, badge at %d %dx%d, text %s px in"
              % (col_x, col_x + col_w, right + 2, bx, max(row) - bx + 1,
                 max(col) - min(col) + 1 if col else 0, min(ink) - bx if ink else None))

for f in failures:
    print("FAIL:", f)
print("%d failures" % len(failures))
sys.exit(1 if failures else 0)
EOF
