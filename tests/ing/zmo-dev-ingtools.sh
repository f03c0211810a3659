#!/usr/bin/env bash
# The assignment's points through zmo-dev: a Word assignment whose list
# numbers live only in its numbering definitions is split and stored in "ing",
# classified, refused when a range runs backwards, and listed by kind.
source "$(dirname "$0")/../support/cli.sh" "$1"
FIX="$2"
z() { "$Z" --data "$D/data-root" "$@"; }
text() { sed -n '2,/^error: /p' | sed '$d'; }   # the tool's text from zmo-dev's output

O=$(z order create "Инженеринг")
z input attach "$O" "$FIX/zadanie.docx" > /dev/null
t() { z tool "$1" "$2" --order "$O"; }

check "no file" "Няма прикачен файл „x.docx“ (виж get_order)." "$(t engineering_spec '{"file":"x.docx"}' | text)"
out=$(t engineering_spec '{"file":"zadanie.docx"}')
check "read" "„zadanie.docx“: 9 точки." "$(echo "$out" | text | head -1)"
check "detail" "9 точки" "$(echo "$out" | field detail)"
check "word numbers" "Т7 · т. 3.2, 1, б. „а“ · [неразгледана] а) монтаж на оборудването" \
  "$(echo "$out" | text | grep '^Т7 ')"
check "stored" "ing	версия 1	" "$(z doc list "$O" | grep '^ing')"

check "reversed" "Нищо не е записано:
- Обратен обхват „Т5-Т3“." "$(t classify_spec_points '{"points":[{"ids":"Т1-Т3","kind":"работа"},{"ids":"Т5-Т3"}]}' | text)"
out=$(t classify_spec_points '{"points":[{"ids":"Т1-Т999","kind":"без работа"},{"ids":"Т6-Т7","kind":"работа"}]}')
check "classified" "Записани 11 точки. Точки: 9 — неразгледани 0, работа 2 (без позиция и без причина 2), без работа 7." \
  "$(echo "$out" | text)"
check "work listed" "Т6
Т7" "$(t engineering_spec '{"only":"без позиция"}' | text | sed -n '2,$p' | cut -d' ' -f1)"
check "history" "1" "$(z doc history "$O" ing | grep -c 'вид на 11 точки')"
finish
