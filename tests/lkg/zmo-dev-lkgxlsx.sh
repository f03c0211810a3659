#!/usr/bin/env bash
# zmo-dev export of the linear schedule as the six-sheet workbook, as the
# orders model saves it: an order with a priced bill, analyses, a built
# schedule and its diagram settings; outside readers load the file.
source "$(dirname "$0")/../support/cli.sh" "$1"
z() { "$Z" --data "$D/data-root" "$@"; }
t() { z tool "$1" "$2" --order "$O" > /dev/null; }

O=$(z order create "Диаграми")
printf '№;Наименование;Мярка;Количество;Ед. цена\n1;Разваляне на настилка;м2;120;8,50\n2;Зидария с тухли;м2;45;\n3;Шпакловка по стени;м2;300;9,90\n' > "$D/КСС.csv"
z input attach "$O" "$D/КСС.csv" > /dev/null
t price_kss '{"base_version":0,"estimates":[{"id":"1","estimate":8.5},{"id":"2","estimate":84},{"id":"3","estimate":9.9}]}'
t update_order_params '{"values":{"hourly_rate":15,"bidder":"Строител ООД"},"base_version":1}'
t write_analyses '{"base_version":0,"resources":{"trud":[{"name":"Мазач"}],"materiali":[{"name":"Шпакловъчна смес","unit":"кг","price":0.85}]},"analyses":[{"id":"[3]","trud":[{"name":"Мазач","rn":0.25}],"materiali":[{"name":"Шпакловъчна смес","rn":1.2}]}]}'
t lkg_build '{"base_version":0,"srok":60,"start_date":"02.03.2026"}'
t lkg_diagrams '{"materials":[{"name":"Шпакловъчна смес","supplier":"Склад","lead_days":3}]}'

mkdir -p "$D/out"
check "saved" "path: $D/out/g.xlsx
note: " "$(z export "$O" lkg xlsx "$D/out/g" 2>&1)"

# openpyxl: the six sheets, and on each the first formula with its cached value.
check "openpyxl" "Линеен график|Диаграма работна ръка|Диаграма механизация|График на материалите|График на плащанията|Обобщени показатели
Линеен график!O10 =MAX(IF(AND(M10>0,N10>0),ROUNDUP(M10/N10,0),0),IF(V10>0,ROUNDUP(U10/V10,0),0),W10,1) = 1
Диаграма работна ръка!C9 =SUMPRODUCT(('Линеен график'!\$P\$9:\$P\$41<=C\$8)*('Линеен график'!\$Q\$9:\$Q\$41>=C\$8)*('Линеен график'!CG\$9:CG\$41)) = 2
Диаграма механизация!C15 =SUM(C9:C14) = 2
График на материалите!D13 =SUM(J13:BQ13) = 360.012
График на плащанията!C7 =SUM(D7:E7) = 7770
Обобщени показатели!C14 =SUM('Линеен график'!L9:L41) = 78.81" "$(/usr/bin/python3 - "$D/out/g.xlsx" <<'EOF'
import sys, openpyxl
f = openpyxl.load_workbook(sys.argv[1])
v = openpyxl.load_workbook(sys.argv[1], data_only=True)
print('|'.join(f.sheetnames))
for ws in f.worksheets:
    cell = next(c for row in ws.iter_rows() for c in row if isinstance(c.value, str) and c.value.startswith('='))
    print('%s!%s %s = %s' % (ws.title, cell.coordinate, cell.value, v[ws.title][cell.coordinate].value))
EOF
)"
check "payments header" "Месец 2
(дни 31–60)
01.04–30.04.26" "$(/usr/bin/python3 -c 'import sys, openpyxl; print(openpyxl.load_workbook(sys.argv[1])["График на плащанията"]["E6"].value)' "$D/out/g.xlsx")"
check "participant" "Участник: Строител ООД" "$(/usr/bin/python3 -c 'import sys, openpyxl; print(openpyxl.load_workbook(sys.argv[1])["Обобщени показатели"]["A4"].value)' "$D/out/g.xlsx")"

# Every part is well-formed XML.
mkdir -p "$D/parts"
(cd "$D/parts" && unzip -q "$D/out/g.xlsx")
bad=""
while IFS= read -r -d '' part; do
  xmllint --noout "$part" 2> /dev/null || bad="$bad ${part#$D/parts/}"
done < <(find "$D/parts" -type f -print0)
check "xmllint" "" "$bad"
check "parts" "6" "$(ls "$D/parts/xl/worksheets" | grep -c '^sheet[0-9]*\.xml$')"

# Refusals; an earlier file stays as it was.
before=$(md5sum < "$D/out/g.xlsx")
check "no folder" "Файлът не може да се запише:" "$(z export "$O" lkg xlsx "$D/missing/g.xlsx" 2>&1 | cut -d" " -f1-6)"
check "folder not made" "" "$(ls "$D" | grep missing)"
check "a file as the folder" "Файлът не може да се запише:" "$(z export "$O" lkg xlsx "$D/out/g.xlsx/g.xlsx" 2>&1 | cut -d" " -f1-6)"
check "earlier file" "$before" "$(md5sum < "$D/out/g.xlsx")"
check "format" "export ORDER lkg msp|zm|xlsx PATH" "$(z export "$O" lkg pdf "$D/out/g" 2>&1)"
O2=$(z order create "Празна")
check "no schedule" "Още няма график." "$(z export "$O2" lkg xlsx "$D/out/none" 2>&1)"
check "no order" "Няма такава поръчка." "$(z export nobody lkg xlsx "$D/out/none" 2>&1)"
check "nothing written" "" "$(ls "$D/out" | grep none)"
finish
