#!/usr/bin/env bash
# An inquiry written and read through zmo-dev's doc commands: a text without
# positions is refused with the kind's message, a whole one is stored in
# "запитвания/" and read back as written.
source "$(dirname "$0")/../support/cli.sh" "$1"
z() { "$Z" --data "$D/data-root" "$@"; }

id=$(z order create "Училище")
printf '# Запитване за оферта: Покрив\n\n## Обхват\n\nВсичко без ламарините\n' > "$D/bad.md"
check "refused" "Документът „Запитване pokriv“ не е записан: Запитването няма позиции." \
  "$(z doc write "$id" zapitvane/pokriv "$D/bad.md" --expect 0 2>&1)"
{
  printf '# Запитване за оферта: Покрив\n\n## Позиции\n\n'
  printf '| № | Наименование | М-ка | К-во | Група |\n|---|---|---|---|---|\n| 2.1 | Мембрана | м2 | 540 | Покрив |\n'
} > "$D/good.md"
check "stored" "версия 1" "$(z doc write "$id" zapitvane/pokriv "$D/good.md" --expect 0 2>&1)"
check "file" "1" "$(find "$D/data-root/orders/$id/документи/запитвания" -name 'pokriv.md' | wc -l)"
check "read back" "$(cat "$D/good.md")" "$(z doc read "$id" zapitvane/pokriv)"
check "listed" "zapitvane/pokriv" "$(z doc list "$id" | cut -f1 | grep zapitvane)"
check "unsafe name" "1" "$(z doc write "$id" 'zapitvane/../params' "$D/good.md" --expect 0 >/dev/null 2>&1; echo $?)"
finish
