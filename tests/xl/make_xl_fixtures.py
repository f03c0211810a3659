#!/usr/bin/python3
"""Writes the workbook files of the workbook reader's tests into the folder
given: books made by openpyxl, packages written part by part for what
openpyxl does not write (shared formulas, phonetic runs, custom number
format ids, odd cell references), a .csv, and hostile packages."""
import os
import sys
import zipfile

import openpyxl

NS = ('xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
      'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"')
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet"


def package(path, sheets, shared=None, styles=None, extra=None, method=zipfile.ZIP_DEFLATED):
    """sheets: list of (name, sheet xml body or None for a missing part, state)."""
    listed, rels, parts = [], [], {}
    for i, (name, body, state) in enumerate(sheets, 1):
        attr = f' state="{state}"' if state else ""
        listed.append(f'<sheet name="{name}" sheetId="{i}" r:id="rId{i}"{attr}/>')
        rels.append(f'<Relationship Id="rId{i}" Type="{REL}" Target="worksheets/sheet{i}.xml"/>')
        if body is not None:
            parts[f"xl/worksheets/sheet{i}.xml"] = f'<worksheet {NS}>{body}</worksheet>'
    parts["xl/workbook.xml"] = f'<workbook {NS}><sheets>{"".join(listed)}</sheets></workbook>'
    parts["xl/_rels/workbook.xml.rels"] = (
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        + "".join(rels) + '</Relationships>')
    if shared is not None:
        parts["xl/sharedStrings.xml"] = f'<sst {NS}>{shared}</sst>'
    if styles is not None:
        parts["xl/styles.xml"] = f'<styleSheet {NS}>{styles}</styleSheet>'
    parts.update(extra or {})
    with zipfile.ZipFile(path, "w", method) as z:
        for name, text in parts.items():
            z.writestr(name, text)


def made_by_openpyxl(path):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Лист1"
    sheet["A1"] = "Изкоп"
    sheet["B1"] = 2.5
    sheet["C1"] = True
    sheet["D1"] = "#N/A"
    sheet["A2"] = "=SUM(B1:B3)"
    sheet.column_dimensions["B"].width = 30
    sheet.merge_cells("A4:C4")
    hidden = book.create_sheet("Скрит")
    hidden["A1"] = 1
    hidden.sheet_state = "veryHidden"
    book.create_chartsheet("Диаграма")
    book.save(path)


def cells(path):
    shared = ('<si><t>Изкоп</t></si>'
              '<si><r><t>бе</t></r><r><t>тон</t></r><rPh sb="0" eb="1"><t>фонетика</t></rPh></si>')
    body = ('<cols><col min="2" max="3" width="12.5"/><col min="5" max="16384" width="4"/></cols><sheetData>'
            '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>7</v></c>'
            '<c r="D1" t="inlineStr"><is><r><t>в</t></r><r><t>ход</t></r></is></c>'
            '<c r="E1" t="b"><v>1</v></c><c r="F1" t="b"><v>true</v></c><c r="G1" t="e"><v>#DIV/0!</v></c>'
            '<c r="H1" s="1"/><c r="I1"><f>1+1</f></c></row>'
            '<row r="5"><c r="A7"><v>7</v></c><c><v>8</v></c><c r="d5"><v>9</v></c></row>'
            '<row><c r="A6"><v>6</v></c></row>'
            '<row r="8"><c r="A8"><v>3</v></c><c r="B8"><f t="shared" si="0" ref="B8:B10">A8*2</f><v>6</v></c>'
            '<c r="C8"><f t="shared" si="1"/><v>5</v></c></row>'
            '<row r="10"><c r="B10"><f t="shared" si="0"/><v>0</v></c>'
            '<c r="C10"><f t="shared" si="1" ref="C10:C12">A10+1</f><v>1</v></c>'
            '<c r="D10"><f t="shared" si="9"/><v>4</v></c></row>'
            '</sheetData><mergeCells><mergeCell ref="A1:B1"/></mergeCells>')
    styles = '<cellXfs><xf numFmtId="0"/><xf numFmtId="4"/></cellXfs>'
    package(path, [("Данни", body, None), ("Без част", None, "hidden")], shared=shared, styles=styles)


def no_shared_strings(path):
    package(path, [("Лист1", '<sheetData><row r="1"><c r="A1" t="s"><v>0</v></c></row></sheetData>', None)])


def formats(path):
    codes = {164: "yyyy-mm-dd", 165: "dd.mm.yy", 166: "h:mm", 167: "[Red]0.00", 168: "mm:ss",
             169: "[h]:mm:ss", 170: '0.0 "дни"'}
    numfmts = "".join(f'<numFmt numFmtId="{i}" formatCode="{c.replace(chr(34), "&quot;")}"/>'
                      for i, c in codes.items())
    ids = [0, 14, 46, 164, 165, 166, 167, 168, 169, 170, 4]
    xfs = "".join(f'<xf numFmtId="{i}"/>' for i in ids)
    row = "".join(f'<c r="{chr(65 + k)}1" s="{k}"><v>45292.5</v></c>' for k in range(len(ids)))
    row2 = '<c r="A2" s="1"><v>не число</v></c><c r="B2" s="10"><v>текст</v></c><c r="C2" s="40"><v>1</v></c>'
    package(path, [("Формати", f'<sheetData><row r="1">{row}</row><row r="2">{row2}</row></sheetData>', None)],
            styles=f'<numFmts>{numfmts}</numFmts><cellXfs>{xfs}</cellXfs>')


