#!/usr/bin/env bash
# set_timber_scope through zmo-dev: the scope replaced whole, a repeated
# call, a blank set and a book that holds a check error.
# usage: zmo-dev-timber-scope.sh ZMO_DEV KOL_DRAWINGPDF
source "$(dirname "$0")/../support/cli.sh" "$1"
source "$(dirname "$0")/markuporder.sh" "$2"
scope() { t set_timber_scope "$1"; }
full='{"set":"прикачени листове 3 и 4 от 12","missing":["стените по ос Б — липсва план"],"excluded":["  "],"assumptions":["ребрата са през 60 см"]}'
written=$'Обхватът е записан:\n- Комплект: прикачени листове 3 и 4 от 12\n- Липсва: стените по ос Б — липсва план\n- Допускане: ребрата са през 60 см'

out=$(scope "$full")
check "written" "$written" "$(text <<<"$out")"
check "detail" "3 бележки" "$(field detail <<<"$out")"
check "history" "1" "$(z doc history "$O" kold 2>/dev/null | tail -n 1 | grep -c '"summary":"обхват: 3 бележки"')"
check "version" "версия 2" "$(version kold)"
check "again" "$written" "$(scope "$full" | text)"
check "again writes no version" "версия 2" "$(version kold)"

out=$(scope '{"set":"  лист 17/20 ","missing":["  гредите на пода  ","гредите на пода"],"excluded":["м.греда"]}')
check "replaced whole" $'Обхватът е записан:\n- Комплект: лист 17/20\n- Липсва: гредите на пода\n- Липсва: гредите на пода\n- Извън: м.греда' "$(text <<<"$out")"
check "replaced in the book" "0" "$(book kold | grep -c 'ребрата са през 60 см')"
out=$(scope '{"set":"   ","assumptions":["x"]}')
check "blank set" "set — кои листове от комплекта са прикачени (от щампата: „лист N/M“)." "$(text <<<"$out")"
check "blank set is an error" "true" "$(field error <<<"$out")"
check "scope kept" "1" "$(book kold | grep -c '^| Извън | м.греда |$')"

# A member counted twice without a basis, laid by hand: the store refuses.
t add_timber_items '{"items":[{"group":"roof","type":"Мауерлат 14/14","level":"покрив","sheet":"Д1","method":"member","section":"14/14","points":[[100,100],[400,100]],"snap":false}]}' > /dev/null
book kold | sed 's/^\(| 1 | покрив | Мауерлат 14\/14 |  | Д1 | греда | 14×14 |  |  |  | \)1 |/\12 |/' > "$D/bad.md"
lay darveni.md "$D/bad.md"
out=$(scope '{"set":"лист 1/1"}' | text)
check "check error refuses" "Документът „Количества — дървени конструкции“ не е записан: " "${out:0:60}"
check "check error named" "1" "$(grep -c '„Бр.“ 2 без основание' <<<"$out")"
check "no order" "Чатът не е към поръчка." "$(z tool set_timber_scope '{"set":"x"}' | text)"
finish
