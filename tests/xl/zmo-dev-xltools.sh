#!/usr/bin/env bash
# The workbook tools through zmo-dev and the real executor: Excel files of
# the order and of an attached folder read cell by cell, own workbooks
# written, refused and removed, and checked with their computed values.
source "$(dirname "$0")/../support/cli.sh" "$1"
FIXTURES="$2"
z() { "$Z" --data "$D/root" "$@" 2>/dev/null; }
text() { sed -n '2,/^error: /p' | sed '$d'; }   # the tool's text from zmo-dev's output
check "no order" "Този чат не е свързан с поръчка." "$(z tool check_workbook '{"name":"a"}' | text)"
O=$(z order create Таблици)
for f in smeta.xlsx many.xlsx rows60.xlsx merges.xlsx old.xls a.xlsx b.xlsx lookup-mode.xlsx broken-xml.xlsx; do
  z input attach "$O" "$FIXTURES/$f" >/dev/null
done
mkdir -p "$D/Папка/sub"
cp "$FIXTURES/smeta.xlsx" "$D/Папка/sub/x.xlsx"
printf '{"folders":[{"id":"a1b2c3d4e5","name":"Папка","order":"","path":"%s"}]}' "$D/Папка" >"$D/root/folders.json"
t() { z tool "$1" "$2" --order "$O"; }

# read_excel
out=$(t read_excel '{"file":"smeta.xlsx"}')
check "overview" "„smeta.xlsx“ — 1 лист:

Лист „Лист1“ — A1:C2, формули 1
1: A=Поз. | B=К-во
2: B=5 | C=10 {=B2*2}


За клетките на лист — sheet (и range)." "$(echo "$out" | text)"
check "overview detail" "1 лист" "$(echo "$out" | field detail)"
check "folder file" "2: B=5 | C=10 {=B2*2}" "$(t read_excel '{"file":"Папка/sub/x.xlsx","sheet":"лист1"}' | grep '^2:')"
check "no formulas" "2: B=5 | C=10" "$(t read_excel '{"file":"smeta","sheet":"Лист1","formulas":false}' | grep '^2:')"
while IFS='|' read -r input message; do
  check "refused $input" "$message" "$(t read_excel "$input" | text)"
done <<'ROWS'
{}|Дай file (входящ документ или път в закачена папка) или book (собствена таблица).
{"file":"nofile"}|Няма входящ документ „nofile“ (get_order) и такъв файл в закачените папки (list_folder).
{"file":"Папка/sub"}|Няма входящ документ „Папка/sub“ (get_order) и такъв файл в закачените папки (list_folder).
{"file":"smeta.xlsx","sheet":"Лист9"}|Няма лист „Лист9“. Листовете: Лист1.
{"file":"smeta.xlsx","sheet":"Лист1","range":"A1:"}|„A1:“ не е обхват (A1:H60, C:C).
{"book":"Spec-1"}|Няма таблица „Spec-1“.
ROWS
out=$(t read_excel '{"file":"many.xlsx"}')
check "35 sheets" "„many.xlsx“ — 35 листа: 30 8" \
  "$(echo "$out" | sed -n 2p) $(echo "$out" | grep -c '^Лист') $(echo "$out" | grep -c '^2: A=')"
check "empty sheet" "Лист „Празен“ — празен" "$(t read_excel '{"file":"rows60.xlsx"}' | grep Празен)"
check "empty sheet read" "„rows60.xlsx“, лист „Празен“ (използван обхват празен), редове 1–0:
(няма клетки в обхвата)" "$(t read_excel '{"file":"rows60.xlsx","sheet":"Празен"}' | text)"
check "past the rows" "„rows60.xlsx“, лист „Дълъг“ (използван обхват A1:F60), редове 100–60:
(няма клетки в обхвата)" "$(t read_excel '{"file":"rows60.xlsx","sheet":"Дълъг","range":"A100:B200"}' | text)"
out=$(t read_excel '{"file":"rows60.xlsx","sheet":"Дълъг"}')
check "portion" "[Има още — следващата порция: range A25:F60.]" "$(echo "$out" | grep '^\[Има')"
check "line break and clip" "1: A=горе⏎долу | B=р1к2-$(printf 'ж%.0s' $(seq 85))…" \
  "$(echo "$out" | grep '^1:' | sed 's/ | C=.*//')"
out=$(t read_excel '{"file":"merges.xlsx","sheet":"Слети"}')
check "date" "1: D=05.03.2025" "$(echo "$out" | grep '^1:')"
check "40 merges" "40 …" "$(echo "$out" | grep '^Слети' | tr ',' '\n' | grep -c ':') $(echo "$out" | grep -o '…$')"
out=$(t read_excel '{"file":"lookup-mode.xlsx","sheet":"Лист1"}')
check "uncomputed mode keeps the stored result" "1: A=10 | B=десет | C=#N/A {=VLOOKUP(25,A1:B3,2,NEWMODE())}" \
  "$(echo "$out" | grep '^1:')"
