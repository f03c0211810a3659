#!/usr/bin/python3
"""Writes the seed inputs of the fuzz targets (fuzz/seeds/…). Parts are
stored uncompressed, so that mutations reach the XML directly."""
import glob
import os
import re
import shutil
import struct
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
S = ('xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
     'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"')


def package(path, parts, method=zipfile.ZIP_STORED):
    with zipfile.ZipFile(path, "w", method) as z:
        for name, text in parts.items():
            z.writestr(name, text)


def docx_parts():
    body = ('<w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr><w:r><w:t>Обхват</w:t></w:r></w:p>'
            '<w:p><w:pPr><w:numPr><w:ilvl w:val="1"/><w:numId w:val="1"/></w:numPr></w:pPr>'
            '<w:r><w:t>Изкоп</w:t><w:br/><w:tab/><w:txbxContent><w:p><w:r><w:t>кутия</w:t></w:r></w:p>'
            '</w:txbxContent></w:r></w:p>'
            '<w:tbl><w:tr><w:tc><w:p><w:r><w:t>a</w:t></w:r></w:p></w:tc><w:tc><w:p/></w:tc></w:tr></w:tbl>'
            '<w:p><w:pPr><w:pStyle w:val="L"/></w:pPr><w:r><w:t>по стил</w:t></w:r></w:p>')
    numbering = ('<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:start w:val="3"/>'
                 '<w:numFmt w:val="upperRoman"/><w:lvlText w:val="%1."/></w:lvl><w:lvl w:ilvl="1">'
                 '<w:numFmt w:val="bulgarianLower"/><w:lvlText w:val="%1.%2)"/></w:lvl></w:abstractNum>'
                 '<w:num w:numId="1"><w:abstractNumId w:val="0"/><w:lvlOverride w:ilvl="0">'
                 '<w:startOverride w:val="4"/></w:lvlOverride></w:num>')
    styles = ('<w:style w:styleId="L"><w:name w:val="heading 2"/><w:basedOn w:val="M"/></w:style>'
              '<w:style w:styleId="M"><w:pPr><w:numPr><w:numId w:val="1"/></w:numPr></w:pPr></w:style>')
    return {
        "[Content_Types].xml": "<Types/>",
        "word/document.xml": f'<w:document {W}><w:body>{body}</w:body></w:document>',
        "word/numbering.xml": f'<w:numbering {W}>{numbering}</w:numbering>',
        "word/styles.xml": f'<w:styles {W}>{styles}</w:styles>',
    }


def xlsx_parts():
    sheet = ('<row r="2"><c r="A2" t="s"><v>0</v></c><c r="C2" s="1"><v>45292.5</v></c>'
             '<c r="D2" t="b"><v>1</v></c><c r="E2" t="inlineStr"><is><t>в</t></is></c>'
             '<c r="XFD2" s="2"><v>0.30000000000000004</v></c></row>'
             '<row r="5"><c><v>1e20</v></c><c r="B5" t="e"><v>#N/A</v></c></row>')
    styles = ('<numFmts><numFmt numFmtId="164" formatCode="[Red]dd.mm.yyyy hh:mm"/></numFmts>'
              '<fills><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="solid">'
              '<fgColor rgb="FFFFFF00"/></patternFill></fill></fills>'
              '<cellXfs><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="0" fillId="1"/></cellXfs>')
    return {
        "xl/workbook.xml": f'<workbook {S}><sheets><sheet name="Смета" r:id="rId1"/>'
                           f'<sheet name="Празен" r:id="rId9"/></sheets></workbook>',
        "xl/_rels/workbook.xml.rels": '<Relationships><Relationship Id="rId1" '
                                      'Target="worksheets/sheet1.xml"/></Relationships>',
        "xl/sharedStrings.xml": f'<sst {S}><si><t>Изкоп</t><rPh><t>x</t></rPh></si><si/></sst>',
        "xl/styles.xml": f'<styleSheet {S}>{styles}</styleSheet>',
        "xl/worksheets/sheet1.xml": f'<worksheet {S}><sheetData>{sheet}</sheetData></worksheet>',
    }


