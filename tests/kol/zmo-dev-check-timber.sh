#!/usr/bin/env bash
# check_timber through zmo-dev: an empty book, the report of a member by its
# label and a series with the scope and the sheets left empty, and a book
# laid by hand with ten check errors.
# usage: zmo-dev-check-timber.sh ZMO_DEV KOL_DRAWINGPDF
source "$(dirname "$0")/../support/cli.sh" "$1"
source "$(dirname "$0")/markuporder.sh" "$2"
chk() { t check_timber '{}'; }
plate='{"group":"roof","type":"Мауерлат 14/14","level":"покрив","sheet":"Д1","method":"member","section":"14/14","points":[[100,100],[400,100]],"snap":false,"label_length_cm":305}'
rafters='{"group":"roof","type":"Ребра 6/16","level":"покрив","sheet":"Д1","method":"series","section":"6/16","step":0.5,"points":[[100,100],[1000,100],[1000,400],[100,400]],"snap":false,"direction":"across"}'

out=$(chk)
check "no items" "Още няма маркировки на дървените конструкции." "$(text <<<"$out")"
check "no items is an error" "true" "$(field error <<<"$out")"

book kold > "$D/three.md"
printf '| Д3 | krov.pdf | 1 |  |\n' >> "$D/three.md"
z doc write "$O" kold "$D/three.md" --expect 1 > /dev/null
t add_timber_items "{\"items\":[$plate,$rafters]}" > /dev/null
t set_timber_scope '{"set":"прикачени листове 3 и 4 от 12"}' > /dev/null
out=$(chk)
check "report" "Листове: 3, маркировки: 2.
Покривна конструкция:
- Мауерлат 14/14: 1 парчета, 3,05 m, 0,06 m³
- Ребра 6/16: 19 парчета, 57 m, 0,547 m³ (площ 27 m²)
Дървен материал по сечения: 6×16 — 0,547 m³, 14×14 — 0,06 m³; общо 0,607 m³ (2 реда в спецификацията).
Видовете по сечения (един вид елемент — едно име на всички листове): 14×14: Мауерлат 14/14 · 6×16: Ребра 6/16
Обхват:
- Комплект: прикачени листове 3 и 4 от 12
Листове без маркировки: Д2, Д3 (нормално за разрези и детайли).
Кажи на потребителя, че може да изтегли количествата с бутона под този инструмент — „Запази в Zamrik…“ (.zmq за „Zamrik Количества“: чертежите с маркировките с материал „Дърво“, по страница за всеки раздел; там е и спецификацията „Дървен материал“). Ти не записваш файлове." "$(text <<<"$out")"
check "detail" "2 маркировки · 0,607 m³" "$(field detail <<<"$out")"
check "actions" '{"actions":["open-kold","save-zmq-wood"]}' "$(field ui <<<"$out")"

# Ten members counted twice without a basis, laid by hand past the store.
members=$(printf "$(sed 's/,"label_length_cm":305//' <<<"$plate"),%.0s" $(seq 10))
t add_timber_items "{\"items\":[${members%,}]}" > /dev/null
book kold | sed 's/^\(| [0-9]* | покрив | Мауерлат 14\/14 |  | Д1 | греда | 14×14 |  |  |  | \)1 |/\12 |/' > "$D/bad.md"
lay darveni.md "$D/bad.md"
out=$(chk)
check "ten errors in the text" "10" "$(text <<<"$out" | grep -c '^ГРЕШКА: .*„Бр.“ 2 без основание')"
check "eight card lines" "8" "$(grep -c "^  .*„Бр.“ 2 без основание" <<<"$out")"
check "errors in the detail" " · грешки 10" "$(field detail <<<"$out" | grep -o ' · грешки .*')"
check "no actions" "{}" "$(field ui <<<"$out")"
check "no hint" "0" "$(text <<<"$out" | grep -c 'Запази в Zamrik')"
check "no order" "Чатът не е към поръчка." "$(z tool check_timber '{}' | text)"
finish
