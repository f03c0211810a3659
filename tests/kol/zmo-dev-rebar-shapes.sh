#!/usr/bin/env bash
# set_rebar_shapes through zmo-dev: shape lines with the record's length,
# the positions still without shape, and the refusals of the book check.
# usage: zmo-dev-rebar-shapes.sh ZMO_DEV KOL_DRAWINGPDF
source "$(dirname "$0")/../support/cli.sh" "$1"
source "$(dirname "$0")/structuralorder.sh" "$2"
shapes() { t set_rebar_shapes "{\"items\":[{\"no\":$1,\"shapes\":[$2]}]}"; }

t add_rebar '{"items":[{"sheet":"Л1","x":1,"y":1,"text":"4N14x245"},{"sheet":"Л1","x":2,"y":1,"text":"2x5N12x300"},{"sheet":"Л1","x":3,"y":1,"text":"2N16x500; 3ф8x120"}]}' > /dev/null
out=$(shapes 2 '{"position":1,"kind":"hook","a":20,"b":280}')
check "hook" $'Формите са записани:\n- № 2, поз. 1 (2x5N12x300): Г-образен a=20 b=280 — L по записа 300 cm\nПозиции без форма: 3.' \
  "$(text <<<"$out")"
check "hook detail" "1 форми · без форма 3" "$(field detail <<<"$out")"
check "sum differs" "- № 2, поз. 1 (2x5N12x300): Г-образен a=20 b=270 — L по записа 300 cm, сумата на страните 290 cm" \
  "$(shapes 2 '{"position":1,"kind":"hook","a":20,"b":270}' | text | sed -n 2p)"
out=$(shapes 3 '{"position":2,"kind":"straight","a":120},{"position":1,"kind":"straight","a":400},{"position":1,"kind":"straight","a":500}')
check "same position replaced" "3 форми · без форма 1" "$(field detail <<<"$out")"
check "kept by position" "1" "$(book | grep -c '^| 3 | Л1 | .* | 1: прав a=500; 2: прав a=120 |')"

v=$(version)
while IFS='#' read -r name item expected; do
  check "$name" "Нищо не е записано:
- $expected" "$(t set_rebar_shapes "{\"items\":[$item]}" | text)"
done <<'ROWS'
no note#{"no":42,"shapes":[{"position":1,"kind":"straight","a":100}]}#Няма армировка № 42.
position beyond#{"no":2,"shapes":[{"position":2,"kind":"straight","a":100}]}#Армировка № 2 („2x5N12x300“): форма за позиция 2 — записът има 1 позиции.
stirrup without c#{"no":1,"shapes":[{"position":1,"kind":"stirrup","a":30,"b":40}]}#Армировка № 1 („4N14x245“), позиция 1: размерите на формата „Стреме“ трябва да са над 0 (a, b, c).
ROWS
check "nothing written" "$v" "$(version)"
check "no order" "Чатът не е към поръчка." "$(z tool set_rebar_shapes '{"items":[{"no":1,"shapes":[{"position":1,"kind":"straight","a":1}]}]}' | text)"
finish
