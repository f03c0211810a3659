#!/usr/bin/env bash
# The cost tools through zmo-dev and the real executor: a bill and one
# invoice, the materials written, merged and refused, the tables paged, and
# the distribution checked with its stale and pending notes.
source "$(dirname "$0")/../support/cli.sh" "$1"
z() { "$Z" --data "$D/root" "$@" 2>/dev/null; }
text() { sed -n '2,/^error: /p' | sed '$d'; }   # the tool's text from zmo-dev's output
lines() { sed -n '/^lines:$/,$p' | sed '1d; s/^  //'; }
pdf() { # pdf FILE PAGES: blank pages
  /usr/bin/python3 - "$1" "$2" <<'PY'
import sys
path, n = sys.argv[1], int(sys.argv[2])
objs = ["<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [%s] /Count %d >>" % (" ".join("%d 0 R" % (3 + i) for i in range(n)), n)]
objs += ["<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"] * n
out, offs = b"%PDF-1.4\n", []
for i, o in enumerate(objs):
    offs.append(len(out)); out += b"%d 0 obj\n%s\nendobj\n" % (i + 1, o.encode())
x = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1) + b"".join(b"%010d 00000 n \n" % o for o in offs)
out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, x)
open(path, "wb").write(out)
PY
}
INV1='{"invoices":[{"number":"1","date":"05.03.2025","supplier":"Доставчик ЕООД","base":100,"vat":20,"total":120,"file":"f1.pdf","lines":[{"name":"Бетон C25/30","unit":"м3","qty":2,"price":50,"value":100}]}]}'
BETON='{"materials":[{"name":"Бетон","unit":"м3","key":"норма","planned_price":30,"lines":["Ф1.1"],"positions":[{"ref":"1","norm":0.1},{"ref":"2","norm":"0,1"}]}]}'

check "no order" "Чатът не е към поръчка." "$(z tool set_cost_materials '{}' | text)"
O=$(z order create "Обект")
t() { z tool "$1" "$2" --order "$O"; }
pdf "$D/f1.pdf" 1
pdf "$D/f4.pdf" 4
printf '№;Наименование;Мярка;Количество;Ед. цена\n;Груб строеж;;;\n1;Бетон C25/30 за фундаменти;м3;10;180\n2;Бетон за плоча;м3;30;190\n;Довършителни;;;\n3;Кофраж;м2;;\n' > "$D/смета.csv"
z input attach "$O" "$D/f1.pdf" > /dev/null
z input attach "$O" "$D/f4.pdf" > /dev/null

# Before a bill, a register and a plan.
check "no bill" "Няма КСС — прикачете я (Excel) и изберете листовете с update_order_params kss." \
  "$(t cost_items '{"what":"kss"}' | text)"
out=$(t cost_items '{"what":"lines"}')
check "lines, empty register" "Ред | Наименование | Мярка | К-во | Стойност | Доставчик
(регистърът на фактурите е празен — наберете ги с add_invoices)" "$(echo "$out" | text)"
check "lines, empty register detail" "0 от 0" "$(echo "$out" | field detail)"
out=$(t cost_items '{"what":"materials"}')
check "materials, no plan" "М | Материал | Мярка | Ключ | Редове | Фактурирано к-во | Фактурирано | Позиции | Потребност | Заложена цена" "$(echo "$out" | text)"
check "materials, no plan detail" "0 от 0" "$(echo "$out" | field detail)"
check "no plan to check" "Още няма разпределение — запишете материалите с set_cost_materials." \
  "$(t check_distribution '{}' | text)"
empty="Регистърът на фактурите е празен — първо наберете фактурите (add_invoices)."
check "empty register" "$empty" "$(t set_cost_materials "$BETON" | text)"
check "empty register, currency only" "$empty" "$(t set_cost_materials '{"currency":"BGN"}' | text)"

