#!/usr/bin/env bash
# zmo-dev tool detail_materials: the catalogue through the real executor,
# in a data folder without any order.
source "$(dirname "$0")/../support/cli.sh" "$1"
z() { "$Z" --data "$D/data-root" "$@"; }
mkdir -m 700 "$D/runtime"; export XDG_RUNTIME_DIR="$D/runtime"

out=$(z tool detail_materials '{}')
text=$(printf '%s\n' "$out" | sed -n '/^text:$/,/^error: /p' | sed '1d;$d')
check "overview heading" "Категории (201 материала):" "$(printf '%s\n' "$text" | sed -n 1p)"
check "17 categories adding to 201" "17 201" \
  "$(printf '%s\n' "$text" | sed -n '2,18p' | sed -n 's/^- .* (\([0-9]*\))$/\1/p' | awk '{n++; s+=$1} END {print n, s}')"
check "concrete line" "yes" \
  "$(printf '%s\n' "$text" | grep -qxF -- '- concrete: Стоманобетон · шарка Concrete · обичайно 160 mm' && echo yes)"
check "five blocks" "5" "$(printf '%s\n' "$text" | sed -n '/^Готови блокове/,/^$/p' | grep -c '^- ')"
check "31 patterns" "31" \
  "$(printf '%s\n' "$text" | sed -n 's/^Шарки за собствен материал: //p' | tr ',' '\n' | grep -c .)"
check "overview detail" "201 материала · 17 категории" "$(printf '%s\n' "$out" | field detail)"
check "no error" "false" "$(printf '%s\n' "$out" | field error)"

out=$(z tool detail_materials '{"query":"фасадна"}')
check "render line" "yes" \
  "$(printf '%s\n' "$out" | grep -qxF -- '- render: Фасадна тънкослойна мазилка · обичайно 3 mm' && echo yes)"

out=$(z tool detail_materials '{"category":"топлоизолации"}')
check "insulation heading" "yes" "$(printf '%s\n' "$out" | grep -qx 'Топлоизолации:' && echo yes)"
check "18 insulation lines" "18" "$(printf '%s\n' "$out" | grep -c '^- ')"
check "insulation detail" "18 намерени" "$(printf '%s\n' "$out" | field detail)"

out=$(z tool detail_materials '{"category":"Бетони"}')
check "unknown category" "true" "$(printf '%s\n' "$out" | field error)"
check "unknown category text" "yes" "$(printf '%s\n' "$out" | field detail | grep -q '^Няма категория „Бетони“. Категориите са: Бетон и стоманобетон; Зидарии; .*; Инсталации\.$' && echo yes)"

out=$(z tool detail_materials '{"query":"унобтаниум"}')
check "nothing found" "0 намерени" "$(printf '%s\n' "$out" | field detail)"
check "define it yourself" "yes" "$(printf '%s\n' "$out" | grep -q '^Няма такъв материал в базата. Опишете го в чертежа: ' && echo yes)"

out=$(z tool detail_materials '{"query":"а"}')
check "60 lines shown" "60" "$(printf '%s\n' "$out" | grep -c '^- ')"
check "the rest told" "yes" "$(printf '%s\n' "$out" | grep -q '^… още [0-9]* — стеснете търсенето\.$' && echo yes)"
finish
