# zmo-dev tp decompose: prints the composition report and, with --out, writes
# the chapters, the report and the pictures under the image folder.
source "$(dirname "$0")/../../../support/cli.sh" "$1"
cd "$D"
z() { "$Z" --data "$D/data" "$@" 2>&1; }
python3 - <<'PY'
import base64, zipfile
ns = ('xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" '
      'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" '
      'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"')
body = ('<w:p><w:r><w:t>Корица</w:t></w:r></w:p>'
        '<w:p><w:pPr><w:outlineLvl w:val="0"/></w:pPr><w:r><w:t>Глава</w:t></w:r></w:p>'
        '<w:p><w:r><w:drawing><a:blip r:embed="rId1"/></w:drawing></w:r></w:p>')
png = base64.b64decode('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==')
with zipfile.ZipFile('x.docx', 'w') as z:
    z.writestr('word/document.xml', '<w:document %s><w:body>%s</w:body></w:document>' % (ns, body))
    z.writestr('word/_rels/document.xml.rels',
               '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
               '<Relationship Id="rId1" Target="media/image1.png"/></Relationships>')
    z.writestr('word/media/image1.png', png)
PY
printf 'не е zip' > bad.docx
check "not a package" "„bad.docx“ не може да се отвори като .docx." "$(z tp decompose bad.docx)"
out="$(z tp decompose x.docx --own --out out)"
check "report" "# Композиция на „x.docx“" "$(echo "$out" | head -1)"
check "chapter" "Корица" "$(head -1 out/osnova-00.md)"
check "picture line" "![Илюстрация 1](snimki/vnos/s001.png)" "$(tail -1 out/osnova-00.md)"
check "picture file" "yes" "$([ -s out/snimki/vnos/s001.png ] && echo yes)"
check "report file" "yes" "$(cmp -s <(echo "$out") out/00-sadarzhanie.md && echo yes)"
out="$(z tp decompose x.docx --out base)"
check "base picture line" "![⟦НАДПИС⟧](snimki/osnova/s001.png)" "$(tail -1 base/osnova-00.md)"
finish