def g5xlsx_parts():
    """A schedule sheet: a header, section titles in the № column, a total
    row, indents, bold, dates, links and a quantity format."""
    def t(ref, text, s=0):
        return f'<c r="{ref}" t="inlineStr" s="{s}"><is><t xml:space="preserve">{text}</t></is></c>'
    rows = [
        f'<row r="1">{t("A1", "№")}{t("B1", "Описание")}{t("C1", "Дни")}{t("D1", "Връзки")}'
        f'{t("E1", "Количество")}{t("F1", "Начало")}{t("G1", "Край")}</row>',
        f'<row r="2">{t("A2", "2. Земни работи дни 5–12")}</row>',
        f'<row r="3"><c r="A3"><v>1</v></c>{t("B3", "  Изкоп", 3)}<c r="C3"><v>3</v></c>'
        f'<c r="E3" s="2"><v>12.5</v></c><c r="F3" s="1"><v>45352.333333333336</v></c>'
        f'<c r="G3" s="1"><v>45361.708333333336</v></c></row>',
        f'<row r="4"><c r="A4"><v>2</v></c>{t("B4", "    Насип", 4)}<c r="C4"><v>0</v></c>'
        f'<c r="D4"><v>1.0</v></c></row>',
        f'<row r="5">{t("A5", "ОБЩО")}</row>',
        f'<row r="6"><c r="A6"><v>3</v></c>{t("B6", "Покрив")}{t("D6", "2FS+1; 1НН-2 седмици; x")}</row>',
    ]
    styles = ('<numFmts><numFmt numFmtId="164" formatCode="#,##0.00"/></numFmts>'
              '<fonts><font/><font><b/></font></fonts>'
              '<cellXfs><xf/><xf numFmtId="22"/><xf numFmtId="164"/><xf fontId="1"/>'
              '<xf><alignment indent="1"/></xf></cellXfs>')
    return {
        "xl/workbook.xml": f'<workbook {S}><workbookPr date1904="false"/><bookViews>'
                           f'<workbookView activeTab="1"/></bookViews><sheets><sheet name="Празен" r:id="rId2"/>'
                           f'<sheet name="График" r:id="rId1"/></sheets></workbook>',
        "xl/_rels/workbook.xml.rels": '<Relationships><Relationship Id="rId1" Target="/xl/worksheets/sheet1.xml"/>'
                                      '<Relationship Id="rId2" Target="worksheets/sheet2.xml"/></Relationships>',
        "xl/styles.xml": f'<styleSheet {S}>{styles}</styleSheet>',
        "xl/worksheets/sheet1.xml": f'<worksheet {S}><sheetData>{"".join(rows)}</sheetData></worksheet>',
        "xl/worksheets/sheet2.xml": f'<worksheet {S}><sheetData><row><c><v>1</v></c></row></sheetData></worksheet>',
    }


def p5docx_parts():
    ns = (W + ' xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"'
          ' xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"'
          ' xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
          ' xmlns:v="urn:schemas-microsoft-com:vml"'
          ' xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006"')
    picture = ('<w:r><w:drawing><wp:inline><wp:docPr id="1" name="p" descr="кран" title="б"/><a:graphic>'
               '<a:graphicData><a:blip r:embed="rId1"/></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>')
    body = ('<w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr><w:r><w:t>Увод</w:t></w:r></w:p>'
            '<w:p><w:r><w:rPr><w:color w:val="FF0000"/></w:rPr><w:t>[ОБЕКТ 2]</w:t></w:r>' + picture + '</w:p>'
            '<w:sdt><w:sdtContent><w:tbl><w:tr><w:tc><w:p><w:r><w:instrText> TOC </w:instrText></w:r></w:p>'
            '</w:tc></w:tr></w:tbl></w:sdtContent></w:sdt>'
            '<w:p><w:r><mc:AlternateContent><mc:Choice><w:txbxContent><w:p><w:r><w:t>кутия</w:t></w:r></w:p>'
            '</w:txbxContent></mc:Choice><mc:Fallback><w:txbxContent><w:p/></w:txbxContent></mc:Fallback>'
            '</mc:AlternateContent></w:r></w:p>')
    rels = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Target="media/image1.png"/></Relationships>')
    return {
        "[Content_Types].xml": "<Types/>",
        "word/document.xml": f'<w:document {ns}><w:body>{body}</w:body></w:document>',
        "word/_rels/document.xml.rels": rels,
        "word/header1.xml": f'<w:hdr {ns}><w:p><w:r><w:t>гр. Сливен</w:t></w:r></w:p>'
                            f'<w:p><w:r><w:pict><v:imagedata r:id="rId1"/></w:pict></w:r></w:p></w:hdr>',
        "word/_rels/header1.xml.rels": rels,
        "word/footnotes.xml": f'<w:footnotes {ns}><w:footnote><w:p><w:r><w:t>бележка</w:t></w:r></w:p>'
                              f'</w:footnote></w:footnotes>',
        "word/media/image1.png": "PNG",
        "docProps/core.xml": '<cp:coreProperties xmlns:cp="c" xmlns:dc="d"><dc:title>Стар</dc:title>'
                             '</cp:coreProperties>',
        "docProps/app.xml": '<Properties><Company>Фирма</Company></Properties>',
    }


