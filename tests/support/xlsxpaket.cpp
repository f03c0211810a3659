/*
 * Builds small XLSX packages out of XML given as strings. The usual path is kniga, which makes the
 * list of named parts, then paket, which zips that list into bytes in memory, then zapishi, which
 * puts the bytes on disk. The XML is joined as it comes, without escaping or checking, so the
 * caller's text must already be valid where validity matters.
 */
#include "support/xlsxpaket.h"

#include <QBuffer>
#include <QFile>

#include <private/qzipwriter_p.h>

namespace xlsxpaket {

QByteArray paket(const Chasti &chasti)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer lives in its own block, so it is closed and gone before the buffer is read.
        // Closing writes the ZIP's central directory, without which the bytes are no readable
        // package.
        QZipWriter writer(&buffer);
        writer.setCompressionPolicy(QZipWriter::AlwaysCompress);
        for (const auto &c : chasti)
            writer.addFile(c.first, c.second);
        writer.close();
    }
    return buffer.data();
}

QByteArray ns()
{
    return QByteArrayLiteral("xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                             "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"");
}

Chasti kniga(const QList<QPair<QString, QString>> &listove, const QString &nizove, const QString &stilove,
             const QString &workbookExtra)
{
    QByteArray sheets;
    QByteArray rels;
    Chasti out;
    for (int i = 0; i < listove.size(); ++i) {
        // The same number ties three places together: the first sheet is sheetId 1, relation rId1
        // and sheet1.xml.
        const QByteArray n = QByteArray::number(i + 1);
        sheets += "<sheet name=\"" + listove.at(i).first.toUtf8() + "\" sheetId=\"" + n + "\" r:id=\"rId" + n
                  + "\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Target=\"worksheets/sheet" + n + ".xml\"/>";
        out.append({QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1),
                    "<worksheet " + ns() + "><sheetData>" + listove.at(i).second.toUtf8()
                        + "</sheetData></worksheet>"});
    }
    // Prepended before the workbook part is, so the final order is workbook, relationships,
    // sheets, then strings and styles.
    out.prepend({QStringLiteral("xl/_rels/workbook.xml.rels"),
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/"
                 "package/2006/relationships\">"
                     + rels + "</Relationships>"});
    out.prepend({QStringLiteral("xl/workbook.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook " + ns()
                                                        + ">" + workbookExtra.toUtf8() + "<sheets>" + sheets
                                                        + "</sheets></workbook>"});
    // Null leaves the part out, while an empty but non-null string still writes an empty <sst>.
    if (!nizove.isNull())
        out.append({QStringLiteral("xl/sharedStrings.xml"), "<sst " + ns() + ">" + nizove.toUtf8() + "</sst>"});
    if (!stilove.isNull())
        out.append({QStringLiteral("xl/styles.xml"), "<styleSheet " + ns() + ">" + stilove.toUtf8() + "</styleSheet>"});
    return out;
}

bool zapishi(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace xlsxpaket
