#pragma once
// Namespaces and small pieces shared by the XLSX package writers.
#include <QByteArray>
#include <QString>

namespace xlsxxml {

// Writes a built package through writeFileViaTemp (the old file stays whole
// when the write fails); built false means the archive could not be made.
[[nodiscard]] bool writePackage(const QString &path, const QByteArray &bytes, bool built,
                                QString *error);

inline const QString decl =
    QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
inline const QString mainNs = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
inline const QString relNs =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
inline const QString pkgRelNs = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
inline const QString chartNs = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/chart");
inline const QString drawNs = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main");

// "&", "<" and ">" escaped; nothing else.
inline QString shortEscape(const QString &t)
{
    QString s = t;
    return s.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"));
}

inline QString relationship(const QString &id, const char *type, const QString &target)
{
    return QStringLiteral("<Relationship Id=\"%1\" Type=\"%2/%3\" Target=\"%4\"/>")
        .arg(id, relNs, QLatin1String(type), target);
}

inline QString relationships(const QString &inner)
{
    return decl + QStringLiteral("<Relationships xmlns=\"%1\">%2</Relationships>").arg(pkgRelNs, inner);
}

} // namespace xlsxxml