def p5docx_seeds():
    folder = os.path.join(HERE, "seeds", "p5docx")
    os.makedirs(folder, exist_ok=True)
    package(os.path.join(folder, "proposal.docx"), p5docx_parts())
    package(os.path.join(folder, "deflated.docx"), p5docx_parts(), zipfile.ZIP_DEFLATED)


def nested(levels, inner):
    return "<a>" * levels + inner + "</a>" * levels


def hostile_seeds():
    """Packages that overflowed or exhausted the readers: text nested 100 000
    levels deep (deflated, and a stored one just past the depth limit that
    mutations reach directly), a body that inflates past its declared size,
    and one long shared string in 12 000 cells."""
    def workbook(sheet, strings=None):
        parts = dict(xlsx_parts())
        del parts["xl/styles.xml"]
        parts["xl/worksheets/sheet1.xml"] = f'<worksheet {S}><sheetData>{sheet}</sheetData></worksheet>'
        parts["xl/sharedStrings.xml"] = f'<sst {S}>{strings or ""}</sst>'
        return parts

    def body_with(text):
        parts = dict(docx_parts())
        parts["word/document.xml"] = (f'<w:document {W}><w:body><w:p><w:r><w:t>{text}</w:t></w:r></w:p>'
                                      f'</w:body></w:document>')
        return parts

    shared = '<row r="1"><c r="A1" t="s"><v>0</v></c></row>'
    def inline(text):
        return f'<row r="1"><c r="A1" t="inlineStr"><is><t>{text}</t></is></c></row>'
    deep, past = nested(100000, "x"), nested(300, "x")
    many = "".join(f'<row r="{r}"><c r="A{r}" t="s"><v>0</v></c></row>' for r in range(1, 12001))
    books = {
        "deep-shared.xlsx": (workbook(shared, f"<si><t>{deep}</t></si>"), zipfile.ZIP_DEFLATED),
        "deep-inline.xlsx": (workbook(inline(deep)), zipfile.ZIP_DEFLATED),
        "past-depth.xlsx": (workbook(inline(past)), zipfile.ZIP_STORED),
        "shared-12000.xlsx": (workbook(many, "<si><t>" + "ш" * (512 * 1024) + "</t></si>"),
                              zipfile.ZIP_DEFLATED),
    }
    for target in ("xlsx", "xf", "g5xlsx"):
        folder = os.path.join(HERE, "seeds", target)
        for name, (parts, method) in books.items():
            # The schedule reader takes some 20 s over the long shared string,
            # past the fuzz run's time-out per input.
            if target != "g5xlsx" or name != "shared-12000.xlsx":
                package(os.path.join(folder, name), parts, method)
    documents = {
        "deep.docx": (body_with(deep), zipfile.ZIP_DEFLATED),
        "past-depth.docx": (body_with(past), zipfile.ZIP_STORED),
    }
    for target in ("zip", "p5docx"):
        folder = os.path.join(HERE, "seeds", target)
        for name, (parts, method) in documents.items():
            package(os.path.join(folder, name), parts, method)
    # The body's headers declare 1 000 bytes of what inflates to far more.
    path = os.path.join(HERE, "seeds", "zip", "declared-short.docx")
    parts = body_with("Ред. " * 20000)
    package(path, parts, zipfile.ZIP_DEFLATED)
    data = bytearray(open(path, "rb").read())
    name = b"word/document.xml"
    at = 0
    while True:
        at = data.find(b"PK\x03\x04", at)
        if at < 0:
            break
        if data[at + 30:at + 30 + len(name)] == name:
            data[at + 22:at + 26] = (1000).to_bytes(4, "little")
        at += 4
    at = 0
    while True:
        at = data.find(b"PK\x01\x02", at)
        if at < 0:
            break
        if data[at + 46:at + 46 + len(name)] == name:
            data[at + 24:at + 28] = (1000).to_bytes(4, "little")
        at += 4
    with open(path, "wb") as f:
        f.write(data)


