#!/usr/bin/env bash
# The inventory, content search, many-file read and page view through
# zmo-dev: the program's tool table holds them and their jobs run to the end.
source "$(dirname "$0")/../support/cli.sh" "$1"
zd() { "$Z" --data "$D/root" "$@"; }
z() { zd tool "$@" --order "$O"; }
text() { sed -n '/^text:$/,/^error: /p' | sed '1d;$d'; } # the tool's text, all lines

O=$(zd order create Тест)
mkdir -p "$D/Оферти/2024"
printf 'Оферта за бетон B25\n' >"$D/Оферти/2024/a.txt"
printf 'арматура\n' >"$D/Оферти/b.txt"
printf '{"folders":[{"id":"a1b2c3d4e5","name":"Оферти","order":"","path":"%s"}]}' "$D/Оферти" >"$D/root/folders.json"

out=$(z folder_inventory '{"summary":true}')
check "inventory" "Опис на „Оферти“ — 2 файла" "$(text <<<"$out" | head -1 | sed 's/, .*//')"
out=$(z folder_inventory '{"from":"2024/03/01"}')
check "inventory date" "Датата „2024/03/01“ не се чете — пиши я като ГГГГ-ММ-ДД или ДД.ММ.ГГГГ. true" \
  "$(text <<<"$out") $(field error <<<"$out")"
out=$(z search_folder_text '{"query":"бетон"}')
check "search" "намерено в 1 файл (1 попадение), от 2 файла с текст" "$(field detail <<<"$out")"
out=$(z read_folder_files '{"paths":["Оферти/2024/a.txt","Оферти/няма.txt"]}')
check "read" "Извадки от 2 файла — 1 с текст, 1 непрочетени:" "$(text <<<"$out" | head -1)"
out=$(z view_folder_file '{"path":"Оферти/2024"}')
check "view a folder" "„Оферти/2024“ е папка — съдържанието ѝ е в folder_inventory. true" \
  "$(text <<<"$out") $(field error <<<"$out")"
finish
