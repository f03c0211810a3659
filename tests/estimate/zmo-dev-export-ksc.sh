#!/usr/bin/env bash
# zmo-dev export of an order's priced bill: the new workbook for a CSV bill,
# the Zamrik file and the refusal of an order without a priced bill.
source "$(dirname "$0")/../support/cli.sh" "$1"
z() { "$Z" --data "$D/data-root" "$@"; }
# The formula and the cached value of one cell of a saved sheet.
cell() { unzip -p "$1" "xl/worksheets/sheet$2.xml" | grep -o "<c r=\"$3\"[^>]*><f>[^<]*</f><v>[^<]*</v>" | sed 's/<c [^>]*><f>//; s/<\/f><v>/ = /; s/<\/v>//'; }

O=$(z order create "Училище")
printf '№;Наименование;Мярка;Количество;Ед. цена\n1;Разваляне на настилка;м2;120;8,50\n2;Зидария с тухли;м2;45;\n3;Шпакловка по стени;м2;300;9,90\n' > "$D/КСС.csv"
z input attach "$O" "$D/КСС.csv" > /dev/null
z tool price_kss '{"base_version":0,"estimates":[{"id":"1","estimate":8.5},{"id":"2","estimate":84},{"id":"3","estimate":9.9}]}' --order "$O" > /dev/null

mkdir -p "$D/out"
check "xlsx" "path: $D/out/ksc.xlsx
note: образецът е .csv (не .xlsx) — нов файл с колоните на КСС" "$(z export "$O" ksc xlsx "$D/out/ksc.xlsm" 2>&1)"
check "value" "ROUND(D6*E6,2) = 1020" "$(cell "$D/out/ksc.xlsx" 1 F6)"
check "zm7" "path: $D/out/ksc.zm7" "$(z export "$O" ksc zm7 "$D/out/ksc" 2>&1 | head -1)"
check "zm7 row" "1" "$(grep -c '<Notes>№ по КСС: 2 · оценка</Notes>' "$D/out/ksc.zm7")"

O2=$(z order create "Празна")
check "no bill" "Още няма остойностена КСС." "$(z export "$O2" ksc xlsx "$D/out/none" 2>&1)"
check "no file" "" "$(ls "$D/out" | grep none)"
finish
