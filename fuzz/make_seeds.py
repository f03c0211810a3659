#!/usr/bin/python3
"""Writes the seed inputs of the fuzz targets (fuzz/seeds/…). Parts are
stored uncompressed, so that mutations reach the XML directly."""
import os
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


if __name__ == "__main__":
    main()
