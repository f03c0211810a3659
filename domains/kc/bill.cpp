/*
 * Builds a priced bill from a new bill of quantities, brings its prices up to date with the
 * analyses and checks the result. fromKss finds each position's predecessor in the previous bill,
 * copies its price and finishes with refreshAnalyses, so an analysis price replaces a kept one.
 * The analysis book may be null in every public function here; lookups then find nothing. Group
 * rows never carry a price and are skipped throughout, while event positions are left out of
 * pricing but still take part in the search for duplicates. check changes nothing and only
 * reports.
 */
#include "domains/kc/bill.h"
#include "core/bgcount.h"

#include "domains/an/book.h"
#include "domains/an/pricing.h"
#include "domains/kss/bill.h"

#include <QHash>
#include <QSet>

#include <optional>

namespace kc {

namespace {

// A book without a positive hourly rate changes nothing, so indicators carried over from the
// previous bill survive it.
void takeIndicators(Priced &bill, const an::Params &params)
{
    if (params.hourlyRate <= 0)
        return;
    bill.hasIndicators = true;
    bill.hourlyRate = params.hourlyRate;
    bill.labourPercent = params.labourPercent;
    bill.materialsPercent = params.materialsPercent;
    bill.machineryPercent = params.machineryPercent;
    bill.profitPercent = params.profitPercent;
}

// Only the price and its origin move over; number, name, unit, quantity and group stay as the new
// bill of quantities gives them.
void copyPrice(Position &to, const Position &from)
{
    to.estimate = from.estimate;
    to.hasEstimate = from.hasEstimate;
    to.unitPrice = from.unitPrice;
    to.hasUnitPrice = from.hasUnitPrice;
    to.source = from.source;
    to.basis = from.basis;
}

// Units compared as written by people: "М2." and "м2" are one unit.
QString unitKey(const QString &unit)
{
    QString key = unit.trimmed().toLower();
    key.remove(QLatin1Char('.'));
    return key;
}

// A unit missing on either side is no mismatch. "М2." against "м2" passes, "м2" against "м3"
// warns, and the message shows both units as they were written.
QString unitWarning(const Position &p, const an::Analysis &a)
{
    const QString ours = unitKey(p.unit);
    const QString theirs = unitKey(a.unit);
    if (ours.isEmpty() || theirs.isEmpty() || ours == theirs)
        return QString();
    return QStringLiteral("[%1] мярката на анализа „%2“ ≠ мярката в КСС „%3“ — сверете преди "
                          "остойностяването.")
        .arg(p.number, a.unit, p.unit);
}

// Quiet from 0.6 to 1.5 times the estimate, both ends included: for an estimate of 10, a price of
// 15 passes, while 16 (1.6) and 5 (0.5) warn. Requiring an estimate above 0 also keeps the
// division defined.
QString distributedWarning(const Position &p)
{
    if (p.source != Source::Distributed || !(p.estimate > 0))
        return QString();
    const double ratio = p.unitPrice / p.estimate;
    if (ratio <= 1.5 && ratio >= 0.6)
        return QString();
    return QStringLiteral("[%1] разпределената цена %2 е %3 пъти пазарната оценка %4 — проверете "
                          "крайната сума.")
        .arg(p.number, an::num(p.unitPrice, 2), an::num(an::round2(ratio), -1),
             an::num(p.estimate, 2));
}

// The checks of one position; returns false when it has no price.
bool checkPosition(const Position &p, const an::BookIndex *index, QStringList &warnings)
{
    // A missing quantity is a warning and does not make the position unpriced; only the unit price
    // decides the return value.
    if (!p.hasQuantity || p.quantity <= 0)
        warnings << QStringLiteral("[%1] без количество — стойността е 0 (сверете с КСС).").arg(p.number);
    if (p.source == Source::Estimate && p.basis.trimmed().isEmpty())
        warnings << QStringLiteral("[%1] пазарна оценка без основание.").arg(p.number);
    if (const an::Analysis *a = index ? index->analysis(p.number) : nullptr) {
        const QString w = unitWarning(p, *a);
        if (!w.isEmpty())
            warnings << w;
    }
    const QString far = distributedWarning(p);
    if (!far.isEmpty())
        warnings << far;
    return p.hasUnitPrice;
}

// The previous bill's position whose prices a new position keeps: the one
// with its number (on its sheet when either bill has several), of several
// the first with its name; -1 when none, or when several have the number
// and none the name.
int keptPosition(const PositionIndex &previous, const tp::KssPosition &k, bool bySheet)
{
    QList<int> numbered = previous.onSheet(bySheet ? k.sheet : QString(), k.ref());
    // A bill priced before its positions had keys of their own names them by number.
    if (numbered.isEmpty() && k.ref() != k.number)
        numbered = previous.onSheet(bySheet ? k.sheet : QString(), k.number);
    // A single match is taken even when its name differs, so a renamed position keeps its price.
    // From two matches on, the name has to decide.
    if (numbered.size() < 2)
        return numbered.value(0, -1);
    return previous.named(numbered, k.name).value(0, -1);
}

} // namespace

// An analysis wins over whatever source the position had. Without one, only positions priced from
// an analysis lose that price; estimates, distributed and other prices stay untouched.
void refreshAnalyses(Priced &bill, const an::Book *book)
{
    const std::optional<an::BookIndex> index =
        book ? std::optional<an::BookIndex>(*book) : std::nullopt;
    for (Position &p : bill.positions) {
        if (p.isGroup || p.source == Source::Event)
            continue;
        if (const an::Analysis *a = index ? index->analysis(p.number) : nullptr) {
            p.unitPrice = an::compute(*index, *a).unitPrice;
            p.hasUnitPrice = true;
            p.source = Source::Analysis;
        } else if (p.source == Source::Analysis) {
            p.dropManual();
        }
    }
    if (book)
        takeIndicators(bill, book->params);
}

// The previous bill supplies bill-wide settings and prices, the bill of quantities everything
// else. Positions that exist only in the previous bill disappear, and its errors are not carried
// over.
Priced fromKss(const tp::Kss &kss, const an::Book *book, const Priced &previous)
{
    Priced bill;
    bill.targetTotal = previous.targetTotal;
    bill.vatPercent = previous.vatPercent;
    bill.hourlyRate = previous.hourlyRate;
    bill.labourPercent = previous.labourPercent;
    bill.materialsPercent = previous.materialsPercent;
    bill.machineryPercent = previous.machineryPercent;
    bill.profitPercent = previous.profitPercent;
    bill.hasIndicators = previous.hasIndicators;
    bill.engineering = previous.engineering;
    bill.kssFile = kss.file;
    bill.kssSheets = kss.sheets;

    const PositionIndex known(previous);
    // One bill with several sheets is enough to make the sheet count, since a number alone may
    // then be ambiguous.
    const bool bySheet = previous.kssSheets.size() > 1 || kss.sheets.size() > 1;
    std::optional<QString> lastGroup; // matches nothing before the first position
    for (const tp::KssPosition &k : kss.positions) {
        // Only a change from the position before matters: groups A, A, B, A give three group rows.
        // An empty group adds no row but is remembered, so A after it gets its row again.
        if (lastGroup != k.group) {
            lastGroup = k.group;
            if (!k.group.isEmpty()) {
                Position g;
                g.isGroup = true;
                g.name = k.group;
                bill.positions << g;
            }
        }
        Position p;
        p.number = k.ref();
        p.name = k.name;
        p.unit = k.unit;
        p.quantity = k.qty;
        p.hasQuantity = k.hasQty;
        p.group = k.group;
        // The result indexes previous.positions, from which the lookup was built, not the new
        // bill, whose group rows shift the positions.
        const int kept = keptPosition(known, k, bySheet);
        if (kept >= 0)
            copyPrice(p, previous.positions.at(kept));
        bill.positions << p;
    }
    // Has to come last: it needs the positions in place, and it must overwrite copied prices and
    // indicators with those of the book.
    refreshAnalyses(bill, book);
    return bill;
}

Issues check(const Priced &bill, const an::Book *book)
{
    constexpr int kListed = 30;
    Issues issues;
    issues.errors = bill.errors;
    const std::optional<an::BookIndex> index =
        book ? std::optional<an::BookIndex>(*book) : std::nullopt;
    const PositionIndex positions(bill);
    QSet<QString> seen; // sheet and number: a bill of several sheets may repeat a number on another
    QStringList unpriced;
    int unpricedCount = 0;
    for (int i = 0; i < bill.positions.size(); ++i) {
        const Position &p = bill.positions.at(i);
        if (p.isGroup)
            continue;
        // The line break keeps the two parts apart: without it sheet "A1" with number "1" and
        // sheet "A" with number "11" would give the same key.
        const QString key = positions.sheetOf(i) + QLatin1Char('\n') + p.number;
        if (seen.contains(key))
            issues.errors << QStringLiteral("Позиция № %1 е два пъти.").arg(positions.label(i));
        seen.insert(key);
        // Comes after the duplicate test, so an event's number must still be unique although no
        // price is asked of it.
        if (p.source == Source::Event)
            continue;
        if (!checkPosition(p, index ? &*index : nullptr, issues.warnings)) {
            ++unpricedCount;
            // The list stops at 30 labels while the count goes on: with 31 unpriced positions the
            // message says 31, names 30 and ends in "…".
            if (unpriced.size() < kListed)
                unpriced << positions.label(i);
        }
    }
    // The sum is compared with the final total only once every position is priced; before that a
    // difference would merely reflect the missing prices.
    if (unpricedCount > 0) {
        issues.errors << QStringLiteral("%1 без цена: %2%3")
                             .arg(bgnum::counted(unpricedCount, QStringLiteral("позиция"), QStringLiteral("позиции")), unpriced.join(QStringLiteral(", ")),
                                  unpricedCount > kListed ? QStringLiteral("…") : QString());
    } else if (bill.targetTotal > 0) {
        // Rounding the difference to cents keeps binary remainders of the subtraction from raising
        // a warning.
        const double diff = an::round2(bill.sum() - bill.targetTotal);
        if (diff != 0)
            issues.warnings << QStringLiteral("Общото %1 € ≠ крайната сума %2 € (разлика %3 €).")
                                   .arg(money(bill.sum()), money(bill.targetTotal), money(diff));
    }
    return issues;
}

} // namespace kc
