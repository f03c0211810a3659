#!/usr/bin/env bash
# write_drawing, check_drawings and save_file of a drawing through zmo-dev's
# real tool executor, in a data folder with one order and an attached folder.
source "$(dirname "$0")/../support/cli.sh" "$1"
z() { "$Z" --data "$D/data-root" "$@"; }
mkdir -m 700 "$D/runtime"; export XDG_RUNTIME_DIR="$D/runtime" XDG_CACHE_HOME="$D/cache"
text_of() { sed -n '/^text:$/,/^error: /p' | sed '1d;$d'; }

O=$(z order create "Жилище" | tail -1)
out=$(z tool write_drawing '{"name":"Cokal","text":"# x"}' --order "$O" 2>/dev/null)
check "bad name" "Името „Cokal“ не става — малки латински букви, цифри и „-“, до 40 знака (cokal, skica-1)." \
  "$(printf '%s\n' "$out" | field detail)"

input=$(/usr/bin/python3 -c 'import json; print(json.dumps({"name": "cokal", "text": "# Детайл: цокъл\nВид: детайл\nЛист: A3 легнал\nЧертеж: Д-1\n\n## Материали\n- concrete №1\n\n## Изглед r: ВЕРТИКАЛЕН РАЗРЕЗ ; мащаб=10 ; място=118,138\nправоъгълник concrete: 0,130 250,1100\nразмер: 0,0 250,0 0,-90\nпозиция concrete: 100,600 -300,700\n"}))')
out=$(z tool write_drawing "$input" --order "$O" 2>/dev/null)
check "written" "Детайл „cokal“ е записан (chertezh/cokal) — лист 420 × 297 mm · r „ВЕРТИКАЛЕН РАЗРЕЗ“ М 1:10." \
  "$(printf '%s\n' "$out" | text_of | sed -n 1p)"
check "one picture" "image 1: 1568 x 1109" "$(printf '%s\n' "$out" | grep '^image 1: ')"
check "open action" 'ui: {"actions":["open-chertezh"]}' "$(printf '%s\n' "$out" | grep '^ui: ')"
out=$(z tool write_drawing "$input" --order "$O" 2>/dev/null)
check "replaced" "yes" "$(printf '%s\n' "$out" | grep -q '^Детайл „cokal“ е заменен ' && echo yes)"

out=$(z tool check_drawings '{}' --order "$O" 2>/dev/null)
check "check detail" "1 чертежа · грешки 0 · внимание 0" "$(printf '%s\n' "$out" | field detail)"

mkdir -p "$D/Изход"
z folder attach "$O" "$D/Изход" > /dev/null 2>&1
out=$(z tool save_file '{"what":"chertezh/cokal","format":"pdf","path":"Изход/cokal"}' --order "$O" 2>/dev/null)
check "saved" "false" "$(printf '%s\n' "$out" | field error)"
check "one page" "1" "$(pdfinfo "$D/Изход/cokal.pdf" 2>/dev/null | sed -n 's/^Pages: *//p')"
check "notice in the PDF" "yes" "$(pdftotext "$D/Изход/cokal.pdf" - 2>/dev/null | grep -q 'изкуствен интелект' && echo yes)"
finish
