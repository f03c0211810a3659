#!/usr/bin/env bash
# add_arch_items through zmo-dev: the refused entries, numbering across a
# refused call, a counted item without a drawing and the stored outlines.
# usage: zmo-dev-add-arch-items.sh ZMO_DEV KOL_DRAWINGPDF
source "$(dirname "$0")/../support/cli.sh" "$1"
source "$(dirname "$0")/markuporder.sh" "$2"
add() { t add_arch_items "{\"items\":[$1]}"; }
window() { printf '{"group":"joinery","type":"Прозорец 120/150","level":"2 етаж","sheet":"%s","method":"count","width":1.2,"height":1.5%s}' "$1" "${2:+,$2}"; }
masonry() { printf '{"group":"masonry","type":"Зидария 12 см","level":"1 етаж","sheet":"%s","method":"wall","height":2.8,"points":[[100,100],[400,100]],"snap":false}' "$1"; }

while IFS='#' read -r name item expected; do
  check "$name" "Нищо не е записано:
- $expected" "$(add "$item" | text)"
done <<ROWS
structural sheet#$(window Л1 '"points":[[40,40]]')#1 (Прозорец 120/150): „Л1“ е лист на конструкциите — за архитектурата калибрирай страницата с calibrate_sheet и part „arhitektura“ (листове А1…)
no such sheet#$(window А7 '"points":[[40,40]]')#1 (Прозорец 120/150): няма лист „А7“ (calibrate_sheet с part „arhitektura“)
latin letter#$(window A1 '"points":[[40,40]]')#1 (Прозорец 120/150): няма лист „A1“ (calibrate_sheet с part „arhitektura“)
count without points#$(window А1)#1 (Прозорец 120/150): брой — points: по една точка [x, y] на всеки брой
count from a region#$(window А1 '"region_id":"r1"')#1 (Прозорец 120/150): брой — points: по една точка [x, y] на всеки брой
wall without geometry#{"group":"masonry","type":"Зидария 12 см","level":"1 етаж","sheet":"А1","method":"wall","height":2.8}#1 (Зидария 12 см): липсва геометрия (points или region_id)
point of three numbers#{"group":"masonry","type":"Зидария 12 см","level":"1 етаж","sheet":"А1","method":"line","points":[[1,2,3],[4,5]]}#1 (Зидария 12 см): Точките са [[x, y], …] в pt.
unknown region#{"group":"masonry","type":"Зидария 12 см","level":"1 етаж","sheet":"А1","method":"wall","height":2.8,"region_id":"r9"}#1 (Зидария 12 см): Няма област „r9“ (областите от detect_region важат до рестарт на програмата).
ROWS
check "nothing written" "версия 1" "$(version kola)"

# The check's error: a wall without height.
out=$(add '{"group":"masonry","type":"Зидария 12 см","level":"1 етаж","sheet":"А1","method":"wall","points":[[100,100],[400,100]]}')
check "check error refuses" "Нищо не е записано:" "$(text <<<"$out" | head -n 1)"
check "check error listed" "1" "$(text <<<"$out" | sed -n 2p | grep -c '^- № 1 (Зидария 12 см, 1 етаж)')"

out=$(add "$(window " а1 " '"points":[[40,40],[80,40]]')")
check "count" $'Записани 1:\n- № 1 Прозорец 120/150 (2 етаж, А1, брой): 2 бр. × 1,2 × 1,5 = 3,6 m²' "$(text <<<"$out")"
check "count detail" "+1 · общо 1" "$(field detail <<<"$out")"
check "count stored" "1" "$(book kola | grep -c '| 1 | .*Прозорец 120/150 .* | А1 | брой | .*40 40; 80 40')"

# The second of three names no sheet: nothing is written and no number used.
out=$(add "$(masonry А1),$(masonry А9),$(masonry А1)")
check "one line for the second" $'Нищо не е записано:\n- 2 (Зидария 12 см): няма лист „А9“ (calibrate_sheet с part „arhitektura“)' "$(text <<<"$out")"
check "three refused" "версия 2" "$(version kola)"
out=$(add "$(masonry А1),$(masonry А1)")
check "numbering goes on" "2 3" "$(text <<<"$out" | sed -n 's/^- № \([0-9]*\) .*/\1/p' | tr '\n' ' ' | sed 's/ $//')"
check "wall line" "- № 2 Зидария 12 см (1 етаж, А1, стена): 8,4 m² (3 m × 2,8)" "$(text <<<"$out" | sed -n 2p)"

# An area whose last point repeats the first is stored without it.
out=$(add '{"group":"flooring","type":"Ламиниран паркет","level":"1 етаж","sheet":"А1","method":"area","points":[[100,100],[400,100],[400,300],[100,300],[100,100]],"snap":false}')
check "area" "- № 4 Ламиниран паркет (1 етаж, А1, площ): 6 m²" "$(text <<<"$out" | sed -n 2p)"
check "area stored open" "1" "$(book kola | grep -c '| 100 100; 400 100; 400 300; 100 300 |')"

many=$(printf "$(window А1 '"points":[[40,40]]'),%.0s" $(seq 501))
check "too many entries" "Твърде много записи наведнъж (най-много 500) — раздели ги на няколко извиквания." \
  "$(add "${many%,}" | text)"
check "no order" "Чатът не е към поръчка." "$(z tool add_arch_items "{\"items\":[$(window А1 '"points":[[1,1]]')]}" | text)"
finish
