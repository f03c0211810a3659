#!/usr/bin/env bash
# price_by_library through zmo-dev: prices from named rows, the refusals that
# write nothing, composed prices, clearing, exact matches, the spread guard
# and the save buttons once every position is priced.
source "$(dirname "$0")/../support/cli.sh" "$1"
zd() { "$Z" --data "$D/root" "$@"; }
z() { zd tool "$@" --order "$O" 2>/dev/null; }
text() { sed -n '/^text:$/,/^error: /p' | sed '1d;$d'; } # the tool's text, all lines
pbl() { z price_by_library "$1"; }
ksc() { zd doc read "$O" ksc 2>/dev/null; }
row() { ksc | grep "^| $1 |"; } # the bill's row of a position

mkdir -p "$D/root" "$D/Сметки/Училище" "$D/Сметки/Стари"
O=$(zd order create Тест)
printf 'Наименование;Мярка;Количество;Ед. цена, €\nЗидария с тухли 25 см;м2;60;48,00\nШпакловка по стени;м2;200;7,50\nИзкоп с багер;м3;120;9,80\n' \
  >"$D/Сметки/Училище/КСС 2024-05.csv"
printf 'Наименование;Мярка;Ед. цена\nШпакловка по стени;м2;14,00\n' >"$D/Сметки/Стари/Оферта 2023-02.csv"
/usr/bin/python3 - "$D/Сметки/Училище/Ресурси 2024-05.xlsx" <<'PY'
import sys, openpyxl
book = openpyxl.Workbook()
for i, (title, name, unit, price) in enumerate([("Труд", "Общ работник", "чч", 10), ("Материали", "Торби за отпадъци", "бр", 5),
                                                 ("Механизация", "Къртач", "мсм", 20)]):
    sheet = book.active if i == 0 else book.create_sheet()
    sheet.title = title
    sheet.append(["Наименование", "Мярка", "Ед. цена, €"])
    sheet.append([name, unit, price])
book.save(sys.argv[1])
PY
printf '{"folders":[{"id":"a1b2c3d4e5","name":"Сметки","order":"","path":"%s"}]}' "$D/Сметки" >"$D/root/folders.json"
printf '№;Наименование;Мярка;Количество;Ед. цена\n1;Разваляне на настилка;м2;120;8,50\n2;Зидария с тухли;м2;45;\n3;Шпакловка по стени;м2;300;9,90\n' >"$D/КСС.csv"
zd input attach "$O" "$D/КСС.csv" >/dev/null

# The ids of the rows, from the word search.
out=$(z search_prices '{"query":"шпакловка зидария изкоп работник торби къртач","limit":20}' | text)
id() { grep -F "$1" <<<"$out" | awk -F' · ' '{print $1}'; }
A=$(id '7,50 €/м2') B=$(id '7,16 €/м2') Zi=$(id 'Зидария') I=$(id 'Изкоп') W=$(id 'Общ работник') T=$(id 'Торби') K=$(id 'Къртач')
check "ids" "7" "$(printf '%s\n' "$A" "$B" "$Zi" "$I" "$W" "$T" "$K" | grep -c .)"

check "no order" "Този чат не е свързан с поръчка." "$(zd tool price_by_library '{"base_version":0}' 2>/dev/null | text)"

# Refusals collect every problem and write nothing.
out=$(pbl "{\"base_version\":0,\"items\":[{\"id\":\"77\",\"refs\":[\"$A\"]},{\"id\":\"2\",\"refs\":[\"$Zi\"],\"decision\":\"user\"},{\"id\":\"1\",\"refs\":[\"$I\"]}]}")
check "refused" "Нищо не е записано:|- [77] го няма в КСС|- [2] decision иска note — какво е изключено и защо, или какво е избрал потребителят|- [1] мярката „м2“ ≠ мярката на реда $I „м3“ — друг ред или factor с note|error: true" \
  "$(text <<<"$out" | paste -sd'|')|error: $(field error <<<"$out")"
check "nothing written" "" "$(ksc)"
check "factor 0" "1" "$(pbl "{\"base_version\":0,\"items\":[{\"id\":\"1\",\"refs\":[\"$I\"],\"factor\":0,\"note\":\"н\"}]}" | text | grep -cx -- '- \[1\] factor е положително число')"
check "coef 0" "- coef е положително число" "$(pbl "{\"base_version\":0,\"coef\":0,\"items\":[{\"id\":\"3\",\"refs\":[\"$A\"]}]}" | text | sed -n 2p)"
check "closeness" "- [1] близостта на реда е под 60 — обясни в note защо е същата работа или го остави без цена" \
  "$(pbl "{\"base_version\":0,\"items\":[{\"id\":\"1\",\"refs\":[\"$A\"]}]}" | text | sed -n 2p)"
check "call-wide decision" "Нищо не е записано:|- [3] decision иска note — какво е изключено и защо, или какво е избрал потребителят" \
  "$(pbl "{\"base_version\":0,\"decision\":\"reviewed\",\"items\":[{\"id\":\"3\",\"refs\":[\"$A\"]}]}" | text | paste -sd'|')"
