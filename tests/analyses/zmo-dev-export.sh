#!/usr/bin/env bash
# zmo-dev export of an order's analyses: the workbook's price link and the
# refusal of an order without analyses; the acts' refusals through the
# exporters.
source "$(dirname "$0")/../support/cli.sh" "$1"
z() { "$Z" --data "$D/data-root" "$@"; }
# The formula and the cached value of one cell of a saved sheet.
cell() { unzip -p "$1" "xl/worksheets/sheet$2.xml" | grep -o "<c r=\"$3\"[^>]*><f>[^<]*</f><v>[^<]*</v>" | sed 's/<c [^>]*><f>//; s/<\/f><v>/ = /; s/<\/v>//'; }

O=$(z order create "Училище")
printf '№;Наименование;Мярка;Количество;Ед. цена\n1;Разваляне на настилка;м2;120;8,50\n2;Зидария с тухли;м2;45;\n3;Шпакловка по стени;м2;300;9,90\n' > "$D/КСС.csv"
z input attach "$O" "$D/КСС.csv" > /dev/null
z tool update_order_params '{"values":{"hourly_rate":15},"base_version":1}' --order "$O" > /dev/null
z tool write_analyses '{"base_version":0,"resources":{"trud":[{"name":"Мазач"}],"materiali":[{"name":"Шпакловъчна смес","unit":"кг","price":0.85}]},"analyses":[{"id":"[3]","trud":[{"name":"Мазач","rn":0.25}],"materiali":[{"name":"Шпакловъчна смес","rn":1.2}]}]}' --order "$O" > /dev/null

mkdir -p "$D/out"
check "xlsx" "path: $D/out/ksa.xlsx
note: без анализ: 2 позиции" "$(z export "$O" ksa xlsx "$D/out/ksa" 2>&1)"
check "price link" "'Анализи'!\$G\$30 = 9.9" "$(cell "$D/out/ksa.xlsx" 1 F6)"
check "zm7" "path: $D/out/ksa.zm7" "$(z export "$O" ksa zm7 "$D/out/ksa.zm7" 2>&1 | head -1)"
check "zm7 row" "1" "$(grep -c '<Notes>№ по КСС: 3</Notes>' "$D/out/ksa.zm7")"

O2=$(z order create "Празна")
check "no analyses" "Още няма анализи." "$(z export "$O2" ksa xlsx "$D/out/none.xlsx" 2>&1)"
check "no file" "" "$(ls "$D/out" | grep none)"
check "other document" "Документът „kss“ не се записва като файл; засега: ksa, ksc, srv, lkg, ptg, zapitvane/ИМЕ, akt, aktove, tablica/ИМЕ, raz, kol, kola, kold, kolm, vik." "$(z export "$O" kss xlsx "$D/out/x" 2>&1)"
check "acts none" "Още няма актове." "$(z export "$O" aktove docx "$D/out/aktove" 2>&1 | grep -v '^zmo\.')"
check "acts format" "„aktove“ се записва като docx или act — дай format." "$(z export "$O" aktove pdf "$D/out/aktove" 2>&1 | grep -v '^zmo\.')"
finish
