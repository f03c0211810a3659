#!/usr/bin/env bash
# zmo-dev export of an order's comparison table: the workbook of two
# attached offers and the refusal of an order without a comparison.
source "$(dirname "$0")/../support/cli.sh" "$1"
z() { "$Z" --data "$D/data-root" "$@"; }
# The formula and the cached value of one cell of a saved sheet.
cell() { unzip -p "$1" "xl/worksheets/sheet$2.xml" | grep -o "<c r=\"$3\"[^>]*><f>[^<]*</f><v>[^<]*</v>" | sed 's/<c [^>]*><f>//; s/<\/f><v>/ = /; s/<\/v>//'; }

O=$(z order create "Оферти")
head='№;Наименование;Мярка;Количество;Ед. цена'
printf '%s\n1;Разваляне на настилка;м2;120;9,00\n2;Зидария с тухли;м2;45;95,00\n3;Шпакловка по стени;м2;300;9,50\n' "$head" > "$D/oferta-a.csv"
printf '%s\n1;Разваляне на настилка;м2;120;11,00\n3;Шпакловка по стени;м2;300;9,20\n4;Грундиране;м2;300;1,80\n' "$head" > "$D/oferta-b.csv"
z input attach "$O" "$D/oferta-a.csv" > /dev/null
z input attach "$O" "$D/oferta-b.csv" > /dev/null
out=$(z tool compare_tables '{"base_version":0,"sources":[{"input":"oferta-a.csv"},{"input":"oferta-b.csv"}]}' --order "$O")
check "tool detail" "2 източника · 4 позиции · 1 с отклонение" "$(field detail <<<"$out")"

mkdir -p "$D/out"
check "xlsx" "path: $D/out/srv.xlsx
note: " "$(z export "$O" srv xlsx "$D/out/srv" 2>&1)"
check "percent" "IF(E6=0,0,ROUND((G6-E6)/E6*100,1)) = 22.2" "$(cell "$D/out/srv.xlsx" 1 J6)"
check "total" "SUM(H6:H9) = 4620" "$(cell "$D/out/srv.xlsx" 1 H11)"
check "zm7 refused" "1" "$(z export "$O" srv zm7 "$D/out/srv" > /dev/null 2>&1; echo $?)"

O2=$(z order create "Празна")
check "no table" "Още няма сравнителна таблица." "$(z export "$O2" srv xlsx "$D/out/none" 2>&1)"
check "no file" "" "$(ls "$D/out" | grep none)"
finish
