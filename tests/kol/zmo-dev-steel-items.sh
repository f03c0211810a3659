#!/usr/bin/env bash
# The steel markup tools through zmo-dev on a seeded book: an add with its
# quantity, a refused add that uses up no number, a delete and a copy.
# usage: zmo-dev-steel-items.sh ZMO_DEV KOL_DRAWINGPDF
source "$(dirname "$0")/../support/cli.sh" "$1"
z() { "$Z" --data "$D/data-root" "$@"; }
t() { z tool "$1" "$2" --order "$O"; }
text() { sed -n '/^text:$/,/^error: /p' | sed '1d;$d'; }

O=$(z order create "Хале")
"$2" steel "$D/a.pdf"
z input attach "$O" "$D/a.pdf" > /dev/null
cat > "$D/kolm.md" <<'BOOK'
# Количества — метални конструкции

## Листове

| Лист | Файл | Стр. | Чертеж | Мащаб | m/pt | Калибрация |
|---|---|---|---|---|---|---|
| М1 | a.pdf | 1 | План | 1:50 | 0,02 | ръчно |

## Колони

| № | Ниво | Вид | Лист | Начин | Профил | Клас | Марка | L, mm | Точки, pt |
|---|---|---|---|---|---|---|---|---|---|
| 17 | +0,00 | Колона | М1 | профил | RHS 120x60x4.4 | S235 | К1 | 6000 | 0 0; 300 0 |
BOOK
z doc write "$O" kolm "$D/kolm.md" --expect 0 > /dev/null
column() { printf '{"group":"columns","type":"Колона","level":"+0,00","sheet":"%s","method":"member","profile":"RHS 120x60x4.4","grade":"S355","points":[[0,0],[200,0]]}' "${1:-М1}"; }

check "unknown sheet" "Нищо не е записано:
- 2 (Колона RHS 120x60x4.4): няма лист „М9“ (calibrate_sheet с part „metal“)" \
  "$(t add_steel_items "{\"items\":[$(column),$(column М9)]}" | text)"
out=$(t add_steel_items "{\"items\":[$(column)]}")
check "added" "- № 18 Колона (+0,00, М1; профил; RHS 120x60x4.4 S355): 4 m · 45,74 kg · 1,38 m²" \
  "$(text <<<"$out" | sed -n 2p)"
check "added detail" "+1 · общо 2" "$(field detail <<<"$out")"
check "history note" "1" "$(z doc history "$O" kolm 2>/dev/null | grep -c '+1 маркировка')"

check "delete unknown" "Нищо не е махнато:
- Няма маркировка № 99." "$(t delete_steel_items '{"nos":[17,99]}' | text)"
out=$(t delete_steel_items '{"nos":[18]}')
check "deleted" "Махнати: № 18. Остава 1 маркировка." "$(text <<<"$out")"
check "deleted detail" "−1" "$(field detail <<<"$out")"

check "copy to unknown sheet" "Няма лист „М7“ на металните конструкции." \
  "$(t copy_steel_items '{"nos":[17],"sheet":"М7"}' | text)"
out=$(t copy_steel_items '{"nos":[17],"dx":420,"mark":"К2"}')
check "copied" "- № 18 Колона (+0,00, М1; профил; RHS 120x60x4.4 S235, марка К2, L=6000 mm): 6 m · 68,61 kg · 2,07 m²" \
  "$(text <<<"$out" | sed -n 2p)"
check "copied detail" "+1" "$(field detail <<<"$out")"
check "no order" "Чатът не е към поръчка." "$(z tool delete_steel_items '{"nos":[17]}' | text)"
finish
