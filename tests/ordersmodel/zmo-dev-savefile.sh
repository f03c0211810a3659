#!/usr/bin/env bash
# The agent's save_file through zmo-dev for the schedule and its sequence
# check: the Zamrik file with the analyses or alone, MS Project with the
# bidder as author, the workbooks, and the refusals.
source "$(dirname "$0")/../support/cli.sh" "$1"
zd() { "$Z" --data "$D/root" "$@"; }
z() { zd tool "$@" --order "$O"; }
text() { sed -n '/^text:$/,/^error: /p' | sed '1d;$d' | sed -E 's/\(([0-9]+) KB/(N KB/'; }
row() { # row N LEVEL FLAGS DESCRIPTION WORKERS DAYS START END LINKS BASIS
  printf '| %s | %s | %s | | | %s | | | %s | %s | %s | %s | %s | %s | | | |\n' "$@"
}
schedule() { # schedule NORMS
  printf '# Линеен календарен график\n\n## Параметри\nОбект: Склад\nСрок, кал. дни: 10\n'
  printf 'Начална дата: 03.03.2025\nРаботен режим: 5 дни\nНвр: %s\n\n## Дейности\n' "$1"
  printf '| № | Ниво | Признаци | Ресурси и механизация | Ключови специалисти | Описание | м-ка | к-во | Хора | Дни | Ден начало | Ден край | Връзки | Основание | Нвр | НКПД | Материали |\n'
  printf '|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n'
  row 1 1 "клон" "Груб строеж" "" 10 1 10 "" ""
  row 2 2 "" "Зидария с тухли" 3 5 1 5 "" "КСС поз. 2.1"
  row 3 2 "" "Мазилка" 2 3 8 10 2 ""
  row 4 1 "жалон" "Край" "" "" 10 10 3 ""
}

O=$(zd order create "Склад")
mkdir -p "$D/Изход"
printf '{"folders":[{"id":"a1b2c3d4e5","name":"Изход","order":"%s","path":"%s"}]}' "$O" "$D/Изход" >"$D/root/folders.json"
z update_order_params '{"values":{"bidder":"Строител ООД"},"base_version":1}' > /dev/null
out=$(z save_file '{"what":"lkg","format":"zm","path":"Изход/г"}')
check "no schedule" "Още няма график. true" "$(text <<<"$out") $(field error <<<"$out")"

printf '# КСС с анализи\n\n## Параметри\nЧасова ставка, €/ч.ч.: 15\n## Труд\n| Т01 | Зидар | ч.ч. |\n## Материали\n| М01 | Тухла | бр | 0,42 |\n## Анализи\n### [2.1] Зидария с тухли\nМярка: м2\nГрупа: Груб строеж\nКоличество: 45\n| Труд | Зидар | 1,1 | 1 | |\n| Материали | Тухла | 52 | | |\n' > "$D/ksa.md"
zd doc write "$O" ksa "$D/ksa.md" --expect 0 > /dev/null
schedule "от анализите" > "$D/lkg.md"
zd doc write "$O" lkg "$D/lkg.md" --expect 0 > /dev/null

check "zm tied" "Записан е нов файл: „Изход/график.zm7“ (N KB; сметката с анализите и графика)." "$(z save_file '{"what":"lkg","format":"zm","path":"Изход/график"}' | text)"
check "zm7 holds the schedule" "1" "$(grep -c '<Scheduling>' "$D/Изход/график.zm7")"
check "msp" "Записан е нов файл: „Изход/график.xml“ (N KB)." "$(z save_file '{"what":"lkg","format":"msp","path":"Изход/график"}' | text)"
check "msp author" "<Author>Строител ООД</Author>" "$(grep -o '<Author>.*</Author>' "$D/Изход/график.xml")"
check "xlsx" "Записан е нов файл: „Изход/график.xlsx“ (N KB)." "$(z save_file '{"what":"lkg","format":"xlsx","path":"Изход/график"}' | text)"

zd doc remove "$O" ksa > /dev/null
check "analyses removed" "Записан е нов файл: „Изход/сам.zmgantt“ (N KB; самостоятелен график)." \
  "$(z save_file '{"what":"lkg","format":"zm","path":"Изход/сам"}' | text)"
check "ptg without check" "Още няма проверка на графика." "$(z save_file '{"what":"ptg","path":"Изход/проверка"}' | text)"
printf '# Проверка на графика\n\n## Параметри\nИзточник: графикът на програмата\nСрок, кал. дни: 10\nДейности: 3\nПроверено: 03.03.2025 10:00\n\n## Констатации\n| № | Вид | Код | Дейност | Свързана | Констатация | Статус |\n|---|---|---|---|---|---|---|\n| 1 | внимание | pause | 3 | | Пауза от 2 дни. | открита |\n' > "$D/ptg.md"
zd doc write "$O" ptg "$D/ptg.md" --expect 0 > /dev/null
check "ptg" "Записан е нов файл: „Изход/проверка.xlsx“ (N KB)." "$(z save_file '{"what":"ptg","path":"Изход/проверка"}' | text)"
check "ptg is a workbook" "1" "$(unzip -l "$D/Изход/проверка.xlsx" | grep -c 'xl/workbook.xml')"
finish
