#!/usr/bin/env bash
# steel_profiles on the built-in catalogue (among them the labels of a real
# drawing), check_steel, and the estimate tools of the steel part through
# zmo-dev on a seeded book: the draft, a refused and a written template, the
# check with its buttons.
# usage: zmo-dev-steel-estimate.sh ZMO_DEV KOL_DRAWINGPDF
source "$(dirname "$0")/../support/cli.sh" "$1"
z() { "$Z" --data "$D/data-root" "$@"; }
t() { z tool "$1" "$2" --order "$O"; }
text() { sed -n '/^text:$/,/^error: /p' | sed '1d;$d'; }

out=$(z tool steel_profiles '{"labels":["RHS 120x60x4.4"]}')
check "profile" "Каталог 2026.11.1:
- „RHS 120x60x4.4“ → RHS 120x60x4.4 · Правоъгълни тръби, студено формовани (EN 10219) · 11,435 kg/m · 0,3449 m²/m · по формула: EN 10219-2: A = 2t(B+H−2t) − (4−π)(ro²−ri²), ro/ri = 2t/t (t≤6), 2,5t/1,5t (t≤10), 3t/2t; AL = 2(H+B) − 8ro + 2π·ro" \
  "$(text <<<"$out")"
check "profile detail" "1 надпис" "$(field detail <<<"$out")"
out=$(z tool steel_profiles '{"labels":["HEA 200","HE200A","IPE 300","UPN 160","L 80x8","L 100x65x8","I 20","СНS 114,3x5","M20×60 8.8","T 100","C 200/1.5","FL 100x10","HEA 210"]}')
check "profiles of a real drawing" "Каталог 2026.11.1:
- „HEA 200“ → HE 200 A · HE A / HEA (EN 10365) · 42,3 kg/m · 1,14 m²/m · от каталога
- „HE200A“ → HE 200 A · HE A / HEA (EN 10365) · 42,3 kg/m · 1,14 m²/m · от каталога
- „IPE 300“ → IPE 300 · IPE (EN 10365) · 42,2 kg/m · 1,16 m²/m · от каталога
- „UPN 160“ → UPN 160 · UPN (EN 10365, DIN 1026-1) · 18,8 kg/m · 0,492 m²/m · от каталога
- „L 80x8“ → L 80x80x8 · Равнораменни ъгли (EN 10056-1) · 9,63 kg/m · от каталога
- „L 100x65x8“ → L 100x65x8 · Неравнораменни ъгли (EN 10056-1) · 9,94 kg/m · от каталога
- „I 20“ → I20 · I (ГОСТ 8239 / БДС 5951) · 21 kg/m · от каталога
- „СНS 114,3x5“ → CHS 114.3x5 · Кръгли тръби, студено формовани (EN 10219) · 13,478 kg/m · 0,3591 m²/m · от каталога
- „M20×60 8.8“ → M20x60 · Болтове ISO 4017 · 0,196 kg/бр · клас от надписа 8.8 · от каталога
- „T 100“ → — не се разпознава: няма таблица за семейството T профили (EN 10055)
- „C 200/1.5“ → — не се разпознава: няма таблица за семейството C профили, студеноформовани
- „FL 100x10“ → FL 100x10 · Шини (EN 10058) · 7,85 kg/m · 0,22 m²/m · по формула: EN 10058: A = b·t; AL = 2(b + t)
- „HEA 210“ → — не се разпознава: непознат профил" "$(text <<<"$out")"
out=$(z tool steel_profiles '{}')
check "nothing asked" "Подай labels (надписите) или search." "$(text <<<"$out")"
check "nothing asked is an error" "true" "$(field error <<<"$out")"

O=$(z order create "Хале")
"$2" steel "$D/a.pdf"
z input attach "$O" "$D/a.pdf" > /dev/null
check "check before any markup" "Още няма маркировки на металните конструкции." \
  "$(t check_steel '{}' | text)"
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

out=$(t check_steel '{}')
check "report" "Колони:
  № 17 [М1] Колона · профил · RHS 120x60x4.4 (марка К1) — 6 m · 68,61 kg · 2,07 m²" \
  "$(text <<<"$out" | sed -n 1,2p)"
check "report detail" "1 маркировки · 68,61 kg" "$(field detail <<<"$out")"
check "report buttons" '{"actions":["open-kolm","save-zmq-metal"]}' "$(field ui <<<"$out")"

out=$(t draft_estimate '{"part":"metal"}')
check "draft detail" "2 реда в 2 раздела" "$(field detail <<<"$out")"
check "draft steel row" "1" "$(text <<<"$out" | grep -c '^  1.1 Доставка, изработка и монтаж на стоманена конструкция — колони: 69 кг (хванати 1)$')"

check "refused template" "Нищо не е записано — грешки в заявките:
- ред 1.1 („Бетон“): ОБЕМ ОТ — след ОТ се очаква таблица (МАРКИРОВКИ, АРМИРОВКА) или предмет в кавички (знак 8)" \
  "$(t set_estimate '{"part":"metal","template":"СМЕТКА „М“\nРАЗДЕЛ „Р“\nРЕД „1.1“; „Бетон“; „куб.м“; ОБЕМ ОТ\nКРАЙ"}' | text)"
out=$(t set_estimate '{"part":"metal","template":"СМЕТКА „М“\nРАЗДЕЛ „Колони“\nРЕД „1“; „Колони от тръби“; „кг“; ТЕГЛО ОТ „Колона“\nКРАЙ"}')
check "written" "Сметката на металните конструкции е записана (1 ред в 1 раздел):
[Колони]
  1 Колони от тръби: 69 кг (хванати 1)
  Общо: 69 кг" "$(text <<<"$out")"
check "written detail" "1 реда" "$(field detail <<<"$out")"
check "history note" "1" "$(z doc history "$O" kolm 2>/dev/null | grep -c 'сметка: 1 реда')"
out=$(t check_estimate '{"part":"metal"}')
check "check detail" "1 реда · грешки 0 · внимание 0" "$(field detail <<<"$out")"
check "check buttons" '{"actions":["open-ks-metal","save-ks-metal","save-zmq-metal"]}' "$(field ui <<<"$out")"
finish