def relationships(*rels):
    body = "".join(f'<Relationship Id="{i}" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
                   f'relationships/{t}" Target="{target}"/>' for i, t, target in rels)
    return f'<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">{body}</Relationships>'


def package_seeds():
    """Packages whose parts are found through their relationships (under
    other names, one with a stray byte after the archive), and parts that
    carry a DOCTYPE with entities."""
    doc = docx_parts()
    docx = {
        "_rels/.rels": relationships(("rId1", "officeDocument", "/word/main.xml")),
        "word/main.xml": doc["word/document.xml"],
        "word/_rels/main.xml.rels": relationships(("rId1", "styles", "look.xml"),
                                                  ("rId2", "numbering", "../lists/n%C3%BC.xml")),
        "word/look.xml": doc["word/styles.xml"],
        "lists/nü.xml": doc["word/numbering.xml"],
    }
    zips = os.path.join(HERE, "seeds", "zip")
    path = os.path.join(zips, "relationships.docx")
    package(path, docx)
    with open(path, "ab") as f:
        f.write(b"\n")
    dtd = '<!DOCTYPE r [<!ENTITY e ""><!ENTITY f "&e;&e;&e;&e;"><!ENTITY g "&f;&f;&f;&f;">]>'
    doctype = dict(doc)
    doctype["word/document.xml"] = dtd + doc["word/document.xml"].replace("Обхват", "Обхват&g;")
    package(os.path.join(zips, "doctype.docx"), doctype)

    book = xlsx_parts()
    xlsx = {
        "_rels/.rels": relationships(("rId1", "officeDocument", "data/book.xml")),
        "data/book.xml": book["xl/workbook.xml"],
        "data/_rels/book.xml.rels": relationships(("rId1", "worksheet", "sheets/a.xml"),
                                                  ("rId2", "sharedStrings", "/strings.xml"),
                                                  ("rId3", "styles", "../look.xml")),
        "strings.xml": book["xl/sharedStrings.xml"],
        "look.xml": book["xl/styles.xml"],
        "data/sheets/a.xml": book["xl/worksheets/sheet1.xml"],
    }
    doctype = dict(book)
    doctype["xl/sharedStrings.xml"] = dtd + book["xl/sharedStrings.xml"].replace("Изкоп", "Изкоп&g;")
    for target in ("xlsx", "xf"):
        folder = os.path.join(HERE, "seeds", target)
        package(os.path.join(folder, "relationships.xlsx"), xlsx)
        package(os.path.join(folder, "doctype.xlsx"), doctype)


