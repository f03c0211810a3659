#!/usr/bin/env bash
# The order tools through zmo-dev on a fresh data folder.
source "$(dirname "$0")/../support/cli.sh" "$1"
zd() { "$Z" --data "$D/root" "$@"; }
z() { zd tool "$@" --order "$O"; }
text() { sed -n '/^text:$/,/^error: /p' | sed '1d;$d'; } # the tool's text, all lines

O=$(zd order create Тест)
out=$(z get_order '{}')
t=$(text <<<"$out")
check "overview start" "Поръчка: Тест

Параметри (версия 1):
# Параметри на поръчката

Наименование: Тест" "$(head -6 <<<"$t")"
check "overview inputs" "Входящи документи (0):
— няма; помолете потребителя да прикачи документите на поръчката." "$(grep -A1 '^Входящи' <<<"$t")"
check "overview documents" "- params („Параметри на поръчката“) — версия 1, последно: създаден" \
  "$(grep -A1 '^Собствени документи:' <<<"$t" | tail -1)"
check "overview detail" "Тест · 0 входящи документа" "$(field detail <<<"$out")"

# A folder shared by all orders shows in the overview.
mkdir -p "$D/Оферти"
printf '{"folders":[{"id":"a1b2c3d4e5","name":"Оферти","order":"","path":"%s"}]}' "$D/Оферти" >"$D/root/folders.json"
check "overview folders" "Закачени папки (само за четене; list_folder, read_folder_file, attach_from_folder):
- „Оферти“ — за всички обекти" "$(z get_order '{}' | text | grep -A1 '^Закачени')"

long=$(printf 'ж%.0s' $(seq 61))
check "name too long" "Името е 61 знака — съкратете го до 60." "$(z set_object_name "{\"name\":\"$long\"}" | text)"
check "name empty" "Празно име." "$(z set_object_name '{"name":"   "}' | text)"
check "name set" "Името на обекта е „Бургас — ремонт“ — то е заглавието на чата." \
  "$(z set_object_name '{"name":"  Бургас   — ремонт "}' | text)"
check "named" '"named": true,' "$(zd order show "$O" | grep -o '"named": true,')"
check "no order" "Този чат не е свързан с поръчка." "$(zd tool set_object_name '{"name":"Бургас"}' | text)"

check "section of params" "„Параметри на поръчката“ няма раздели — section е само за главите на ТП." \
  "$(z read_document '{"document":"params","section":"1"}' | text)"
check "missing document" "Няма документ „nope“. Документите на поръчката са в get_order." \
  "$(z read_document '{"document":"nope"}' | text)"

out=$(z update_order_params '{"values":{"deadline_days":120},"base_version":1}'); rc=$?
check "params written" "Записано (версия 2): Срок за изпълнение, дни: 120" "$(text <<<"$out")"
check "params ok" "false 0" "$(field error <<<"$out") $rc"
check "params read back" "Срок за изпълнение, дни: 120" \
  "$(z read_document '{"document":"params"}' | text | grep '^Срок')"
check "params empty" "Не са подадени полета за промяна." \
  "$(z update_order_params '{"values":{},"base_version":2}' | text)"

# Inputs.
printf '%%PDF-1.4\n' >"$D/x.pdf"
zd input attach "$O" "$D/x.pdf" >/dev/null 2>&1
check "kss of a pdf" "„x.pdf“ не е таблица (Excel или CSV)." "$(z kss_columns '{"file":"x.pdf"}' | text)"
printf 'ж%.0s' $(seq 12001) >"$D/f.txt"
zd input attach "$O" "$D/f.txt" >/dev/null 2>&1
out=$(z read_input '{"name":"f.txt"}')
check "input part 1" "„f.txt“ — част 1 от 2:|$(printf 'ж%.0s' $(seq 12000))|[Продължава в част 2.]" \
  "$(text <<<"$out" | grep -v '^$' | paste -sd'|')"
check "input part 1 detail" "част 1 от 2 · 12000 знака" "$(field detail <<<"$out")"
check "input part 5" "„f.txt“ — част 2 от 2:||ж" "$(z read_input '{"name":"f.txt","part":5}' | text | paste -sd'|')"
for n in 0 1500 2048 1048575 1048576 2621440; do
  truncate -s "$n" "$D/s$n.bin"
  zd input attach "$O" "$D/s$n.bin" >/dev/null 2>&1
done
check "input sizes" "1 KB|1 KB|2 KB|1023 KB|1.0 MB|2.5 MB" \
  "$(z get_order '{}' | text | sed -n 's/^- s[0-9]*\.bin (\([^,]*\),.*/\1/p' | paste -sd'|')"
finish
