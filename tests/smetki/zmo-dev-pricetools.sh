#!/usr/bin/env bash
# The price tools through zmo-dev on an attached folder "Сметки": the
# reading job with its report and fixes, the candidates for the bill's
# positions, the word search and the column mapping of one sheet.
source "$(dirname "$0")/../support/cli.sh" "$1"
zd() { "$Z" --data "$D/root" "$@"; }
z() { zd tool "$@" --order "$O"; }
text() { sed -n '/^text:$/,/^error: /p' | sed '1d;$d'; } # the tool's text, all lines

mkdir -p "$D/root" "$D/Сметки/Училище" "$D/Сметки/Стари"
O=$(zd order create Тест)
printf 'Наименование;Мярка;Количество;Ед. цена, €\nЗидария с тухли 25 см;м2;60;48,00\nШпакловка по стени;м2;200;7,50\nИзкоп с багер;м3;120;9,80\n' \
  >"$D/Сметки/Училище/КСС 2024-05.csv"
printf 'Наименование;Мярка;Ед. цена\nШпакловка по стени;м2;14,00\n' >"$D/Сметки/Стари/Оферта 2023-02.csv"
printf '%%PDF-1.4\n' >"$D/Сметки/Оферта.pdf"
printf '{"folders":[{"id":"a1b2c3d4e5","name":"Сметки","order":"","path":"%s"}]}' "$D/Сметки" >"$D/root/folders.json"
printf '№;Наименование;Мярка;Количество;Ед. цена\n1;Разваляне на настилка;м2;120;8,50\n2;Зидария с тухли;м2;45;\n3;Шпакловка по стени;м2;300;9,90\n' >"$D/КСС.csv"
zd input attach "$O" "$D/КСС.csv" >/dev/null
stock=("Артикул;Ед.;Наличност;Ед. ст-ст" "Цимент 25 кг;бр.;40;9.5" "Вар хидратна;бр.;12;6.2" "Лепило за плочки;бр.;30;11.4"
  "Мрежа фасадна;м2;200;1.35" "Гипсова шпакловка;кг;500;0.82")
python3 "$(dirname "$0")/make_sheet_xlsx.py" "$D/Сметки/Склад 2024-10.xlsx" Цени "${stock[@]}"

out=$(z price_library '{}')
check "library head" "Закачените папки „Сметки“: 2 файла с цени — СМР 4, материали 0, механизация 0, труд 0.||Файлове с цени:|- Сметки/Стари/Оферта 2023-02.csv — 02.2023 (датата: името) · лв. (допусната по датата) · СМР 1|- Сметки/Училище/КСС 2024-05.csv — 05.2024 (датата: името) · € · СМР 3" \
  "$(text <<<"$out" | head -5 | paste -sd'|')"
check "library pdf" "1" "$(text <<<"$out" | grep -c '^- Сметки/Оферта.pdf — цените от PDF не се четат — запишете сметката като Excel$')"
check "library currency" "1" "$(text <<<"$out" | grep -c '^ВАЛУТАТА НЕ Е НАПИСАНА в 1 файл — ')"
check "library end" "Следва match_prices — кандидатите за позициите на КСС." "$(text <<<"$out" | tail -1)"
check "library detail" "2 файла · 4 цени" "$(field detail <<<"$out")"

out=$(z price_library '{"fixes":[{"file":"Оферта 2023-02.csv","currency":"EUR"},{"file":"няма.csv","vat":true}]}')
check "fix refused" "Поправките не са записани: В закачените папки няма файл „няма.csv“." "$(text <<<"$out" | sed -n 2p)"
check "fix applied" "1" "$(text <<<"$out" | grep -c '^- Сметки/Стари/Оферта 2023-02.csv — 02.2023 (датата: името) · € (по потребителя) · СМР 1$')"
check "no warning" "0" "$(text <<<"$out" | grep -c 'ВАЛУТАТА')"

out=$(z price_library '{"fixes":[{"file":"Сметки/Стари/Оферта 2023-02.csv","reset":true}]}')
check "fix reset" "1" "$(text <<<"$out" | grep -c '^- Сметки/Стари/Оферта 2023-02.csv — .* · лв. (допусната по датата) · СМР 1$')"

out=$(z match_prices '{}')
check "match head" "Позиции за цена: 3; показани 1–3; с кандидати 2 (точно съвпадение 1)." \
  "$(text <<<"$out" | head -1 | sed 's/.* Позиции за цена/Позиции за цена/')"
check "match none" "   няма сходен ред" "$(text <<<"$out" | sed -n '/^\[1\] /{n;p}')"
check "match 2" "1 81 48,00 €/м2" \
  "$(text <<<"$out" | sed -n '/^\[2\] /,/^\[3\] /p' | grep '^   ' | awk -F' · ' '{print NR, $2, $3}' | sed 's/ · /|/')"
check "match 3" "= · 7,50|= · 7,16" \
  "$(text <<<"$out" | sed -n '/^\[3\] /,$p' | grep '^   ' | awk -F' · ' '{print $2 " · " $3}' | sed 's/ €.*//' | paste -sd'|')"
check "match no-match" "1" "$(text <<<"$out" | grep -c '^Без сходен ред: 1 — ')"
check "match detail" "2 от 3 позиции имат сходен ред" "$(field detail <<<"$out")"
check "match ids" "Няма такива позиции в КСС: 99" "$(z match_prices '{"ids":["2","99"]}' | text)"
out=$(z match_prices '{"limit":2}')
check "portion" "показани 1–2|Следващата порция: offset 2 (ако междувременно запишеш цените на тези, остави offset 0)." \
  "$(text <<<"$out" | grep -o 'показани [0-9–]*\|^Следващата порция: .*' | paste -sd'|')"