def xl_seeds():
    """The workbook engine's reader: a package with every kind of cell,
    shared formulas, styles and a chart sheet; addresses past the sheet's
    end; and the same sheets as bare sheet parts."""
    sheet = ('<cols><col min="2" max="16384" width="9.5"/></cols><sheetData>'
             '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><r><t>в</t></r>'
             '<rPh><t>x</t></rPh></is></c><c r="C1" t="b"><v>1</v></c><c r="D1" t="e"><v>#N/A</v></c>'
             '<c r="E1" s="1"><v>45292.5</v></c><c s="2"><v>1e20</v></c><c r="g1"><v>x</v></c></row>'
             '<row r="2"><c r="A7"><v>2</v></c><c r="B2"><f t="shared" si="0" ref="B2:B4">A2*2</f><v>4</v></c>'
             '<c r="C2"><f t="shared" si="1"/><v>1</v></c></row>'
             '<row><c r="B3"><f t="shared" si="0"/></c><c r="C3"><f t="shared" si="1">B3+1</f></c>'
             '<c r="D3"><f>SUM(A1:A3)</f><v>3</v></c></row>'
             '</sheetData><mergeCells><mergeCell ref="A1:B1"/></mergeCells>')
    outside = ('<sheetData><row r="1"><c r="A1"><v>1</v></c></row><row r="2000000000"><c><v>2</v></c></row>'
               '<row r="3"><c r="ZZZZZZZ3"><v>3</v></c></row></sheetData>')
    styles = ('<numFmts><numFmt numFmtId="164" formatCode="[Red]dd.mm.yy &quot;d&quot;"/></numFmts>'
              '<cellXfs><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="4"/></cellXfs>')
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    parts = {
        "xl/workbook.xml": f'<workbook {S}><sheets><sheet name="Смета" r:id="rId1"/>'
                           f'<sheet name="Вън" r:id="rId2" state="veryHidden"/>'
                           f'<sheet name="Диаграма" r:id="rId3"/><sheet name="Няма" r:id="rId9"/></sheets></workbook>',
        "xl/_rels/workbook.xml.rels": '<Relationships>'
                                      f'<Relationship Id="rId1" Type="{rel}worksheet" Target="worksheets/sheet1.xml"/>'
                                      f'<Relationship Id="rId2" Type="{rel}worksheet" Target="/xl/worksheets/s2.xml"/>'
                                      f'<Relationship Id="rId3" Type="{rel}chartsheet" Target="chartsheets/c1.xml"/>'
                                      '</Relationships>',
        "xl/sharedStrings.xml": f'<sst {S}><si><r><t>Из</t></r><r><t>коп</t></r><rPh><t>ф</t></rPh></si></sst>',
        "xl/styles.xml": f'<styleSheet {S}>{styles}</styleSheet>',
        "xl/worksheets/sheet1.xml": f'<worksheet {S}>{sheet}</worksheet>',
        "xl/worksheets/s2.xml": f'<worksheet {S}>{outside}</worksheet>',
    }
    books = os.path.join(HERE, "seeds", "xlbook")
    os.makedirs(books, exist_ok=True)
    package(os.path.join(books, "cells.xlsx"), parts)
    package(os.path.join(books, "deflated.xlsx"), parts, zipfile.ZIP_DEFLATED)
    sheets = os.path.join(HERE, "seeds", "xlsheet")
    os.makedirs(sheets, exist_ok=True)
    for name, body in (("cells.xml", sheet), ("outside.xml", outside)):
        with open(os.path.join(sheets, name), "w", encoding="utf-8") as f:
            f.write(f'<worksheet {S}>{body}</worksheet>')


TESTS = os.path.join(HERE, "..", "tests")
LITERAL = re.compile(r'QStringLiteral\(((?:\s*"(?:[^"\\]|\\.)*")+)\s*\)')
PIECE = re.compile(r'"((?:[^"\\]|\\.)*)"')
ESCAPES = {"n": "\n", "t": "\t", "r": "\r", '"': '"', "\\": "\\", "'": "'", "0": "\0"}


def unescape(piece):
    out, i = [], 0
    while i < len(piece):
        c = piece[i]
        if c == "\\" and i + 1 < len(piece):
            n = piece[i + 1]
            if n == "x":
                m = re.match(r"[0-9a-fA-F]{1,2}", piece[i + 2:])
                out.append(chr(int(m.group(0), 16)))
                i += 2 + len(m.group(0))
                continue
            if n == "u":
                out.append(chr(int(piece[i + 2:i + 6], 16)))
                i += 6
                continue
            out.append(ESCAPES.get(n, n))
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out)


def unescape_bytes(piece):
    """A C string literal's bytes: its text in UTF-8, "\\xHH" as the byte."""
    out, i = b"", 0
    while i < len(piece):
        m = re.match(r"\\x([0-9a-fA-F]{1,2})", piece[i:])
        if m:
            out += bytes([int(m.group(1), 16)])
            i += len(m.group(0))
            continue
        j = piece.find("\\x", i + 1)
        j = len(piece) if j < 0 else j
        out += unescape(piece[i:j]).encode("utf-8")
        i = j
    return out