def csv(path):
    with open(path, "w", encoding="utf-8") as f:
        f.write("1.5;-2e3;1,5;+5; 5\nа;б;в;г;д\n")


def base(path):
    """A base workbook for own workbooks laid over it: sheets "Лист1" and
    "Данни", a shared formula B2:B4, a function the program does not compute
    with its stored result, and styled cells; every part a real package has."""
    ct = "application/vnd.openxmlformats-officedocument.spreadsheetml"

    def text(ref, value, style=0):
        return f'<c r="{ref}" s="{style}" t="inlineStr"><is><t>{value}</t></is></c>'

    def num(ref, value, style=0):
        return f'<c r="{ref}" s="{style}"><v>{value}</v></c>'

    sheet1 = ('<row r="1">' + text("A1", "Заглавие", 1) + '</row>'
              '<row r="2">' + num("A2", 5) + '<c r="B2"><f>XYZ(A2)</f><v>42</v></c></row>')
    sheet2 = ('<row r="1">' + text("A1", "Вид", 1) + text("B1", "Кол.", 1) + '</row>'
              '<row r="2">' + num("A2", 1, 2) + '<c r="B2"><f t="shared" ref="B2:B4" si="0">A2*2</f><v>2</v></c>'
              + num("C2", 10, 2) + '</row>'
              '<row r="3">' + num("A3", 2, 2) + '<c r="B3"><f t="shared" si="0"/><v>4</v></c>'
              + text("C3", "бележка", 2) + '</row>'
              '<row r="4">' + num("A4", 3, 2) + '<c r="B4"><f t="shared" si="0"/><v>6</v></c></row>')
    parts = {
        "[Content_Types].xml":
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>'
            f'<Override PartName="/xl/workbook.xml" ContentType="{ct}.sheet.main+xml"/>'
            f'<Override PartName="/xl/worksheets/sheet1.xml" ContentType="{ct}.worksheet+xml"/>'
            f'<Override PartName="/xl/worksheets/sheet2.xml" ContentType="{ct}.worksheet+xml"/>'
            f'<Override PartName="/xl/styles.xml" ContentType="{ct}.styles+xml"/>'
            '</Types>',
        "_rels/.rels":
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
            'officeDocument" Target="xl/workbook.xml"/></Relationships>',
        "xl/workbook.xml":
            f'<workbook {NS}><sheets><sheet name="Лист1" sheetId="1" r:id="rId1"/>'
            '<sheet name="Данни" sheetId="2" r:id="rId2"/></sheets></workbook>',
        "xl/_rels/workbook.xml.rels":
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            f'<Relationship Id="rId1" Type="{REL}" Target="worksheets/sheet1.xml"/>'
            f'<Relationship Id="rId2" Type="{REL}" Target="worksheets/sheet2.xml"/>'
            '<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
            'styles" Target="styles.xml"/></Relationships>',
        "xl/styles.xml":
            f'<styleSheet {NS}>'
            '<fonts count="2"><font><sz val="11"/><name val="Calibri"/></font>'
            '<font><b/><sz val="11"/><name val="Calibri"/></font></fonts>'
            '<fills count="3"><fill><patternFill patternType="none"/></fill>'
            '<fill><patternFill patternType="gray125"/></fill>'
            '<fill><patternFill patternType="solid"><fgColor rgb="FFFFFF00"/></patternFill></fill></fills>'
            '<borders count="1"><border/></borders>'
            '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
            '<cellXfs count="3"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>'
            '<xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"/>'
            '<xf numFmtId="0" fontId="0" fillId="2" borderId="0" xfId="0" applyFill="1"/></cellXfs>'
            '<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>'
            '</styleSheet>',
        "xl/worksheets/sheet1.xml": f'<worksheet {NS}><sheetData>{sheet1}</sheetData></worksheet>',
        "xl/worksheets/sheet2.xml": f'<worksheet {NS}><sheetData>{sheet2}</sheetData></worksheet>',
    }
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, body in parts.items():
            z.writestr(name, body)