z input attach "$O" "$D/смета.csv" > /dev/null
t mark_not_invoices '{"items":[{"file":"смета.csv","reason":"КСС"},{"file":"f4.pdf","pages":"1-2","reason":"договор"}]}' > /dev/null
t add_invoices "$INV1" > /dev/null

# The first road, with exact texts.
out=$(t set_cost_materials "$BETON")
m1="М1 Бетон — 1, 2 м3, 100,00 € → 2 поз. (1 25 %, 2 75 %); заложено 4 м3 / 120,00 € — отклонение -20,00 €"
check "materials written" "$m1
Общо: фактурирано 100,00 € · разпределено по позиции 100,00 · неразпределени 0,00 · без място 0,00 (0 реда)" \
  "$(echo "$out" | text)"
check "materials step line" "$m1" "$(echo "$out" | lines)"
check "materials detail" "1 материала · по позиции 100,00 €" "$(echo "$out" | field detail)"
check "history" "1" "$(z doc history "$O" raz | grep -c '"summary":"1 материала, 0 неразпределени"')"

out=$(t cost_items '{"what":"kss"}')
check "kss table" "КСС: „смета.csv“ — лист „смета“ (3 поз.) (намерени от програмата).
№ | Наименование | Мярка | К-во | Ед. цена | Група | Разпределено
1 | Бетон C25/30 за фундаменти | м3 | 10 | 180 | Груб строеж | 25,00
2 | Бетон за плоча | м3 | 30 | 190 | Груб строеж | 75,00
3 | Кофраж | м2 |  |  | Довършителни | " "$(echo "$out" | text)"
check "kss detail" "3 от 3" "$(echo "$out" | field detail)"
check "materials table" "М1 | Бетон | м3 | норма | 1 | 2 | 100,00 | 2 | 4 | 30" \
  "$(t cost_items '{"what":"materials"}' | text | sed -n 2p)"

out=$(t check_distribution '{}')
check "check ends with the source" "КСС: „смета.csv“ — лист „смета“ (3 поз.) (намерени от програмата).
В регистъра още липсват фактури от: f4.pdf — стр. 3–4 от 4" "$(echo "$out" | text | tail -n 2)"
check "check detail" "по позиции 100,00 · неразпределени 0,00 · без място 0 реда · 0 грешки" "$(echo "$out" | field detail)"
check "check ui" '{"actions":["open-raz","save-raz-xlsx"]}' "$(echo "$out" | field ui)"

check "exported" "path: $D/raz.xlsx" "$(z export "$O" raz xlsx "$D/raz.xlsx")"
check "exported sheets" "['По СМР', 'Разпределение', 'Материали', 'Регистър', 'Неразпределени'] 100" \
  "$(/usr/bin/python3 -c 'import sys, openpyxl; wb = openpyxl.load_workbook(sys.argv[1], data_only=True); print(wb.sheetnames, wb["Регистър"]["J7"].value)' "$D/raz.xlsx")"

# A second invoice without a place: stale distribution, lines without a place.
t add_invoices '{"invoices":[{"number":"2","date":"06.03.2025","supplier":"Друг ООД","base":10,"vat":2,"total":12,"file":"f4.pdf","pages":"3-4","lines":[{"name":"Пирони","unit":"кг","qty":1,"price":10,"value":10}]}]}' > /dev/null
check "stale warning" "Предупреждения:
- „Разпределение на разходите върху СМР“ е изготвен по „Регистър на фактурите“ версия 2, а текущата е 3 — проверете дали трябва да се обнови." \
  "$(t check_distribution '{}' | text | tail -n 2)"
check "lines without a place" "Ред | Наименование | Мярка | К-во | Стойност | Доставчик
Ф2.1 | Пирони | кг | 1 | 10,00 | Друг ООД" "$(t cost_items '{"what":"lines"}' | text)"
out=$(t set_cost_materials '{"materials":[{"id":"м1","planned_price":35}]}')
check "case-blind id, unplaced total" "М1 Бетон — 1, 2 м3, 100,00 € → 2 поз. (1 25 %, 2 75 %); заложено 4 м3 / 140,00 € — отклонение -40,00 €
Общо: фактурирано 110,00 € · разпределено по позиции 100,00 · неразпределени 0,00 · без място 10,00 (1 ред) — cost_items what=lines дава редовете без място" \
  "$(echo "$out" | text)"
