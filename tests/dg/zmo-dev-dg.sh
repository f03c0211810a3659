#!/usr/bin/env bash
# The diagram settings "lkd" and lkg_diagrams through zmo-dev: a settings
# text with an unknown delivery is refused, the tool reports on a built
# schedule and writes only what changed.
source "$(dirname "$0")/../support/cli.sh" "$1"
z() { "$Z" --data "$D/data-root" "$@"; }
text() { sed -n '2,/^error: /p' | sed '$d'; }   # the tool's text from zmo-dev's output

O=$(z order create "Диаграми")
t() { z tool "$1" "$2" --order "$O"; }
printf '# Диаграми към графика\n\n## Материали\n| Материал | Доставчик | Срок за поръчка, дни | Доставки |\n|---|---|---|---|\n| Бетон | | | понякога |\n' > "$D/bad.md"
check "refused" "Документът „Диаграми към графика“ не е записан: „Бетон“: непознат начин на доставка „понякога“ (в деня на влагането / през 7 дни / еднократно)." \
  "$(z doc write "$O" lkd "$D/bad.md" --expect 0 2>&1)"
check "no schedule" "Още няма линеен график — сглоби го с lkg_build." "$(t lkg_diagrams '{}' | text)"

printf '№;Наименование;Мярка;Количество;Ед. цена\n1;Разваляне на настилка;м2;120;8,50\n2;Зидария с тухли;м2;45;\n3;Шпакловка по стени;м2;300;9,90\n' > "$D/КСС.csv"
z input attach "$O" "$D/КСС.csv" > /dev/null
t lkg_build '{"base_version":0,"srok":60,"start_date":"02.03.2026"}' > /dev/null
out=$(t lkg_diagrams '{}')
check "report" "Диаграми към графика (lkd, версия 1).
Хоризонт: 60 дни · R_макс 6 · R_ср 5,77 · К1 0,96 · К2 0,92

Работна ръка по специалности (макс. едновременно):
- Общ работник: 6" "$(echo "$out" | text | head -5)"
check "ui" '{"actions":["open-lkd","save-lkg-xlsx"]}' "$(echo "$out" | field ui)"
check "summary" "1" "$(z doc history "$O" lkd | grep -c 'диаграми към графика')"
check "unchanged" "Диаграми към графика (lkd, версия 1)." "$(t lkg_diagrams '{}' | text | head -1)"
t lkg_diagrams '{"month_days":45}' > /dev/null
check "month" "Месец, дни: 31" "$(z doc read "$O" lkd 2>/dev/null | grep '^Месец')"
check "month summary" "1" "$(z doc history "$O" lkd | grep -c 'уточнения на диаграмите')"
finish
