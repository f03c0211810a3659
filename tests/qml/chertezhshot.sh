#!/usr/bin/env bash
# The drawings view in the built program on a virtual 1600x900 screen, over
# a data folder filled with zmo-dev and the real write_drawing tool: one
# detail drawing, whose card the strip shows and whose sheet picture is
# loaded. The picture stays in the output folder.
# Usage: chertezhshot.sh PROGRAM ZMO_DEV OUTPUT_DIR
set -uo pipefail
app=$1
dev=$2
out=$3
. "$(dirname "$0")/../support/xvfb.sh"
start_xvfb 1600x900x24
unset ZMO_SHOT_SCREEN ZMO_SHOT_MS ZMO_SHOT_VISIBLE ZMO_NO_SPLASH ZMO_PROBE_SEND ZMO_SHOT_SIZE ZMO_SHOT_FULL
unset ZMO_SHOT_MODE ZMO_SHOT_OPEN ZMO_SHOT_SHEET ZMO_SHOT_CELL

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

data="$work/data"
zmo() { "$dev" --data "$data" "$@"; }
order=$(zmo order create "Жилище")
zmo chat create --order "$order" > /dev/null
text='# Детайл: цокъл с топлоизолация
Вид: детайл
Лист: A3 легнал
Чертеж: Д-1
Обект: Жилище

## Материали
- xps №4: — плочи 80 mm
- concrete №1

## Изглед r: ВЕРТИКАЛЕН РАЗРЕЗ ; мащаб=10 ; място=118,138 ; заглавие=-90,-124
правоъгълник concrete: 0,130 250,1100
слой xps 80: 250,130 900,130
размер: 0,0 250,0 0,-90
позиция xps: 480,90 480,-170
позиция concrete: 120,600 -300,700
'
input=$(/usr/bin/python3 -c 'import json, sys; print(json.dumps({"name": "cokal", "text": sys.argv[1]}))' "$text")
zmo tool write_drawing "$input" --order "$order" > "$work/tools.log" 2>&1
grep -q "^Детайл „cokal“ е записан (chertezh/cokal)" "$work/tools.log" || { fail "the drawing was not written"; cat "$work/tools.log"; }

picture="$out/chertezhi.png"
log="$work/chertezhi.log"
rm -f "$picture"
status=0
env ZMO_SHOT_DATA="$data" ZMO_SHOT_CHAT=1 ZMO_SHOT="$picture" ZMO_SHOT_DOC=chertezhi timeout 90 "$app" > "$log" 2>&1 \
  || status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q "ZMO_SHOT: записана $picture" "$log" || fail "no picture"
grep -q "ZMO_SHOT_DOC: чертежи 1, избран „chertezh/cokal“, лист показан" "$log" \
  || { fail "the strip and the sheet"; cat "$log"; }

echo "$failures failures"
[ "$failures" -eq 0 ]
