#pragma once
#include "formats/cfbfile.h"
#include "formats/doccontent.h"

#include <QByteArray>
#include <QString>

// Text of old 8-bit Windows code pages, without relying on the platform's
// code-page support.
class LegacyFormats
{
public:
    // Windows-1251 (Cyrillic): one character per byte; the undefined 0x98 gives U+FFFD.
    static QString decodeCp1251(const QByteArray &bytes);
    // Windows-1252 (Western): Latin-1 but for 0x80–0x9F; the five undefined
    // bytes there give U+FFFD.
    static QString decodeCp1252(const QByteArray &bytes);

    // RTF bytes to plain text: paragraphs and rows as lines, cells joined by
    // " | ". Never fails; any input gives whatever text it holds. Bytes are
    // decoded in the code page of their font's charset or the document's;
    // *note (when given) names the code pages that could not be decoded.
    static QString rtfToText(const QByteArray &rtf, QString *note = nullptr);
    // An input file with the suffix "rtf".
    [[nodiscard]] static DocContent readRtf(const QString &path);

    // The compound-file reader of the Word and Excel readers: a 200 MB cap,
    // its own wording for a file that is not OLE2, and streams by bare name.
    using CompoundFile = CfbFile;
    [[nodiscard]] static bool openCompound(const QString &path, CompoundFile &file, QString *error);
    // The first stream in directory order whose name matches, whatever its storage.
    [[nodiscard]] static QByteArray compoundStream(const CompoundFile &file, const QString &name);
    // For a file that is not OLE2: a Bulgarian sentence that names the older
    // or other format its first bytes show (Word 1/2, Word 2003 XML, Excel
    // 2–4, Excel 2003 XML) and what to do, or an empty string.
    [[nodiscard]] static QString otherFormatAdvice(const QByteArray &head);
    // A Word 97–2003 document ("doc", "dot").
    [[nodiscard]] static DocContent readDoc(const QString &path);
    // The cell values of an Excel 97–2003 workbook ("xls", "xlt"), sheet by sheet.
    [[nodiscard]] static DocContent readXls(const QString &path);
};
