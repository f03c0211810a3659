# The proposal's finishing tools through the developer command: the Word
# draft checked by outside readers (unzip, xmllint, python-docx), the cover
# with the order's participant, and the base decomposed from Word files
# made by python-docx.
source "$(dirname "$0")/../../../support/cli.sh" "$1"
cd "$D"
z() { "$Z" --data "$D/data" "$@" 2>&1; }
text() { sed -n '/^text:$/,/^error:/p' | sed '1d;$d'; }
O="$(z order create Тест | tail -1 | awk '{print $NF}')"
T="$D/data/orders/$O/документи/тп"

check "no chapters" "ТП няма глави — няма какво да се сглоби." "$(z tool assemble_preview '{}' --order "$O" | text)"
# A chapter is written after the requirements and the approved map.
printf '# Карта\n## Организация\nизискване: 1\n- Площадка → ново\n' > map.md
printf '# Първо\n' > req.md
printf '# Обхват\n\nТекст.\n' > ch.md
z doc write "$O" tp/iziskvania req.md --expect 0 > /dev/null
z doc write "$O" tp/karta map.md --expect 0 > /dev/null
z doc approve "$O" tp/karta --shown 1 > /dev/null
check "chapter" "версия 1" "$(z doc write "$O" tp/glava-01 ch.md --expect 0)"
out="$(z tool assemble_preview '{}' --order "$O")"
check "draft text" "yes" "$(echo "$out" | text | grep -q '^ТП се сглобява: 1 глава, 1 заглавие, .*(тогава програмата пуска проверката и иска потвърждение при грешки)\.$' && echo yes)"
check "draft detail" "1 глава · 0 снимки · 0 таблици" "$(echo "$out" | field detail)"
check "draft actions" '{"actions":["open-tp","save-docx"]}' "$(echo "$out" | field ui)"
check "draft zip" "0" "$(unzip -tq "$T/izhod/tp-chernova.docx" > /dev/null; echo $?)"
mkdir parts && (cd parts && unzip -q "$T/izhod/tp-chernova.docx")
bad=0
while IFS= read -r -d '' f; do
  xmllint --noout "$f" || bad=$((bad+1))
done < <(find parts -type f \( -name '*.xml' -o -name '*.rels' \) -print0)
check "draft xml parts well formed" "0" "$bad"
check "draft python-docx" "Heading 1: Обхват" "$(/usr/bin/python3 - "$T/izhod/tp-chernova.docx" <<'PY'
import sys, docx
d = docx.Document(sys.argv[1])
print("Heading 1: " + ", ".join(p.text for p in d.paragraphs if p.style is not None and p.style.name == "Heading 1"))
PY
)"

printf '# Параметри на поръчката\n\nУчастник: Тест ЕООД\n' > params.md
z doc write "$O" params params.md --expect 1 > /dev/null
check "cover" "$(printf 'Корицата е записана:\nОБЕКТ: Ремонт на ДГ „Слънце“\nТЕХНИЧЕСКО ПРЕДЛОЖЕНИЕ\nПРЕДЛОЖЕНИЕ ЗА ИЗПЪЛНЕНИЕ НА ПОРЪЧКАТА\nУчастник: Тест ЕООД')" \
  "$(z tool set_cover '{"obekt":"Ремонт на ДГ „Слънце“","zaglavie":"ТЕХНИЧЕСКО\nПРЕДЛОЖЕНИЕ"}' --order "$O" | text)"
check "cover without form" "Сред входящите няма образец „Техническо предложение“ — подайте текста на увода сами или го оставете празен." \
  "$(z tool set_cover '{"uvod":"Образец"}' --order "$O" | text)"
check "cover file" "Ремонт на ДГ „Слънце“|ТЕХНИЧЕСКО ПРЕДЛОЖЕНИЕ|" \
  "$(python3 -c 'import json,sys; k=json.load(open(sys.argv[1])); print(k["obekt"] + "|" + k["zaglavie"] + "|" + k.get("uvod", ""))' "$T/korica.json")"

mkdir -p "$D/config/ZM" lib/old
printf '[techDb]\nfolder=%s\n' "$D/lib" > "$D/config/ZM/ZM Office.conf"
check "both" "Подай или input (прикачен .docx), или path (файл в базата) — едното от двете." \
  "$(z tool decompose_base '{"input":"x","path":"y"}' --order "$O" | text)"
check "parent" "Пътят трябва да е относителен спрямо папката на базата — без „..“." \
  "$(z tool decompose_base '{"path":"../a.docx"}' --order "$O" | text)"
/usr/bin/python3 - lib/old/four.docx lib/old/two.docx <<'PY'
import sys, docx
d = docx.Document()
d.add_paragraph("Въведение към разработката.")
for t in ["Организация", "Технология", "Контрол"]:
    d.add_heading(t, level=1)
    d.add_paragraph("Текст за " + t.lower() + ".")
d.save(sys.argv[1])
d = docx.Document()
for t in ["ЧАСТ 1 Подход", "ЧАСТ 2 Ресурси"]:
    d.add_heading(t, level=1)
    d.add_paragraph("Текст.")
d.save(sys.argv[2])
PY
out="$(z tool decompose_base '{"path":"old/four.docx"}' --order "$O")"
check "four detail" "4 глави · 0 снимки · 0 за проверка" "$(echo "$out" | field detail)"
check "four chapters" "4" "$(python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))["chapters"]))' "$T/osnova/osnova.json")"
check "four documents" "g00.md g01.md g02.md g03.md" "$(cd "$T/osnova" && ls g*.md | tr '\n' ' ' | sed 's/ $//')"
out="$(z tool decompose_base '{"path":"old/two.docx"}' --order "$O")"
check "two detail" "2 глави · 0 снимки · 0 за проверка" "$(echo "$out" | field detail)"
check "two documents" "tp/osnova-01 tp/osnova-02" "$(z doc list "$O" | grep -o 'tp/osnova-[0-9]*' | tr '\n' ' ' | sed 's/ $//')"
finish
