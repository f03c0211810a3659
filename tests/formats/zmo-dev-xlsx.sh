#!/usr/bin/env bash
# zmo-dev xlsx-demo, xlsx-fill and docx-notice: the package's entry order,
# well-formed parts, a filled cell and the notice paragraph.
source "$(dirname "$0")/../support/cli.sh" "$1"
z() { "$Z" --data "$D/data-root" "$@"; }

z xlsx-demo "$D/demo.xlsx"
order="$(unzip -Z1 "$D/demo.xlsx" | tr '\n' ' ')"
check "entry order" "[Content_Types].xml _rels/.rels xl/workbook.xml xl/_rels/workbook.xml.rels xl/styles.xml xl/worksheets/sheet1.xml xl/worksheets/sheet2.xml xl/worksheets/_rels/sheet1.xml.rels xl/drawings/drawing1.xml xl/charts/chart1.xml xl/drawings/_rels/drawing1.xml.rels " "$order"
mkdir -p "$D/parts" && (cd "$D/parts" && unzip -q "$D/demo.xlsx")
bad=0
for p in $(unzip -Z1 "$D/demo.xlsx"); do xmllint --noout "$D/parts/$p" || bad=$((bad+1)); done
check "well-formed parts" "0" "$bad"

z xlsx-fill "$D/demo.xlsx" "$D/fill.xlsx" "Смета" "B4=a<b" "C40=текст"
(cd "$D" && unzip -q -o fill.xlsx xl/worksheets/sheet1.xml -d fill)
grep -q '<c r="B4" s="[0-9]*" t="inlineStr"><is><t xml:space="preserve">a&lt;b</t>' "$D/fill/xl/worksheets/sheet1.xml"
check "filled cell" "0" "$?"
check "missing sheet" "В образеца няма лист „Липсва“." "$(z xlsx-fill "$D/demo.xlsx" "$D/f2.xlsx" Липсва A1=x 2>&1)"

mkdir -p "$D/docx/word" && printf '<w:document xmlns:w="w"><w:body><w:p/></w:body></w:document>' > "$D/docx/word/document.xml"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1], "w").write(sys.argv[2], "word/document.xml")' "$D/in.docx" "$D/docx/word/document.xml"
z docx-notice "$D/in.docx" "$D/out.docx"
check "docx notice" "1" "$(unzip -p "$D/out.docx" word/document.xml | grep -c '<w:body><w:p><w:pPr><w:spacing w:before="0" w:after="160"/>')"
finish
