#!/usr/bin/env bash
# The architecture book through zmo-dev: the store's validation of "kola"
# texts and the check_architecture tool.
# usage: zmo-dev-architecture.sh ZMO_DEV
source "$(dirname "$0")/../support/cli.sh" "$1"
z() { "$Z" --data "$D/data-root" "$@"; }
golden="$(dirname "$0")/data/architecture-book.golden.md"

O=$(z order create "Къща")
check "no items" "Още няма маркировки на архитектурата." "$(z tool check_architecture '{}' --order "$O" | sed -n 2p)"

check "book written" "версия 1" "$(z doc write "$O" kola "$golden" --expect 0)"
out=$(z tool check_architecture '{}' --order "$O")
check "first line" "Листове: 2, маркировки: 6." "$(sed -n 2p <<<"$out")"
check "masonry total" "1" "$(grep -c '^- Зидария 12 см: бруто 12,5 m², отвори 2,52 m², нето 9,98 m² (обем 1,5 m³) · по нива: 1 етаж 4,98; 2 етаж 5$' <<<"$out")"
check "unused sheet" "1" "$(grep -c '^Листове без маркировки: А3 (нормално за разрези и детайли).$' <<<"$out")"
check "detail" "6 маркировки · 3 раздела" "$(field detail <<<"$out")"
check "actions" '{"actions":["open-kola","save-zmq-arh"]}' "$(field ui <<<"$out")"

# An opening in the roofs group: the check's error refuses the write.
sed 's/| 5 | покрив | Обшивка по ската |  | А1 | линия |  /| 5 | покрив | Обшивка по ската |  | А1 | отвор | 1 /' "$golden" > "$D/roof.md"
refused=$(z doc write "$O" kola "$D/roof.md" --expect 1 2>&1)
check "roof opening refused" "Документът „Количества — част Архитектура“ не е записан: " "${refused:0:57}"
check "roof opening named" "1" "$(grep -c 'в „Покриви“ начинът „отвор“ не се ползва (само площ, стена, линия, брой)' <<<"$refused")"
check "book unchanged" "6 маркировки · 3 раздела" "$(z tool check_architecture '{}' --order "$O" | field detail)"
finish
