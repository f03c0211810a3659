#!/usr/bin/env bash
# set_vik_pages, set_vik_scope and set_vik_trenches through zmo-dev on an
# order with plan.pdf (12 pages) and items.xlsx attached.
# usage: zmo-dev-viktools.sh ZMO_DEV VIK_SETPDF
source "$(dirname "$0")/../support/cli.sh" "$1"
z() { "$Z" --data "$D/data-root" "$@"; }
t() { z tool "$1" "$2" --order "$O"; }
text() { sed -n '/^text:$/,/^error: /p' | sed '1d;$d'; }
version() { z doc read "$O" vik 2>&1 >/dev/null; }

O=$(z order create "ВиК")
check "no drawings" "Няма прикачени PDF чертежи — помоли потребителя да ги прикачи (от закачена папка — attach_from_folder)." \
  "$(t set_vik_pages '{"pages":[{"file":"plan.pdf","page":1,"kind":"plan"}]}' | text)"
"$2" 12 "$D/plan.pdf"
printf 'PK stub' > "$D/items.xlsx"
z input attach "$O" "$D/plan.pdf" > /dev/null
z input attach "$O" "$D/items.xlsx" > /dev/null

out=$(t set_vik_pages '{"pages":[{"file":"plan.pdf","page":2,"to":13,"kind":"plan"},{"file":"items.xlsx","page":1,"kind":"other"}]}')
check "refused pages" "Описът не е записан:
- pages[1]: „plan.pdf“ е с 12 страници — 2–13 е извън тях.
- pages[2]: „items.xlsx“ не е PDF чертеж — в описа са само страниците на прикачените PDF." "$(text <<<"$out")"
check "refused flag" "true" "$(field error <<<"$out")"
check "nothing written" "Няма документ „vik“." "$(version)"

out=$(t set_vik_pages '{"pages":[{"file":"plan.pdf","page":1,"to":4,"kind":"detail"}]}')
check "described" "Описани са 4 страници; общо описани 4 от 12." "$(text <<<"$out" | head -1)"
check "described detail" "4 от 12 страници · профили 0 · ситуации 0 · монтажни планове 0" "$(field detail <<<"$out")"
check "version 1" "версия 1" "$(version)"
check "routes on a detail" "Описът не е записан:
- pages[1]: routes са за страница с надлъжен профил, а видът е „детайл“." \
  "$(t set_vik_pages '{"pages":[{"file":"plan.pdf","page":5,"kind":"detail","routes":["Кл.1"]}]}' | text)"

out=$(t set_vik_scope '{"set":"12 листа; водопровод и канализация","missing":["  ","профил на клон 3"],"assumptions":["пътна   конструкция 0,4 m"]}')
check "scope" "Обхватът е записан:
- Комплект: 12 листа; водопровод и канализация
- Липсва: профил на клон 3
- Допускане: пътна конструкция 0,4 m" "$(text <<<"$out")"
check "scope detail" "3 бележки" "$(field detail <<<"$out")"
check "blank set" "set — кои листове са в комплекта и кои мрежи обхваща." "$(t set_vik_scope '{"set":" "}' | text)"

T2='{"id":"Т2","name":"канализация в улица","file":"plan.pdf","page":5,"width_plus_m":0.6,"bedding_cm":15,"backfill":"пясък","shoring":"tight","shoring_from_m":1.5,"manual_pct":20}'
out=$(t set_vik_trenches "{\"trenches\":[$T2]}")
check "trench" "Траншеите са записани:
- Т2 · канализация в улица · B D+0,6 m · подложка 15 cm · засипка: пясък (доставка) · укрепване: плътно над 1,5 m · ръчен изкоп 20 %" "$(text <<<"$out")"
check "trench detail" "1 траншеи" "$(field detail <<<"$out")"
check "delete unknown" "Няма траншея „Т9“." "$(t set_vik_trenches '{"delete":["Т9"]}' | text)"
doc=$(z doc read "$O" vik 2>/dev/null)
check "the document keeps the scope" "1" "$(grep -c 'пътна конструкция 0,4 m' <<<"$doc")"
check "the document keeps the trench" "1" "$(grep -c 'канализация в улица' <<<"$doc")"
check "no order" "Чатът не е към поръчка." "$(z tool set_vik_scope '{"set":"а"}' | text)"
finish
