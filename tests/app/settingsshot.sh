#!/usr/bin/env bash
# The settings dialog in the built program on a virtual 1600x900 screen: the
# screenshot run opens it (and scrolls its body to its end); the
# pictures stay in the output folder. Checks the dialog's white header and
# the dimmed window around it by their pixels.
# Usage: settingsshot.sh PROGRAM OUTPUT_DIR
set -euo pipefail
app=$1
out=$2
. "$(dirname "$0")/../support/xvfb.sh"
start_xvfb 1600x900x24
unset ZMO_SHOT_SCREEN ZMO_SHOT_MS ZMO_SHOT_VISIBLE ZMO_NO_SPLASH ZMO_PROBE_SEND ZMO_SHOT_DATA
# Nothing may leave the machine: both services point at a closed local port.
export ZMO_ANTHROPIC_BASE=http://127.0.0.1:9 ZMO_DEEPSEEK_BASE=http://127.0.0.1:9

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# near PICTURE X Y COLOUR: the pixel there is within 3 of #RRGGBB per channel.
near() {
  /usr/bin/python3 - "$@" <<'PY'
import struct, sys, zlib
path, x, y, want = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
data = open(path, "rb").read()
pos, idat = 8, b""
while pos < len(data):
    n, kind = struct.unpack(">I4s", data[pos:pos + 8])
    chunk = data[pos + 8:pos + 8 + n]
    if kind == b"IHDR":
        width, height, depth, ctype = struct.unpack(">IIBB", chunk[:10])
        bpp = {2: 3, 6: 4}[ctype]
    elif kind == b"IDAT":
        idat += chunk
    pos += 12 + n
raw = zlib.decompress(idat)
stride = width * bpp
prev = bytearray(stride)
for r in range(y + 1):
    f, line = raw[r * (stride + 1)], bytearray(raw[r * (stride + 1) + 1:(r + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - bpp] if i >= bpp else 0
        b, c = prev[i], prev[i - bpp] if i >= bpp else 0
        if f == 1: line[i] = (line[i] + a) & 255
        elif f == 2: line[i] = (line[i] + b) & 255
        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    prev = line
got = tuple(prev[x * bpp:x * bpp + 3])
exp = tuple(int(want[i:i + 2], 16) for i in (1, 3, 5))
if any(abs(g - e) > 3 for g, e in zip(got, exp)):
    print("#%02X%02X%02X" % got)
    sys.exit(1)
PY
}

# shoot NAME SCROLL: a screenshot run with the settings open (at 1 s) and
# scrolled; the picture late, so that a slow software renderer has finished
# the dialog's fade-in.
shoot() {
  local name=$1 picture="$out/settings-$1.png" status=0
  rm -f "$picture"
  env ZMO_SHOT="$picture" ZMO_SHOT_SETTINGS="$2" ZMO_SHOT_MS=6000 timeout 90 "$app" > "$work/$name.log" 2>&1 || status=$?
  [ "$status" -eq 0 ] || { fail "$name: exit status $status"; cat "$work/$name.log"; }
  [ -f "$picture" ] || fail "$name: no picture"
  if grep -q "Font not loaded:" "$work/$name.log"; then fail "$name: a font did not load"; fi
}

# The design size 1517x820: the dialog 720 wide and 756 high, centred, so
# its header spans y 32 to 88; the sessions list (#F2F7FA) lies dimmed by
# rgb(16,32,64) at 35 %.
shoot providers 0
if [ -f "$out/settings-providers.png" ]; then
  near "$out/settings-providers.png" 1000 60 "#FFFFFF" || fail "providers: header is not white"
  near "$out/settings-providers.png" 100 400 "#A3ACB9" || fail "providers: the window is not dimmed"
fi
shoot deepseek 2000

echo "$failures failures"
[ "$failures" -eq 0 ]
