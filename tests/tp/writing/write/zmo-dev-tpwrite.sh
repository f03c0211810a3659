# The chapter tools through the developer command: a chapter made, edited by
# excerpts, refused for a stale version and written under a sub-agent's scope.
source "$(dirname "$0")/../../../support/cli.sh" "$1"
cd "$D"
z() { "$Z" --data "$D/data" "$@" 2>&1; }
text() { sed -n '/^text:$/,/^error:/p' | sed '1d;$d'; }
O="$(z order create Тест | tail -1 | awk '{print $NF}')"
printf 'Концепция и подход' > методика.txt
z input attach "$O" методика.txt > /dev/null
printf '# Параметри на поръчката\n\nВид на ТП: вариант А\nСтил на ТП: както е в източника\n' > params.md
z doc write "$O" params params.md --expect 1 > /dev/null
z tool write_requirements '{"text":"# Концепция и подход\nПълният текст.\n","base_version":0}' --order "$O" > /dev/null
z tool write_map '{"text":"## Концепция и подход\nизискване: 1\n- Подход → ново: свой\n","base_version":0}' --order "$O" > /dev/null
z tool request_approval '{"document":"tp/karta","version":1}' --order "$O" --answer 'Одобрявам картата' > /dev/null

out="$(z tool create_chapter '{"requirement":1}' --order "$O" | text)"
check "created" "yes" "$(echo "$out" | head -1 | grep -q '^Създадена. Глава „tp/glava-01“ — версия 1; ' && echo yes)"
check "markers" "yes" "$(echo "$out" | grep -q '^Маркери ⟦…⟧ за решаване: 1 (' && echo yes)"
check "outline" "$(printf 'От основата: 0 знака (контролът на обема е спрямо тях).\nСъдържание:\n1. Концепция и подход')" \
  "$(echo "$out" | grep -A2 '^От основата:')"
check "chapter text" "$(printf '# Концепция и подход\n\n⟦ОПИСАНИЕ⟧')" "$(z doc read "$O" tp/glava-01 | sed 1d)"
check "no requirement 5" "Изискванията са 1 — няма изискване 5." "$(z tool create_chapter '{"requirement":5}' --order "$O" | text)"
check "exists" "Глава „tp/glava-01“ вече има — редактирайте я с edit_chapter / insert_block / move_section." \
  "$(z tool create_chapter '{"requirement":1}' --order "$O" | text)"

E='{"chapter":"1","edits":[{"old":"⟦ОПИСАНИЕ⟧","new":"Подходът е поетапен."}]}'
check "edited" "yes" "$(z tool edit_chapter "$E" --order "$O" | text | head -1 | grep -q '^Заменени откъси: 1 от 1 промени. Глава „tp/glava-01“ — версия 2; ' && echo yes)"
check "not found" "yes" "$(z tool edit_chapter '{"chapter":"1","edits":[{"old":"несъществуващ откъс тук","new":"x"}]}' --order "$O" | text | head -2 | tr '\n' '|' | grep -q '^Нищо не е записано:|- Промяна 1: откъсът „несъществуващ откъс тук“ го няма в главата (разлика от 1–2 букви' && echo yes)"
S='{"chapter":"1","base_version":1,"edits":[{"old":"поетапен","new":"поетапен и ясен"}]}'
check "stale" "yes" "$(z tool edit_chapter "$S" --order "$O" | text | grep -q '^Документът „Глава 01“ е променен междувременно (текуща версия 2, прочетена 1). ' && echo yes)"
check "sub-agent writes" "yes" "$(z tool edit_chapter "$S" --order "$O" --scope '{"chapter":"tp/glava-01","whole":true}' | text | head -1 | grep -q 'версия 3;' && echo yes)"
check "base chapter" "Няма глава „tp/osnova-03“ — създава се с create_chapter." \
  "$(z tool edit_chapter '{"chapter":"tp/osnova-03","edits":[{"old":"a","new":"b"}]}' --order "$O" | text)"
finish
