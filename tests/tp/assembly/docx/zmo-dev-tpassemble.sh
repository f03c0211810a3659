# zmo-dev tp assemble: the proposal's .docx is a sound package (unzip -t),
# every XML part is well formed (xmllint) and python-docx reads the contents
# heading and a "Heading 1" paragraph.
source "$(dirname "$0")/../../../support/cli.sh" "$1"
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
# A second chapter with every construct: pictures, tables, boxes, includes
# and a landscape section, with its files in the proposal folder.
T="$D/data/orders/$O/документи/тп"
mkdir -p "$T/snimki" "$T/grafik" "$T/glavi"
/usr/bin/python3 - "$T/snimki/a.png" <<'PY'
import struct, sys, zlib
w, h = 120, 80
raw = b"".join(b"\x00" + b"\x80\x40\x20" * w for _ in range(h))
def chunk(t, d):
    return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
ihdr = struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)
open(sys.argv[1], "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
PY
printf '{"koloni":["№","Дейност"],"shirini":[1,3],"redove":[["1","Изкоп"],{"kletki":["","Общо"],"grupa":true}]}' > "$T/grafik/etap-1.json"
printf '### Допълнение\nВмъкнат текст.\n' > "$T/glavi/dop.md"
printf '# Организация\n\n- точка\n  продължение\nа) първо\n> бележка\n\n## Етапи\n<!-- landscape -->\nТаблица 1. Етапи\n| Етап | Описание |\n|---|---|\n| 1 | Подготовка |\n\n{{tablica: grafik/etap-1.json}}\n<!-- portrait -->\nФигура 1: Площадка\n![](snimki/a.png)\n\n::: мярка МЯРКА 1: Контрол\n**Срок:** 10 дни\n:::\n::: каре Специфика\nТекст.\n:::\n{{vkluchi: glavi/dop.md}}\n' > ch2.md
check "chapter 2" "версия 1" "$(z doc write "$O" tp/glava-02 ch2.md --expect 0)"
out="$(z tp assemble "$O" full.docx)"
check "full images" "1" "$(echo "$out" | field images)"
check "full tables" "4" "$(echo "$out" | field tables)"
check "full zip" "0" "$(unzip -tq full.docx > /dev/null; echo $?)"
mkdir full && (cd full && unzip -q ../full.docx)
bad=0
while IFS= read -r -d '' f; do
  xmllint --noout "$f" || bad=$((bad+1))
done < <(find full -type f \( -name '*.xml' -o -name '*.rels' \) -print0)
check "full xml parts well formed" "0" "$bad"
check "full media" "full/word/media/zmo001.png" "$(ls full/word/media/*)"
check "full python-docx" "pictures 1 tables 5 sections 3" "$(/usr/bin/python3 - full.docx <<'PY'
import sys, docx
d = docx.Document(sys.argv[1])
print("pictures %d tables %d sections %d" % (len(d.inline_shapes), len(d.tables), len(d.sections)))
PY
)"
check "other template" "Шаблонът не е .docx." "$(z tp assemble "$O" out2.docx --template map.md)"
# A template without the cover styles takes the other frame: the same
# package checks, the header's placeholders filled and our list numbering.
/usr/bin/python3 - v4tpl.docx <<'PY'
import sys, docx
d = docx.Document()
d.sections[0].header.paragraphs[0].text = "{{ОБЕКТ}} / {{ЗАГЛАВИЕ}}"
d.save(sys.argv[1])
PY
out="$(z tp assemble "$O" v4.docx --template v4tpl.docx)"
check "v4 images" "1" "$(echo "$out" | field images)"
check "v4 tables" "2" "$(echo "$out" | field tables)"
check "v4 zip" "0" "$(unzip -tq v4.docx > /dev/null; echo $?)"
mkdir v4 && (cd v4 && unzip -q ../v4.docx)
bad=0
while IFS= read -r -d '' f; do
  xmllint --noout "$f" || bad=$((bad+1))
done < <(find v4 -type f \( -name '*.xml' -o -name '*.rels' \) -print0)
check "v4 xml parts well formed" "0" "$bad"
check "v4 python-docx" "pictures 1 tables 4 header Тест / ПРЕДЛОЖЕНИЕ ЗА ИЗПЪЛНЕНИЕ НА ПОРЪЧКАТА lists 9001" "$(/usr/bin/python3 - v4.docx <<'PY'
import sys, docx
d = docx.Document(sys.argv[1])
ns = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"
ids = sorted({e.get(ns + "val") for e in d.element.body.iter(ns + "numId")})
print("pictures %d tables %d header %s lists %s" % (len(d.inline_shapes), len(d.tables),
      d.sections[0].header.paragraphs[0].text, " ".join(ids)))
PY
)"
finish