check "all lines with places" "Ред | Наименование | Мярка | К-во | Стойност | Доставчик | Място
Ф1.1 | Бетон C25/30 | м3 | 2 | 100,00 | Доставчик ЕООД | М1
Ф2.1 | Пирони | кг | 1 | 10,00 | Друг ООД | —" "$(t cost_items '{"what":"lines","all":true}' | text)"

# Refusals: nothing is written.
v=$(z doc history "$O" raz | grep -c version)
while IFS='|' read -r name input expected; do
  check "refused: $name" "$(printf '%b' "$expected")" "$(t set_cost_materials "$input" | text)"
done <<'EOF2'
unknown id|{"materials":[{"id":"М9","name":"x"}]}|Нищо не е записано:\n- няма материал М9
every problem at once|{"delete":["М7"],"materials":[{"key":"обем"},{"id":"М1","lines":[{"ref":"Ф1.1","coef":"abc"}]}]}|Нищо не е записано:\n- няма материал М7\n- М2: непознат ключ „обем“\n- М1, Ф1.1: коефициентът не е число
no name|{"materials":[{"unit":"м3"}]}|Нищо не е записано:\n- М2: без наименование
position selects nothing|{"materials":[{"id":"М1","positions":[{"ref":"9.9"}]}]}|Нищо не е записано:\n- М1: „9.9“ не избира нито една позиция на КСС.
EOF2
check "refusals wrote nothing" "$v" "$(z doc history "$O" raz | grep -c version)"

# Merge rules.
t set_cost_materials '{"materials":[{"name":"Пирони","unit":"м3","lines":[{"ref":"Ф1.1","note":"  за   кофраж "}],"positions":[{"ref":"1"}],"key":"количество"},{"id":"М1","lines":[],"planned_price":"  "}],"unallocated":[{"ref":"Ф2","reason":"първа"},{"ref":"ф2","reason":" втора "}],"restore":["Ф8"]}' > /dev/null
plan=$(z doc read "$O" raz)
check "kept, cleared and simplified" "| М1 | Бетон | м3 | норма |  |  |  |
| М2 | Пирони | м3 | количество |  |  |  |
| Ф1.1 | М2 |  | за кофраж |
| М1 | 1 | 0,1 |  |
| ф2 | втора |" "$(echo "$plan" | grep -E '^\| (М[12] \| [БП]|Ф|ф|М1 \| 1 )')"
t set_cost_materials '{"materials":[{"id":"М1","name":"Бетон В25"}]}' > /dev/null
check "no lines keeps them" "| Ф1.1 | М2 |  | за кофраж |" "$(z doc read "$O" raz | grep '^| Ф1')"
out=$(t set_cost_materials '{"delete":["М2"],"materials":[{"name":"Гвоздеи"}]}')
check "highest id reused" "М2 Гвоздеи — 0, 0 , 0,00 € → без позиции" "$(echo "$out" | lines)"

# An error already stored does not block a call and is reported after it.
printf '%s\n' "$(z doc read "$O" raz)" | awk '{print} /^\| Ред \| М \| Коеф\. \| Бележка \|$/{getline; print; print "| Ф7.1 | М2 |  |  |"}' > "$D/bad.md"
z doc write "$O" raz "$D/bad.md" --expect "$(z doc history "$O" raz | grep -c version)" > /dev/null
before=$(t check_distribution '{}' | lines | head -n 1)
out=$(t set_cost_materials '{"materials":[{"id":"М1","planned_price":40}]}')
check "stored error does not block" "false" "$(echo "$out" | field error)"
check "stored error listed" "Грешки отпреди:
- $before" "$(echo "$out" | text | tail -n 2)"

