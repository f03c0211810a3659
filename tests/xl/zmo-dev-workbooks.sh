#!/usr/bin/env bash
# Own workbooks through zmo-dev: a text the text form refuses is not written,
# a new book and a changed copy of an attached base are exported and read
# back with openpyxl and unzip.
source "$(dirname "$0")/../support/cli.sh" "$1"
FIXTURES="$2"
z() { "$Z" --data "$D/data-root" "$@" 2>/dev/null; }
zerr() { "$Z" --data "$D/data-root" "$@" 2>&1 | grep -v '^zmo\.'; }
O=$(z order create Склад)
printf '# Таблица: x\n\n## Лист: Л\nШирини: A=0\nA2 | 1\n' > "$D/bad.md"
check "width refused" "Документът „Таблица x“ не е записан: ред 4: ширина „A=0“ — очаква се „B=12“ или „C:E=10“" \
  "$(zerr doc write "$O" tablica/x "$D/bad.md" --expect 0)"
check "path outside refused" "1" "$(zerr doc write "$O" tablica/../x "$D/bad.md" --expect 0 | grep -c 'tablica/../x')"
printf '## Лист: Опис\nA2 | 5 | =A2*2\n' > "$D/new.md"
check "new book written" "1" "$(z doc write "$O" tablica/nova "$D/new.md" --expect 0 | grep -c 'версия 1')"
check "new book path" "$D/nova.xlsx" "$(z export "$O" tablica/nova xlsx "$D/nova" | field path)"
check "new book cells" "ВНИМАНИЕ =A2*2 10" "$(/usr/bin/python3 -c '
import sys, openpyxl
f = openpyxl.load_workbook(sys.argv[1])["Опис"]
v = openpyxl.load_workbook(sys.argv[1], data_only=True)["Опис"]
print(f["A1"].value.split(":")[0], f["B2"].value, v["B2"].value)' "$D/nova.xlsx" 2>/dev/null)"
cp "$FIXTURES/base.xlsx" "$D/смета.xlsx"
z input attach "$O" "$D/смета.xlsx" >/dev/null
printf 'Основа: смета.xlsx\n## Лист: Данни\nB2 | =A2*5\n' > "$D/copy.md"
z doc write "$O" tablica/kopie "$D/copy.md" --expect 0 >/dev/null
OUT=$(z export "$O" tablica/kopie xlsx "$D/kopie.xlsx")
check "copy note" "копие на „смета.xlsx“ с промените" "$(echo "$OUT" | field note)"
check "copy follower" "1" "$(unzip -p "$D/kopie.xlsx" xl/worksheets/sheet2.xml | grep -c '<f>A3\*2</f>')"
printf 'Основа: x.xlsx\n## Лист: Л\nA2 | 1\n' > "$D/missing.md"
z doc write "$O" tablica/lipsva "$D/missing.md" --expect 0 >/dev/null
check "missing base" "Основата „x.xlsx“ не е сред входящите документи на обекта." \
  "$(zerr export "$O" tablica/lipsva xlsx "$D/lipsva")"
check "nothing written" "no" "$([ -e "$D/lipsva.xlsx" ] && echo yes || echo no)"
finish
