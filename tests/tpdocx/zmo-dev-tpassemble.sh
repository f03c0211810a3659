# zmo-dev tp assemble: the proposal's .docx is a sound package (unzip -t),
# every XML part is well formed (xmllint) and python-docx reads the contents
# heading and a "Heading 1" paragraph.
source "$(dirname "$0")/../support/cli.sh" "$1"
cd "$D"
z() { "$Z" --data "$D/data" "$@" 2>&1; }
O="$(z order create Тест | tail -1 | awk '{print $NF}')"
printf '# Карта\n## Организация\nизискване: 1\n- Площадка → ново\n' > map.md
printf '# Първо\n' > req.md
printf '# обхват\n\nТекст на **главата**.\n\n## Етапи\n\nОще текст.\n' > ch.md
check "no chapters" "ТП няма глави — няма какво да се сглоби." "$(z tp assemble "$O" out.docx)"
check "requirements" "версия 1" "$(z doc write "$O" tp/iziskvania req.md --expect 0)"
check "map" "версия 1" "$(z doc write "$O" tp/karta map.md --expect 0)"
check "approve map" "одобрена версия 1" "$(z doc approve "$O" tp/karta --shown 1)"
check "chapter" "версия 1" "$(z doc write "$O" tp/glava-01 ch.md --expect 0)"
out="$(z tp assemble "$O" out.docx)"
check "headings" "2" "$(echo "$out" | field headings)"
check "chapters" "1" "$(echo "$out" | field chapters)"
check "zip" "0" "$(unzip -tq out.docx > /dev/null; echo $?)"
mkdir parts && (cd parts && unzip -q ../out.docx)
bad=0
while IFS= read -r -d '' f; do
  xmllint --noout "$f" || bad=$((bad+1))
done < <(find parts -type f \( -name '*.xml' -o -name '*.rels' \) -print0)
check "xml parts well formed" "0" "$bad"
check "python-docx" "СЪДЪРЖАНИЕ Heading 1: Обхват" "$(/usr/bin/python3 - out.docx <<'PY'
import sys, docx
d = docx.Document(sys.argv[1])
toc = any(p.text == "СЪДЪРЖАНИЕ" for p in d.paragraphs)
h1 = [p.text for p in d.paragraphs if p.style is not None and p.style.name == "Heading 1"]
print(("СЪДЪРЖАНИЕ " if toc else "") + "Heading 1: " + ", ".join(h1))
PY
)"
check "other template" "Шаблонът не е .docx." "$(z tp assemble "$O" out2.docx --template map.md)"
finish
