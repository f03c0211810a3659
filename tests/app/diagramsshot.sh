#!/usr/bin/env bash
# The schedule's diagrams and sequence check in the built program on a
# virtual 1600x900 screen, over a data folder made with zmo-dev: a schedule
# ("lkg"), its diagram settings ("lkd") and a check with two findings
# ("ptg"). The diagrams: the mean label of the labour chart is measured in
# Onest, not in a fallback font. The check end to end: a finding accepted in
# its editor gives a new version with the user's status line; a check written
# by zmo-dev while the editor is open makes "Запази" show the store's refusal,
# write nothing and close the editor.
# Usage: diagramsshot.sh PROGRAM ZMO_DEV FONTS_DIR OUTPUT_DIR
set -euo pipefail
app=$1
dev=$2
fonts=$3
out=$4
. "$(dirname "$0")/../support/xvfb.sh"
start_xvfb 1600x900x24
unset ZMO_SHOT_SCREEN ZMO_SHOT_MS ZMO_SHOT_VISIBLE ZMO_NO_SPLASH ZMO_PROBE_SEND ZMO_SHOT_SIZE ZMO_SHOT_APPROVE \
  ZMO_SHOT_ACCEPT ZMO_SHOT_ACCEPT_WAIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

data="$work/data-folder"
zmo() { "$dev" --data "$data" "$@"; }
order=$(zmo order create "Детска градина")
zmo chat create --order "$order" > /dev/null
row() { printf '| %s | 1 | | | | %s | | | %s | %s | %s | %s | | | | | |\n' "$@"; }
{
  printf '# Линеен календарен график\n\n## Параметри\nСрок, кал. дни: 30\n\n## Дейности\n'
  printf '| № | Ниво | Признаци | Ресурси и механизация | Ключови специалисти | Описание | м-ка | к-во | Хора | Дни | Ден начало | Ден край | Връзки | Основание | Нвр | НКПД | Материали |\n'
  printf '|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n'
  row 1 "Вътрешни мазилки" 2 10 1 10
  row 2 "Боядисване с латекс" 3 20 5 24
  row 3 "Монтаж на ограда" 2 30 1 30
} > "$work/lkg.md"
[ "$(zmo doc write "$order" lkg "$work/lkg.md" --expect 0)" = "версия 1" ] || fail "lkg: not written"
zmo tool lkg_diagrams '{}' --order "$order" > /dev/null 2>&1
zmo doc list "$order" | grep -q "^lkd	версия 1" || fail "lkd: not written"
check() { # check VERSION: a check of the schedule with two open findings, or three
  printf '# Проверка на графика\n\n## Параметри\nИзточник: графикът на програмата\nСрок, кал. дни: 30\nДейности: 3\nПроверено: 12.05.2025 09:40\n\n## Констатации\n'
  printf '| № | Вид | Код | Дейност | Свързана | Констатация | Статус |\n|---|---|---|---|---|---|---|\n'
  printf '| 1 | внимание | order | 2 | 1 | Боядисване върху неизсъхнала мазилка. | открита |\n'
  printf '| 2 | грешка | model | 3 |  | Оградата без фундаменти. | открита |\n'
  [ "$1" -lt 3 ] || printf '| 3 | внимание | pause |  |  | Пауза 6 дни. | открита |\n'
}
check 1 > "$work/ptg1.md"
[ "$(zmo doc write "$order" ptg "$work/ptg1.md" --expect 0)" = "версия 1" ] || fail "ptg: not written"

# shoot NAME [VAR=VALUE...]: a picture $out/diagrams-NAME.png of the shown document.
shoot() {
  local name=$1; shift
  local picture="$out/diagrams-$name.png" status=0
  rm -f "$picture"
  env "$@" ZMO_SHOT_DATA="$data" ZMO_SHOT_CHAT=1 ZMO_SHOT="$picture" timeout 90 "$app" \
    > "$work/$name.log" 2>&1 || status=$?
  [ "$status" -eq 0 ] || { fail "$name: exit status $status"; cat "$work/$name.log"; }
  grep -q "ZMO_SHOT: записана $picture" "$work/$name.log" || fail "$name: no picture"
  grep -q "ZMO_SHOT_DOC: .* е показан$" "$work/$name.log" || fail "$name: the document was not shown"
}

