#!/usr/bin/env bash
# The priced bill view in the built program on a virtual 1600x900 screen,
# over a data folder made with zmo-dev: a bill of three groups, two of them
# with subgroups, and some 80 positions. The picture of the estimate tab with
# position 2.3 selected shows the three totals boxes, the tree and the
# selected-position panel (its brand bar across the panel's top is looked
# for in the pixels); the screenshot toggle at 500 px folds and unfolds a
# branch that keeps its place. Usage: kscshot.sh PROGRAM ZMO_DEV OUTPUT_DIR
set -euo pipefail
app=$1
dev=$2
out=$3
. "$(dirname "$0")/../support/xvfb.sh"
start_xvfb 1600x900x24
unset ZMO_SHOT_SCREEN ZMO_SHOT_MS ZMO_SHOT_VISIBLE ZMO_NO_SPLASH ZMO_PROBE_SEND ZMO_SHOT_SIZE ZMO_SHOT_FULL \
  ZMO_SHOT_MODE ZMO_SHOT_OPEN ZMO_SHOT_TOGGLE

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

data="$work/data"
zmo() { "$dev" --data "$data" "$@"; }
order=$(zmo order create "Жилищна сграда")
zmo chat create --order "$order" > /dev/null
{
  printf '# Остойностена КСС\n\n## Параметри\nКСС: \nКрайна сума, € без ДДС: \nДДС, %%: 20\n'
  printf '\n## Позиции\n| № | Наименование | м-ка | к-во | Оценка | Ед. цена | Източник | Основание |\n'
  printf '|---|---|---|---|---|---|---|---|\n'
  n=0
  for group in "Земни работи" "Груб строеж › Кофраж" "Груб строеж › Бетон" "Довършителни › Мазилки" \
               "Довършителни › Бояджийски"; do
    n=$((n + 1))
    printf '|  | %s |  |  |  |  | група |  |\n' "$group"
    for i in $(seq 1 16); do
      price="$((10 + i)),50"
      [ "$n.$i" = "2.3" ] && price="18,40"
      source=ръчно
      [ $((i % 3)) -eq 0 ] && source=оценка
      printf '| %s.%s | Работа %s по %s | м2 | %s | 12,40 | %s | %s |  |\n' "$n" "$i" "$i" "${group##* › }" \
        "$((i * 3))" "$price" "$source"
    done
  done
} > "$work/ksc.md"
[ "$(zmo doc write "$order" ksc "$work/ksc.md" --expect 0 2>&1)" = "версия 1" ] || fail "the priced bill was not stored"

# run NAME [VAR=VALUE...]: the program on the data folder; its log in $work/NAME.log.
run() {
  local name=$1; shift
  local status=0
  env "$@" ZMO_SHOT_DATA="$data" ZMO_SHOT_CHAT=1 ZMO_SHOT_DOC=ksc timeout 90 "$app" > "$work/$name.log" 2>&1 \
    || status=$?
  [ "$status" -eq 0 ] || { fail "$name: exit status $status"; cat "$work/$name.log"; }
  grep -q "ZMO_SHOT_DOC: ksc е показан$" "$work/$name.log" || fail "$name: the bill was not shown"
}

picture="$out/ksc.png"
rm -f "$picture"
run picture ZMO_SHOT="$picture" ZMO_SHOT_MODE=smeta ZMO_SHOT_OPEN=2.3
grep -q "ZMO_SHOT: записана $picture" "$work/picture.log" || fail "no picture"
if [ -f "$picture" ]; then
  /usr/bin/python3 - "$picture" <<'PY' || fail "the picture lacks the totals or the panel"
import sys
from pngpixels import load
w, h, px = load(sys.argv[1])
def runs(colour, y0, y1):
    # The lengths of the horizontal runs of the colour in rows y0 to y1.
    out = []
    for y in range(y0, y1):
        n = 0
        for x in range(w + 1):
            if x < w and px(x, y) == colour:
                n += 1
            elif n:
                out.append(n)
                n = 0
    return out
# Under the title bar: the third totals box (a light blue box narrower than
# the tree's root row) near the top, the panel's brand bar in the lower half.
boxes = [n for n in runs("#E6EDF6", 60, 220) if 60 <= n <= 300]
bar = max(runs("#2B5797", h // 2, h) or [0])
print("totals box runs", len(boxes), "panel bar run", bar)
sys.exit(0 if boxes and bar >= 400 else 1)
PY
fi

run toggle ZMO_SHOT="$out/ksc-toggle.png" ZMO_SHOT_TOGGLE=500
line=$(sed -n 's/.*ZMO_SHOT_TOGGLE kscView: //p' "$work/toggle.log" | head -1)
echo "toggle: $line"
/usr/bin/python3 - "$line" <<'PY' || fail "the toggled branch moved or no branch was found"
import re, sys
m = re.fullmatch(r"клонът е на (\d+) px, свит на (\d+), разгънат на (\d+) \(редове (\d+) → (\d+)\), contentY (\d+)",
                 sys.argv[1])
sys.exit(0 if m and m[1] == m[2] == m[3] and int(m[1]) > 40 and int(m[5]) < int(m[4]) else 1)
PY

[ "$failures" -eq 0 ] || { cat "$work/picture.log"; cat "$work/toggle.log"; }
echo "$failures failures"
[ "$failures" -eq 0 ]
