#!/usr/bin/env bash
# edit_elements through zmo-dev: how elements are found, renaming onto
# another, openings and outlines, and an edit that changes nothing.
# usage: zmo-dev-edit-elements.sh ZMO_DEV KOL_DRAWINGPDF
source "$(dirname "$0")/../support/cli.sh" "$1"
source "$(dirname "$0")/structuralorder.sh" "$2"
edit() { t edit_elements "{\"changes\":[$1]}"; }

t add_elements "{\"elements\":[$(el column "+0,00" К1 2.8 "$COLUMN" '"snap":false'),$(el column "+0,00" К2 2.8 "$(square 600 300)"),$(el strip_footing "-0,80" Ф2 0.5 "$(square 600 450)" '"step":1'),$(el slab "+0,00" П1 0.2 "$SLAB" "\"snap\":false,\"holes\":[$HOLE]")]}" > /dev/null
v=$(version)
# The first problem of each refused change (a check error may follow).
while IFS='#' read -r name change expected; do
  check "$name" "Нищо не е записано:
- $expected" "$(edit "$change" | text | head -n 2)"
done <<'ROWS'
case of the id#{"kind":"column","level":"+0,00","id":"к1","set":{"height":3}}#Няма колона к1 на ниво „+0,00“.
level#{"kind":"column","level":"+0,0","id":"К1","set":{"height":3}}#Няма колона К1 на ниво „+0,0“.
step missing#{"kind":"strip_footing","level":"-0,80","id":"Ф2","set":{"height":0.6}}#Няма ивичен фундамент Ф2 на ниво „-0,80“ (стъпало 0).
rename onto another#{"kind":"column","level":"+0,00","id":"К1","set":{"id":"К2"}}#Колона К2 (+0,00) е два пъти.
sheet#{"kind":"column","level":"+0,00","id":"К1","set":{"sheet":"Л9"}}#К1: Няма лист „Л9“.
region#{"kind":"slab","level":"+0,00","id":"П1","set":{"region_id":"r5"}}#П1: Няма област „r5“ (областите от detect_region важат до рестарт на програмата).
cell break#{"kind":"column","level":"+0,00","id":"К1","set":{"level":"+0|00"}}#К1: „|“ и нов ред не се ползват в означение, ниво и лист.
height#{"kind":"column","level":"+0,00","id":"К1","set":{"height":0}}#Колона К1 (+0,00): височината трябва да е над 0.
ROWS
check "nothing written" "$v" "$(version)"

out=$(edit '{"kind":"column","level":"+0,00","id":"К1","step":4,"set":{"height":3}}')
check "height" $'Променени 1:\n- Колона К1 (+0,00, Л1): 30 × 40 cm, h = 3 m → площ 0,12 m², обем 0,36 m³, обрамчване 4,2 m²' \
  "$(text <<<"$out")"
check "height detail" "1 променени" "$(field detail <<<"$out")"
v=$(version)
out=$(edit '{"kind":"column","level":"+0,00","id":"К1","set":{"height":3}}')
check "unchanged succeeds" "false" "$(field error <<<"$out")"
check "unchanged writes no version" "$v" "$(version)"

out=$(edit '{"kind":"slab","level":"+0,00","id":"П1","set":{"holes":[]}}')
check "openings removed" "- Плоча П1 (+0,00, Л1): 400 × 150 cm, h = 0,2 m → площ 6 m², обем 1,2 m³, обрамчване 2,2 m²" \
  "$(text <<<"$out" | sed -n 2p)"
check "outline kept" "1" "$(book | grep -c '^| П1 | Л1 | 0,2 | .* | 100 100; 500 100; 500 250; 100 250 |  |$')"
out=$(edit '{"kind":"strip_footing","level":"-0,80","id":"Ф2","step":1,"set":{"level":"фундаменти","step":2,"points":[[600,450],[611,450],[611,460],[600,460]],"snap":false}}')
check "footing moved" "- Ивичен фундамент Ф2 стъпало 2 (фундаменти, Л1): 11 × 10 cm, h = 0,5 m → площ 0,011 m², обем 0,006 m³, обрамчване 0,21 m²" \
  "$(text <<<"$out" | sed -n 2p)"
check "no order" "Чатът не е към поръчка." "$(z tool edit_elements '{"changes":[{"kind":"column","level":"+0,00","id":"К1","set":{}}]}' | text)"
finish
