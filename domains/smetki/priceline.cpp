/*
 * Turns price lines into compact JSON and back, maps kinds to their Bulgarian names, and does the
 * arithmetic of medians and composed unit prices. entryToJson and entryFromJson share the
 * one-letter keys and the flag bits, so a change to one must be made in the other. Nothing is kept
 * between calls, and reading does not fail: a missing or mistyped member becomes a default value.
 */
#include "domains/smetki/priceline.h"

#include "domains/an/book.h"
#include "domains/an/money.h"

#include <QJsonArray>

#include <algorithm>
#include <array>

namespace smetki {

namespace {

struct KindRow
{
    Kind kind;
    const char16_t *name;
};

constexpr std::array<KindRow, 4> kKindTable = {{
    {Kind::Smr, u"СМР"},
    {Kind::Material, u"материал"},
    {Kind::Machinery, u"механизация"},
    {Kind::Labour, u"труд"},
}};

// Forces a stored number into the enumeration: 7 becomes Labour and -1 becomes Smr.
Kind clampedKind(int value)
{
    return Kind(std::clamp(value, 0, 3));
}

} // namespace

QString kindName(Kind kind)
{
    for (const KindRow &row : kKindTable) {
        if (row.kind == kind)
            return QString::fromUtf16(row.name);
    }
    return {};
}

bool kindFromName(const QString &text, Kind *kind)
{
    const QString t = text.trimmed();
    for (const KindRow &row : kKindTable) {
        if (t.compare(QString::fromUtf16(row.name), Qt::CaseInsensitive) == 0) {
            if (kind)
                *kind = row.kind;
            return true;
        }
    }
    return false;
}

// Takes the list by value, so sorting leaves the caller's order alone. {4, 1, 3} gives 3; {4, 1,
// 3, 2} gives (2 + 3) * 0.5 = 2.5.
double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    if (n % 2 == 1)
        return values.at(n / 2);
    return (values.at(n / 2 - 1) + values.at(n / 2)) * 0.5;
}

// Profit is taken on the sum that already holds the overheads. With costs 10, 20 and 5, overheads
// of 100, 10 and 50 percent and profit of 10 percent: 35 + 10 + 2 + 2.5 = 49.5, then 4.95 more
// gives 54.45.
double composePrice(double labour, double materials, double machinery, const an::Params &params)
{
    double s = an::round2(labour + materials + machinery);
    s += an::round2(params.labourPercent * labour / 100);
    s += an::round2(params.materialsPercent * materials / 100);
    s += an::round2(params.machineryPercent * machinery / 100);
    return an::round2(s + an::round2(s * params.profitPercent / 100));
}

QJsonObject entryToJson(const Entry &e)
{
    QJsonObject o;
    o.insert(QStringLiteral("k"), int(e.kind));
    o.insert(QStringLiteral("n"), e.name);
    o.insert(QStringLiteral("u"), e.unit);
    o.insert(QStringLiteral("g"), e.group);
    o.insert(QStringLiteral("p"), e.place);
    if (!e.label.isEmpty())
        o.insert(QStringLiteral("l"), e.label);
    o.insert(QStringLiteral("r"), e.price);
    if (e.hasQty)
        o.insert(QStringLiteral("q"), e.qty);
    // A line in known euros without VAT gives 1 | 2 = 3. Zero is left out and reads back as three
    // false values.
    const int flags = (e.eur ? 1 : 0) | (e.currencyKnown ? 2 : 0) | (e.withVat ? 4 : 0);
    if (flags != 0)
        o.insert(QStringLiteral("f"), flags);
    if (!e.analysis.isEmpty()) {
        QJsonArray rows;
        for (const Component &c : e.analysis)
            rows.append(QJsonArray{int(c.kind), c.name, c.unit, c.amount});
        o.insert(QStringLiteral("a"), rows);
    }
    return o;
}

Entry entryFromJson(const QJsonObject &o)
{
    Entry e;
    e.kind = clampedKind(o.value(QStringLiteral("k")).toInt(0));
    e.name = o.value(QStringLiteral("n")).toString();
    e.unit = o.value(QStringLiteral("u")).toString();
    e.group = o.value(QStringLiteral("g")).toString();
    e.place = o.value(QStringLiteral("p")).toString();
    e.label = o.value(QStringLiteral("l")).toString();
    e.price = o.value(QStringLiteral("r")).toDouble(0);
    // The presence of the key carries hasQty, so a written quantity of 0 stays distinct from no
    // quantity.
    e.hasQty = o.contains(QStringLiteral("q"));
    e.qty = o.value(QStringLiteral("q")).toDouble(0);
    const int flags = o.value(QStringLiteral("f")).toInt(0);
    e.eur = flags & 1;
    e.currencyKnown = flags & 2;
    e.withVat = flags & 4;
    for (const QJsonValue &v : o.value(QStringLiteral("a")).toArray()) {
        const QJsonArray row = v.toArray();
        Component c;
        c.kind = clampedKind(row.at(0).toInt(0));
        c.name = row.at(1).toString();
        c.unit = row.at(2).toString();
        c.amount = row.at(3).toDouble(0);
        e.analysis.append(c);
    }
    return e;
}

} // namespace smetki
