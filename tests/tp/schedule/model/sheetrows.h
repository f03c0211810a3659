#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// Tables for the spreadsheet schedule tests written one row a line, cells
// separated by "|" ("№|Наименование|Дни").
namespace sheetfix {

inline QList<QStringList> table(const QStringList &lines)
{
    QList<QStringList> rows;
    for (const QString &line : lines)
        rows.append(line.isEmpty() ? QStringList() : line.split(QLatin1Char('|')));
    return rows;
}

} // namespace sheetfix
