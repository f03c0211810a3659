# zmo-dev tp scope and tp mark on an order with a contract, a specification
# and key experts; tp assemble is still reached.
source "$(dirname "$0")/../../../support/cli.sh" "$1"
cd "$D"
z() { "$Z" --data "$D/data" "$@" 2>&1; }
O="$(z order create Тест | tail -1 | awk '{print $NF}')"
printf 'Договор за ремонт. Начало км 12+345.\n' > "Договор.txt"
printf 'Бордюри от бетон С20/25 | тротоари – C25/30\n' > "Техническа спецификация.txt"
z input attach "$O" "Договор.txt" > /dev/null
z input attach "$O" "Техническа спецификация.txt" > /dev/null
z doc read "$O" params | tail -n +2 > p.md
sed -i 's/^Ключови експерти:.*/Ключови експерти: Ръководител на обекта; Отговорник по качеството/' p.md
sed -i 's/^Вид на възлагането:.*/Вид на възлагането: Възлагателни писма/' p.md
check "params" "версия 2" "$(z doc write "$O" params p.md --expect 1)"
scope="$(z tp scope "$O")"
check "no bill" "не" "$(echo "$scope" | field КСС)"
check "letters" "да" "$(echo "$scope" | field 'възлагателни писма')"
check "experts" "Ръководител на обекта; Отговорник по качеството" "$(echo "$scope" | field 'ключови експерти')"
check "classes" "бордюри → 20/25; тротоари → 25/30" "$(echo "$scope" | field класове)"
check "temporary base applies" "yes" \
  "$(echo "$scope" | field 'прилагат се' | grep -q 'временна база (възлагателни писма)' && echo yes)"
printf '# Глава\n\n-   от км 12+345 до км 13+100\nТехническият ръководител контролира.\nИзкоп.\n' > ch.md
check "mark" "# Глава

-   ⟦ЧУЖДО: километраж⟧ от км 12+345 до км 13+100
⟦ЧУЖДО: експерт „Техническият ръководител“ → „Ръководител на обекта“⟧ Техническият ръководител контролира.
Изкоп.
маркирани редове: 2" "$(z tp mark "$O" ch.md)"
check "no order" "Няма такава поръчка." "$(z tp scope няма)"
check "missing file" "Файлът „липсва.md“ не се отваря." "$(z tp mark "$O" липсва.md)"
check "assemble still there" "tp assemble ORDER OUT [--template F]" "$(z tp assemble "$O")"
finish
