/*
 * Derives a base file's family and its typical-theme mark from the last path component alone, so
 * the folder it lies in plays no part.
 */
#include "domains/tp/knowledge/basesuggestion.h"

#include <QRegularExpression>

namespace tp {

namespace {

QString lastComponent(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

} // namespace

QString baseFamily(const QString &path)
{
    QString name = lastComponent(path);
    if (name.endsWith(QLatin1String(".md")))
        name.chop(3);
    // Has to follow the removal of ".md", which would otherwise hide the suffix.
    if (name.endsWith(QLatin1String("-2")))
        name.chop(2);
    return name;
}

bool isTypicalThemeFile(const QString &path)
{
    static const QRegularExpression typical(QStringLiteral("^(?:0[34]|09|1\\d|20|22|34)-"));
    return typical.match(lastComponent(path)).hasMatch();
}

} // namespace tp
