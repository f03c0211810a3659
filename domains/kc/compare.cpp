// Matching the items of priced sources into the rows of a comparison, and
// the comparison of one row with the base.
#include "domains/kc/compare.h"

#include "core/bgnum.h"

#include "domains/an/money.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>

namespace cmp {

namespace {

// The name in lower case, ё as е, without anything but letters and digits.
QString normalName(const QString &name)
{
    static const QRegularExpression other(QStringLiteral("[^\\p{L}\\p{N}]+"));
    QString n = name.toLower();
    n.replace(QChar(u'ё'), QChar(u'е'));
    n.remove(other);
    return n;
}

// The unit in lower case without points and blanks, with the usual
// spellings of square and cubic metres made one.
QString normalUnit(const QString &unit)
{
    QString u = unit.toLower();
    u.remove(QLatin1Char('.'));
    u.removeIf([](QChar c) { return c.isSpace(); });
    u.replace(QStringLiteral("квм"), QStringLiteral("м2"));
    u.replace(QStringLiteral("м²"), QStringLiteral("м2"));
    u.replace(QStringLiteral("кубм"), QStringLiteral("м3"));
    u.replace(QStringLiteral("м³"), QStringLiteral("м3"));
    return u;
}

// How often each non-empty number occurs among the items.
QHash<QString, int> numberCounts(const QList<Item> &items)
{
    QHash<QString, int> counts;
    for (const Item &item : items) {
        if (!item.number.isEmpty())
            ++counts[item.number];
    }
    return counts;
}

// Whether a number either source repeats occurs in both equally often.
bool repeatsAlike(const QHash<QString, int> &base, const QHash<QString, int> &other)
{
    for (const auto *counts : {&base, &other}) {
        for (auto it = counts->cbegin(); it != counts->cend(); ++it) {
            if (it.value() > 1 && base.value(it.key()) != other.value(it.key()))
                return false;
        }
    }
    return true;
}

// Whether every later source shares enough of the base's numbers: at least
// 0.6 of the smaller of the base's number set and the source's item count,
// with the numbers either repeats repeated alike.
bool matchByNumber(const QList<Source> &sources)
{
    const QHash<QString, int> base = numberCounts(sources.first().items);
    if (base.isEmpty())
        return false;
    for (qsizetype s = 1; s < sources.size(); ++s) {
        const QList<Item> &items = sources.at(s).items;
        if (items.isEmpty())
            continue;
        qsizetype shared = 0;
        for (const Item &item : items) {
            if (!item.number.isEmpty() && base.contains(item.number))
                ++shared;
        }
        if (double(shared) < 0.6 * double(std::min(base.size(), items.size())))
            return false;
        if (!repeatsAlike(base, numberCounts(items)))
            return false;
    }
    return true;
}

// A number key ("#…") can never equal a name key, which holds a "|". The
// n-th item of a repeated number gets "#n" after it; *seen counts them.
QString itemKey(const Item &item, bool byNumber, QHash<QString, int> *seen)
{
    if (byNumber && !item.number.isEmpty()) {
        const int n = ++(*seen)[item.number];
        return QLatin1Char('#') + item.number + (n > 1 ? QStringLiteral("#%1").arg(n) : QString());
    }
    return normalName(item.name) + QLatin1Char('|') + normalUnit(item.unit);
}

} // namespace

double Item::value() const
{
    return hasQuantity && hasUnitPrice ? an::round2(quantity * unitPrice) : 0.0;
}

double Source::total() const
{
    an::CentSum sum;
    for (const Item &item : items)
        sum.add(item.value());
    return an::round2(sum.value());
}

double round1(double x)
{
    return bgnum::round(x, 1);
}

Table build(const QList<Source> &sources, double threshold, double prognozna)
{
    Table t;
    t.sources = sources;
    t.threshold = threshold > 0 ? threshold : 15;
    t.prognozna = prognozna;
    if (sources.isEmpty())
        return t;
    const bool byNumber = matchByNumber(sources);
    t.matchedBy = byNumber ? QStringLiteral("номер") : QStringLiteral("наименование и мярка");
    QHash<QString, int> rowOfKey;
    for (qsizetype s = 0; s < sources.size(); ++s) {
        const QList<Item> &items = sources.at(s).items;
        QHash<QString, int> seen;
        for (qsizetype i = 0; i < items.size(); ++i) {
            const Item &item = items.at(i);
            const QString key = itemKey(item, byNumber, &seen);
            auto it = rowOfKey.constFind(key);
            if (it == rowOfKey.cend()) {
                Row row { item.number, item.name, item.unit, item.quantity, item.hasQuantity,
                    QList<int>(sources.size(), -1) };
                t.rows << row;
                it = rowOfKey.insert(key, int(t.rows.size()) - 1);
            }
            int &entry = t.rows[it.value()].itemIndex[s];
            if (entry < 0)
                entry = int(i); // the first item of a key in a source wins
        }
    }
    return t;
}

bool Table::diff(int row, int source, double *money, double *percent) const
{
    if (source <= 0)
        return false;
    const Row &r = rows.at(row);
    const int b = r.itemIndex.at(0);
    const int k = r.itemIndex.at(source);
    if (b < 0 || k < 0)
        return false;
    const Item &base = sources.at(0).items.at(b);
    const Item &item = sources.at(source).items.at(k);
    if (!base.hasUnitPrice || !item.hasUnitPrice)
        return false;
    if (money)
        *money = an::round2(item.value() - base.value());
    if (percent)
        *percent
            = base.unitPrice == 0 ? 0.0 : (item.unitPrice - base.unitPrice) / base.unitPrice * 100;
    return true;
}

double Table::maxPct(int row) const
{
    if (sources.size() < 2)
        return 0;
    const Row &r = rows.at(row);
    const int b = r.itemIndex.at(0);
    if (b < 0 || !sources.at(0).items.at(b).hasUnitPrice)
        return 0;
    double best = 0;
    for (int s = 1; s < sources.size(); ++s) {
        double pct = 0;
        if (diff(row, s, nullptr, &pct) && std::abs(pct) > std::abs(best))
            best = pct;
    }
    return best;
}

bool Table::deviates(int row) const
{
    return std::abs(maxPct(row)) >= threshold;
}

bool Table::isMissing(int row) const
{
    return rows.at(row).itemIndex.contains(-1);
}

} // namespace cmp
