/*
 * Reads a Word template from a zip package held in memory and judges once, in the constructor,
 * whether it can be used; isDocx only reports that stored verdict. Parts are read from the zip
 * again at each request, as text or as raw bytes. Two free helpers stand apart from the package:
 * one takes a number out of section markup, the other recodes a picture as PNG.
 */
#include "domains/tp/assembly/templatepackage.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>

#include <limits>

namespace tp {

TemplatePackage::TemplatePackage(const QByteArray &bytes) : m_zip(bytes)
{
    // The order matters: parts are read only once the zip directory is known to be good. text()
    // gives an empty string for a cut part, so a truncated main part is refused as well.
    m_docx = m_zip.directory() == ZipReader::Directory::Ok && !m_zip.entries().isEmpty()
        && !text(QStringLiteral("word/document.xml")).isEmpty() && !hasMacros();
}

QString TemplatePackage::text(const QString &name) const
{
    const ZipPart part = m_zip.read(name);
    return part.cut ? QString() : QString::fromUtf8(part.data);
}

bool TemplatePackage::bytes(const ZipEntry &entry, QByteArray *out) const
{
    const ZipPart part = m_zip.read(entry.name);
    // Empty data counts as a failure only when the directory declares a size above zero; a part
    // that is really empty succeeds with no bytes.
    if (!part.found || part.cut || (part.data.isEmpty() && entry.uncompressedSize > 0))
        return false;
    *out = part.data;
    return true;
}

QString TemplatePackage::notDocxMessage()
{
    return QStringLiteral("Шаблонът не е .docx.");
}

// A macro-enabled document or template (its main part's content type) or a
// VBA project part anywhere in the package.
bool TemplatePackage::hasMacros() const
{
    for (const ZipEntry &e : m_zip.entries()) {
        if (e.name.section(QLatin1Char('/'), -1).startsWith(QLatin1String("vbaProject"), Qt::CaseInsensitive))
            return true;
    }
    static const QRegularExpression mainPart(
        QStringLiteral(R"(<Override\b[^>]*PartName="/word/document\.xml"[^>]*>)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = mainPart.match(text(QStringLiteral("[Content_Types].xml")));
    return m.hasMatch() && m.captured(0).contains(QLatin1String("macroEnabled"), Qt::CaseInsensitive);
}

int sectPrValue(const QString &sectPr, const QString &element, const QString &attribute, int fallback)
{
    const QRegularExpression re(QStringLiteral(R"re(<w:%1\b[^>]*w:%2="(\d+)")re").arg(element, attribute));
    const QRegularExpressionMatch m = re.match(sectPr);
    if (!m.hasMatch())
        return fallback;
    bool ok = false;
    const qlonglong v = m.captured(1).toLongLong(&ok);
    // With 99999999999 the pattern matches but the value does not fit an int, so the result is 0
    // and not the fallback.
    return ok && v <= std::numeric_limits<int>::max() ? int(v) : 0;
}

bool pictureAsPng(QByteArray *bytes, QSize *size)
{
    // Larger pictures are refused before decoding, not after.
    constexpr qint64 kMaxDecodedPixels = 100LL * 1000 * 1000;
    QBuffer buffer;
    buffer.setData(*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize declared = reader.size();
    // The product is taken in 64 bits so that it cannot overflow: 12000 x 9000 is refused, 10000 x
    // 10000 still passes.
    if (declared.isValid() && qint64(declared.width()) * declared.height() > kMaxDecodedPixels)
        return false;
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (!image.save(&out, "PNG"))
        return false;
    *bytes = png;
    if (size)
        *size = image.size();
    return true;
}

} // namespace tp