check "schema" "1 1 1" "$(for in in '{}' '{"base_version":0,"items":[{"id":"3","refs":[]}]}' '{"base_version":0,"rule":"avg"}'; do
  pbl "$in" | text | grep -c '^Невалиден вход за „price_by_library“ — '; done | paste -sd' ')"
check "unknown ref" "- [3] няма ред с код zz9 в сметките" "$(pbl '{"base_version":0,"items":[{"id":"3","refs":["zz9"]}]}' | text | sed -n 2p)"

# Two objects: the median of their prices.
out=$(pbl "{\"base_version\":0,\"items\":[{\"id\":\"3\",\"refs\":[\"$A\",\"$B\"]}]}")
check "written head" "1" "$(text <<<"$out" | head -1 | grep -c '^Записано (версия 1): 1 позиция с цена от сметките\. КСС: „КСС\.csv“')"
check "written row" "| 3 | Шпакловка по стени | м2 | 300 | 7,33 | 7,33 | сметка | По сметки: медианата на 2 обекта — Училище/КСС 2024-05.csv, лист „КСС 2024-05“, ред 3 (05.2024) – 7,50 €; Стари/Оферта 2023-02.csv, лист „Оферта 2023-02“, ред 2 (02.2023) – 7,16 € |" \
  "$(row 3)"
check "missing" "1" "$(text <<<"$out" | grep -c '^Остават 2 позиции без цена — продължи с match_prices\. ')"
check "detail" "2 199,00 € без ДДС · 2 без цена" "$(field detail <<<"$out")"
check "no actions" "0" "$(field ui <<<"$out" | grep -c '"actions"')"
check "stale" "Документът „Остойностена КСС“ е променен междувременно (текуща версия 1, прочетена 0). Прочетете го отново и повторете промяната." \
  "$(pbl '{"base_version":0}' | text)"

# Composed from resource rows with the user's indicators.
comp="{\"id\":\"1\",\"lines\":[{\"ref\":\"$W\",\"norm\":2},{\"ref\":\"$T\",\"norm\":10},{\"ref\":\"$K\",\"norm\":0.5}],\"note\":\"норми по УСН\"}"
check "compose no indicators" "Нищо не е записано:|- За compose трябват indicators (ДР върху труда, ДСР върху материалите, ДР върху механизацията, печалба) — от сметките или от потребителя (ask_user)" \
  "$(pbl "{\"base_version\":1,\"compose\":[$comp]}" | text | paste -sd'|')"
bad="{\"id\":\"1\",\"lines\":[{\"ref\":\"$Zi\",\"norm\":1},{\"ref\":\"$W\",\"norm\":0}],\"note\":\"н\"}"
check "compose lines" "- [1] $Zi е СМР, не ресурс — за compose са материал, механизация и труд|- [1] нормата на $W е 0" \
  "$(pbl "{\"base_version\":1,\"compose\":[$bad],\"indicators\":{\"profit\":1}}" | text | sed 1d | paste -sd'|')"
out=$(pbl "{\"base_version\":1,\"compose\":[$comp],\"indicators\":{\"dr_trud\":100,\"dsr_mat\":10,\"dr_meh\":30,\"profit\":12}}")
check "composed" "| 1 | Разваляне на настилка | м2 | 120 | 120,96 | 120,96 | сметка | По сметки: сглобена — Общ работник 2 чч × 10,00 € (Ресурси 2024-05.xlsx); Торби за отпадъци 10 бр × 5,00 € (Ресурси 2024-05.xlsx); Къртач 0,5 мсм × 20,00 € (Ресурси 2024-05.xlsx); норми: норми по УСН |" \
  "$(row 1)"
check "indicators" "ДР върху труда, %: 100|ДСР върху материалите, %: 10|ДР върху механизацията, %: 30|Печалба, %: 12" \
  "$(ksc | grep -E '^(ДР|ДСР|Печалба)' | paste -sd'|')"

# Every position priced: the save buttons.
out=$(pbl "{\"base_version\":2,\"items\":[{\"id\":\"2\",\"refs\":[\"$Zi\"]}]}")
check "all priced" "Всички позиции са с цена. Кажи на потребителя за бутоните под този инструмент — „Попълни образеца…“ и „Запази в Zamrik…“. Ти не записваш файлове." \
  "$(text <<<"$out" | tail -1)"
check "all priced gap" "" "$(text <<<"$out" | tail -2 | head -1)"
check "actions" '"actions":["open-ksc","save-ksc-xlsx","save-ksc-zm7"]' "$(field ui <<<"$out" | grep -o '"actions":\[[^]]*\]')"
check "detail complete" "18 874,20 € без ДДС" "$(field detail <<<"$out")"

