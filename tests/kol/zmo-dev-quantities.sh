#!/usr/bin/env bash
# The structural book through zmo-dev: the store's validation of "kol" texts
# and the check_quantities and check_rebar tools.
# usage: zmo-dev-quantities.sh ZMO_DEV
source "$(dirname "$0")/../support/cli.sh" "$1"
z() { "$Z" --data "$D/data-root" "$@"; }

O=$(z order create "Сграда")
sheets="# Количества — част Конструктивна

## Листове

| Лист | Файл | Стр. | Чертеж | Мащаб | m/pt | Калибрация |
|---|---|---|---|---|---|---|
| Л1 | plan.pdf | 1 | План | 1:50 | 0,01 | по котата |
| Л2 | plan.pdf | 2 | Разрез |  |  |  |
"
printf '%s' "$sheets" > "$D/sheets.md"
check "sheets only written" "версия 1" "$(z doc write "$O" kol "$D/sheets.md" --expect 0)"
check "no elements" "Още няма очертани елементи." "$(z tool check_quantities '{}' --order "$O" | sed -n 2p)"
check "no rebar" "Още няма записана армировка." "$(z tool check_rebar '{}' --order "$O" | sed -n 2p)"

columns="$sheets
## Ниво +0,00

### Колони
| Елемент | Лист | Височина | Контур |
|---|---|---|---|
| К1 | Л1 | 3 | 100 100; 120 100; 120 120; 100 120 |
"
wall="
### Стени
| Елемент | Лист | Височина | Контур |
|---|---|---|---|
| С1 | Л1 | 3 | 100 100; 120 100; 120 150; 100 150 |
"
printf '%s%s' "$columns" "$wall" > "$D/overlap.md"
refused=$(z doc write "$O" kol "$D/overlap.md" --expect 1 2>&1)
check "overlap refused" "Документът „Количества — част Конструктивна“ не е записан: " "${refused:0:59}"
check "overlap named" "1" "$(grep -c 'Колона К1 и Стена С1 (вертикали, лист Л1) се застъпват с 0,04 m²' <<<"$refused")"

rebar="
## Армировка

| № | Лист | Запис | Форми | Точка, pt |
|---|---|---|---|---|
| 1 | Л1 | 4N12x300 |  | 110 110 |
| 2 | Л1 | 2x3ф8x120; 2N16x500 | 2: прав a=500 | 115 115 |
"
printf '%s%s' "$columns" "$rebar" > "$D/book.md"
check "book written" "версия 2" "$(z doc write "$O" kol "$D/book.md" --expect 1)"
out=$(z tool check_quantities '{}' --order "$O")
check "quantities first line" "Листове: 2, елементи: 1, надписи с армировка: 2." "$(sed -n 2p <<<"$out")"
check "quantities empty sheets" "1" "$(grep -c '^Листове без елементи: Л2 (нормално за детайли и разрези).$' <<<"$out")"
check "quantities detail" "1 елемента · обем 0,12 m³ · обрамчване 2,4 m²" "$(field detail <<<"$out")"
check "quantities actions" '{"actions":["open-kol","save-zmq"]}' "$(field ui <<<"$out")"
out=$(z tool check_rebar '{}' --order "$O")
check "rebar total" "Общо: 29,28 kg." "$(grep '^Общо' <<<"$out")"
check "rebar without shape" "Без форма (за спецификация): № 1, № 2/1." "$(grep '^Без форма' <<<"$out")"
check "rebar detail" "2 надписа · 29,3 kg · без форма 2" "$(field detail <<<"$out")"

# A hand edit leaves an overlap behind: the book still reads, the report
# lists the error and offers no buttons.
cp "$D/overlap.md" "$D/data-root/orders/$O/документи/количества/konstrukcii.md"
out=$(z tool check_quantities '{}' --order "$O")
check "hand edit error" "1" "$(grep -c '^ГРЕШКА: Колона К1 и Стена С1' <<<"$out")"
check "hand edit detail" "2 елемента · обем 0,42 m³ · обрамчване 6,6 m² · грешки 1" "$(field detail <<<"$out")"
check "hand edit no actions" "{}" "$(field ui <<<"$out")"
finish
