# insert_block and fill_position through the developer command, over an order
# with a bill whose chapter 1 holds a card without parts and an old position.
source "$(dirname "$0")/../../../support/cli.sh" "$1"
cd "$D"
z() { "$Z" --data "$D/data" "$@" 2>&1; }
text() { sed -n '/^text:$/,/^error:/p' | sed '1d;$d'; }
O="$(z order create Тест | tail -1 | awk '{print $NF}')"
printf '№;Наименование;Мярка;Количество\n;КСС № 1;;\n;Подготовка;;\n1;Разчистване на терена;м2;500\n;Земни работи;;\n2;Изкоп;м3;120\n3;Обратен насип;м3;80\n' > КСС.csv
printf '# Параметри на поръчката\n\nВид на ТП: вариант А\nСтил на ТП: както е в източника\n' > params.md
z doc write "$O" params params.md --expect 1 > /dev/null
z tool write_requirements '{"text":"# Технология на изпълнение\nПълният текст.\n","base_version":0}' --order "$O" > /dev/null
z tool write_map '{"text":"## Технология на изпълнение\nизискване: 1\n- Технология → ново: свой\n","base_version":0}' --order "$O" > /dev/null
z tool request_approval '{"document":"tp/karta","version":1}' --order "$O" --answer 'Одобрявам картата' > /dev/null
z tool create_chapter '{"requirement":1}' --order "$O" > /dev/null
printf '# Технология на изпълнение\n\n## Земни работи\n\n#### Изкоп – 120 м3 (поз. 1.2.1)\n\n### Позиция 5\n\n**3) Използвана механизация**\n' > g.md
z doc write "$O" tp/glava-01 g.md --expect 1 > /dev/null

check "one kind" "Подайте точно едно от text, from, pozicii, kss или tablica_tp (from заедно с text — оригиналът, внесен вече преразказан)." \
  "$(z tool insert_block '{"chapter":"1","text":"x","kss":"всички","section":"1"}' --order "$O" | text)"
check "one place" "Подайте или section (раздел), или after (точен откъс) — едното от двете." \
  "$(z tool insert_block '{"chapter":"1","text":"x"}' --order "$O" | text)"
check "no schedule" "Графикът не е внесен — import_schedule." \
  "$(z tool insert_block '{"chapter":"1","pozicii":"2","section":"1"}' --order "$O" | text)"
check "no bill" "Няма прикачена КСС или ценова таблица (Excel с наименование и мярка) — позициите се вмъкват от графика (pozicii)." \
  "$(z tool insert_block '{"chapter":"1","kss":"всички","section":"1"}' --order "$O" | text)"
z input attach "$O" КСС.csv > /dev/null

check "text inserted" "yes" "$(z tool insert_block '{"chapter":"1","section":"1","text":"#### Под\n\nТекст."}' --order "$O" | text | head -1 | grep -q '^Вмъкнато: текст. Глава „tp/glava-01“ — версия ' && echo yes)"
check "section end" "$(printf '## Под\n\nТекст.')" "$(z doc read "$O" tp/glava-01 | tail -3)"
check "cards" "yes" "$(z tool insert_block '{"chapter":"1","section":"1","kss":"всички"}' --order "$O" | text | head -1 | grep -q '^Вмъкнато: технологичните карти от КСС „всички“ (КСС.csv).' && echo yes)"
check "cards again" "Всички позиции за „всички“ вече са в ТП — попълнете частите им с fill_position (номера по КСС)." \
  "$(z tool insert_block '{"chapter":"1","section":"1","kss":"всички"}' --order "$O" | text)"

check "card filled" "yes" "$(z tool fill_position '{"chapter":"1","poziciya":"1.2.1","blokove":{"1":"Изкопът обхваща целия терен."}}' --order "$O" | text | head -1 | grep -q '^Картата „поз. 1.2.1“: записани части 1.' && echo yes)"
card="$(z doc read "$O" tp/glava-01 | sed -n '/^#### Изкоп/,/^### Позиция 5/p')"
check "card parts" "$(printf '##### Обхват\nИзкопът обхваща целия терен.\n##### Материали и изисквания към тях\n⟦МАТЕРИАЛИ 1.2.1⟧')" \
  "$(echo "$card" | grep -v '^$' | sed -n 2,5p)"
check "card ends" "$(printf '##### Безопасност\n⟦БЕЗОПАСНОСТ 1.2.1⟧')" "$(echo "$card" | grep -v '^$' | sed -n 16,17p)"
check "no card" "В „tp/glava-01“ няма карта „(поз. 9.9.9)“ — вмъкнете картите с insert_block (kss или pozicii) или проверете номера по КСС." \
  "$(z tool fill_position '{"chapter":"1","poziciya":"9.9.9","blokove":{"1":"x"}}' --order "$O" | text)"
check "part 9" "yes" "$(z tool fill_position '{"chapter":"1","poziciya":"1.2.1","blokove":{"9":"x"}}' --order "$O" | text | grep -q '^Непозната част „9“ — частите са "1"…"8" (1 Обхват, 2 Материали и изисквания към тях,' && echo yes)"
check "blank part" 'Няма текст за нито една част — blokove: {"4": "…"} или {"4": {"baza": N}}.' \
  "$(z tool fill_position '{"chapter":"1","poziciya":"1.2.1","blokove":{"4":"   "}}' --order "$O" | text)"
check "old position" "yes" "$(z tool fill_position '{"poziciya":5,"chapter":"1","blokove":{"1":"Текст."}}' --order "$O" | text | head -1 | grep -q '^„Позиция 5“: записани части 1.' && echo yes)"
old="$(z doc read "$O" tp/glava-01 | sed -n '/^### Позиция 5/,/^## /p' | grep -v '^$')"
check "seven blocks" "7" "$(echo "$old" | grep -c '^\*\*[1-7]) ')"
check "no machines" "$(printf '**3) Използвана механизация**\nНе се използва механизация.')" "$(echo "$old" | grep -A1 '^\*\*3)')"
check "markers" "⟦ЕТАПИ 5⟧" "$(echo "$old" | grep -A1 '^\*\*2)' | tail -1)"
finish
