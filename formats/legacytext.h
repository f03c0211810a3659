#pragma once
// Text shaping shared by the readers of old office formats.
#include <QString>
#include <QStringList>

// A line whose cells are separated by tabs (a table row of Word 97 or RTF)
// as "a | b", trailing empty cells dropped; the line trimmed either way.
inline QString legacyTableLine(const QString &line)
{
    if (!line.contains(QLatin1Char('\t')))
        return line.trimmed();
    QStringList cells = line.split(QLatin1Char('\t'));
    while (!cells.isEmpty() && cells.last().trimmed().isEmpty())
        cells.removeLast();
    for (QString &cell : cells)
        cell = cell.trimmed();
    return cells.join(QStringLiteral(" | ")).trimmed();
}