check "uncomputed named" "Функциите NEWMODE програмата не смята — формулите с тях показват стойностите, записани във файла („?“, където няма такава)." \
  "$(echo "$out" | grep '^Функциите')"
check "damaged sheet" "Листът „Повреден“ е повреден (грешка в XML) — прочетен е само обхватът A1:C1." \
  "$(t read_excel '{"file":"broken-xml.xlsx"}' | sed -n 3p)"
check "xls note" "От .xls се четат само стойностите — без формулите, оформлението и слетите клетки." \
  "$(t read_excel '{"file":"old.xls"}' | sed -n 3p)"

# write_workbook
W='{"name":"spec-1","base_version":0,"sheets":[{"name":"Лист1","rows":[{"at":"a2","values":[[1,"2",true,null,"","=","=A1*2"]]}]}]}'
out=$(t write_workbook "$W")
check "written" "Записано (версия 1): таблицата „spec-1“ — нова книга. Листове: „Лист1“ — 5 клетки, до G2.
Формули: 1.
Изчислените стойности и бутоните за запис — check_workbook." "$(echo "$out" | text)"
check "written detail" "5 клетки" "$(echo "$out" | field detail)"
check "stale version" "Документът „Таблица spec-1“ е променен междувременно (текуща версия 1, прочетена 0). Прочетете го отново и повторете промяната." \
  "$(t write_workbook "$W" | text)"
N='Името на таблицата е от малки латински букви, цифри и тирета, до 40 знака (напр. armirovka-plochi).'
X='{"name":"x1","base_version":0,"sheets":[{"name":"Лист1",'
while IFS='|' read -r input message; do
  check "refused $input" "$message" "$(t write_workbook "$input" | text | tr '\n' '~')"
done <<ROWS
{"name":"Spec-1","base_version":0}|$N~
{"name":"-a","base_version":0}|$N~
{"name":"$(printf 'a%.0s' $(seq 41))","base_version":0}|$N~
${X}"rows":[{"at":"A1","values":[[1]]}]}]}|Нищо не е записано:~- Лист „Лист1“: ред 1 е за бележката за ИИ, която програмата слага — започни от ред 2.~
${X}"widths":{"A":0,"B":300,"C":"8"},"styles":[{"range":"A1","size":5}],"clear":["A1:"]}]}|Нищо не е записано:~- лист „Лист1“: „A1:“ не е обхват~- лист „Лист1“: размерът на шрифта е от 6 до 72~- лист „Лист1“: ширина „A“ — колона или обхват от колони и число до 255~- лист „Лист1“: ширина „B“ — колона или обхват от колони и число до 255~- лист „Лист1“: ширина „C“ — колона или обхват от колони и число до 255~
${X}"rows":[{"at":"G2","values":[["=WEBSERVICE(\"http://x\")"]]}]}]}|Нищо не е записано:~- лист „Лист1“: G2 — функцията WEBSERVICE не се разрешава (връзка навън).~
${X}"rows":[{"at":"XFD2","values":[[1,2]]}]}]}|Нищо не е записано:~- лист „Лист1“: блокът от „XFD2“ излиза извън листа (до XFD1048576)~
${X}"rows":[{"at":"G2","values":[["=1+hyperlink(\"http://x\")"]]}]}]}|Нищо не е записано:~- лист „Лист1“: G2 — функцията HYPERLINK не се разрешава (връзка навън).~
ROWS
check "nothing written" "" "$(z doc list "$O" 2>/dev/null | grep tablica/x1)"

out=$(t write_workbook '{"name":"kop","base":"a.xlsx","base_version":0,"sheets":[{"name":"данни","rows":[{"at":"B2","values":[[1,2,3]]}]}]}')
check "over a base" "Записано (версия 1): таблицата „kop“ — върху копие на „a.xlsx“. Листове: „Опис“ — от основата, без промени; „Данни“ — 3 променени клетки, до F40." \
  "$(echo "$out" | sed -n 2p)"
check "base refusals" "Нищо не е записано:
- таблицата вече е върху „a.xlsx“ — основата се задава при създаването или с reset: true
- лист „Данни“ е от основата — не се преименува
- лист „Опис“ е от основата — листове от основата не се махат" \
  "$(t write_workbook '{"name":"kop","base":"b.xlsx","base_version":1,"sheets":[{"name":"Данни","rename":"Д"},{"name":"Опис","delete":true}]}' | text)"
