# import_tp through the developer command: a Word proposal made with Python's
# zipfile, read and stored, then assigned to the requirements.
source "$(dirname "$0")/../../../support/cli.sh" "$1"
cd "$D"
z() { "$Z" --data "$D/data" "$@" 2>&1; }
text() { sed -n '/^text:$/,/^error:/p' | sed '1d;$d'; }
O="$(z order create Тест | tail -1 | awk '{print $NF}')"
T="$D/data/orders/$O/документи/тп"

check "no requirements" "Няма изисквания от методиката за оценка — първо ги извлечи дословно с write_requirements (read_order_file на методиката), после import_tp." \
  "$(z tool import_tp '{"input":"tp.docx"}' --order "$O" | text)"

/usr/bin/python3 - tp.docx <<'PY'
import sys, zipfile
W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
def p(text, style=None):
    ppr = '<w:pPr><w:pStyle w:val="%s"/></w:pPr>' % style if style else ''
    return '<w:p>%s<w:r><w:t xml:space="preserve">%s</w:t></w:r></w:p>' % (ppr, text)
body = p("Увод към предложението.")
for title, text in [("Организация", "Площадката се огражда."), ("Технология", "Изкопите са с багер."),
                    ("Контрол", "Материалите се проверяват.")]:
    body += p(title, "H1") + p(text)
with zipfile.ZipFile(sys.argv[1], "w") as zf:
    zf.writestr("[Content_Types].xml", '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>')
    zf.writestr("word/document.xml", '<w:document %s><w:body>%s</w:body></w:document>' % (W, body))
    zf.writestr("word/styles.xml", '<w:styles %s><w:style w:type="paragraph" w:styleId="H1"><w:name w:val="heading 1"/></w:style></w:styles>' % W)
PY
printf '# Организация на строителството\n\n# Технология на изпълнението\n\n# Контрол на качеството\n' > req.md
z doc write "$O" tp/iziskvania req.md --expect 0 > /dev/null
z input attach "$O" tp.docx > /dev/null

out="$(z tool import_tp '{"input":"tp.docx"}' --order "$O")"
check "stored" "Внесено „tp.docx“ (docx): 4 части." "$(echo "$out" | text | head -1)"
check "parts header" "ЧАСТИ (№ · заглавие · знаци · снимки/таблици · начало):" "$(echo "$out" | text | sed -n 3p)"
check "import files" "chast-00.md chast-01.md chast-02.md chast-03.md chuzhdi-vnos.txt uvod.md vnos.json" \
  "$(ls "$T/vnos" | tr '\n' ' ' | sed 's/ $//')"
check "not applied" "False" "$(python3 -c 'import json,sys; print("assign" in json.load(open(sys.argv[1])))' "$T/vnos/vnos.json")"

out="$(z tool import_tp '{"input":"tp.docx","assign":[{"part":3,"requirement":1},{"part":2,"requirement":1}]}' --order "$O")"
check "applied" "Внесеното ТП „tp.docx“ е нагласено по изискванията — главите са записани." "$(echo "$out" | text | head -1)"
check "left out" "yes" "$(echo "$out" | text | grep -qx 'Неразпределени части (не влизат в главите): 1.' && echo yes)"
z doc read "$O" tp/glava-01 > ch.txt
check "part 2 before 3" "yes" "$(awk '/с багер/{a=NR} /се проверяват/{b=NR} END{print (a && b && a<b) ? "yes" : "no"}' ch.txt)"
check "requirement 9 of 3" "Изискване 9 няма (изискванията са 3)." \
  "$(z tool import_tp '{"input":"tp.docx","assign":[{"part":1,"requirement":9}]}' --order "$O" | text)"
finish
