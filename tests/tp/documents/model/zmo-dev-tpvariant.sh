# choose_tp_variant through the developer command: the question, the answer
# written into the parameters, and the variant reported once chosen.
source "$(dirname "$0")/../../../support/cli.sh" "$1"
cd "$D"
z() { "$Z" --data "$D/data" "$@" 2>&1; }
O="$(z order create Тест | tail -1 | awk '{print $NF}')"
P="$(z order create Друга | tail -1 | awk '{print $NF}')"
out="$(z tool choose_tp_variant '{}' --order "$O")"
check "waits" "Чака избора на потребителя." "$(echo "$out" | grep -A1 "^text:" | tail -1)"
check "not an error" "false" "$(echo "$out" | field error)"
check "asks" "true" "$(echo "$out" | field asksUser)"
check "options" '"options":["Вариант А","Вариант Б"]' "$(echo "$out" | grep -o '"options":\[[^]]*\]')"
printf '# Параметри на поръчката\n\nУчастник: Фирма ООД\n' > params.md
z doc write "$O" params params.md --expect 1 > /dev/null
out="$(z tool choose_tp_variant '{}' --order "$O" --answer "по вариант б, моля")"
check "answer told" "yes" "$(echo "$out" | grep -q 'Потребителят избра Вариант Б — записано е' && echo yes)"
params="$(z doc read "$O" params)"
check "variant written" "Вид на ТП: вариант Б" "$(echo "$params" | grep '^Вид на ТП:')"
check "other values kept" "Участник: Фирма ООД" "$(echo "$params" | grep '^Участник:')"
out="$(z tool choose_tp_variant '{}' --order "$O")"
check "already chosen" "Вариантът вече е избран — вариант Б („Вид на ТП“ в параметрите на поръчката). Работи по него; друг вариант избира само потребителят, в „Параметри на поръчката“." \
  "$(echo "$out" | grep -A1 "^text:" | tail -1)"
check "detail" "вариант Б" "$(echo "$out" | field detail)"
before="$(z doc read "$P" params)"
out="$(z tool choose_tp_variant '{}' --order "$P" --answer "Какво е картата?")"
check "question not written" "$before" "$(z doc read "$P" params)"
check "question told" "yes" "$(echo "$out" | grep -q 'Отговорът не назовава вариант' && echo yes)"
check "arguments refused" "true" "$(z tool choose_tp_variant '{"variant":"Б"}' --order "$P" | field error)"
finish
