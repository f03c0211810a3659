#pragma once
#include "formats/zipreader.h"

#include <QByteArray>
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

} // namespace tp
