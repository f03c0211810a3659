#!/usr/bin/env bash
# The quantity view in the built program on a virtual 1600x900 screen, over
# a data folder made with zmo-dev: an architecture book on one drawing sheet
# with an area, a wall with an opening and a line of the facades (the first
# page) and a count of three of the roofs (the second page), shown at zoom 2.
# The pictures are checked at the window points of the markings, which the
# run logs with the sheet's origin and scale: the area's tint, the opening's
# red dashes over the wall, the line and the count's squares; and a timber
# book's series with its members laid across its field.
# Usage: kolshot.sh PROGRAM ZMO_DEV OUTPUT_DIR
set -euo pipefail
app=$1
dev=$2
out=$3
. "$(dirname "$0")/../support/xvfb.sh"
start_xvfb 1600x900x24
unset ZMO_SHOT_SCREEN ZMO_SHOT_MS ZMO_SHOT_VISIBLE ZMO_NO_SPLASH ZMO_PROBE_SEND ZMO_SHOT_SIZE ZMO_SHOT_FULL \
  ZMO_SHOT_MODE ZMO_SHOT_OPEN ZMO_SHOT_TOGGLE ZMO_SHOT_ZOOM

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

data="$work/data"
zmo() { "$dev" --data "$data" "$@"; }
order=$(zmo order create "Жилищна сграда")
zmo chat create --order "$order" > /dev/null

# An 800 × 600 pt drawing with a few lines on it.
/usr/bin/python3 - "$work/plan.pdf" <<'PY'
import sys
content = b"0.6 G 1 w 10 10 m 790 10 l 790 590 l 10 590 l h S 400 10 m 400 590 l S"
objs = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 800 600] /Contents 4 0 R >>",
        b"<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content)]
out, offs = b"%PDF-1.4\n", []
for i, o in enumerate(objs):
    offs.append(len(out)); out += b"%d 0 obj\n%s\nendobj\n" % (i + 1, o)
x = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1) + b"".join(b"%010d 00000 n \n" % o for o in offs)
out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, x)
open(sys.argv[1], "wb").write(out)
PY
zmo input attach "$order" "$work/plan.pdf" > /dev/null

head='| № | Ниво | Вид | Елемент | Лист | Начин | Височина, m | Дебелина, m | Ширина, m | Наклон | Количество | Бележка | Точки, pt | Отвори, pt |'
rule='|---|---|---|---|---|---|---|---|---|---|---|---|---|---|'
cat > "$work/kola.md" <<EOF2
# Количества — част Архитектура

## Листове

| Лист | Файл | Стр. | Чертеж | Мащаб | m/pt | Калибрация |
|---|---|---|---|---|---|---|
| А1 | plan.pdf | 1 | Разпределение | 1:100 | 0,01 | по котата 5,00 |

## Фасади

$head
$rule
| 1 | Етаж 1 | Топлоизолация EPS 10 см | Южна | А1 | площ |  |  |  |  |  |  | 20 20; 200 20; 200 80; 20 80 |  |
| 2 | Етаж 1 | Мазилка по стена | ос А | А1 | стена | 2,8 |  |  |  |  |  | 20 110; 300 110 |  |
| 3 | Етаж 1 | Мазилка по стена | ос А | А1 | отвор | 2,1 |  |  |  |  |  | 80 110; 160 110 |  |
| 5 | Етаж 1 | Ъглов профил |  | А1 | линия |  |  |  |  |  |  | 20 170; 300 170 |  |

## Покриви

$head
$rule
| 4 | Етаж 1 | Комини |  | А1 | брой |  |  |  |  |  |  | 40 140; 80 140; 120 140 |  |
EOF2
stored=$(zmo doc write "$order" kola "$work/kola.md" --expect 0 2>&1) || true
[ "$stored" = "версия 1" ] || fail "the architecture book was not stored: $stored"

# A timber book on the same drawing: rafters laid at 0,5 m across a field.
cat > "$work/kold.md" <<'EOF2'
# Количества — дървени конструкции

## Листове

| Лист | Файл | Стр. | Чертеж | Мащаб | m/pt | Калибрация |
|---|---|---|---|---|---|---|
| Д1 | plan.pdf | 1 | Покрив — план | 1:100 | 0,01 | по котата 5,00 |

## Покривна конструкция

