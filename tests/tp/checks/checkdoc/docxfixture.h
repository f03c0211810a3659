/*
 * Builds small DOCX packages in memory for the tests. A caller joins paragraphs into a body, the
 * body is set into the document part, and the parts are packed into a ZIP whose bytes are
 * returned, with no file on disk.
 */
#pragma once
#include <QBuffer>
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <private/qzipwriter_p.h>

// Small DOCX packages for the whole-document check, written with Qt's ZIP
// writer.
namespace docxfixture {

inline QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// One paragraph, with a style id when given.
inline QString p(const QString &text, const QString &style = QString())
{
    const QString props = style.isEmpty() ? QString()
                                          : QStringLiteral("<w:pPr><w:pStyle w:val=\"%1\"/></w:pPr>").arg(style);
    // Both values go into one arg() call, which fills the markers in a single pass, so a text that
    // itself contains %1 stays as written.
    return QStringLiteral("<w:p>%1<w:r><w:t xml:space=\"preserve\">%2</w:t></w:r></w:p>")
        .arg(props, escaped(text));
}

inline QByteArray zip(const QList<QPair<QString, QByteArray>> &parts)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QZipWriter writer(&buffer);
        writer.setCompressionPolicy(QZipWriter::AlwaysCompress);
        for (const auto &part : parts)
            writer.addFile(part.first, part.second);
        // Closing writes the ZIP directory at the end of the archive, so it must come before the
        // buffer's bytes are returned.
        writer.close();
    }
    return buffer.data();
}

// A package whose word/document.xml holds `body` inside w:body.
inline QByteArray docx(const QString &body)
{
    // The body is inserted as XML and not escaped here, so text must already have gone through
    // p().
    const QString document = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
        "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
        "<w:body>%1</w:body></w:document>").arg(body);
    return zip({{QStringLiteral("[Content_Types].xml"),
                 QByteArrayLiteral("<?xml version=\"1.0\"?><Types "
                                   "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>")},
                {QStringLiteral("word/document.xml"), document.toUtf8()}});
}

} // namespace docxfixture
