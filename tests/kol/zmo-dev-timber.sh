#!/usr/bin/env bash
# The timber book through zmo-dev: the store's validation of "kold" texts.
# usage: zmo-dev-timber.sh ZMO_DEV
source "$(dirname "$0")/../support/cli.sh" "$1"
z() { "$Z" --data "$D/data-root" "$@"; }
golden="$(dirname "$0")/data/timber-book.golden.md"

O=$(z order create "Къща")

# A member counted twice without a basis: the check's error refuses the write.
cat > "$D/count.md" <<'BOOK'
# Количества — дървени конструкции

## Листове

| Лист | Файл | Стр. | m/pt |
|---|---|---|---|
| Д1 | plan.pdf | 1 | 0,01 |

## Покривна конструкция

| № | Ниво | Вид | Лист | Начин | Сечение | Бр. | Точки |
|---|---|---|---|---|---|---|---|
| 1 | покрив | Мауерлат 14/14 | Д1 | греда | 14/14 | 2 | 0 0; 300 0 |
BOOK
refused=$(z doc write "$O" kold "$D/count.md" --expect 0 2>&1)
check "count refused" "Документът „Количества — дървени конструкции“ не е записан: " "${refused:0:60}"
check "count named" "1" "$(grep -c '„Бр.“ 2 без основание' <<<"$refused")"
check "nothing stored" "Няма документ „kold“." "$(z doc read "$O" kold 2>&1)"

# A book of sheets only, as the earlier writer made it, is stored unchanged.
cat > "$D/sheets.md" <<'BOOK'
# Количества — дървени конструкции

## Листове

| Лист | Файл | Стр. | Чертеж | Мащаб | m/pt | Калибрация |
|---|---|---|---|---|---|---|
| Д1 | plan.pdf | 2 | Покрив | 1:50 | 0,01 | два размера |
BOOK
check "sheets written" "версия 1" "$(z doc write "$O" kold "$D/sheets.md" --expect 0)"
check "sheets unchanged" "$(cat "$D/sheets.md")" "$(z doc read "$O" kold)"

check "golden written" "версия 2" "$(z doc write "$O" kold "$golden" --expect 1)"
finish
