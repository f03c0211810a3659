/*
 * Opens a Word template from its bytes and decides once, in the constructor, whether it is a
 * usable document without macros. Later reads go to the same archive by part name.
 */
#include "domains/tp/docx/templatepackage.h"

#include <QRegularExpression>

namespace tp {

TemplatePackage::TemplatePackage(const QByteArray &bytes) : m_zip(bytes)
{
    // Cheap tests come first: the parts are read only when the archive directory is good and not
    // empty.
    m_docx = m_zip.directory() == ZipReader::Directory::Ok && !m_zip.entries().isEmpty()
        && !text(QStringLiteral("word/document.xml")).isEmpty() && !hasMacros();
}

QString TemplatePackage::text(const QString &name) const
{
    const ZipPart part = m_zip.read(name);
    // A part that was cut counts as missing, so a cut main document also fails the constructor's
    // test.
    return part.cut ? QString() : QString::fromUtf8(part.data);
}

bool TemplatePackage::bytes(const ZipEntry &entry, QByteArray *out) const
{
    const ZipPart part = m_zip.read(entry.name);
    // No data is accepted only for an entry whose declared size is zero. On failure *out is left
    // as it was.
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
        // Compares the last path segment, so word/vbaProject.bin is found in whatever folder it
        // lies.
        if (e.name.section(QLatin1Char('/'), -1).startsWith(QLatin1String("vbaProject"), Qt::CaseInsensitive))
            return true;
    }
    static const QRegularExpression mainPart(
        QStringLiteral(R"(<Override\b[^>]*PartName="/word/document\.xml"[^>]*>)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = mainPart.match(text(QStringLiteral("[Content_Types].xml")));
    return m.hasMatch() && m.captured(0).contains(QLatin1String("macroEnabled"), Qt::CaseInsensitive);
}

} // namespace tp
