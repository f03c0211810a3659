#!/usr/bin/env bash
# find_timber_members through zmo-dev: the drawn members of a timber sheet
# that no markup covers, the default region and widths, the list cut at 80,
# the picture, and the refusals.
# usage: zmo-dev-find-timber-members.sh ZMO_DEV KOL_DRAWINGPDF
source "$(dirname "$0")/../support/cli.sh" "$1"
source "$(dirname "$0")/markuporder.sh" "$2"
find() { t find_timber_members "$1"; }
"$2" members "$D/members.pdf"
"$2" many-members "$D/many.pdf"
z input attach "$O" "$D/members.pdf" > /dev/null
z input attach "$O" "$D/many.pdf" > /dev/null
cat > "$D/sheets.md" <<'BOOK'
# Количества — дървени конструкции

## Листове

| Лист | Файл | Стр. | m/pt |
|---|---|---|---|
| Д1 | members.pdf | 1 | 0,01 |
| Д2 | krov.pdf | 1 | 0,02 |
| Д3 | krov.pdf | 1 |  |
| Д4 | many.pdf | 1 | 0,01 |
BOOK
z doc write "$O" kold "$D/sheets.md" --expect 1 > /dev/null
t add_timber_items '{"items":[{"group":"roof","type":"Мауерлат 14/14","level":"покрив","sheet":"Д1","method":"member","section":"14/14","points":[[100,100],[400,100]],"snap":false,"label_length_cm":305},{"group":"roof","type":"Ребра 6/16","level":"покрив","sheet":"Д1","method":"series","section":"6/16","step":0.5,"points":[[100,100],[1000,100],[1000,400],[100,400]],"snap":false,"direction":"across"}]}' > /dev/null

out=$(find '{"sheet":"Д1"}')
check "summary" "Д1 · „members.pdf“, стр. 1, участък x 10…1090, y 70…430; ширини 5, 14, 6, 16 cm; линии ≥ 0,5 pt: 3 елемента (5,7 m), изцяло покрити 1; НЕПОКРИТИ участъци 2 (2,7 m)" "$(text <<<"$out" | head -n 1)"
check "uncovered, longest first" "Непокритите (ширина, дължина, ос — най-дългите първо):
6 cm, 1,5 m: [[500,303],[650,303]]
6 cm, 1,2 m: [[150,203],[270,203]]
Всеки е или дървен елемент за маркиране (поотделно), или нещо друго (рамка, друг материал) — погледни с view_drawing и го опиши в обхвата." "$(text <<<"$out" | sed -n '2,$p')"
check "detail" "3 елемента · непокрити участъци 2" "$(field detail <<<"$out")"
out=$(find '{"sheet":"д1","x":140,"y":190,"width":200,"height":30,"widths_cm":[6],"min_width":0}')
check "region, widths and thin lines" "Д1 · „members.pdf“, стр. 1, участък x 140…340, y 190…220; ширини 6 cm; линии ≥ 0 pt: 1 елемент (1,2 m), изцяло покрити 0; НЕПОКРИТИ участъци 1 (1,2 m)" "$(text <<<"$out" | head -n 1)"

out=$(find '{"sheet":"Д4","widths_cm":[6],"show":true}')
check "100 stretches" "НЕПОКРИТИ участъци 100 (54,5 m)" "$(text <<<"$out" | head -n 1 | grep -o 'НЕПОКРИТИ.*')"
check "80 listed" "80" "$(text <<<"$out" | grep -c '^6 cm, ')"
check "the rest counted" "… още 20" "$(text <<<"$out" | grep '^…')"
check "longest first" "6 cm, 0,79 m: [[930,683],[1009,683]]" "$(text <<<"$out" | sed -n 3p)"
check "one picture" "1" "$(field images <<<"$out")"

check "uncalibrated" "Листът Д3 не е калибриран." "$(find '{"sheet":"Д3"}' | text)"
check "no such sheet" "Няма лист „Д5“ на дървените конструкции." "$(find '{"sheet":"Д5"}' | text)"
check "region off the page" "Участъкът е извън страницата (1190,6 × 841,9 pt)." "$(find '{"sheet":"Д1","x":5000,"width":10,"y":0,"height":10}' | text)"
check "too wide" "1" "$(find '{"sheet":"Д1","widths_cm":[500]}' | text | grep -c 'widths_cm')"
check "too short" "1" "$(find '{"sheet":"Д1","min_length_cm":0}' | text | grep -c 'min_length_cm')"
check "no order" "Чатът не е към поръчка." "$(z tool find_timber_members '{"sheet":"Д1"}' | text)"
finish