# The diagrams: the canvas's label is as wide as Onest draws it.
shoot lkd ZMO_SHOT_DOC=lkd
line=$(grep -F "ZMO_SHOT_DOC: надпис " "$work/lkd.log" || true)
[ -n "$line" ] || fail "lkd: no label measured"
/usr/bin/python3 - "$fonts" "$line" <<'EOF' || fail "lkd: the label is not in Onest"
import re, sys
from fontTools.ttLib import TTFont
m = re.search(r"надпис „(.*)“ ([0-9.]+) px", sys.argv[2])
label, measured = m.group(1), float(m.group(2))
font = TTFont(sys.argv[1] + "/Onest-SemiBold.ttf")
cmap, hmtx, upm = font.getBestCmap(), font["hmtx"], font["head"].unitsPerEm
onest = sum(hmtx[cmap[ord(c)]][0] for c in label) * 10 / upm
print("label „%s“: %.2f px, Onest %.2f px" % (label, measured, onest))
sys.exit(0 if label.startswith("R_ср = ") and abs(measured - onest) <= 1.5 else 1)
EOF

# Accepting the first finding: version 2 with the user's status line.
shoot accept ZMO_SHOT_DOC=ptg "ZMO_SHOT_ACCEPT=бетон клас C30"
log="$work/accept.log"
grep -qF "ZMO_SHOT_ACCEPT: съобщение „Отбелязано: не е проблем“, версия 2, статус „не е проблем (потребител): бетон клас C30“, редактор 0" \
  "$log" || { fail "accept: no status line"; grep "ZMO_SHOT_ACCEPT" "$log"; }
zmo doc list "$order" | grep -q "^ptg	версия 2" || fail "accept: ptg is not at version 2"
zmo doc history "$order" ptg | grep -q '"by":"потребител","summary":"не е проблем \[1\]"' \
  || fail "accept: no history line"
/usr/bin/python3 - "$out/diagrams-accept.png" <<'EOF' || fail "accept: no closed row"
import sys
from pngpixels import load
w, h, px = load(sys.argv[1])
# The closed finding's green stripe down its left edge.
sys.exit(0 if sum(1 for y in range(h) for x in range(w // 2) if px(x, y) == "#9DC7A8") > 30 else 1)
EOF

# A check written meanwhile: the editor waits open until zmo-dev has written
# version 3, then "Запази" is refused and nothing is written.
go="$work/go"
env ZMO_SHOT_DOC=ptg "ZMO_SHOT_ACCEPT=склад" ZMO_SHOT_ACCEPT_WAIT="$go" ZMO_SHOT_DATA="$data" ZMO_SHOT_CHAT=1 \
  ZMO_SHOT="$out/diagrams-stale.png" timeout 90 "$app" > "$work/stale.log" 2>&1 &
pid=$!
# A hang guard, not a time limit: the editor's state comes in the log.
for _ in $(seq 900); do
  grep -q "ZMO_SHOT_ACCEPT: редакторът е отворен на констатация 2, версия 2" "$work/stale.log" && break
  kill -0 "$pid" 2> /dev/null || break
  sleep 0.1
done
grep -q "ZMO_SHOT_ACCEPT: редакторът е отворен" "$work/stale.log" || fail "stale: the editor did not open"
check 3 > "$work/ptg3.md"
[ "$(zmo doc write "$order" ptg "$work/ptg3.md" --expect 2)" = "версия 3" ] || fail "stale: zmo-dev did not write"
touch "$go"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || { fail "stale: exit status $status"; cat "$work/stale.log"; }
grep -qF "ZMO_SHOT_ACCEPT: съобщение „Документът „Проверка на графика“ е променен междувременно (текуща версия 3, прочетена 2). Прочетете го отново и повторете промяната.“" \
  "$work/stale.log" || { fail "stale: no refusal"; grep "ZMO_SHOT_ACCEPT" "$work/stale.log"; }
grep -q "ZMO_SHOT_ACCEPT: .*, редактор 0$" "$work/stale.log" || fail "stale: the editor stayed open"
zmo doc list "$order" | grep -q "^ptg	версия 3" || fail "stale: ptg is not at version 3"
zmo doc read "$order" ptg 2> /dev/null | cmp -s - "$work/ptg3.md" || fail "stale: the check was changed"

echo "$failures failures"
[ "$failures" -eq 0 ]
