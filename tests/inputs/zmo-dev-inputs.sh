#!/usr/bin/env bash
# Inputs through zmo-dev: attach waits for the text, text prints it.
source "$(dirname "$0")/../support/cli.sh" "$1"
z() { "$Z" --data "$D/root" "$@"; }

order=$(z order create "Обект")
printf '№;Наименование\n1;Изкоп\n' > "$D/КСС.csv"
printf 'x' > "$D/чертеж.xyz"

out=$(z input attach "$order" "$D/КСС.csv")
id=$(echo "$out" | sed -n 1p)
[[ "$id" =~ ^i[0-9a-f]{12}$ ]] && echo "ok: id" || { echo "FAIL: id $id"; fails=$((fails+1)); }
check "attach waits for ok" "ok" "$(echo "$out" | sed -n 2p)"
check "text by id" "## Лист: КСС (2 реда)
1: № | Наименование
2: 1 | Изкоп" "$(z input text "$order" "$id")"
check "text by name" "## Лист: КСС (2 реда)" "$(z input text "$order" ксс | sed -n 1p)"

check "unsupported" "error
Форматът .xyz не се поддържа за четене." "$(z input attach "$order" "$D/чертеж.xyz" 2>&1 | sed -n '2,3p')"
check "text of an error" "error" "$(z input text "$order" чертеж)"
check "missing" "missing" "$(z input text "$order" i000000000000)"
check "folder" "„$(basename "$D")“ не е файл." "$(z input attach "$order" "$D" 2>&1)"
check "unknown order" "Няма такава поръчка." "$(z input attach o-none "$D/КСС.csv" 2>&1)"

# A reading cut short is resumed at loading; the command finishes it before it ends.
rec="$D/root/orders/$order/поръчка.json"
sed -i 's/"status": "ok"/"status": "extracting"/' "$rec"
rm -f "$D/root/orders/$order/входящи/.текст/$id.txt"
z order list > /dev/null
check "resumed reading finished" "0" "$(grep -c '"status": "extracting"' "$rec")"
[ -s "$D/root/orders/$order/входящи/.текст/$id.txt" ] && echo "ok: text stored" || { echo "FAIL: text stored"; fails=$((fails+1)); }
finish
