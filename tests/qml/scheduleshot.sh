#!/usr/bin/env bash
# The linear schedule view in the built program on a virtual 1600x900 screen,
# over a data folder made with zmo-dev: a schedule of a branch, three tasks on
# the critical path and a milestone, opened from its chat. The log names the
# view's title and mean label and where a critical bar's middle lies; that
# pixel must lie between the bar's two gradient colours. The picture stays
# in the output folder. Usage: scheduleshot.sh PROGRAM ZMO_DEV OUTPUT_DIR
set -euo pipefail
app=$1
dev=$2
out=$3
. "$(dirname "$0")/../support/xvfb.sh"
start_xvfb 1600x900x24
unset ZMO_SHOT_SCREEN ZMO_SHOT_MS ZMO_SHOT_VISIBLE ZMO_NO_SPLASH ZMO_PROBE_SEND ZMO_SHOT_SIZE ZMO_SHOT_FULL

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

data="$work/data"
zmo() { "$dev" --data "$data" "$@"; }
order=$(zmo order create "Училище")
zmo chat create --order "$order" > /dev/null
row() { # row N LEVEL FLAGS DESCRIPTION WORKERS DAYS START END LINKS
  printf '| %s | %s | %s | | | %s | | | %s | %s | %s | %s | %s | | | | |\n' "$@"
}
{
  printf '# Линеен календарен график\n\n## Параметри\nСрок, кал. дни: 30\n\n## Дейности\n'
  printf '| № | Ниво | Признаци | Ресурси и механизация | Ключови специалисти | Описание | м-ка | к-во | Хора | Дни | Ден начало | Ден край | Връзки | Основание | Нвр | НКПД | Материали |\n'
  printf '|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n'
  row 1 1 "клон" "Груб строеж" "" "" "" "" ""
  row 2 2 "" "Изкоп" 4 10 1 10 ""
  row 3 2 "" "Бетон" 6 12 11 22 2
  row 4 2 "" "Зидария" 5 8 23 30 3
  row 5 2 "жалон" "Приемане" "" "" 30 30 4FF
} > "$work/lkg.md"
[ "$(zmo doc write "$order" lkg "$work/lkg.md" --expect 0 2>&1)" = "версия 1" ] || fail "the schedule was not stored"

picture="$out/schedule.png"
log="$work/schedule.log"
rm -f "$picture"
status=0
env ZMO_SHOT_DATA="$data" ZMO_SHOT_CHAT=1 ZMO_SHOT_DOC=lkg ZMO_SHOT="$picture" timeout 90 "$app" \
  > "$log" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q "ZMO_SHOT: записана $picture" "$log" || fail "no picture"
grep -q "ZMO_SHOT_DOC: заглавие „Линеен календарен график“, средно „ср. [0-9]" "$log" \
  || fail "no title or mean label"
at=$(sed -n 's/.*ZMO_SHOT_DOC: критична лента при \([0-9]*,[0-9]*\)$/\1/p' "$log" | head -1)
if [ -z "$at" ]; then
  fail "no critical bar"
elif [ -f "$picture" ]; then
  /usr/bin/python3 - "$picture" "${at%,*}" "${at#*,}" <<'PY' || fail "the critical bar's colour"
import sys
from pngpixels import load
w, h, px = load(sys.argv[1])
c = px(int(sys.argv[2]), int(sys.argv[3]))
rgb = [int(c[i:i + 2], 16) for i in (1, 3, 5)]
low, high = (0xBE, 0x3E, 0x3A), (0xCF, 0x4E, 0x48)
print("critical bar pixel", c)
sys.exit(0 if all(lo <= v <= hi for v, lo, hi in zip(rgb, low, high)) else 1)
PY
fi
[ "$failures" -eq 0 ] || cat "$log"
echo "$failures failures"
[ "$failures" -eq 0 ]
