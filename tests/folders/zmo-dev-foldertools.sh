#!/usr/bin/env bash
# The folder tools through zmo-dev: jobs run to their end, a question is
# answered with --answer, and save_file reaches the program's exporters.
source "$(dirname "$0")/../support/cli.sh" "$1"
zd() { "$Z" --data "$D/root" "$@"; }
z() { zd tool "$@" --order "$O"; }
text() { sed -n '/^text:$/,/^error: /p' | sed '1d;$d'; } # the tool's text, all lines

O=$(zd order create Тест)
mkdir -p "$D/Оферти/Празна"
printf 'първи ред\nвтори ред\n' >"$D/Оферти/a.txt"
printf 'x' >"$D/Оферти/x.dwg"
printf '{"folders":[{"id":"a1b2c3d4e5","name":"Оферти","order":"","path":"%s"}]}' "$D/Оферти" >"$D/root/folders.json"

out=$(z list_folder '{"path":"Оферти"}')
check "list head" "„Оферти“ — 3:" "$(text <<<"$out" | head -1)"
check "list detail" "„Оферти“ — 3" "$(field detail <<<"$out")"
check "list empty" "„Оферти/Празна“ — 0:|— няма|" "$(z list_folder '{"path":"Оферти/Празна"}' | text | paste -sd'|')"
out=$(z read_folder_file '{"path":"Оферти/a.txt"}')
check "read" "„Оферти/a.txt“ — част 1 от 1:||първи ред|втори ред|" "$(text <<<"$out" | paste -sd'|')"
out=$(z read_folder_file '{"path":"Оферти"}'); rc=$?
check "read a folder" "„Оферти“ е папка — виж съдържанието ѝ с list_folder. true 1" \
  "$(text <<<"$out") $(field error <<<"$out") $rc"

out=$(z attach_from_folder '{"paths":["Оферти/a.txt","Оферти/x.dwg"]}')
check "attach" "Прикачени към обекта: a.txt. Текстът се извлича — read_input след малко.|Не са прикачени:|- Форматът на „x.dwg“ не се поддържа." \
  "$(text <<<"$out" | paste -sd'|')"

out=$(z save_file '{"what":"ksa","format":"xlsx","path":"Оферти/КСС"}')
check "save without analyses" "Още няма анализи. true" "$(text <<<"$out") $(field error <<<"$out")"
check "save wrong format" "„ksa“ се записва като xlsx или zm7 — дай format." \
  "$(z save_file '{"what":"ksa","path":"Оферти/КСС"}' | text)"

# A question is printed as asked, and answered through the loop with --answer.
out=$(z ask_user '{"question":"Кое?","options":["А","Б"]}')
check "question" "true" "$(field asksUser <<<"$out")"
out=$(z ask_user '{"question":"Кое?","options":["А","Б"]}' --answer Б)
check "answered" "Отговор на потребителя: Б" "$(text <<<"$out" | head -1)"
finish
