#!/usr/bin/python3
"""Writes the assignment files of the engineering tests into the folder given:
zadanie.docx made by python-docx, whose list numbers live only in a
hand-written word/numbering.xml (the paragraphs hold no number text), and
zadanie-2.docx, the same with one paragraph changed."""
import os
import sys
import zipfile

import docx
from docx.oxml import OxmlElement
from docx.oxml.ns import qn

W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'

# 1: headings "3." and "3.2." (levels start at 3 and 2); 2: bullets in the
# symbol font; 3: items "1." with Bulgarian letters "а)" below them.
NUMBERING = f"""<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:numbering {W}>
<w:abstractNum w:abstractNumId="0">
<w:lvl w:ilvl="0"><w:start w:val="3"/><w:numFmt w:val="decimal"/><w:lvlText w:val="%1."/></w:lvl>
<w:lvl w:ilvl="1"><w:start w:val="2"/><w:numFmt w:val="decimal"/><w:lvlText w:val="%1.%2."/></w:lvl>
</w:abstractNum>
<w:abstractNum w:abstractNumId="1">
<w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="bullet"/><w:lvlText w:val="\uf0b7"/>
<w:rPr><w:rFonts w:ascii="Symbol" w:hAnsi="Symbol" w:hint="default"/></w:rPr></w:lvl>
</w:abstractNum>
<w:abstractNum w:abstractNumId="2">
<w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="decimal"/><w:lvlText w:val="%1."/></w:lvl>
<w:lvl w:ilvl="1"><w:start w:val="1"/><w:numFmt w:val="bulgarianLower"/><w:lvlText w:val="%2)"/></w:lvl>
</w:abstractNum>
<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>
<w:num w:numId="2"><w:abstractNumId w:val="1"/></w:num>
<w:num w:numId="3"><w:abstractNumId w:val="2"/></w:num>
</w:numbering>
"""


def numbered(paragraph, num_id, level):
    props = paragraph._p.get_or_add_pPr()
    num_pr = OxmlElement("w:numPr")
    ilvl = OxmlElement("w:ilvl")
    ilvl.set(qn("w:val"), str(level))
    num = OxmlElement("w:numId")
    num.set(qn("w:val"), str(num_id))
    num_pr.append(ilvl)
    num_pr.append(num)
    props.append(num_pr)


def assignment(path, schedule_line):
    d = docx.Document()
    numbered(d.add_paragraph("Технически изисквания", style="Heading 1"), 1, 0)
    numbered(d.add_paragraph("Изисквания към изпълнението", style="Heading 2"), 1, 1)
    d.add_paragraph("Изпълнителят осигурява достъп до обекта съгласно Приложение № 3.")
    numbered(d.add_paragraph("първо изискване"), 2, 0)
    numbered(d.add_paragraph("второ изискване"), 2, 0)
    numbered(d.add_paragraph("Доставка на оборудването;"), 3, 0)
    numbered(d.add_paragraph("монтаж на оборудването"), 3, 1)
    d.add_paragraph(schedule_line)
    row = d.add_table(rows=1, cols=3).rows[0]
    for cell, text in zip(row.cells, ["Изкоп", "м3", "120"]):
        cell.text = text
    d.save(path)
    # The numbering definitions are replaced by the ones above.
    with zipfile.ZipFile(path) as z:
        entries = [(i, z.read(i.filename)) for i in z.infolist()]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for info, data in entries:
            if info.filename == "word/numbering.xml":
                data = NUMBERING.encode("utf-8")
            z.writestr(info, data)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    assignment(os.path.join(out, "zadanie.docx"), "Сроковете са по график.")
    assignment(os.path.join(out, "zadanie-2.docx"), "Сроковете са по линейния график.")


if __name__ == "__main__":
    main()
