/*
 * Splits and builds Markdown pipe tables, and uses them to read and write the table of calibrated
 * sheets. Reading goes by header name: byName() finds the column and takes the cell under it, so
 * column order does not matter. Writing uses a fixed column order and passes free text through
 * md::clean(), because a pipe or line feed inside a cell would break the row.
 */
#include "domains/kol/markdown.h"

#include "domains/kol/num.h"

#include <QRegularExpression>

#include <cmath>

namespace kol {

namespace md {

QStringList cells(const QString &line)
{
    QString t = line.trimmed();
    // At most one pipe is dropped at each end, and empty parts are kept so that cells stay in line
    // with the header: "| a || b |" gives "a", "" and "b".
    if (t.startsWith(QLatin1Char('|')))
        t.remove(0, 1);
    if (t.endsWith(QLatin1Char('|')))
        t.chop(1);
    QStringList out = t.split(QLatin1Char('|'), Qt::KeepEmptyParts);
    for (QString &c : out)
        c = c.trimmed();
    return out;
}

bool isSeparator(const QString &line)
{
    // Each column needs at least two dashes; the colons and the outer pipes are optional.
    static const QRegularExpression re(
        QStringLiteral("^\\|?\\s*:?-{2,}:?\\s*(\\|\\s*:?-{2,}:?\\s*)*\\|?$"));
    return re.match(line.trimmed()).hasMatch();
}

int colIndex(const QStringList &header, const QString &name)
{
    for (int i = 0; i < header.size(); ++i) {
        // A prefix is enough, so "Стр" finds "Стр."; with several matches the leftmost column
        // wins.
        if (header.at(i).startsWith(name, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

QString cell(const QStringList &cells, int index)
{
    return index >= 0 && index < cells.size() ? cells.at(index) : QString();
}

QString clean(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('|'), QLatin1Char('/'));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t.trimmed();
}

QString row(const QStringList &cells)
{
    return QStringLiteral("| %1 |").arg(cells.join(QStringLiteral(" | ")));
}

QString separator(int n)
{
    QStringList dashes;
    for (int i = 0; i < n; ++i)
        dashes << QStringLiteral("---");
    return QStringLiteral("|%1|").arg(dashes.join(QLatin1Char('|')));
}

} // namespace md

namespace {

QString byName(const QStringList &header, const QStringList &cells, const char *name)
{
    // A missing column gives index -1, which cell() turns into an empty string, so it reads like
    // an empty cell.
    return md::cell(cells, md::colIndex(header, QString::fromUtf8(name)));
}

// 1:N anywhere in the cell; 0 without one or when N does not fit an int.
int readScale(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("1\\s*:\\s*(\\d+)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return 0;
    bool ok = false;
    const int n = m.captured(1).toInt(&ok, 10);
    return ok ? n : 0;
}

} // namespace

Sheet parseSheetRow(const QStringList &header, const QStringList &cells)
{
    Sheet s;
    s.id = byName(header, cells, "Лист");
    s.file = byName(header, cells, "Файл");
    double page = 0;
    // The bound keeps the cast within the range of int. A fraction is cut off, so 3.7 becomes 3,
    // and an unreadable page becomes 0.
    s.page = parseNum(byName(header, cells, "Стр"), &page) && std::fabs(page) < 2e9
        ? static_cast<int>(std::trunc(page))
        : 0;
    s.drawing = byName(header, cells, "Чертеж");
    s.scale = readScale(byName(header, cells, "Мащаб"));
    double mpp = 0;
    s.mpp = parseNum(byName(header, cells, "m/pt"), &mpp) ? mpp : 0;
    s.calibration = byName(header, cells, "Калибрация");
    // The table has no rotation column, so this value cannot come from the row.
    s.rotation = 0;
    return s;
}

QStringList sheetTable(const QList<Sheet> &sheets)
{
    QStringList lines{QStringLiteral("## Листове"), QString(),
                      QStringLiteral("| Лист | Файл | Стр. | Чертеж | Мащаб | m/pt | Калибрация |"),
                      QStringLiteral("|---|---|---|---|---|---|---|")};
    for (const Sheet &s : sheets) {
        // Unset scale and mpp are written as empty cells rather than as 0; readScale() turns the
        // empty scale back into 0.
        lines << md::row({md::clean(s.id), md::clean(s.file), QString::number(s.page),
                          md::clean(s.drawing),
                          s.scale > 0 ? QStringLiteral("1:%1").arg(s.scale) : QString(),
                          s.mpp > 0 ? num(s.mpp, 8) : QString(), md::clean(s.calibration)});
    }
    lines << QString();
    return lines;
}

} // namespace kol