def test_byte_literals(pattern):
    """Every run of adjacent string literals in the tests' sources, as bytes."""
    runs = []
    for path in sorted(glob.glob(os.path.join(TESTS, pattern))):
        source = open(path, encoding="utf-8").read()
        for m in re.finditer(r'(?:"(?:[^"\\]|\\.)*"\s*)+', source):
            run = b"".join(unescape_bytes(p) for p in PIECE.findall(m.group(0)))
            if run not in runs:
                runs.append(run)
    return runs


def test_literals(pattern):
    """The texts of the QStringLiteral calls in the tests' sources that match
    the pattern, adjacent pieces joined, in file order."""
    texts = []
    for path in sorted(glob.glob(os.path.join(TESTS, pattern))):
        source = open(path, encoding="utf-8").read()
        for m in LITERAL.finditer(source):
            text = "".join(unescape(p) for p in PIECE.findall(m.group(1)))
            if text not in texts:
                texts.append(text)
    return texts


def write_seeds(target, texts, fixtures=()):
    folder = os.path.join(HERE, "seeds", target)
    os.makedirs(folder, exist_ok=True)
    for i, text in enumerate(texts):
        with open(os.path.join(folder, f"test-{i + 1:02}.txt"), "w", encoding="utf-8", newline="") as f:
            f.write(text)
    for path in fixtures:
        shutil.copyfile(os.path.join(TESTS, path), os.path.join(folder, os.path.basename(path)))


def text_seeds():
    """The texts of the text forms and languages as their tests write them:
    the tests' fixture files where there are some, and the tests' literal
    texts that carry the form's marks (many are pieces of a whole text)."""
    def lines(pattern, *marks, longest=4000):
        return [t for t in test_literals(pattern)
                if len(t) <= longest and any(m in t for m in marks)]
    write_seeds("xlformula", [t for t in lines("xl/tst_*.cpp", "(", "=", longest=300) if "\n" not in t][:60])
    write_seeds("xltext", lines("xl/tst_*.cpp", "## Лист:", " | "))
    write_seeds("kstemplate", lines("kol/tst_ks*.cpp", "СМЕТКА", "РЕД", "ОТ ", "СУМА", "[")[:80],
                ["kol/data/estimate-template.txt", "kol/data/estimate-template.formatted.txt"])
    write_seeds("ksbook", [], ["kol/data/structural-book.md", "kol/data/architecture-book.md",
                               "kol/data/timber-book.md", "kol/steel/steel-book.md"])
    write_seeds("vik", lines("vik/tst_viktext.cpp", "\n"), ["vik/text/staged.md", "vik/text/routes.md",
                                                          "vik/text/empty.md", "vik/finished-book.md"])
    write_seeds("akt", lines("akt/tst_acttext.cpp", "\n"))
    write_seeds("det", [], [os.path.relpath(p, TESTS) for p in sorted(glob.glob(os.path.join(TESTS, "det/corpus/*.txt")))])
    write_seeds("sgl", lines("sgl/tst_*.cpp", "# Сглобка", "## Лист", "### Изрезка", "Чертеж:"))
    write_seeds("fak", lines("fak/tst_register*.cpp", "\n", "|"))
    write_seeds("raz", lines("raz/tst_plantext.cpp", "\n", "|"))
    write_seeds("rebar", [t for t in lines("kol/tst_*.cpp", "N1", "N8", "Ф", "ø", "x") if len(t) < 80 and "\n" not in t
                          and re.search(r"\d", t)][:60])
    write_seeds("steellabel", [t for t in lines("kol/tst_steel*.cpp", "HEA", "IPE", "НЕА", "PL", "M1", "□", "UPN", "L ")
                               if len(t) < 200][:60])
    folder = os.path.join(HERE, "seeds", "csv")
    os.makedirs(folder, exist_ok=True)
    tables = [b for b in test_byte_literals("formats/tst_docreader.cpp")
              if b"\n" in b and any(c in b for c in (b";", b",", b"\t"))]
    for i, table in enumerate(tables):
        with open(os.path.join(folder, f"test-{i + 1:02}.csv"), "wb") as f:
            f.write(table)


