# write_style through the developer command: a first and a replacing write,
# the file it leaves, and a text with a designation of the base refused.
source "$(dirname "$0")/../../../support/cli.sh" "$1"
cd "$D"
z() { "$Z" --data "$D/data" "$@" 2>&1; }
text() { sed -n '/^text:$/,/^error:/p' | sed '1d;$d'; }
input() { python3 -c 'import json, sys; print(json.dumps({"text": sys.argv[1]}))' "$1"; }
O="$(z order create Тест | tail -1 | awk '{print $NF}')"
printf '# Параметри на поръчката\n\nВид на ТП: вариант А\nСтил на ТП: единен стил\n' > params.md
z doc write "$O" params params.md --expect 1 > /dev/null

S="$(python3 -c 'print(("Пиши кратко и ясно, в бъдеще време.\n" * 20)[:449] + ".")')"
lead="Стилът на ТП е записан (документи/тп/stil.md, 450 знака)"
rest=". По него пиши новия текст и преразказвай намерения веднага след намирането му (източникът заедно с text или rewrite_section); подагентите го получават в брийфа си."
check "first write" "$lead$rest" "$(z tool write_style "$(input "$S")" --order "$O" | text)"
check "second write" "$lead — заменя предишния$rest" "$(z tool write_style "$(input "  $S  ")" --order "$O" | text)"
F="$D/data/orders/$O/документи/тп/stil.md"
check "style file" "$(printf '# Стилът на техническото предложение\n\n%s\nend' "$S")" "$(cat "$F"; printf end)"
check "designation refused" "В стила има маркер ⟦…⟧ или обозначение от базата — стилът е правила и образцов абзац за тази поръчка." \
  "$(z tool write_style "$(input "$S [УЧАСТНИК]")" --order "$O" | text)"
check "file kept" "$(printf '# Стилът на техническото предложение\n\n%s\nend' "$S")" "$(cat "$F"; printf end)"
finish
