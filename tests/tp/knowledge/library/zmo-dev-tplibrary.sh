# tp_library through the developer command: without a folder, over an
# attached folder with two proposals and a letter, and select_variants of an
# order whose source of ready text is the folder.
source "$(dirname "$0")/../../../support/cli.sh" "$1"
FX="$2"
cd "$D"
zd() { "$Z" --data "$D/root" "$@" 2>&1; }
text() { sed -n '/^text:$/,/^error: /p' | sed '1d;$d'; }
lines() { sed -n '/^lines:$/,/^[a-z]*: /p' | sed -n 's/^  //p'; }
mkdir -p "$D/root" "$D/Предложения"

O=$(zd order create Тест | tail -1 | awk '{print $NF}')
out=$(zd tool tp_library '{}' --order "$O")
check "no folder, not an error" "false" "$(field error <<<"$out")"
check "no folder detail" "няма закачена папка" "$(field detail <<<"$out")"
check "no folder text" "Към поръчката няма закачена папка. Папка с ваши технически предложения се закача с „+“ в полето за задача — за този обект или за всички.

Източникът на ТП остава „шаблоните на програмата“ — в папките няма разработки, от които да се вземе материал." \
  "$(text <<<"$out")"

cp "$FX"/*.docx "$D/Предложения/"
printf '{"folders":[{"id":"a1b2c3d4e5","name":"Предложения","order":"","path":"%s"}]}' "$D/Предложения" >"$D/root/folders.json"
out=$(zd tool tp_library '{}' --order "$O")
check "folder error" "false" "$(field error <<<"$out")"
check "folder detail" "yes" "$(field detail <<<"$out" | grep -qE '^2 разработки · [0-9]+ варианта$' && echo yes)"
check "taken lines" "2" "$(lines <<<"$out" | grep -cE '^[ab]-.*\.docx — [0-9]+ варианта$')"
check "refused line" "yes" \
  "$(lines <<<"$out" | grep -q '^c-писмо.docx — не е взет: не прилича на техническо предложение (' && echo yes)"
check "report head" "yes" "$(text <<<"$out" | head -1 | grep -qE '^Библиотеката от папките: 2 разработки, [0-9]+ варианта по теми.$' && echo yes)"

printf '# Параметри на поръчката\n\nВид на ТП: вариант А\nИзточник на ТП: папката\n' > params.md
zd doc write "$O" params params.md --expect 1 > /dev/null
out=$(zd tool select_variants '{"vid":"училище","tema":["Опазване на околната среда и отпадъци"],"top":5}' --order "$O")
check "labels from the folder" "yes" "$(text <<<"$out" | grep -q 'база: [0-9]* (от папката)' && echo yes)"
finish
