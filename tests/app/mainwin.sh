#!/usr/bin/env bash
# The main window of the built program on a virtual 1600x900 screen: its
# frame and pane widths by their pixels, the screenshot run's end, and the
# automation steps and probes over a data folder prepared with zmo-dev.
# Usage: mainwin.sh PROGRAM ZMO_DEV
set -euo pipefail
app=$1
dev=$2
. "$(dirname "$0")/../support/xvfb.sh"
start_xvfb 1600x900x24
unset ZMO_SHOT_SCREEN ZMO_SHOT_MS ZMO_SHOT_VISIBLE ZMO_NO_SPLASH ZMO_PROBE_SEND ZMO_SHOT_DATA

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# pixel PICTURE X Y: the colour there as #RRGGBB.
pixel() {
  /usr/bin/python3 - "$@" <<'EOF'
import sys
from pngpixels import load
path, x, y = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
print(load(path, y + 1)[2](x, y))
EOF
}

expect_pixel() { # NAME PICTURE X Y COLOUR
  local got
  got=$(pixel "$2" "$3" "$4") || { fail "$1: $2 cannot be read as a PNG picture"; return 0; }
  [ "$got" = "$5" ] || fail "$1: ($3,$4) is $got, expected $5"
}

# shoot NAME PICTURE [VAR=VALUE...]: a screenshot run that must end with 0.
# The picture is the frame after the states the steps lead to.
shoot() {
  local name=$1 picture=$2; shift 2
  local status=0
  env "$@" ZMO_SHOT="$picture" timeout 90 "$app" > "$work/$name.log" 2>&1 || status=$?
  [ "$status" -eq 0 ] || { fail "$name: exit status $status"; cat "$work/$name.log"; }
  [ -f "$picture" ] || fail "$name: no picture"
  grep -q "ZMO_SHOT: записана $picture" "$work/$name.log" \
    || { fail "$name: the program did not report the picture saved"; cat "$work/$name.log"; }
}

# The frame at the design size: title bar, status bar with its top line,
# the sessions list 296 wide (its border line is its last column).
shoot design "$work/m.png"
expect_pixel design "$work/m.png" 300 5 "#2B5797"
expect_pixel design "$work/m.png" 1000 810 "#F2F7FA"
expect_pixel design "$work/m.png" 1000 786 "#D6DDE8"
expect_pixel design "$work/m.png" 100 400 "#F2F7FA"
expect_pixel design "$work/m.png" 295 400 "#D6DDE8"
expect_pixel design "$work/m.png" 296 400 "#FFFFFF"
# The picker's frame: the white logo on the title bar, the centre header's
# bottom line and its state chip at the right, and no right pane.
expect_pixel design "$work/m.png" 16 22 "#FFFFFF"
expect_pixel design "$work/m.png" 1000 95 "#E4E9F0"
expect_pixel design "$work/m.png" 1496 70 "#ECF2F7"
expect_pixel design "$work/m.png" 1400 400 "#FFFFFF"

shoot screen-1280 "$work/s.png" ZMO_SHOT_SCREEN=1280x800
expect_pixel screen-1280 "$work/s.png" 243 400 "#D6DDE8"
expect_pixel screen-1280 "$work/s.png" 244 400 "#FFFFFF"

shoot narrow "$work/n.png" ZMO_SHOT_SCREEN=1024x700
expect_pixel narrow "$work/n.png" 5 400 "#FFFFFF"

mkdir -p "$XDG_CONFIG_HOME/ZM"
printf '[layout]\nsessW=1000\n' > "$XDG_CONFIG_HOME/ZM/ZM Office.conf"
shoot stored-wide "$work/w.png"
expect_pixel stored-wide "$work/w.png" 419 400 "#D6DDE8"
expect_pixel stored-wide "$work/w.png" 420 400 "#FFFFFF"
grep -q '^sessW=1000$' "$XDG_CONFIG_HOME/ZM/ZM Office.conf" || fail "stored-wide: the stored width changed"
rm -f "$XDG_CONFIG_HOME/ZM/ZM Office.conf"

