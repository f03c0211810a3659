#!/usr/bin/env bash
# Sheet calibration, routes, their removal, the check and measuring along the
# plan through zmo-dev tool, on generated drawings and the finished book.
# usage: zmo-dev-vikplantools.sh ZMO_DEV VIK_PDF FINISHED_BOOK
source "$(dirname "$0")/../support/cli.sh" "$1"
z() { "$Z" --data "$D/data-root" "$@"; }
text() { sed -n '/^text:$/,/^error: /p' | sed '1d;$d'; }
t() { z tool "$1" "$2" --order "$O"; }

O=$(z order create "Квартал")
"$2" sit "$D/sit.pdf"
"$2" five "$D/vik.pdf"
z input attach "$O" "$D/sit.pdf" > /dev/null
z input attach "$O" "$D/vik.pdf" > /dev/null

check "check on a fresh order" "Още няма количества за външните ВиК мрежи — започни с описа на страниците (set_vik_pages), обхвата (set_vik_scope) и траншеите (set_vik_trenches)." \
  "$(t check_vik '{}' | text)"

out=$(t set_vik_sheet '{"file":"sit.pdf","drawing":"Ситуация — водопровод","scale":"М 1:250"}')
check "calibrated" "$(printf 'Лист В1 — „Ситуация — водопровод“ (sit.pdf): 0,08819444 m/pt (1 m = 11,34 pt), по мащаба 1:250 (без проверка).\nПРОВЕРИ мащаба: пак set_vik_sheet с check — краищата на участък с надписана дължина и стойността ѝ.\nСега посочи трасетата върху него с place_vik_route (sheet: „В1“), а броеното — с mark_vik_items, парче по парче.')" \
  "$(text <<<"$out")"
check "calibrated detail" "В1 · 1:250" "$(field detail <<<"$out")"
out=$(t set_vik_sheet '{"file":"sit.pdf","drawing":"Ситуация — водопровод","scale":"М 1:250","check":{"points":[[0,0],[100,0]],"meters":8.6}}' | text)
check "check note" "1" "$(grep -c 'по мащаба 1:250; участък 8,6 m → мерено 8,82 m (+2,6 %)\.$' <<<"$out")"
check "check warning" "ВНИМАНИЕ: разминаване над 2 % — мащабът е грешен за този лист или точките не са краищата на участъка. Калибрирай по участъка (points + meters)." \
  "$(sed -n 2p <<<"$out")"
check "too close" "Точките са твърде близо (3 pt) — вземи дълъг участък." \
  "$(t set_vik_sheet '{"file":"sit.pdf","drawing":"С","points":[[0,0],[3,0]],"meters":1}' | text)"
check "no scale" "Посочи scale („1:500“) или points + meters." \
  "$(t set_vik_sheet '{"file":"sit.pdf","drawing":"С"}' | text)"
check "not counted" "На този лист не се брои (counted: false)." \
  "$(t set_vik_sheet '{"file":"sit.pdf","drawing":"Ситуация — водопровод","scale":"1:250","counted":false}' | text | tail -n 1)"
check "one sheet" "1" "$(z doc read "$O" vik | grep -c '^| В[0-9]* | sit.pdf |')"

points='[{"name":"РШ1","station":0,"pipe":"PVC DN200"},{"name":"РШ2","station":40},{"name":"РШ3","station":75}]'
out=$(t write_vik_route "{\"name\":\"Клон 5\",\"net\":\"bitova\",\"file\":\"vik.pdf\",\"points\":$points}")
check "route written" "Трасе „Клон 5“ (битова канализация) е записано: 3 точки, общо 75 m, изкоп 0 m³." \
  "$(text <<<"$out" | sed -n 1p)"
check "route next step" "Следва: посочи трасето върху ситуацията с place_vik_route (листът — В1 — „Ситуация — водопровод“)." \
  "$(text <<<"$out" | tail -n 1)"
check "route lines" "2" "$(sed -n '/^lines:$/,$p' <<<"$out" | grep -c '^  РШ')"
check "unknown net refused by the schema" "Невалиден вход за „write_vik_route“ — net: стойността не е от позволените." \
  "$(t write_vik_route "{\"name\":\"Клон 5\",\"net\":\"вода\",\"file\":\"vik.pdf\",\"points\":$points}" | text)"
check "one point refused by the schema" "true" \
  "$(t write_vik_route '{"name":"Клон 5","net":"bitova","file":"vik.pdf","points":[{"name":"А","station":0}]}' | field error)"

check "delete missing" "Няма трасе „Клон 9“." "$(t delete_vik_routes '{"names":["Клон 5","Клон 9"]}' | text)"
out=$(t delete_vik_routes '{"names":["  клон   5 "]}')
check "deleted" "Махнати: клон 5. Остават 0 трасета." "$(text <<<"$out")"
check "deleted detail" "1 махнати" "$(field detail <<<"$out")"

out=$(t measure_route '{"file":"sit.pdf","scale":200,"points":[[0,0],[36,0],[36,48]]}')
check "measured" "sit.pdf, 1:200 — отсечки 2,54 + 3,39 m; общо 5,93 m. Мащабът не е проверен — подай check с участък с надписана дължина." \
  "$(text <<<"$out")"
check "measured detail" "5,93 m" "$(field detail <<<"$out")"
check "measured check" "Проверка на мащаба: мерено 7,06 m при надпис 7 m (+0,8 %) — мащабът е верен." \
  "$(t measure_route '{"file":"sit.pdf","scale":200,"points":[[0,0],[36,0],[36,48]],"check":{"points":[[0,0],[100,0]],"meters":7}}' | text | sed -n 2p)"

# The finished book: the report with both saves offered.
F=$(z order create "Готово")
mkdir -p "$D/finished"
"$2" three "$D/finished/vik.pdf"
z input attach "$F" "$D/finished/vik.pdf" > /dev/null
check "finished written" "версия 1" "$(z doc write "$F" vik "$3" --expect 0)"
out=$(z tool check_vik '{}' --order "$F")
check "finished not an error" "false" "$(field error <<<"$out")"
check "finished detail" "1" "$(field detail <<<"$out" | grep -c '^[1-9][0-9]* реда в сметката · 0 грешки · [0-9]* предупреждения$')"
check "finished actions" '{"actions":["open-vik","save-vik-xlsx","save-vik-zmq"]}' "$(field ui <<<"$out")"
check "finished lines" "$(field detail <<<"$out" | cut -d' ' -f1)" "$(sed -n '/^lines:$/,$p' <<<"$out" | grep -c '^  ')"
check "finished unchanged" "1" "$(z doc history "$F" vik | grep -c .)"
finish