check "same base other case" "Записано (версия 2)" \
  "$(t write_workbook '{"name":"kop","base":"A.XLSX","base_version":1,"sheets":[{"name":"Данни","rows":[{"at":"C3","values":[[4]]}]}]}' | sed -n 2p | grep -o '^Записано (версия 2)')"
check "reset over b" "Записано (версия 3): таблицата „kop“ — върху копие на „b.xlsx“. Листове: „Опис“ — от основата, без промени; „Данни“ — 1 променени клетки, до F40." \
  "$(t write_workbook '{"name":"kop","base":"b.xlsx","reset":true,"base_version":2,"sheets":[{"name":"Данни","rows":[{"at":"A2","values":[[9]]}]}]}' | sed -n 2p)"

out=$(t write_workbook '{"name":"lay","base_version":0,"sheets":[{"name":"Лист1","rows":[{"at":"A2","values":[["=SUM(A3"]]}],"widths":{"a":8,"C:E":12,"A:ALZ":5},"styles":[{"range":" a1:c1 ","bold":true,"fill":"#d9e1f2"}]}]}')
check "syntax error written" "ГРЕШКИ (спират записа във файл): Поправи грешките и провери пак.  · 1 грешки" \
  "$(echo "$out" | grep -o '^ГРЕШКИ.*') $(echo "$out" | text | tail -1) $(echo "$out" | field detail | grep -o ' · 1 грешки$')"
doc=$(z doc read "$O" tablica/lay)
check "layout stored" "Ширини: A=8; B=5; C:E=12; F:SF=5
Стил: A1:C1 = получер; фон D9E1F2" "$(echo "$doc" | grep -a '^Ширини\|^Стил')"
t write_workbook '{"name":"lay","base_version":1,"sheets":[{"name":"Лист1","styles":[{"range":"A1:C1"}]}]}' >/dev/null
check "style removed" "0" "$(z doc read "$O" tablica/lay | grep -c 'A1:C1')"
check "empty own sheet" "Листове: „Лист1“ — 0 клетки, до —." \
  "$(t write_workbook '{"name":"empty","base_version":0,"sheets":[{"name":"Лист1"}]}' | sed -n 2p | grep -o 'Листове: .*')"

# check_workbook
out=$(t check_workbook '{"name":" spec-1 ","sheet":"лист1"}')
check "check" "Таблицата „spec-1“ (версия 1) — нова книга. Листове: „Лист1“ — 5 клетки, до G2.
Формули: 1.

Лист „Лист1“, изчислените стойности, редове 1–2:
2: A=1 | B=2 | C=да | F== | G=0 {=A1*2}

Без грешки. Кажи на потребителя за бутоните под този инструмент — „Отвори таблицата“ и „Запази в Excel…“ (файла го пише програмата; в ред 1 на всеки лист е бележката, че съдържанието е от ИИ). Ти не записваш файлове." \
  "$(echo "$out" | text)"
check "check detail" "spec-1 · без забележки" "$(echo "$out" | field detail)"
check "check actions" '{"actions":["open-tab:spec-1","save-tab-xlsx:spec-1"]}' "$(echo "$out" | field ui)"
check "over base closing" "1" "$(t check_workbook '{"name":"kop"}' | grep -c 'копие на основата с промените — оригиналът не се пипа')"
out=$(t check_workbook '{"name":"lay","sheet":"Лист1"}')
check "errors" "Поправи грешките (write_workbook) и провери пак. {}" "$(echo "$out" | text | tail -1) $(echo "$out" | field ui)"
while IFS='|' read -r input message; do
  check "check $input" "$message" "$(t check_workbook "$input" | text)"
done <<'ROWS'
{"name":"Spec-1"}|Няма таблица „Spec-1“. Таблиците на обекта: empty, kop, lay, spec-1.
{"name":"spec-1","sheet":"Л9"}|Няма лист „Л9“. Листовете: Лист1.
{"name":"spec-1","sheet":"Лист1","range":"A1:"}|„A1:“ не е обхват.
ROWS
check "rows past the used ones" "Лист „Данни“, изчислените стойности, редове 50–40:" \
  "$(t check_workbook '{"name":"kop","sheet":"данни","range":"A50:B60"}' | grep '^Лист „Данни“')"
check "whole columns" "Лист „Данни“, изчислените стойности, редове 1–40:" \
  "$(t check_workbook '{"name":"kop","sheet":"данни","range":"C:E"}' | grep '^Лист „Данни“')"

# removal
out=$(t write_workbook '{"name":"spec-1","base_version":5,"delete":true}')
check "deleted" "Таблицата „spec-1“ е махната. spec-1" "$(echo "$out" | text) $(echo "$out" | field detail)"
check "deleted again" "Няма таблица „spec-1“." "$(t write_workbook '{"name":"spec-1","base_version":0,"delete":true}' | text)"
finish