# Steps on the window: the usage view covers the body (its margin left of
# the cards), never the title bar;
# the click is skipped while the hub does not show its object section.
shoot steps "$work/u.png" ZMO_SHOT_USAGE=7 ZMO_SHOT_CLICK=10,10
grep -q "ZMO_SHOT_CLICK: пропуснато — разделът не е „Обект“" "$work/steps.log" || fail "steps: no skip line"
expect_pixel steps "$work/u.png" 10 400 "#E9EDF3"
expect_pixel steps "$work/u.png" 300 5 "#2B5797"

# A picture that is not PNG: no picture and no quit, while the steps run.
data="$work/data"
ZMO_SHOT="$work/x.jpg" ZMO_SHOT_CHAT=1 ZMO_SHOT_DATA="$data" \
  "$app" > "$work/jpg.log" 2>&1 &
pid=$!
# A hang guard while the step's line is awaited, not a time limit.
for _ in $(seq 900); do grep -q "ZMO_SHOT_CHAT:" "$work/jpg.log" && break; sleep 0.1; done
if kill -0 "$pid" 2> /dev/null; then
  kill "$pid"
  wait "$pid" || true
else
  fail "jpg: the program ended"
fi
grep -q "ZMO_SHOT_CHAT: 1 от 0 чата" "$work/jpg.log" || fail "jpg: the chat step did not run"
[ ! -e "$work/x.jpg" ] || fail "jpg: a picture was written"

# Three chats prepared with zmo-dev; the fifth is not there.
zmo() { "$dev" --data "$data" "$@"; }
order=$(zmo order create "Училище")
for _ in 1 2 3; do zmo chat create --order "$order" > /dev/null; done
shoot chat "$work/c.png" ZMO_SHOT_DATA="$data" ZMO_SHOT_CHAT=5
grep -q "ZMO_SHOT_CHAT: 5 от 3 чата" "$work/chat.log" || fail "chat: no line for 5 of 3"

# A current chat opens the right pane on its order hub, right of the splitter.
shoot chat-1 "$work/c1.png" ZMO_SHOT_DATA="$data" ZMO_SHOT_CHAT=1
expect_pixel chat-1 "$work/c1.png" 1500 400 "#F2F7FA"
expect_pixel chat-1 "$work/c1.png" 900 200 "#FFFFFF"

# The write-speed probe over a document of the order, then the send probe
# without a task ends the run.
doc=$(zmo doc list "$order" | sed -n 1p | cut -f1)
chat=$(zmo chat list | sed -n 1p | cut -f1)
status=0
ZMO_SHOT="$work/p.png" ZMO_SHOT_DATA="$data" ZMO_PERF_WRITES="$order:$doc:3" \
  ZMO_PROBE_SEND="$chat|/nonexistent" timeout 90 "$app" > "$work/probe.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "probe: exit status $status"
for i in 1 2 3; do
  grep -q "ZMO_PERF_WRITES $i: запис [0-9]* ms, до следващия кадър [0-9]* ms$" "$work/probe.log" \
    || fail "probe: no line for write $i"
done
grep -q "ZMO_PERF_WRITES средно: запис [0-9]* ms, до следващия кадър [0-9]* ms (документ [0-9]* знака)" \
  "$work/probe.log" || fail "probe: no average line"
grep -q "ZMO_PROBE_SEND: НЕ е изпратено — няма задача" "$work/probe.log" || fail "probe: no refusal line"
grep -q "ZMO_PROBE_SEND: край — idle след 2 s$" "$work/probe.log" || fail "probe: no end line"
grep -q "ZMO_SHOT: " "$work/probe.log" && fail "probe: the ordinary picture was taken"
[ -f "$work/p.png" ] || fail "probe: no final picture"
[ "$failures" -eq 0 ] || cat "$work/probe.log"

echo "$failures failures"
[ "$failures" -eq 0 ]
