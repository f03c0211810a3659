#!/usr/bin/env bash
# delete_arch_items, copy_arch_items, delete_timber_items and
# copy_timber_items through zmo-dev: all numbers or none, numbers taken
# again, copies to another level, sheet and place, and books that hold a
# check error.
# usage: zmo-dev-delete-copy-items.sh ZMO_DEV KOL_DRAWINGPDF
source "$(dirname "$0")/../support/cli.sh" "$1"
source "$(dirname "$0")/markuporder.sh" "$2"
wall() { printf '{"group":"masonry","type":"Зидария 12 см","level":"1 етаж","sheet":"А1","method":"wall","height":2.8,"points":[[100,%s],[400,%s]],"snap":false}' "$1" "$1"; }
walls() { local all="" y; for y in "$@"; do all+="$(wall "$y"),"; done; t add_arch_items "{\"items\":[${all%,}]}" > /dev/null; }
floor='{"group":"flooring","type":"Ламиниран паркет","level":"1 етаж","sheet":"А1","method":"area","points":[[100,100],[400,100],[400,300],[100,300]],"snap":false}'
plate='{"group":"roof","type":"Мауерлат 14/14","level":"покрив","sheet":"Д1","method":"member","section":"14/14","points":[[100,100],[400,100]],"snap":false}'
row() { book "$1" | grep "^| $2 |"; }
nos() { book "$1" | sed -n 's/^| \([0-9][0-9]*\) |.*/\1/p' | tr '\n' ' '; }
history() { z doc history "$O" "$1" 2>/dev/null | tail -n 1 | grep -o '"summary":"[^"]*"'; }

# The architecture book.
walls 110 120 130 140 150
out=$(t delete_arch_items '{"nos":[3,7]}')
check "a missing number" $'Нищо не е махнато:\n- Няма маркировка № 7.' "$(text <<<"$out")"
check "nothing removed" "1 2 3 4 5 " "$(nos kola)"
out=$(t delete_arch_items '{"nos":[1,4]}')
check "two of five" "Махнати: № 1, № 4. Остават 3 маркировки." "$(text <<<"$out")"
check "detail" "−2" "$(field detail <<<"$out")"
check "no renumbering" "2 3 5 " "$(nos kola)"
check "delete history" '"summary":"махнати: 2"' "$(history kola)"
walls 160 170 180
out=$(t copy_arch_items '{"nos":[2,5],"level":"  3 етаж ","dy":-10}')
check "copies numbered on" $'Копирани 2 (провери ги с view_drawing):\n- № 9 Зидария 12 см (3 етаж, А1, стена): 8,4 m² (3 m × 2,8)\n- № 10 Зидария 12 см (3 етаж, А1, стена): 8,4 m² (3 m × 2,8)' "$(text <<<"$out")"
check "copy detail" "+2 → 3 етаж" "$(field detail <<<"$out")"
check "copy history" '"summary":"копия: 2 → 3 етаж"' "$(history kola)"
check "shifted up" "1" "$(row kola 10 | grep -c '| 100 140; 400 140 |')"
t delete_arch_items '{"nos":[10]}' > /dev/null
out=$(t copy_arch_items '{"nos":[2],"level":"2 етаж","sheet":"а1"}')
check "the highest number again" "- № 10 Зидария 12 см (2 етаж, А1, стена): 8,4 m² (3 m × 2,8)" "$(text <<<"$out" | sed -n 2p)"
check "no such sheet" "Няма лист „А9“ на архитектурата." "$(t copy_arch_items '{"nos":[2],"level":"x","sheet":"А9"}' | text)"
t add_arch_items "{\"items\":[$floor]}" > /dev/null
v=$(version kola)
out=$(t copy_arch_items '{"nos":[11],"level":"1 етаж"}')
check "overlapping copy" $'Нищо не е записано:\n- № 11 и № 12 („Ламиниран паркет“, лист А1) се застъпват — площта би се броила два пъти.' "$(text <<<"$out")"
out=$(t copy_arch_items '{"nos":[2,77],"level":"2 етаж"}')
check "missing among good" $'Нищо не е записано:\n- Няма маркировка № 77.' "$(text <<<"$out")"
check "nothing copied" "$v" "$(version kola)"
# A wall without height laid by hand: the delete names the check's error.
book kola | sed 's/^\(| 3 | .*| стена | \)2,8 |/\1 |/' > "$D/bad-kola.md"
lay arhitektura.md "$D/bad-kola.md"
out=$(t delete_arch_items '{"nos":[2]}' | text)
check "architecture check error" "Нищо не е записано:" "$(head -n 1 <<<"$out")"
check "the error named" "1" "$(sed -n 2p <<<"$out" | grep -c '^- № 3 (Зидария 12 см, 1 етаж)')"

# The timber book.
t add_timber_items "{\"items\":[$plate,$plate]}" > /dev/null
out=$(t delete_timber_items '{"nos":[2,2]}')
check "one number twice" $'Нищо не е махнато:\n- Няма маркировка № 2.' "$(text <<<"$out")"
out=$(t copy_timber_items '{"nos":[1,3]}')
check "a copy of a copy" $'Копирани 2 (провери ги с view_drawing):\n- № 3 Мауерлат 14/14 (покрив, Д1; греда, 14×14 cm): 3 m · 0,059 m³\n- № 4 Мауерлат 14/14 (покрив, Д1; греда, 14×14 cm): 3 m · 0,059 m³' "$(text <<<"$out")"
check "timber detail" "+2" "$(field detail <<<"$out")"
check "timber history" '"summary":"копия: 2"' "$(history kold)"
out=$(t copy_timber_items '{"nos":[1],"sheet":"д2","level":" таван ","element":"скат 2","dx":5}')
check "to Д2" "- № 5 Мауерлат 14/14 (скат 2, таван, Д2; греда, 14×14 cm): 6 m · 0,118 m³" "$(text <<<"$out" | sed -n 2p)"
check "moved by dx" "1" "$(row kold 5 | grep -c '| Д2 | .* | 105 100; 405 100 |')"
check "no timber sheet" "Няма лист „Д9“ на дървените конструкции." "$(t copy_timber_items '{"nos":[1],"sheet":"Д9"}' | text)"
v=$(version kold)
check "timber missing among good" $'Нищо не е записано:\n- Няма маркировка № 8.' "$(t copy_timber_items '{"nos":[1,8]}' | text)"
check "timber nothing written" "$v" "$(version kold)"
# A member counted twice without a basis, laid by hand: the store refuses.
book kold | sed 's/^\(| 1 | покрив | Мауерлат 14\/14 |  | Д1 | греда | 14×14 |  |  |  | \)1 |/\12 |/' > "$D/bad.md"
lay darveni.md "$D/bad.md"
out=$(t delete_timber_items '{"nos":[2]}' | text)
check "timber check error" "Документът „Количества — дървени конструкции“ не е записан: " "${out:0:60}"
check "no order" "Чатът не е към поръчка." "$(z tool delete_timber_items '{"nos":[1]}' | text)"
finish
