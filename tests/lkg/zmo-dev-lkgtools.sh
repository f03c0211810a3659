#!/usr/bin/env bash
# The schedule tools through zmo-dev on an order with a three-position bill:
# build, check, method texts and edits, and a second order with an analysis
# and an engineering estimate.
source "$(dirname "$0")/../support/cli.sh" "$1"
z() { "$Z" --data "$D/data-root" "$@"; }
text() { sed -n '2,/^error: /p' | sed '$d'; }   # the tool's text from zmo-dev's output

printf '№;Наименование;Мярка;Количество;Ед. цена\n1;Разваляне на настилка;м2;120;8,50\n2;Зидария с тухли;м2;45;\n3;Шпакловка по стени;м2;300;9,90\n' > "$D/КСС.csv"
O=$(z order create "Училище")
z input attach "$O" "$D/КСС.csv" > /dev/null
t() { z tool "$1" "$2" --order "$O"; }

check "no term" "Няма срок — попитайте потребителя (ask_user) за срока в календарни дни или го запишете в параметрите (update_order_params)." \
  "$(t lkg_build '{"base_version":0}' | text)"
check "bad date" "Началната дата е дд.мм.гггг." \
  "$(t lkg_build '{"base_version":0,"srok":60,"start_date":"31.02.2026"}' | text)"

out=$(t lkg_build '{"base_version":0,"srok":60,"start_date":"02.03.2026"}')
check "built" "Сглобен от КСС.csv (3 позиции), без анализи — попълни Нвр, специалностите, НКПД и механизацията на позициите с lkg_edit по нормите на умението (lkg_method normi и nkpd).
Версия 1.
Срок: 60 кал. дни · край: ден 60 · начало 02.03.2026 · режим 7 дни · с акт 2" "$(echo "$out" | text | head -3)"
check "clean" "1" "$(echo "$out" | text | grep -c '^Графикът е чист\.')"
check "build detail" "33 реда · срок 60 дни · К1 0,96 · К2 0,92" "$(echo "$out" | field detail)"
check "build ui" "{}" "$(echo "$out" | field ui)"
check "build summary" "1" "$(z doc history "$O" lkg | grep -c 'сглобен от КСС (3 позиции)')"
check "exists" "Графикът вече съществува (версия 1) — промени го с lkg_edit или подай replace: true, за да го сглобиш наново." \
  "$(t lkg_build '{"base_version":0,"srok":60}' | text)"

out=$(t lkg_check '{}')
check "check" "Линеен календарен график (lkg). Версия 1.
Срок: 60 кал. дни · край: ден 60 · начало 02.03.2026 · режим 7 дни · с акт 2" "$(echo "$out" | text | head -2)"
check "check detail" "чист · срок 60 · К1 0,96 · К2 0,92" "$(echo "$out" | field detail)"
check "check ui" '{"actions":["open-lkg","save-msp","save-lkg-xlsx","save-lkg-zm"]}' "$(echo "$out" | field ui)"
check "method" "ramkovi_deinosti.md" "$(t lkg_method '{"razdel":"ramka"}' | field detail)"

check "edit refused" "Нищо не е записано:
- няма ред № 999
- № 18: „name“ не се променя — позициите от КСС са 1:1
- № 2 не се маха — рамковите дейности са задължителни" \
  "$(t lkg_edit '{"base_version":1,"changes":[{"n":999,"hora":1},{"n":18,"name":"x"}],"remove":[2]}' | text)"
check "no design stage" "Графикът няма „Етап Проектиране“ — срок за проектиране има само при инженеринг." \
  "$(t lkg_edit '{"base_version":1,"params":{"srok_proektirane":5}}' | text)"
out=$(t lkg_edit '{"base_version":1,"changes":[{"n":18,"hora":3}]}')
check "edited" "Записано. Версия 2." "$(echo "$out" | text | head -1)"
check "edit detail" "край ден 60 · R_макс 7 · К1 0,86 · К2 0,28" "$(echo "$out" | field detail)"
check "edit ui" '{"actions":["open-lkg","save-msp","save-lkg-xlsx","save-lkg-zm"]}' "$(echo "$out" | field ui)"
check "edit summary" "1" "$(z doc history "$O" lkg | grep -c 'Променя 1 ред в графика')"
check "unchanged" "Записано. Версия 2." "$(t lkg_edit '{"base_version":2}' | text | head -1)"
t lkg_edit '{"base_version":2,"insert":[{"after":5,"level":2,"kind":"task","name":"A"},{"after":5,"level":2,"kind":"task","name":"B"}]}' > /dev/null
check "inserted" "B
A" "$(z doc read "$O" lkg 2>/dev/null | grep -E '^\| (6|7) \|' | cut -d'|' -f7 | sed 's/^ *//; s/ *$//')"

# A second order: the analysis of position 3 and an engineering estimate
# whose term names the design days.
O=$(z order create "Инженеринг")
z input attach "$O" "$D/КСС.csv" > /dev/null
t update_order_params '{"values":{"hourly_rate":15},"base_version":1}' > /dev/null
t write_analyses '{"base_version":0,"resources":{"trud":[{"name":"Мазач"}],"materiali":[{"name":"Шпакловъчна смес","unit":"кг","price":0.85}]},"analyses":[{"id":"[3]","trud":[{"name":"Мазач","rn":0.25}],"materiali":[{"name":"Шпакловъчна смес","rn":1.2}]}]}' > /dev/null
printf '# Инженерингова сметка\n\nСрок: проектиране – 45 календарни дни, строителство – 120\n\n## Позиции\n| № | Вид |\n|---|---|\n| 1 | проектиране |\n' > "$D/ing.md"
check "estimate" "версия 1" "$(z doc write "$O" ing "$D/ing.md" --expect 0 2>&1)"
out=$(t lkg_build '{"base_version":0,"srok":60}' | text)
check "from analyses" "Сглобен от КСС.csv (3 позиции), Нвр, специалисти, механизация и материали — от анализите (2 позиции без анализ)." \
  "$(echo "$out" | head -1)"
check "design days" "1" "$(echo "$out" | grep -c 'дни 1–45 (срокът за проектиране е от инженеринговата сметка)')"
row=$(z doc read "$O" lkg 2>/dev/null | grep '| КСС поз. 3 |')
check "analysed row" "анализ|Мазач|0,2627|7123 0001" \
  "$(echo "$row" | awk -F'|' '{gsub(/^ +| +$/,"",$4); gsub(/^ +| +$/,"",$6); gsub(/^ +| +$/,"",$16); gsub(/^ +| +$/,"",$17); print $4 "|" $6 "|" $16 "|" $17}')"
finish
