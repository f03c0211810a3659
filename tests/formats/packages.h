/*
 * Builds DOCX and XLSX files in memory by joining XML fragments into parts and packing these with
 * ZipBuilder. For a DOCX, numPr gives properties that para wraps into a paragraph, and docxPackage
 * puts the joined paragraphs into the document part; an XLSX is made from Sheet values. The
 * caller's text goes into the XML unescaped, so it must already be valid there. The results are
 * plain bytes, which writeFile can put on disk.
 */
#pragma once
// Small DOCX and XLSX packages for the reader tests.
#include "zipbuilder.h"

#include <QFile>
#include <QString>

namespace packages {

// The root element declares the w prefix, so inner can use it without a declaration of its own.
inline QByteArray wordXml(const QByteArray &root, const QByteArray &inner)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:" + root
        + " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">" + inner
        + "</w:" + root + ">";
}

// A DOCX of the body's paragraphs; styles and numbering only when given.
inline QByteArray docxPackage(
    const QByteArray &body, const QByteArray &styles = {}, const QByteArray &numbering = {})
{
    ZipBuilder zip;
    zip.add("[Content_Types].xml", "<Types/>");
    zip.add("word/document.xml", wordXml("document", "<w:body>" + body + "</w:body>"));
    if (!styles.isEmpty())
        zip.add("word/styles.xml", wordXml("styles", styles));
    if (!numbering.isEmpty())
        zip.add("word/numbering.xml", wordXml("numbering", numbering));
    return zip.build();
}

// One paragraph: its properties and its text.
inline QByteArray para(const QByteArray &text, const QByteArray &pPr = {})
{
    // An empty pPr leaves the properties element out altogether instead of writing an empty one.
    return "<w:p>" + (pPr.isEmpty() ? QByteArray() : "<w:pPr>" + pPr + "</w:pPr>") + "<w:r><w:t>"
        + text + "</w:t></w:r></w:p>";
}

// The result fits para's pPr argument. Levels count from 0, so numPr(1, 0) is the top level of
// list 1.
inline QByteArray numPr(int numId, int level)
{
    return "<w:numPr><w:ilvl w:val=\"" + QByteArray::number(level) + "\"/><w:numId w:val=\""
        + QByteArray::number(numId) + "\"/></w:numPr>";
}

// A relationships part of (id, the type's last word, target) triples:
// {"rId1", "styles", "styles.xml"}.
inline QByteArray relationships(const QList<QList<QByteArray>> &list)
{
    QByteArray out = "<Relationships "
                     "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    // Each inner list needs three entries, as at() does not accept an index past the end.
    for (const QList<QByteArray> &r : list)
        out += "<Relationship Id=\"" + r.at(0)
            + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
            + r.at(1) + "\" Target=\"" + r.at(2) + "\"/>";
    return out + "</Relationships>";
}

struct Sheet
{
    QByteArray name;
    QByteArray sheetData; // the rows
};

// An XLSX of the sheets with the given shared strings and styles part.
inline QByteArray xlsxPackage(
    const QList<Sheet> &sheets, const QByteArray &sharedStrings = {}, const QByteArray &styles = {})
{
    const QByteArray ns
        = " xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\""
          " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
    QByteArray list, rels;
    ZipBuilder zip;
    // One number ties a sheet's pieces together: the second sheet has sheetId 2, relationship rId2
    // and the part worksheets/sheet2.xml. The workbook names the relationship, whose target,
    // relative to xl, leads to the part.
    for (int i = 0; i < sheets.size(); ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        list += "<sheet name=\"" + sheets.at(i).name + "\" sheetId=\"" + n + "\" r:id=\"rId" + n
            + "\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Target=\"worksheets/sheet" + n + ".xml\"/>";
        zip.add("xl/worksheets/sheet" + n + ".xml",
            "<worksheet" + ns + "><sheetData>" + sheets.at(i).sheetData
                + "</sheetData></worksheet>");
    }
    zip.add("xl/workbook.xml", "<workbook" + ns + "><sheets>" + list + "</sheets></workbook>");
    zip.add("xl/_rels/workbook.xml.rels", "<Relationships>" + rels + "</Relationships>");
    if (!sharedStrings.isEmpty())
        zip.add("xl/sharedStrings.xml", "<sst" + ns + ">" + sharedStrings + "</sst>");
    if (!styles.isEmpty())
        zip.add("xl/styles.xml", "<styleSheet" + ns + ">" + styles + "</styleSheet>");
    return zip.build();
}

// Replaces an existing file, and ends the test program if it cannot be opened or takes fewer bytes
// than given.
inline QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace packages
