#include "core/safepath.h"

#include <QDir>

namespace safepath {

bool isSafeRelative(const QString &rel, int maxSeparators)
{
    if (rel.isEmpty() || rel.startsWith(QLatin1Char('/')) || rel.contains(QLatin1Char('\\')))
        return false;
    if (rel.size() >= 2 && rel.at(1) == QLatin1Char(':'))
        return false; // a drive letter
    for (const QChar c : rel) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    const QStringList parts = rel.split(QLatin1Char('/'));
    if (maxSeparators >= 0 && parts.size() - 1 > maxSeparators)
        return false;
    for (const QString &p : parts) {
        if (p.isEmpty() || p.startsWith(QLatin1Char('.')) || p.trimmed().isEmpty())
            return false;
    }
    return true;
}

bool isInside(const QString &base, const QString &path)
{
    const QString b = QDir::cleanPath(base);
    const QString p = QDir::cleanPath(path);
    return p.size() > b.size() && p.startsWith(b) && p.at(b.size()) == QLatin1Char('/');
}

QString join(const QString &base, const QString &rel, QString *error, int maxSeparators)
{
    if (!isSafeRelative(rel, maxSeparators)) {
        if (error)
            *error = QStringLiteral("Недопустимо име „%1“.").arg(rel);
        return QString();
    }
    const QString joined = QDir::cleanPath(base + QLatin1Char('/') + rel);
    if (!isInside(base, joined)) {
        if (error)
            *error = QStringLiteral("Недопустимо име „%1“.").arg(rel);
        return QString();
    }
    return joined;
}

} // namespace safepath