def hostile(out):
    row = '<row r="1"><c r="A1"><v>1</v></c></row>'
    package(os.path.join(out, "row-2e9.xlsx"),
            [("Ред", f'<sheetData>{row}<row r="2000000000"><c r="A2000000000"><v>2</v></c></row></sheetData>', None)])
    package(os.path.join(out, "column-zzzzzzz.xlsx"),
            [("Колона", f'<sheetData>{row}<row r="2"><c r="ZZZZZZZ1"><v>2</v></c></row></sheetData>', None)])
    # A sheet of A1:F6 whose XML breaks in row 2: A1:C1 is read.
    broken = ('<sheetData><row r="1"><c r="A1"><v>1</v></c><c r="B1"><v>2</v></c><c r="C1"><v>3</v></c></row>'
              '<row r="2"><c r="A2"><v>4</x></c></row><row r="6"><c r="F6"><v>6</v></c></row></sheetData>')
    package(os.path.join(out, "broken-xml.xlsx"), [("Повреден", broken, None)])
    # A sheet part of 1 GiB of zero bytes, about 1 MB deflated.
    path = os.path.join(out, "bomb.xlsx")
    package(path, [("Бомба", None, None), ("Втори", f'<sheetData>{row}</sheetData>', None)])
    with zipfile.ZipFile(path, "a", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        with z.open("xl/worksheets/sheet1.xml", "w", force_zip64=True) as part:
            block = bytes(16 * 1024 * 1024)
            for _ in range(64):
                part.write(block)
    # 100 000 sheets listed, all on one part.
    listed = "".join(f'<sheet name="Л{i}" sheetId="{i}" r:id="rId1"/>' for i in range(1, 100001))
    with zipfile.ZipFile(os.path.join(out, "sheets-100000.xlsx"), "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("xl/workbook.xml", f'<workbook {NS}><sheets>{listed}</sheets></workbook>')
        z.writestr("xl/_rels/workbook.xml.rels",
                   f'<Relationships><Relationship Id="rId1" Type="{REL}" Target="worksheets/sheet1.xml"/>'
                   '</Relationships>')
        z.writestr("xl/worksheets/sheet1.xml", f'<worksheet {NS}><sheetData>{row}</sheetData></worksheet>')


def tool_books(out):
    """The files the workbook tools read: a small estimate with a stored
    formula result, 35 sheets, 60 long rows beside an empty sheet, 45 merged
    ranges with a date, an .xls, and two bases with "Опис" and "Данни"."""
    def inline(ref, value):
        return f'<c r="{ref}" t="inlineStr"><is><t>{value}</t></is></c>'
    package(os.path.join(out, "smeta.xlsx"), [("Лист1", '<sheetData><row r="1">' + inline("A1", "Поз.")
            + inline("B1", "К-во") + '</row><row r="2"><c r="B2"><v>5</v></c><c r="C2"><f>B2*2</f><v>10</v></c>'
            '</row></sheetData>', None)])
    # A lookup whose mode is a function the program does not compute, with
    # the result the spreadsheet program stored.
    package(os.path.join(out, "lookup-mode.xlsx"), [("Лист1", '<sheetData><row r="1"><c r="A1"><v>10</v></c>'
            + inline("B1", "десет") + '<c r="C1" t="e"><f>VLOOKUP(25,A1:B3,2,NEWMODE())</f><v>#N/A</v></c></row>'
            '<row r="2"><c r="A2"><v>20</v></c>' + inline("B2", "двайсет") + '</row>'
            '<row r="3"><c r="A3"><v>30</v></c>' + inline("B3", "трийсет") + '</row></sheetData>', None)])
    book = openpyxl.Workbook()
    book.active.title = "Л1"
    for i in range(2, 36):
        book.create_sheet(f"Л{i}")
    for i, sheet in enumerate(book.worksheets, 1):
        sheet["A2"] = i
    book.save(os.path.join(out, "many.xlsx"))
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Дълъг"
    for r in range(1, 61):
        for c in range(1, 7):
            sheet.cell(r, c, f"р{r}к{c}-" + "ж" * 94)
    sheet["A1"] = "горе\nдолу"
    book.create_sheet("Празен")
    book.save(os.path.join(out, "rows60.xlsx"))
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Слети"
    for i in range(45):
        sheet.merge_cells(start_row=i + 2, start_column=1, end_row=i + 2, end_column=2)
    import datetime
    sheet["D1"] = datetime.datetime(2025, 3, 5)
    book.save(os.path.join(out, "merges.xlsx"))
    import xlwt
    old = xlwt.Workbook()
    old.add_sheet("Стар").write(1, 0, 7)
    old.save(os.path.join(out, "old.xls"))
    for name in ("a.xlsx", "b.xlsx"):
        book = openpyxl.Workbook()
        book.active.title = "Опис"
        book.active["A1"] = "опис"
        data = book.create_sheet("Данни")
        data["F40"] = 1
        data["A1"] = "Вид"
        book.save(os.path.join(out, name))


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    made_by_openpyxl(os.path.join(out, "openpyxl.xlsx"))
    cells(os.path.join(out, "cells.xlsx"))
    no_shared_strings(os.path.join(out, "no-strings.xlsx"))
    formats(os.path.join(out, "formats.xlsx"))
    csv(os.path.join(out, "values.csv"))
    base(os.path.join(out, "base.xlsx"))
    hostile(out)
    tool_books(out)


if __name__ == "__main__":
    main()
