#!/usr/bin/env bash
# The engineering estimate "ing" written and read through zmo-dev: a text with
# a point named twice is refused with the validation's message, a clean one
# is stored under "ксс/inzhenering.md" and read back.
source "$(dirname "$0")/../support/cli.sh" "$1"
z() { "$Z" --data "$D/data-root" "$@"; }

id=$(z order create "Инженеринг")
{
  printf '# Инженерингова сметка\n\nПрогнозна стойност, € без ДДС: 2 480 000,50\nИзпитвания: на отделни редове\n'
  printf '\n## Точки\n| Т | Файл | Раздел | Точка | Вид | Текст | Бележка |\n|---|---|---|---|---|---|---|\n'
  printf '| Т1 | zadanie.pdf | | т. 1 | работа | Да се изпълни покрив. | |\n'
} > "$D/head.md"
{ cat "$D/head.md"; printf '| Т1 | zadanie.pdf | | т. 2 | | Още. | |\n'; } > "$D/bad.md"
check "refused" "Документът „Инженерингова сметка“ не е записан: Точка Т1 е записана два пъти." \
  "$(z doc write "$id" ing "$D/bad.md" --expect 0 2>&1)"
check "nothing stored" "" "$(find "$D/data-root/orders/$id" -name 'inzhenering.md')"
check "stored" "версия 1" "$(z doc write "$id" ing "$D/head.md" --expect 0 2>&1)"
check "file" "1" "$(find "$D/data-root/orders/$id" -path '*/ксс/inzhenering.md' | wc -l)"
check "read back" "Прогнозна стойност, € без ДДС: 2 480 000,50" "$(z doc read "$id" ing 2>/dev/null | sed -n 3p)"
check "listed" "ing	версия 1	" "$(z doc list "$id" | grep '^ing')"
finish