check "last portion" "показани 3–3|0" \
  "$(z match_prices '{"offset":2}' | text | grep -o 'показани [0-9–]*\|^Следващата порция' | paste -sd'|')|$(z match_prices '{"offset":2}' | text | grep -c '^Следващата')"
check "past the end" "показани 0–5; с кандидати 0|0 от 0 позиции имат сходен ред" \
  "$(z match_prices '{"offset":5}' | text | grep -o 'показани .*; с кандидати [0-9]*')|$(z match_prices '{"offset":5}' | field detail)"
check "ids priced too" "[3] Шпакловка по стени — м2, 300" "$(z match_prices '{"ids":[" 3 "]}' | text | grep '^\[')"
check "match limit" "true" "$(z match_prices '{"limit":81}' | field error)"

out=$(z search_prices '{"query":"шпакловка","unit":"м2"}')
check "search scores" "81|81" "$(text <<<"$out" | grep . | awk -F' · ' '{print $2}' | paste -sd'|')"
check "search detail" "2 реда" "$(field detail <<<"$out")"
check "search limit" "1 реда" "$(z search_prices '{"query":"шпакловка","limit":1}' | field detail)"
check "search blank" "Дай query (думи) или analysis (код)." "$(z search_prices '{"query":" "}' | text)"
id=$(text <<<"$out" | head -1 | awk -F' · ' '{print $1}')
check "search no analysis" "Редът $id няма анализ." "$(z search_prices "{\"analysis\":\"$id\"}" | text)"
out=$(z search_prices '{"query":"изкоп","kind":"Труд "}')
check "search none" "В сметките няма ред по „изкоп“. Опитай с по-малко или други думи. няма" \
  "$(text <<<"$out") $(field detail <<<"$out")"

check "columns missing" "В закачените папки няма сметка „Сметки/липсва.xlsx“ — пътят е както в price_library." \
  "$(z price_columns '{"file":"Сметки/липсва.xlsx"}' | text)"
check "columns pdf" "„Сметки/Оферта.pdf“ не е таблица (Excel или CSV)." "$(z price_columns '{"file":"Сметки/Оферта.pdf"}' | text)"
check "columns unread" "1" "$(z price_library '{}' | text | grep -c '^- Сметки/Склад 2024-10.xlsx › Цени$')"
out=$(z price_columns '{"file":"Сметки/склад 2024-10.xlsx"}')
check "columns look" "„Сметки/склад 2024-10.xlsx“:||Лист „Цени“" "$(text <<<"$out" | head -3 | paste -sd'|')"
check "columns look count" "  прочетени цени: 0" "$(text <<<"$out" | grep . | tail -1)"
out=$(z price_columns '{"file":"Сметки/Склад 2024-10.xlsx","sheets":[{"sheet":"Цени","header_row":1,"name":"A","unit":"B","qty":"C"}]}')
check "columns refused" "Нищо не е записано:|- „Цени“: трябва price, или qty и value true" "$(text <<<"$out" | paste -sd'|') $(field error <<<"$out")"
check "columns kept nothing" "1" "$(z price_library '{}' | text | grep -c '^- Сметки/Склад 2024-10.xlsx › Цени$')"
out=$(z price_columns '{"file":"Сметки/Склад 2024-10.xlsx","sheets":[{"sheet":" цени ","header_row":1,"name":"A","unit":"B","qty":"C","price":"D"}]}')
check "columns written" "Записано за „Сметки/Склад 2024-10.xlsx“. Свери цените с листа.||Лист „Цени“ (колоните са определени от теб)" \
  "$(text <<<"$out" | head -3 | paste -sd'|')"
check "columns lines" "4" "$(text <<<"$out" | grep -c '^  · ')"
check "columns first" "  · Цимент 25 кг | бр. | 9,5 → 4,86 €" "$(text <<<"$out" | grep -m1 '^  · ')"
check "columns count" "  прочетени цени: 5" "$(text <<<"$out" | grep . | tail -1)"
check "columns detail" "Склад 2024-10.xlsx · 5 цени" "$(field detail <<<"$out")"
check "columns kept" "0 1" "$(z price_library '{}' | text | grep -c '› Цени$') $(z price_library '{}' | text | grep -c '^- Сметки/Склад 2024-10.xlsx — 10.2024 .* · СМР 5$')"

# Unread sheets whose file and sheet names look like estimates come first.
mkdir -p "$D/Сметки/А" "$D/Сметки/Я"
stock[0]="Артикул;Ед.;Наличност;Стойност"
python3 "$(dirname "$0")/make_sheet_xlsx.py" "$D/Сметки/А/Склад.xlsx" Лист1 "${stock[@]}"
python3 "$(dirname "$0")/make_sheet_xlsx.py" "$D/Сметки/Я/Опис.xlsx" КСС "${stock[@]}"
check "unread order" "Листове, които приличат на сметки, но колоните им не са разчетени (2):|- Сметки/Я/Опис.xlsx › КСС|- Сметки/А/Склад.xlsx › Лист1" \
  "$(z price_library '{}' | text | grep -A2 '^Листове, които' | paste -sd'|')"
finish