# After every invoice is deleted the distribution can still be cleaned.
t delete_invoices '{"ids":["Ф1","Ф2"]}' > /dev/null
check "cleaning refused with materials" "$empty" "$(t set_cost_materials '{"materials":[{"id":"М1","name":"x"}]}' | text)"
out=$(t set_cost_materials '{"delete":["М1","М2"],"restore":["Ф2"]}')
check "cleaning let through" "false" "$(echo "$out" | field error)"
check "plan emptied" "0" "$(z doc read "$O" raz | grep -c '^| М[0-9]')"
check "emptied plan is checked" "false" "$(t check_distribution '{}' | field error)"

# Paging over 500 positions, and a material over 12 positions.
P=$(z order create "Голяма КСС")
{ echo '№;Наименование;Мярка;Количество;Ед. цена'; for i in $(seq 1 500); do echo "$i;Позиция $i;м2;$i;2"; done; } > "$D/голяма.csv"
z input attach "$P" "$D/голяма.csv" > /dev/null
z input attach "$P" "$D/f1.pdf" > /dev/null
out=$(z tool cost_items '{"what":"kss"}' --order "$P")
check "first page" "150 · 150 | Позиция 150 | м2 | 150 | 2 |  | " "$(echo "$out" | text | grep -c '^[0-9]* | Позиция') · $(echo "$out" | text | tail -n 2 | head -n 1)"
check "first page note" "[Още 350 — from 151.]" "$(echo "$out" | text | tail -n 1)"
check "first page detail" "150 от 500" "$(echo "$out" | field detail)"
out=$(z tool cost_items '{"what":"kss","from":600}' --order "$P")
check "beyond the end" "№ | Наименование | Мярка | К-во | Ед. цена | Група | Разпределено · 0 от 500" "$(echo "$out" | text | tail -n 1) · $(echo "$out" | field detail)"
check "count over the limit" "true" "$(z tool cost_items '{"what":"kss","count":1000}' --order "$P" | field error)"
z tool add_invoices "$INV1" --order "$P" > /dev/null
pos=$(for i in $(seq 1 12); do printf '{"ref":"%s","norm":1},' "$i"; done)
out=$(z tool set_cost_materials "{\"materials\":[{\"name\":\"Бетон\",\"unit\":\"м3\",\"lines\":[\"Ф1.1\"],\"positions\":[${pos%,}]}]}" --order "$P")
check "twelve shares" "М1 Бетон — 1, 2 м3, 100,00 € → 12 поз. (1 1,3 %, 2 2,6 %, 3 3,8 %, 4 5,1 %, 5 6,4 %, 6 7,7 %, 7 9 %, 8 10,3 %, … още 4)" \
  "$(echo "$out" | lines)"

# Errors first, then warnings, as step lines; the detail counts the errors.
printf '%s\n' '# Разпределение на разходите върху СМР' '' 'Валута: EUR' '' '## Материали' \
  '| М | Материал | Мярка | Ключ | Заложена цена | Източник | Бележка |' '|---|---|---|---|---|---|---|' \
  '| М1 | Бетон | м3 | норма |  |  |  |' '| М2 | Вар | кг | количество |  |  |  |' '' '## Фактури' \
  '| Ред | М | Коеф. | Бележка |' '|---|---|---|---|' '| Ф1.1 | М1 |  |  |' '' '## Позиции' \
  '| М | Позиция | Норма | Основание |' '|---|---|---|---|' '| М1 | 9999 | 0,1 |  |' '| М2 | 8888 |  |  |' > "$D/two.md"
z doc write "$P" raz "$D/two.md" --expect 1 > /dev/null
out=$(z tool check_distribution '{}' --order "$P")
check "errors then the warning" "М1: „9999“ не избира нито една позиция на КСС.
М2: „8888“ не избира нито една позиция на КСС.
М2 „Вар“: няма редове от фактури." "$(echo "$out" | lines)"
check "errors counted" "2 грешки" "$(echo "$out" | field detail | sed 's/.* · //')"
finish