def cfb(streams):
    """A compound file of 512-byte sectors holding the streams in the FAT,
    as the format tests' writer lays it out."""
    ss = 512
    body, fat, starts = b"", [], []

    def place(data):
        nonlocal body
        first = len(fat)
        n = max(1, (len(data) + ss - 1) // ss)
        fat.extend(first + i + 1 if i + 1 < n else 0xFFFFFFFE for i in range(n))
        body += data.ljust(n * ss, b"\0")
        return first

    for _, data in streams:
        starts.append(place(data))
    names = ["Root Entry"] + [name for name, _ in streams]
    directory = b""
    for i, name in enumerate(names):
        e = bytearray(128)
        encoded = name.encode("utf-16-le")
        e[:len(encoded)] = encoded
        struct.pack_into("<H", e, 64, len(encoded) + 2)
        e[66] = 5 if i == 0 else 2
        right = i + 1 if 0 < i < len(names) - 1 else 0xFFFFFFFF
        struct.pack_into("<III", e, 68, 0xFFFFFFFF, right, 1 if i == 0 and len(names) > 1 else 0xFFFFFFFF)
        struct.pack_into("<II", e, 116, 0xFFFFFFFE if i == 0 else starts[i - 1],
                         0 if i == 0 else len(streams[i - 1][1]))
        directory += bytes(e)
    dir_start = place(directory)
    per_fat = ss // 4
    fat_count = 1
    while len(fat) + fat_count > fat_count * per_fat:
        fat_count += 1
    fat_sectors = list(range(len(fat), len(fat) + fat_count))
    fat.extend([0xFFFFFFFD] * fat_count)
    fat_bytes = b"".join(struct.pack("<I", v) for v in fat).ljust(fat_count * ss, b"\xff")
    header = bytearray(ss)
    header[:8] = bytes.fromhex("D0CF11E0A1B11AE1")
    struct.pack_into("<HHHHH", header, 24, 0x3E, 3, 0xFFFE, 9, 6)
    struct.pack_into("<II", header, 44, fat_count, dir_start)
    struct.pack_into("<I", header, 56, 0)
    struct.pack_into("<I", header, 60, 0xFFFFFFFE)
    struct.pack_into("<I", header, 68, 0xFFFFFFFE)
    for i in range(109):
        struct.pack_into("<I", header, 76 + 4 * i, fat_sectors[i] if i < len(fat_sectors) else 0xFFFFFFFF)
    return bytes(header) + body + fat_bytes


def word97(flags=0x0200, ident=0xA5EC, nfib=193):
    """The Word 97 document of the format tests: a UTF-16 piece "Оферта\r"
    and a compressed piece holding a one-row table."""
    word = bytearray(3000)
    struct.pack_into("<HH", word, 0, ident, nfib)
    struct.pack_into("<H", word, 10, flags)
    struct.pack_into("<I", word, 76, 12)
    first = "Оферта\r".encode("utf-16-le")
    word[1024:1024 + len(first)] = first
    word[2048:2053] = b"a\x07b\x07\x07"
    plc = bytearray(28)
    struct.pack_into("<III", plc, 0, 0, 7, 12)
    struct.pack_into("<I", plc, 14, 1024)
    struct.pack_into("<I", plc, 22, (2048 << 1) | 0x40000000)
    table = b"\x02" + struct.pack("<I", 28) + bytes(plc)
    struct.pack_into("<II", word, 418, 0, len(table))
    return bytes(word), table


def biff8(cells):
    """The workbook of the format tests: globals with two XFs (general, a
    date format), the worksheet "Сметка" holding the cells and a chart sheet."""
    def record(kind, payload):
        return struct.pack("<HH", kind, len(payload)) + payload

    def wide(text):
        return text.encode("utf-16-le")

    def string(text):
        return struct.pack("<H", len(text)) + b"\x01" + wide(text)

    def bof(kind):
        return record(0x0809, struct.pack("<HH", 0x0600, kind) + bytes(12))

    def sheet_record(offset, kind, name):
        return record(0x0085, struct.pack("<I", offset) + bytes([0, kind, len(name), 1]) + wide(name))

    head = bof(0x0005) + record(0x00E0, bytes(20)) + record(0x00E0, struct.pack("<HH", 0, 14) + bytes(16))
    sst = record(0x00FC, struct.pack("<II", 1, 1) + string("Цена"))
    size = len(head) + len(sheet_record(0, 0, "Сметка")) + len(sheet_record(0, 2, "Графи")) + len(sst) + 4
    sheet = bof(0x0010) + cells + record(0x000A, b"")
    chart = bof(0x0020) + record(0x0204, struct.pack("<HHH", 0, 0, 0) + string("x")) + record(0x000A, b"")
    return (head + sheet_record(size, 0, "Сметка") + sheet_record(size + len(sheet), 2, "Графи")
            + sst + record(0x000A, b"") + sheet + chart)


def legacy_seeds():
    """The Word 97 streams (WordDocument, "\0TABLE\0", 1Table) and the BIFF8
    Workbook streams of the format tests, as the targets take them."""
    docs = os.path.join(HERE, "seeds", "doc")
    os.makedirs(docs, exist_ok=True)
    for name, args in (("pieces", ()), ("password", (0x0300,)), ("word95", (0, 0xA5DC, 104))):
        word, table = word97(*args)
        with open(os.path.join(docs, name + ".bin"), "wb") as f:
            f.write(word + b"\0TABLE\0" + table)

    def record(kind, payload):
        return struct.pack("<HH", kind, len(payload)) + payload

    def cell(row, col, xf=0):
        return struct.pack("<HHH", row, col, xf)
    label = "Бетон\nC20/25"
    books = {
        "cells": record(0x00FD, cell(0, 0) + struct.pack("<I", 0))
        + record(0x0204, cell(1, 0) + struct.pack("<H", len(label)) + b"\x01" + label.encode("utf-16-le"))
        + record(0x0203, cell(2, 1, 1) + struct.pack("<d", 45000.5))
        + record(0x027E, cell(3, 2) + struct.pack("<I", (1234 << 2) | 2))
        + record(0x00BD, cell(4, 0) + struct.pack("<HI", 0, (5 << 2) | 2) + struct.pack("<HI", 0, 3 << 2)
                 + struct.pack("<H", 1))
        + record(0x0006, cell(5, 0) + struct.pack("<d", 7.5) + bytes(8)),
        "far-row": record(0x0203, cell(0, 0) + struct.pack("<d", -7)) + record(0x0203, cell(60000, 0) + struct.pack("<d", 1)),
    }
    xls = os.path.join(HERE, "seeds", "xls")
    os.makedirs(xls, exist_ok=True)
    for name, cells in books.items():
        with open(os.path.join(xls, name + ".bin"), "wb") as f:
            f.write(biff8(cells))


def main():
    zips = os.path.join(HERE, "seeds", "zip")
    sheets = os.path.join(HERE, "seeds", "xlsx")
    os.makedirs(zips, exist_ok=True)
    os.makedirs(sheets, exist_ok=True)
    package(os.path.join(zips, "body.docx"), docx_parts())
    package(os.path.join(zips, "deflated.docx"), docx_parts(), zipfile.ZIP_DEFLATED)
    package(os.path.join(zips, "empty.zip"), {})
    with zipfile.ZipFile(os.path.join(zips, "zip64.zip"), "w", zipfile.ZIP_STORED) as z:
        with z.open("word/document.xml", "w", force_zip64=True) as f:
            f.write(docx_parts()["word/document.xml"].encode())
    package(os.path.join(sheets, "cells.xlsx"), xlsx_parts())
    package(os.path.join(sheets, "deflated.xlsx"), xlsx_parts(), zipfile.ZIP_DEFLATED)
    schedules = os.path.join(HERE, "seeds", "g5xlsx")
    os.makedirs(schedules, exist_ok=True)
    package(os.path.join(schedules, "cells.xlsx"), xlsx_parts())
    package(os.path.join(schedules, "schedule.xlsx"), g5xlsx_parts())
    p5docx_seeds()
    hostile_seeds()
    package_seeds()
    xl_seeds()
    text_seeds()
    legacy_seeds()


if __name__ == "__main__":
    main()