| № | Ниво | Вид | Елемент | Лист | Начин | Сечение, cm | L, cm | Стъпка, m | Посока | Бр. | Основание | Наклон | Количество | Бележка | Точки, pt | Отвори, pt |
|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|
| 1 | покрив | Ребра 6/16 | скат 1 | Д1 | през стъпка | 6×16 |  | 0,5 | перпендикулярно |  |  |  |  |  | 20 20; 300 20; 300 160; 20 160 |  |
EOF2
stored=$(zmo doc write "$order" kold "$work/kold.md" --expect 0 2>&1) || true
[ "$stored" = "версия 1" ] || fail "the timber book was not stored: $stored"

# shoot NAME [VAR=VALUE...]: the program on the data folder at zoom 2, its
# picture $out/NAME.png, its log $work/NAME.log; prints the sheet's place.
shoot() {
  local name=$1; shift
  local status=0
  rm -f "$out/$name.png"
  env ZMO_SHOT_DOC=kola "$@" ZMO_SHOT="$out/$name.png" ZMO_SHOT_DATA="$data" ZMO_SHOT_CHAT=1 ZMO_SHOT_ZOOM=2 \
    timeout 90 "$app" > "$work/$name.log" 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "$name: exit status $status"
  grep -q "ZMO_SHOT_DOC: .* е показан$" "$work/$name.log" || fail "$name: the book was not shown"
  grep -q "ZMO_SHOT: записана $out/$name.png" "$work/$name.log" || fail "$name: no picture"
  sed -n 's/.*ZMO_SHOT_DOC: лист при //p' "$work/$name.log" | head -1
}
# check NAME SHEET WHAT: the pixel checks of one picture.
check() {
  [ -f "$out/$1.png" ] && [ -n "$2" ] || { fail "$1: no picture or no sheet"; return; }
  /usr/bin/python3 - "$out/$1.png" "$2" "$3" <<'PY' || fail "$1: a marking is missing from the picture"
import re, sys
from pngpixels import load
w, h, px = load(sys.argv[1])
m = re.fullmatch(r"([\d.]+),([\d.]+), ([\d.]+) px/pt", sys.argv[2])
ox, oy, k = float(m[1]), float(m[2]), float(m[3])
def rgb(x, y):
    c = px(int(round(ox + x * k)), int(round(oy + y * k)))
    return int(c[1:3], 16), int(c[3:5], 16), int(c[5:7], 16)
def along(x0, x1, y, test):
    # The share of the page points on the segment whose pixel passes.
    pts = [x0 + (x1 - x0) * i / 40 for i in range(41)]
    return sum(1 for x in pts if test(rgb(x, y))) / len(pts)
paper = lambda c: min(c) > 235
tint = lambda c: c[0] - c[1] > 8 and not paper(c)         # the facades' crimson over the paper
red = lambda c: c[0] > 150 and c[1] < 80 and c[2] < 66     # the opening's red, not the facades' crimson
green = lambda c: c[1] - c[0] > 30 and c[1] - c[2] > 10    # the roofs' green squares
if sys.argv[3] == "facades":
    checks = {
        "area tint": tint(rgb(110, 50)),
        "paper beside the area": paper(rgb(250, 50)),
        "opening dashes": 0.2 < along(85, 155, 110, red) < 0.95,
        "wall beside the opening": along(200, 290, 110, lambda c: not paper(c) and not red(c)) > 0.9,
        "line": along(30, 290, 170, lambda c: not paper(c)) > 0.9,
    }
elif sys.argv[3] == "count":
    checks = {
        "count squares": all(green(rgb(x, 140)) for x in (40, 80, 120)),
        "between the squares": paper(rgb(60, 140)),
    }
else:
    # The series: a dashed outline over a faint tint, and its members every
    # 0,5 m (50 pt) across the field, with paper between them.
    across = [rgb(x, 90) for x in range(25, 296)]
    marked = [not paper(c) for c in across]
    runs = sum(1 for i in range(1, len(marked)) if marked[i] and not marked[i - 1])
    checks = {
        "members across the field": runs >= 4,
        "paper between the members": marked.count(False) > len(marked) // 3,
        "outline": along(40, 280, 20, lambda c: not paper(c)) > 0.3,
    }
print(sys.argv[1], checks)
sys.exit(0 if all(checks.values()) else 1)
PY
}
sheet=$(shoot kola)
echo "sheet: $sheet"
check kola "$sheet" facades
sheet=$(shoot kola-count ZMO_SHOT_PAGE=2)
check kola-count "$sheet" count
sheet=$(shoot kold ZMO_SHOT_DOC=kold)
check kold "$sheet" series

[ "$failures" -eq 0 ] || cat "$work/kola.log" "$work/kola-count.log" "$work/kold.log"
echo "$failures failures"
[ "$failures" -eq 0 ]
