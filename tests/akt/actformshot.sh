#!/usr/bin/env bash
# The acts view in the built program on a virtual 1600x1250 screen, over the
# form templates the program ships: a data folder made with zmo-dev holds the
# site data and an act of form 12 (tests/akt/acts), and the view shows it with
# the header of its СМР table in seven columns and its three signers with
# their names. The run waits for the view to show the act with its data read.
# Usage: actformshot.sh PROGRAM ZMO_DEV [PICTURE_DIR]
set -euo pipefail
app=$1
dev=$2
keep=${3:-}
. "$(dirname "$0")/../support/xvfb.sh"
. "$(dirname "$0")/actsview.sh"
start_xvfb 1600x1250x24
unset ZMO_SHOT_SCREEN ZMO_SHOT_MS ZMO_SHOT_VISIBLE ZMO_NO_SPLASH ZMO_PROBE_SEND ZMO_SHOT_SIZE ZMO_SHOT_FULL \
  ZMO_SHOT_MODE ZMO_SHOT_OPEN ZMO_SHOT_TOGGLE ZMO_SHOT_ZOOM

acts="$(cd "$(dirname "$0")/acts" && pwd)"
# The ordinance text from the synthetic texts; no n3 folder there, so the act
# forms are the program's own, in zmo-dev and in the program alike.
texts="$(cd "$(dirname "$0")/texts" && pwd)"
data="$work/data"
zmo() { ZMO_REFERENCE_TEXTS="$texts" "$dev" --data "$data" "$@" 2> /dev/null; }
json() { /usr/bin/python3 -c 'import json, sys; print(json.dumps({"text": open(sys.argv[1], encoding="utf-8").read()}))' "$1"; }
order=$(zmo order create "Жилищна сграда Опълченска")
zmo chat create --order "$order" > /dev/null
zmo tool set_site_data "$(json "$acts/site.md")" --order "$order" > /dev/null
written=$(zmo tool write_act "$(json "$acts/obr-12.md")" --order "$order" || true)
echo "$written" | grep -q "е записан (akt/12-01)" || { echo "$written"; echo "FAIL: write_act"; exit 1; }

show_acts 1500x1200 actformshot

/usr/bin/python3 - "$work/aktove.png" "$work/aktove.log" <<'PY'
import sys
from actsview import Shot
shot = Shot(sys.argv[1], sys.argv[2])
w, rgb, shown, log = shot.w, shot.rgb, shot.shown, shot.log
signers = shot.boxes("signer")
checks = {"selected act": "избран „akt/12-01“" in log, "three signers": len(signers) == 3}
if len(signers) == 3:
    checks["signers shown"] = all(shown(s) for s in signers)
    # Their names under the dotted lines, in the ink of filled values.
    checks["signer names drawn"] = all(
        shot.inked(s[0], s[0] + s[2], s[1] + s[3] // 2, s[1] + s[3]) > 60 for s in signers)
    # The table's header row: cells of its fill between the borders, across
    # the page's text column (the signers' row spans it).
    left, right = signers[0][0] - 2, signers[0][0] + 2 * signers[0][2] + 18
    head = (0xF1, 0xF4, 0xF8)
    def cells(y):
        runs, run = 0, 0
        for x in range(max(left, 0), min(right, w)):
            if rgb(x, y) == head:
                run += 1
            else:
                runs += run >= 8
                run = 0
        return runs + (run >= 8)
    rows = [y for y in range(0, signers[0][1]) if cells(y) > 1]
    checks["table header above the signers"] = len(rows) > 4
    # Above the titles' text the fill runs from border to border.
    checks["seven columns"] = len(rows) > 2 and [cells(y) for y in rows[:3]] == [7, 7, 7]
else:
    checks["signers"] = False
print(checks)
sys.exit(0 if all(checks.values()) else 1)
PY
