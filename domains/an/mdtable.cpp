/*
 * Splits table rows into cells and escapes text for writing, with "\|" as the shared form of a bar
 * inside a cell.
 */
#include "domains/an/mdtable.h"

#include <QRegularExpression>

namespace an::md {

bool isSeparator(const QString &line)
{
    // Anchored only at the start, so "---|:--" matches on its first dashes and the rest is not
    // checked.
    static const QRegularExpression re(QStringLiteral("^\\|?\\s*:?-{3,}"));
    return re.match(line.trimmed()).hasMatch();
}

QStringList cells(const QString &row)
{
    QString t = row.trimmed();
    if (t.startsWith(QLatin1Char('|')))
        t.remove(0, 1);
    // An escaped closing bar belongs to the last cell's text, so it stays.
    if (t.endsWith(QLatin1Char('|')) && !t.endsWith(QStringLiteral("\\|")))
        t.chop(1);
    QStringList out;
    QString current;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == QLatin1Char('\\') && i + 1 < t.size() && t.at(i + 1) == QLatin1Char('|')) {
            current += QLatin1Char('|');
            ++i;
        } else if (c == QLatin1Char('|')) {
            out << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    out << current.trimmed();
    return out;
}

QString cell(const QString &text)
{
    QString t = text.simplified();
    t.replace(QLatin1Char('|'), QStringLiteral("\\|"));
    return t;
}

} // namespace an::md
