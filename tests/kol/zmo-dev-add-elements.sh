#!/usr/bin/env bash
# add_elements through zmo-dev: lines and quantities, snapping, steps, and
# the refusals that leave the book as it was.
# usage: zmo-dev-add-elements.sh ZMO_DEV KOL_DRAWINGPDF
source "$(dirname "$0")/../support/cli.sh" "$1"
source "$(dirname "$0")/structuralorder.sh" "$2"
add() { t add_elements "{\"elements\":[$1]}"; }

k1=$(el column "+0,00" К1 2.8 "$COLUMN" '"snap":false')
out=$(add "$k1")
check "column" $'Записан 1 елемент:\n- Колона К1 (+0,00, Л1): 30 × 40 cm, h = 2,8 m → площ 0,12 m², обем 0,336 m³, обрамчване 3,92 m²' \
  "$(text <<<"$out")"
check "column detail" "+1 · общо 1" "$(field detail <<<"$out")"
check "not snapped" "1" "$(book | grep -c '^| К1 | Л1 | 2,8 | .* | 200 300; 230 300; 230 340; 200 340 |$')"
v=$(version)
check "twice" $'Нищо не е записано:\n- 1. К1: Колона К1 на ниво „+0,00“ вече е очертан(а) — промени го с edit_elements.' \
  "$(add "$k1" | text)"
check "twice in one call" "1" "$(add "$(el column "+2,80" К5 2.8 "$(square 600 300)"),$(el column "+2,80" К5 2.8 "$(square 620 300)")" | text | grep -c '^- 2. К5: Колона К5 на ниво „+2,80“ вече')"

out=$(add "$(el wall "+0,00" С1 2.8 "$WALL")")
check "wall snapped" "1" "$(book | grep -c '| 241 300; 441 300; 441 320; 241 320 |')"
check "snapped line" "- Стена С1 (+0,00, Л1): 200 × 20 cm, h = 2,8 m → площ 0,4 m², обем 1,12 m³, обрамчване 12,32 m²" \
  "$(text <<<"$out" | sed -n 2p)"
out=$(add "$(el pad_footing "-0,80" Ф1 0.4 "$(square 600 450)" '"step":1'),$(el pad_footing "-0,80" Ф1 0.3 "$(square 600 450)" '"step":2')")
check "two steps" "+2 · общо 4" "$(field detail <<<"$out")"
check "step line" "- Единичен фундамент Ф1 стъпало 2 (-0,80, Л1): 10 × 10 cm, h = 0,3 m → площ 0,01 m², обем 0,003 m³, обрамчване 0,12 m²" \
  "$(text <<<"$out" | sed -n 3p)"
v=$(version)

# The refusals, each one entry.
while IFS='|' read -r name item expected; do
  check "$name" "Нищо не е записано:
- $expected" "$(add "$item" | text)"
done <<ROWS
sheet|$(printf '{"kind":"column","level":"+0,00","id":"К3","sheet":"Л9","height":2.8,"points":%s}' "$(square 600 100)")|1. К3: Няма лист „Л9“.
region|{"kind":"slab","level":"+0,00","id":"П1","sheet":"Л1","height":0.2,"region_id":"r77"}|1. П1: Няма област „r77“ (областите от detect_region важат до рестарт на програмата).
no outline|{"kind":"slab","level":"+0,00","id":"П1","sheet":"Л1","height":0.2}|1. П1: липсва контур (region_id или points).
empty points|$(el slab "+0,00" П1 0.2 '[]')|1. П1: Точките са [[x, y], …] в pt.
ROWS
check "cell break" $'Нищо не е записано:\n- 1. К|3: „|“ и нов ред не се ползват в означение, ниво и лист.' \
  "$(add "$(el column "+0,00" 'К|3' 2.8 "$(square 600 100)")" | text)"
check "line break" $'Нищо не е записано:\n- 1. К3: „|“ и нов ред не се ползват в означение, ниво и лист.' \
  "$(add "$(el column '+0,00\n+1' К3 2.8 "$(square 600 100)")" | text)"
check "overlap on another level" "1" \
  "$(add "$(el column "+2,80" К9 2.8 '[[250,305],[260,305],[260,315],[250,315]]')" | text | grep -c '^- Стена С1 и Колона К9 (вертикали, лист Л1) се застъпват')"
check "holes of a column" "1" \
  "$(add "$(el column "+0,00" К3 2.8 "$(square 600 100)" "\"holes\":[$(square 602 102)]")" | text | grep -c '^- Колона К3 (+0,00): колони нямат отвори.$')"

many=$(python3 -c 'print(",".join("[%d,%d]" % (i % 700, i // 700) for i in range(5001)))')
check "too many points" $'Нищо не е записано:\n- 1. П1: твърде много точки (най-много 5000).' \
  "$(add "$(el slab "+0,00" П1 0.2 "[$many]")" | text)"
holes=$(python3 -c 'print(",".join(["[[301,151],[302,151],[302,152]]"] * 201))')
check "too many openings" $'Нищо не е записано:\n- 1. П1: твърде много отвори (най-много 200).' \
  "$(add "$(el slab "+0,00" П1 0.2 "$SLAB" "\"holes\":[$holes]")" | text)"
entries=$(for i in $(seq 501); do el column "+9" "К$i" 1 "$(square 600 500)"; echo ,; done | paste -sd '' | sed 's/,$//')
check "too many entries" "Твърде много записи наведнъж (най-много 500) — раздели ги на няколко извиквания." \
  "$(add "$entries" | text)"
check "nothing written" "$v" "$(version)"

# Fifteen columns: every line in the text, twelve on the card.
entries=$(for i in $(seq 15); do el column "+5,60" "К$i" 2.8 "$(square $((20 * i)) 520)"; echo ,; done | paste -sd '' | sed 's/,$//')
out=$(add "$entries")
check "fifteen lines" "15" "$(text <<<"$out" | grep -c '^- Колона К')"
check "twelve on the card" "12" "$(sed -n '/^lines:$/,$p' <<<"$out" | grep -c '^  Колона К')"
check "no order" "Чатът не е към поръчка." "$(z tool add_elements "{\"elements\":[$k1]}" | text)"
finish
