#!/usr/bin/env bash
# zmo-dev prices parse on the earlier estimates of make_price_fixtures.py.
source "$(dirname "$0")/../support/cli.sh" "$1"
F="$2" # the price fixtures folder
z() { "$Z" --data "$D/data-root" "$@"; }

out="$(z prices parse "$F" "Оферта 2024-03.xlsx" 2>&1)"
check "path" "Оферта 2024-03.xlsx" "$(field файл <<< "$out")"
check "date" "2024-03-01" "$(field дата <<< "$out")"
check "date from" "името" "$(field "дата от" <<< "$out")"
check "lines" "2" "$(field редове <<< "$out")"
check "first line" "1. СМР | Изкоп с багер | м3 | 5 € | к-во 120 | група Земни работи | лист „КСС“, ред 5" \
  "$(grep '^1\. ' <<< "$out")"

out="$(z prices parse "$F" "Анализи.xlsx" 2>&1)"
check "analysis" "   - труд | Бетонджия | ч.ч. | 1,5" "$(sed -n '/^1\. /{n;p}' <<< "$out")"
check "unread" "Ценоразпис" "$(z prices parse "$F" "Ремонт.xlsx" 2>&1 | field "непрочетени листове")"

printf '%%PDF-1.4\n' > "$D/Сметка.pdf"
out="$(z prices parse "$D" "Сметка.pdf" 2>&1)"
check "pdf" "цените от PDF не се четат — запишете сметката като Excel" "$(field грешка <<< "$out")"
z prices parse "$D" "Сметка.pdf" >/dev/null 2>&1 && { echo "FAIL: exit code"; fails=$((fails+1)); }
check "usage" "prices parse FOLDER PATH" "$(z prices parse "$F" 2>&1)"
finish
