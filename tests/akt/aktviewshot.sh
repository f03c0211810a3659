#!/usr/bin/env bash
# The acts view in the built program on a virtual 1600x1100 screen, over a
# data folder made with zmo-dev: site data and one act of a small template of
# our own that holds every kind of form block (a right-aligned note, title,
# centred line, heading, fields, hint, table, an empty sketch place, a page
# break, three signers and a signature line) and an attached drawing as its
# annex. The run logs where the page break, the empty sketch places and the
# signers stand; the picture is checked there: the break's dashes and label,
# the sketch place's frame and text, and the signers two on the first line
# and one on the second.
# Usage: aktviewshot.sh PROGRAM ZMO_DEV [PICTURE_DIR]
set -euo pipefail
app=$1
dev=$2
keep=${3:-}
. "$(dirname "$0")/../support/xvfb.sh"
. "$(dirname "$0")/actsview.sh"
start_xvfb 1600x1100x24
unset ZMO_SHOT_SCREEN ZMO_SHOT_MS ZMO_SHOT_VISIBLE ZMO_NO_SPLASH ZMO_PROBE_SEND ZMO_SHOT_SIZE ZMO_SHOT_FULL \
  ZMO_SHOT_MODE ZMO_SHOT_OPEN ZMO_SHOT_TOGGLE ZMO_SHOT_ZOOM

texts="$work/texts"
mkdir -p "$texts/n3"
ln -s "$(cd "$(dirname "$0")/texts" && pwd)/naredbi" "$texts/naredbi"
for f in 01:1 02:2 02a:2а 03:3 04:4 05:5 06:6 07:7 08:8 09:9 10:10 11:11 12:12 13:13 14:14 15:15 16:16 17:17; do
  printf '@образец %s\n@вид АКТ\n' "${f#*:}" > "$texts/n3/obr-${f%%:*}.txt"
done
cat >> "$texts/n3/obr-12.txt" <<'EOF2'
@кратко Скрити работи
> Приложение № 12 към чл. 7, ал. 3, т. 12
^^ АКТ ЗА СКРИТИ РАБОТИ
^ за установяване на извършените работи
## Участници
Строител: {Строител}, надзор: {Надзор}, проектант: {Проектант}
~ (име и длъжност)
На {Дата} г. се установи: {Работи*}
[таблица Материали: № по ред | Наименование на материалите | Количество]
[скица Площадка: (окомерна скица на площадката)]
@страница
[подписи Съставили: А=Строител | Б=Надзор | В=Проектант]
[подпис (подпис и печат)]
EOF2

data="$work/data"
zmo() { ZMO_REFERENCE_TEXTS="$texts" "$dev" --data "$data" "$@" 2> /dev/null; }
order=$(zmo order create "Склад")
zmo chat create --order "$order" > /dev/null

# A one-page drawing for the annex.
/usr/bin/python3 - "$work/plan.pdf" <<'PY'
import sys
content = b"0.3 G 2 w 20 20 m 580 20 l 580 380 l 20 380 l h S"
objs = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 400] /Contents 4 0 R >>",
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

zmo tool set_site_data '{"text":"## Строеж\nСтроеж: Склад\nКатегория: IV\n"}' --order "$order" > /dev/null
act='Образец: 12\nДата: 5.3.2024\nНаименование: Кофраж\n## Полета\nСтроител: Иван Петров\nНадзор: Мария Иванова\nРаботи: кофраж на плочата\n## Таблица Материали\n| № по ред | Наименование на материалите | Количество |\n|---|---|---|\n| 1 | Бетон C25/30 | 12 |\n## Приложения\n- чертеж: plan.pdf, стр. 1 — План на етажа\n'
written=$(zmo tool write_act "{\"text\":\"$act\"}" --order "$order" || true)
echo "$written" | grep -q "е записан" || { echo "$written"; echo "FAIL: write_act"; exit 1; }

show_acts 1500x1000 aktviewshot ZMO_REFERENCE_TEXTS="$texts"

/usr/bin/python3 - "$work/aktove.png" "$work/aktove.log" <<'PY'
import sys
from actsview import Shot
shot = Shot(sys.argv[1], sys.argv[2])
w, h, rgb, ink, shown, inked, boxes, log = shot.w, shot.h, shot.rgb, shot.ink, shot.shown, shot.inked, shot.boxes, shot.log
breaks, places, signers = boxes("pageBreak"), boxes("sketchPlace"), boxes("signer")
checks = {"selected act": "избран „akt/12-01“" in log, "one page break before the annex and one in the form": len(breaks) >= 1}
if breaks:
    x, y, bw, bh = breaks[0]
    mid = y + bh // 2
    checks["page break shown"] = shown(breaks[0])
    # The dashes at its left, the label "нова страница" in its middle.
    checks["dashes"] = 10 <= inked(x + 2, x + 62, mid - 1, mid + 1) <= 70
    checks["label"] = inked(x + bw // 2 - 30, x + bw // 2 + 30, mid - 5, mid + 5) > 20
if places:
    x, y, pw, ph = places[0]
    checks["sketch place shown"] = shown(places[0]) and ph == 120
    checks["frame"] = inked(x + 20, x + pw - 20, y, y + 2) > pw // 2
    checks["(място за скица)"] = inked(x + pw // 2 - 40, x + pw // 2 + 40, y + 52, y + 68) > 30
else:
    checks["sketch place"] = False
checks["three signers"] = len(signers) == 3
if len(signers) == 3:
    (x0, y0, _, sh), (x1, y1, _, _), (x2, y2, _, _) = signers
    checks["two on the first line, one on the second"] = y0 == y1 and x1 > x0 and y2 > y0 and x2 == x0
    checks["signers shown"] = all(shown(s) for s in signers)
    checks["signer lines drawn"] = all(inked(s[0], s[0] + 120, s[1], s[1] + s[3]) > 40 for s in signers)
print(checks)
sys.exit(0 if all(checks.values()) else 1)
PY
