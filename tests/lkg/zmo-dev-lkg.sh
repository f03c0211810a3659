#!/usr/bin/env bash
# The schedule document "lkg" written through zmo-dev: a schedule whose check
# finds errors is refused with the check's message, a clean one is stored.
source "$(dirname "$0")/../support/cli.sh" "$1"
z() { "$Z" --data "$D/data-root" "$@"; }

id=$(z order create "График")
row() { # row N FLAGS DESCRIPTION WORKERS DAYS START END LINKS
  printf '| %s | 1 | %s | | | %s | | | %s | %s | %s | %s | %s | | | | |\n' "$@"
}
{
  printf '# Линеен календарен график\n\n## Параметри\nСрок, кал. дни: 10\n\n## Дейности\n'
  printf '| № | Ниво | Признаци | Ресурси и механизация | Ключови специалисти | Описание | м-ка | к-во | Хора | Дни | Ден начало | Ден край | Връзки | Основание | Нвр | НКПД | Материали |\n'
  printf '|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n'
  row 1 "" "Изкоп" 2 10 1 10 ""
} > "$D/head.md"
{ cat "$D/head.md"; row 2 "" "Насип" 2 1 10 10 99; } > "$D/bad.md"
check "refused" "Документът „Линеен календарен график“ не е записан: № 2 „Насип“: връзка към несъществуващ № 99" \
  "$(z doc write "$id" lkg "$D/bad.md" --expect 0 2>&1)"
check "nothing stored" "" "$(find "$D/data-root/orders/$id" -name 'lkg.md')"
{ cat "$D/head.md"; row 2 "жалон" "Насип" "" "" 10 10 "1FF"; } > "$D/good.md"
check "stored" "версия 1" "$(z doc write "$id" lkg "$D/good.md" --expect 0 2>&1)"
check "file" "1" "$(find "$D/data-root/orders/$id/документи/график" -name 'lkg.md' | wc -l)"
finish