# Clearing: a library price goes whole; a manual one keeps its price.
pbl '{"base_version":3,"clear":["3"]}' >/dev/null
check "cleared" "| 3 | Шпакловка по стени | м2 | 300 |  |  |  |  |" "$(row 3)"
z price_kss '{"base_version":4,"manual":[{"id":"1","price":99}]}' >/dev/null
check "manual kept estimate" "| 1 | Разваляне на настилка | м2 | 120 | 120,96 | 99,00 | ръчно | По сметки: сглобена" "$(row 1 | sed 's/ — .*//')"
out=$(pbl "{\"base_version\":5,\"items\":[{\"id\":\"1\",\"refs\":[\"$A\"],\"note\":\"същата настилка\"}]}")
check "kept" "Цената остава каквато е (ръчна или от анализ на поръчката): 1 (ръчно)." "$(text <<<"$out" | sed -n 2p)"
pbl '{"base_version":6,"clear":[" 1 "]}' >/dev/null
check "manual cleared" "| 1 | Разваляне на настилка | м2 | 120 |  | 99,00 | ръчно |  |" "$(row 1)"
check "clear unknown" "Нищо не е записано:|- [9] го няма в КСС" "$(pbl '{"base_version":7,"clear":["9"]}' | text | paste -sd'|')"

# Exact mode prices the position whose name and unit a row has.
out=$(pbl '{"base_version":7,"exact":true}')
check "exact" "1" "$(text <<<"$out" | head -1 | grep -c '^Записано (версия 8): 1 позиция с цена от сметките, от тях 1 с точно съвпадение\. КСС: ')"
check "exact row" "7,33 | 7,33 | сметка" "$(row 3 | cut -d'|' -f6-8 | sed 's/^ //; s/ $//')"

# Prices over 40 % apart are held back and described; the rest is written.
mkdir -p "$D/Сметки/Нови"
printf 'Наименование;Мярка;Ед. цена, €\nШпакловка по стени;м2;15,00\n' >"$D/Сметки/Нови/Оферта 2026-01.csv"
N=$(z search_prices '{"query":"шпакловка","unit":"м2"}' | text | grep -F '15,00 €/м2' | awk -F' · ' '{print $1}')
pbl '{"base_version":8,"clear":["3"]}' >/dev/null
out=$(pbl "{\"base_version\":9,\"items\":[{\"id\":\"3\",\"refs\":[\"$A\",\"$N\"]}]}")
check "held back" "1" "$(text <<<"$out" | grep -cx 'НЕ СА ЗАПИСАНИ — цените за същото наименование се различават с над 40 % (1 позиции):')"
check "held block" "[3] Шпакловка по стени — от 7,50 до 15,00 €:" "$(text <<<"$out" | grep '^\[3\] ')"
check "held lines" "2" "$(text <<<"$out" | grep -c '^   .* · .* €/м2 · Шпакловка по стени · ')"
check "held step" "1 позиция с разлика над 40 % — не е записана" "$(sed -n '/^lines:$/{n;p}' <<<"$out" | sed 's/^  //')"
check "held version" "1" "$(text <<<"$out" | head -1 | grep -c '^Записано (версия 9): 0 позиции с цена от сметките\. ')"
check "held not written" "| 3 | Шпакловка по стени | м2 | 300 |  |  |  |  |" "$(row 3)"
out=$(pbl "{\"base_version\":9,\"items\":[{\"id\":\"3\",\"refs\":[\"$A\",\"$N\"],\"decision\":\"user\",\"note\":\"потребителят избра\"}]}")
check "user decision" "11,25 | 11,25 | сметка" "$(row 3 | cut -d'|' -f6-8 | sed 's/^ //; s/ $//')"
check "user basis" "1" "$(row 3 | grep -c '; избрано от потребителя; потребителят избра |$')"

# Another unit with a factor and its reason.
pbl "{\"base_version\":10,\"items\":[{\"id\":\"1\",\"refs\":[\"$I\"],\"factor\":0.2,\"note\":\"цена за м3, слой 20 см\"}]}" >/dev/null
check "factor" "| 1 | Разваляне на настилка | м2 | 120 | 1,96 | 99,00 | ръчно | По сметки: Училище/КСС 2024-05.csv, лист „КСС 2024-05“, ред 4 (05.2024) – 9,80 €; множител за мярката 0,2; цена за м3, слой 20 см |" \
  "$(row 1)"

# An engineering estimate is written by its own tools.
printf '# Остойностена КСС\n\n## Параметри\nДДС, %%: 20\nИнженерингова сметка: да\n\n## Позиции\n| № | Наименование | м-ка | к-во | Оценка | Ед. цена | Източник | Основание |\n|---|---|---|---|---|---|---|---|\n| 1 | Проект | бр | 1 |  |  |  |  |\n' >"$D/ing.md"
zd doc write "$O" ksc "$D/ing.md" --expect -1 >/dev/null 2>&1
check "engineering" "Сметката по тази поръчка е инженерингова — позициите и цените ѝ се записват с set_engineering_items." \
  "$(pbl '{"base_version":12}' | text)"
finish
