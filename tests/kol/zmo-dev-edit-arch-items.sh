#!/usr/bin/env bash
# edit_arch_items through zmo-dev: the refused changes, an unchanged item,
# the slope, the openings against a new outline, and one number changed twice.
# usage: zmo-dev-edit-arch-items.sh ZMO_DEV KOL_DRAWINGPDF
source "$(dirname "$0")/../support/cli.sh" "$1"
source "$(dirname "$0")/markuporder.sh" "$2"
edit() { t edit_arch_items "{\"changes\":[$1]}"; }
row() { book kola | grep '^| 1 |'; }

t add_arch_items '{"items":[{"group":"roofs","type":"Покривно покритие","level":"покрив","sheet":"А1","method":"area","slope":"30°","points":[[100,100],[500,100],[500,300],[100,300]],"holes":[[[200,150],[250,150],[250,200],[200,200]]],"snap":false}]}' > /dev/null
check "added" "версия 2" "$(version kola)"

while IFS='#' read -r name change expected; do
  check "$name" "Нищо не е записано:
- $expected" "$(edit "$change" | text | head -n 2)"
done <<'ROWS'
no such number#{"no":9,"set":{"level":"2 етаж"}}#Няма маркировка № 9.
number 0#{"no":0,"set":{}}#Няма маркировка № 0.
structural sheet#{"no":1,"set":{"sheet":"Л1"}}#№ 1: „Л1“ е лист на конструкциите — за архитектурата калибрирай страницата с calibrate_sheet и part „arhitektura“ (листове А1…)
no such sheet#{"no":1,"set":{"sheet":"А2"}}#№ 1: няма лист „А2“ (calibrate_sheet с part „arhitektura“)
malformed points#{"no":1,"set":{"points":[[1,2,3]]}}#№ 1: Точките са [[x, y], …] в pt.
ROWS
out=$(edit '{"no":1,"set":{"slope":"стръмно"}}')
check "unreadable slope refused" "Нищо не е записано:" "$(text <<<"$out" | head -n 1)"
check "slope error listed" "1" "$(text <<<"$out" | sed -n 2p | grep -c '^- № 1 (Покривно покритие, покрив).*стръмно')"
check "good change with a bad one" "Нищо не е записано:
- Няма маркировка № 9." "$(edit '{"no":1,"set":{"level":"таван"}},{"no":9,"set":{}}' | text)"
check "nothing written" "версия 2" "$(version kola)"

out=$(edit '{"no":1,"set":{}}')
check "empty set" "Променени 1:" "$(text <<<"$out" | head -n 1)"
check "empty set detail" "1 променени" "$(field detail <<<"$out")"
check "empty set writes no version" "версия 2" "$(version kola)"

edit '{"no":1,"set":{"slope":""}}' > /dev/null
check "slope removed" "| 1 | покрив | Покривно покритие |  | А1 | площ |  |  |  |  |" "$(row | cut -d'|' -f1-11)|"
edit '{"no":1,"set":{"points":[[100,100],[600,100],[600,300],[100,300]],"snap":false}}' > /dev/null
check "new points keep the opening" "1" "$(row | grep -c '100 100; 600 100; 600 300; 100 300 | 200 150; 250 150; 250 200; 200 200')"
out=$(edit '{"no":1,"set":{"holes":[]}}')
check "openings removed" "- № 1 Покривно покритие (покрив, А1, площ): 10 m²" "$(text <<<"$out" | sed -n 2p)"

out=$(edit '{"no":1,"set":{"element":"скат 1"}},{"no":1,"set":{"level":"таван"}}')
check "one number twice" $'Променени 2:\n- № 1 Покривно покритие (скат 1, таван, А1, площ): 10 m²\n- № 1 Покривно покритие (скат 1, таван, А1, площ): 10 m²' "$(text <<<"$out")"
check "no order" "Чатът не е към поръчка." "$(z tool edit_arch_items '{"changes":[{"no":1,"set":{}}]}' | text)"
finish
