/*
 * Turns a pipe-table line into trimmed cells in one left-to-right pass, and tells a separator row
 * from data by the cells alone.
 */
#include "domains/akt/tablerows.h"

#include <QRegularExpression>

namespace akt {

QStringList splitTableRow(const QString &line)
{
    QString row = line.trimmed();
    if (row.startsWith(u'|'))
        row.remove(0, 1);
    if (row.endsWith(u'|') && !row.endsWith(QStringLiteral("\\|")))
        row.chop(1);
    QStringList cells;
    QString cell;
    for (qsizetype i = 0; i < row.size(); ++i) {
        const QChar c = row.at(i);
        if (c == u'\\' && i + 1 < row.size() && row.at(i + 1) == u'|') {
            cell += u'|';
            ++i;
        } else if (c == u'|') {
            cells.append(cell.trimmed());
            cell.clear();
        } else {
            cell += c;
        }
    }
    // No bar follows the last cell, so it is added here; an empty line thus gives one empty cell,
    // which isSeparatorRow rejects because its pattern needs a hyphen.
    cells.append(cell.trimmed());
    return cells;
}

bool isSeparatorRow(const QStringList &cells)
{
    static const QRegularExpression cellPattern(QStringLiteral("^:?-+:?$"));
    for (const QString &cell : cells)
        if (!cellPattern.match(cell).hasMatch())
            return false;
    return true;
}

} // namespace akt
