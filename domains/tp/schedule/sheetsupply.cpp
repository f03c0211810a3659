/*
 * Turns two sheets of a schedule workbook, given as rows of text cells, into lists of deliveries
 * and indicators. For deliveries a header row is found first and yields a map from column meaning
 * to column index; later rows are read through that map, so the columns may stand in any order.
 * Indicators need no header: blank cells are dropped and a numbered heading sets the section for
 * the rows below it.
 */
#include "domains/tp/schedule/sheetsupply.h"

#include "domains/kss/numbers.h"
#include "domains/kss/sheetcells.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>

namespace tp {

namespace sheetsupply_detail {

enum Key { Name, Unit, Quantity, Supplier, OrderDays, DeliveryCount, DeliveryDays, KssRef, KeyCount };

// The first matching test wins, so the order of the tests matters: "Количество за поръчка" gives
// Quantity, not OrderDays. The patterns must stay in lower case because the heading is lowered
// first.
int headerKey(const QString &raw)
{
    const QString t = raw.toLower().simplified();
    if (t.isEmpty())
        return -1;
    if (t.startsWith(u"материал") || t == u"наименование")
        return Name;
    if (t.contains(u"мярка") || t == u"м-ка")
        return Unit;
    if (t.contains(u"к-во") || t.contains(u"количество"))
        return Quantity;
    if (t.contains(u"доставчик"))
        return Supplier;
    if (t.contains(u"поръчка"))
        return OrderDays;
    if (t.contains(u"брой доставки"))
        return DeliveryCount;
    if (t.contains(u"на доставка"))
        return DeliveryDays;
    if (t.contains(u"ксс") || t.startsWith(u"позиции"))
        return KssRef;
    return -1;
}

// Columns of the first row with a name and a unit column; empty when none.
QHash<int, int> deliveryHeader(const QList<QStringList> &rows, qsizetype *headerRow)
{
    for (qsizetype r = 0; r < rows.size(); ++r) {
        QHash<int, int> keys;
        for (int c = 0; c < rows.at(r).size(); ++c) {
            const int key = headerKey(rows.at(r).at(c));
            // When two headings map to the same key, the leftmost column is kept.
            if (key >= 0 && !keys.contains(key))
                keys.insert(key, c);
        }
        if (keys.contains(Name) && keys.contains(Unit)) {
            *headerRow = r;
            return keys;
        }
    }
    return {};
}

QString cellOf(const QStringList &row, const QHash<int, int> &keys, int key)
{
    // A column the header lacks and a row shorter than the header both give an empty text, so
    // callers need no bounds checks.
    const int c = keys.value(key, -1);
    return c >= 0 && c < row.size() ? row.at(c).trimmed() : QString();
}

QString firstFilled(const QStringList &row)
{
    for (const QString &c : row) {
        if (!c.trimmed().isEmpty())
            return c.trimmed();
    }
    return QString();
}

QString indicatorValue(const QString &cell)
{
    static const QRegularExpression number(QStringLiteral("^-?\\d+(?:\\.\\d+)?(?:[eE][-+]?\\d+)?$"));
    const QString t = cell.trimmed();
    // Text such as "12 %" or "1,5" does not match and is returned as it stands. "1e999" matches
    // but is no finite double, so it also stays text.
    if (!number.match(t).hasMatch())
        return t;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && std::isfinite(v) ? formatNumber(v) : t;
}

ScheduleIndicator indicator(const QStringList &cells, const QString &section)
{
    static const QRegularExpression rowNumber(QStringLiteral("^\\d+$"));
    ScheduleIndicator ind;
    ind.section = section;
    // The cells "3", "Работници", "12.5", "бр." give the name "№ 3 – Работници", the value from
    // cell 2 and the note "бр.". With two cells the first is the name even when it is a number.
    // The caller must pass at least two cells.
    qsizetype value = 1;
    if (rowNumber.match(cells.at(0)).hasMatch() && cells.size() >= 3) {
        ind.name = QStringLiteral("№ %1 – %2").arg(cells.at(0), cells.at(1));
        value = 2;
    } else {
        ind.name = cells.at(0);
    }
    ind.value = indicatorValue(cells.at(value));
    ind.note = cells.mid(value + 1).join(QStringLiteral("; "));
    return ind;
}

} // namespace sheetsupply_detail

QList<ScheduleDelivery> parseMaterialSheet(const QList<QStringList> &rows)
{
    using namespace sheetsupply_detail;
    QList<ScheduleDelivery> out;
    qsizetype header = -1;
    const QHash<int, int> keys = deliveryHeader(rows, &header);
    if (keys.isEmpty())
        return out;
    for (qsizetype r = header + 1; r < rows.size(); ++r) {
        const QStringList &row = rows.at(r);
        const QString first = firstFilled(row);
        if (first.isEmpty())
            continue;
        // A section line ends the reading only after a delivery was found, so one between the
        // header and the first delivery does no harm.
        if (!out.isEmpty() && first.startsWith(QStringLiteral("СЕКЦИЯ"), Qt::CaseInsensitive))
            break;
        ScheduleDelivery d;
        d.name = cellOf(row, keys, Name);
        d.unit = cellOf(row, keys, Unit);
        bool read = false;
        d.quantity = scheduleCellNumber(cellOf(row, keys, Quantity), &read);
        if (d.name.isEmpty() || d.unit.isEmpty() || !read || d.name.startsWith(QStringLiteral("ОБЩО"), Qt::CaseInsensitive))
            continue;
        d.supplier = cellOf(row, keys, Supplier);
        d.orderDays = sheet::intPart(scheduleCellNumber(cellOf(row, keys, OrderDays)));
        d.deliveryCount = sheet::intPart(scheduleCellNumber(cellOf(row, keys, DeliveryCount)));
        d.deliveryDays = cellOf(row, keys, DeliveryDays);
        d.kss = cellOf(row, keys, KssRef);
        out.append(d);
    }
    return out;
}

QList<ScheduleIndicator> parseIndicatorSheet(const QList<QStringList> &rows)
{
    static const QRegularExpression heading(QStringLiteral("^\\d+\\.\\s+\\S"));
    QList<ScheduleIndicator> out;
    QString section;
    bool inSection = false;
    for (const QStringList &row : rows) {
        QStringList cells;
        for (const QString &c : row) {
            if (!c.trimmed().isEmpty())
                cells.append(c.trimmed());
        }
        // A heading must be the row's only filled cell. Rows before the first heading are ignored,
        // and other one-cell rows leave the section unchanged.
        if (cells.size() == 1 && heading.match(cells.at(0)).hasMatch()) {
            section = cells.at(0);
            inSection = true;
        } else if (inSection && cells.size() >= 2) {
            out.append(sheetsupply_detail::indicator(cells, section));
        }
    }
    return out;
}

} // namespace tp
