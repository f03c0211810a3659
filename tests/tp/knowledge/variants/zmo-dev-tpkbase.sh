# select_variants and own_development through the developer command, over a
# technical-solutions folder chosen in the settings.
source "$(dirname "$0")/../../../support/cli.sh" "$1"
cd "$D"
z() { "$Z" --data "$D/data" "$@" 2>&1; }
text() { sed -n '/^text:$/,/^error:/p' | sed '1d;$d'; }
mkdir -p "$D/lib/reference" "$D/config/ZM"
python3 - "$D/lib/reference/15-vodoprovod.md" <<'PY'
import sys
fill = "Тръбите се полагат в изкоп върху пясъчна подложка и се засипват на пластове. "
def variant(source, title):
    text = source + "\n## " + title + "\n\n"
    while len(text) < 900:
        text += fill
    return text[:900].rstrip() + "\n\n"
with open(sys.argv[1], "w", encoding="utf-8") as f:
    f.write("# Водопроводи\n\n")
    f.write(variant("**ИЗТОЧНИК: ТП Пловдив.docx | поръчка: Водопровод в Пловдив | вид: водопровод | формат: Word**",
                    "Полагане на тръби"))
    f.write(variant("**ИЗТОЧНИК: ТП Русе.pdf | поръчка: Улици в Русе | вид: улица | формат: PDF**",
                    "Полагане на бордюри"))
PY
printf '[techDb]\nbundledV5=true\nfolder=%s\n' "$D/lib" > "$D/config/ZM/ZM Office.conf"
O="$(z order create Тест | tail -1 | awk '{print $NF}')"

check "variant first" "yes" \
  "$(z tool select_variants '{"vid":"водопровод"}' --order "$O" | text | grep -q '^Не е избран вариант на техническото предложение.' && echo yes)"
printf '# Параметри на поръчката\n\nВид на ТП: вариант А\n' > params.md
z doc write "$O" params params.md --expect 1 > /dev/null
check "no requirements" "Няма изисквания (tp/iziskvania) — първо write_requirements, или подай tema." \
  "$(z tool select_variants '{"vid":"водопровод"}' --order "$O" | text)"
out="$(z tool select_variants '{"vid":"водопровод","tema":["Полагане на тръби"],"top":5}' --order "$O")"
check "topics detail" "1 тема" "$(echo "$out" | field detail)"
check "head" "# Избор на варианти от базата – 2 варианта прегледани" "$(echo "$out" | text | head -1)"
check "kind" "Вид обект: водопровод · КСС: —" "$(echo "$out" | text | sed -n 3p)"
check "best first" "yes" "$(echo "$out" | text | grep -q '^| 1 | [0-9]* | `15-vodoprovod.md` #1 – Полагане на тръби | водопровод / Водопровод в Пловдив | Word | 900 | 0 |' && echo yes)"
check "nothing written" "no" "$([ -e "$D/data/orders/$O/документи/тп/izbor.md" ] && echo yes || echo no)"
check "topics are a list" "1" "$(z tool select_variants '{"vid":"x","tema":"Полагане"}' --order "$O" > /dev/null; echo $?)"

out="$(z tool own_development '{"dumi":["ПЛОВДИВ"]}' --order "$O")"
check "own development" "1 вариант от 1 източник (по обем; вътре – в реда на темите 02 → 35 → архив)." "$(echo "$out" | text | head -1)"
check "own development group" "== ТП Пловдив.docx" "$(echo "$out" | text | sed -n 4p)"
check "no words" "Няма думи за търсене." "$(z tool own_development '{"dumi":[" "]}' --order "$O" | text)"
finish
