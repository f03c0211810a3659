# check_chapter and run_check through the developer command: chapters not
# found, a fast-variant chapter with designations, the corrections file and
# the report of the assembled proposal.
source "$(dirname "$0")/../../../support/cli.sh" "$1"
cd "$D"
export XDG_CACHE_HOME="$D/cache"
z() { "$Z" --data "$D/data" "$@" 2>&1; }
text() { sed -n '/^text:$/,/^error:/p' | sed '1d;$d'; }
O="$(z order create Тест | tail -1 | awk '{print $NF}')"
printf '# Параметри на поръчката\n\nВид на ТП: вариант Б\nСтил на ТП: както е в източника\n' > params.md
z doc write "$O" params params.md --expect 1 > /dev/null

check "words" "Няма глава „глава 7“." "$(z tool check_chapter '{"chapter":"глава 7"}' --order "$O" | text)"
check "unwritten" "Няма глава „7“." "$(z tool check_chapter '{"chapter":"7"}' --order "$O" | text)"

z tool write_requirements '{"text":"# Организация\nПълният текст.\n","base_version":0}' --order "$O" > /dev/null
z tool write_map '{"text":"## Организация\nизискване: 1\n- Подход → ново: свой\n","base_version":0}' --order "$O" > /dev/null
z tool request_approval '{"document":"tp/karta","version":1}' --order "$O" --answer 'Одобрявам картата' > /dev/null
z tool create_chapter '{"requirement":1}' --order "$O" > /dev/null
z tool edit_chapter '{"chapter":"1","edits":[{"old":"⟦ОПИСАНИЕ⟧","new":"[УЧАСТНИК] изпълнява [ОБЕКТ]"}]}' --order "$O" > /dev/null

out="$(z tool check_chapter '{"chapter":"1"}' --order "$O" | text)"
check "summary" "yes" "$(echo "$out" | head -1 | grep -q '^Контрол на „tp/glava-01“ (версия 2): .* · 1 грешка (2 обозначения) · не е готова\.$' && echo yes)"
check "designation" "- ред 3: ГРЕШКА: [УЧАСТНИК], [ОБЕКТ] не е заменено с данните на поръчката — „[УЧАСТНИК] изпълнява [ОБЕКТ]“" \
  "$(echo "$out" | grep '^- ред 3:')"

out="$(z tool run_check '{}' --order "$O")"
check "run_check answers" "yes" "$(echo "$out" | text | head -1 | grep -q '^Проверка на ТП: ' && echo yes)"
check "fast detail" "yes" "$(echo "$out" | field detail | grep -q ' стр\. · от базата ' && echo yes)"
check "corrections file" "# Поправки след проверката — по глави" "$(head -1 "$D/data/orders/$O/документи/тп/popravki.md")"
check "docx report" "# Проверка на „tp-proverka.docx“" "$(head -1 "$D/data/orders/$O/документи/тп/proverka/otchet-docx.md")"
check "history" "yes" "$(grep -q '"greshki"' "$D/data/orders/$O/документи/тп/proverka-hod.json" && echo yes)"
finish
