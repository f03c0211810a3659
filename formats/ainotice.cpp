/*
 * Puts a fixed notice about AI-generated content into documents: as a header string for Excel and
 * as the first paragraph of a Word file's body. For Word the package is unpacked and written anew
 * with only the main document part changed, and each failure on the way returns the input bytes
 * unchanged.
 */
#include "formats/ainotice.h"

#include "formats/zipreader.h"
#include "formats/zipwriter.h"

#include <QRegularExpression>

namespace ainotice {

QString text()
{
    return QStringLiteral("ВНИМАНИЕ: Съдържанието е генерирано с изкуствен интелект (ZM Office) "
                          "и следва да бъде прегледано от специалист.");
}

QString excelHeader()
{
    // Header codes for centred, bold, coloured text; an ampersand in text() would be read as
    // another code.
    return QStringLiteral("&C&\"Arial,Bold\"&KC00000") + text();
}

namespace {

QString paragraph()
{
    QString t = text();
    // The ampersand goes first, or those of "&lt;" and "&gt;" would be escaped again.
    t.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return QStringLiteral("<w:p><w:pPr><w:spacing w:before=\"0\" w:after=\"160\"/>"
                          "<w:jc w:val=\"left\"/></w:pPr><w:r><w:rPr><w:b/>"
                          "<w:color w:val=\"C00000\"/></w:rPr>"
                          "<w:t xml:space=\"preserve\">%1</w:t></w:r></w:p>")
        .arg(t);
}

} // namespace

QByteArray docx(const QByteArray &bytes)
{
    static const QRegularExpression body(QStringLiteral("<w:body\\b[^>]*>"));
    const ZipReader zip(bytes);
    if (!zip.isOpen() || zip.entries().isEmpty())
        return bytes;
    const ZipPart doc = zip.read(QStringLiteral("word/document.xml"));
    if (!doc.found || doc.cut)
        return bytes;
    QString xml = QString::fromUtf8(doc.data);
    const QRegularExpressionMatch m = body.match(xml);
    if (!m.hasMatch())
        return bytes;
    xml.insert(m.capturedEnd(), paragraph());
    ZipWriter out;
    for (const ZipEntry &e : zip.entries()) {
        if (e.name.endsWith(QLatin1Char('/')))
            continue;
        if (e.name == QLatin1String("word/document.xml")) {
            out.add(e.name, xml.toUtf8());
            continue;
        }
        const ZipPart part = zip.read(e.name);
        // One unreadable part gives up the whole rewrite, so no package with missing content is
        // returned.
        if (!part.found || part.cut || (part.data.isEmpty() && e.uncompressedSize > 0))
            return bytes;
        out.add(e.name, part.data);
    }
    QByteArray result;
    return out.finish(&result) ? result : bytes;
}

} // namespace ainotice
