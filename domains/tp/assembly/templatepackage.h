#pragma once
#include "formats/zipreader.h"

#include <QByteArray>
#include <QSize>
#include <QString>

namespace tp {

// The Word template of an assembly, opened from its bytes.
class TemplatePackage
{
public:
    explicit TemplatePackage(const QByteArray &bytes);

    // A readable package with a non-empty word/document.xml that carries no
    // macros (no macro-enabled main part, no VBA project).
    [[nodiscard]] bool isDocx() const { return m_docx; }
    [[nodiscard]] bool has(const QString &name) const { return m_zip.contains(name); }
    // A part as UTF-8 text; empty when missing or damaged.
    QString text(const QString &name) const;
    // A part's bytes; false when it is damaged or cannot be read whole.
    [[nodiscard]] bool bytes(const ZipEntry &entry, QByteArray *out) const;
    const QList<ZipEntry> &entries() const { return m_zip.entries(); }

    // "Шаблонът не е .docx."
    static QString notDocxMessage();

private:
    [[nodiscard]] bool hasMacros() const;

    ZipReader m_zip;
    bool m_docx = false;
};

// One number of a section's properties, e.g. the w of w:pgSz; the fallback
// when the element or attribute is missing, 0 when the number is unreadable.
int sectPrValue(const QString &sectPr, const QString &element, const QString &attribute, int fallback);

// A picture of a format Word is not given as is, decoded and stored as PNG;
// false when it cannot be decoded or is too large to decode. size, when
// given, receives the picture's size.
[[nodiscard]] bool pictureAsPng(QByteArray *bytes, QSize *size = nullptr);

} // namespace tp
