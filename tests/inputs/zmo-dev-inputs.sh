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
# A reader that hangs ends with the time limit as an error on that input;
# the order takes the next file.
printf '3;4\n' > "$D/бавен.csv"
out=$(ZMO_READER_CPU_SECONDS=1 ZMO_READER_FAULT=hang z input attach "$order" "$D/бавен.csv" 2>/dev/null)
check "hanging reader is an error" "error" "$(echo "$out" | sed -n 2p)"
check "with the time limit" "1" "$(grep -c '„бавен.csv“ не може да се прочете: четенето трае твърде дълго и е спряно.' "$rec")"

# The program killed while it reads: the reading is not tried again at the
# next opening but becomes an error on that input, and the reader child
# does not outlive the program.
printf '5;6\n' > "$D/прекъснат.csv"
children() { # the processes whose parent is $1 (read without a process per entry)
  local p pid comm state ppid rest
  for p in /proc/[0-9]*; do
    read -r pid comm state ppid rest 2>/dev/null < "$p/stat" || continue
    [ "$ppid" = "$1" ] && echo "$pid"
  done
}
alive() { # whether process $1 is there and not a zombie
  local pid comm state rest
  read -r pid comm state rest 2>/dev/null < "/proc/$1/stat" && [ "$state" != "Z" ]
}
ZMO_READER_FAULT=hang "$Z" --data "$D/root" input attach "$order" "$D/прекъснат.csv" > "$D/killed.out" 2>&1 &
pid=$!
reader=""
while [ -z "$reader" ] && kill -0 "$pid" 2>/dev/null; do reader=$(children "$pid"); [ -n "$reader" ] || sleep 0.05; done
kill -9 "$pid"; wait "$pid" 2>/dev/null
while [ -n "$reader" ] && alive "$reader"; do sleep 0.05; done
[ -n "$reader" ] && echo "ok: reader was running" || { echo "FAIL: reader was running"; fails=$((fails+1)); }
check "tried before reading" "1" "$(grep -c '"tried": true' "$rec")"
ZMO_READER_FAULT=crash z order list > /dev/null
check "killed reading is an error" "error" "$(z input text "$order" прекъснат)"
check "with its reason" "1" "$(grep -c '„прекъснат.csv“ не може да се прочете: четенето му беше прекъснато' "$rec")"
check "no mark left" "0" "$(grep -c '"tried"' "$rec")"
check "order still takes files" "ok" "$(z input attach "$order" "$D/КСС.csv" | sed -n 2p)"
finish
