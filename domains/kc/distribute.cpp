#include "domains/an/money.h"
#include "core/bgcount.h"
#include "domains/kc/bill.h"

#include <algorithm>
#include <cmath>

// The distribution of a final total: positions priced from an estimate or
// the price library are scaled by one factor, analysis and manual prices
// stay, and the rounding remainder goes where it comes out to the cent.
namespace kc {

namespace {

// How far a price is moved when a single position takes the remainder, and
// when two positions share it; how many positions are tried in pairs.
constexpr int kSingleSteps = 300;
constexpr int kPairSteps = 60;
constexpr int kPairPositions = 8;

struct Split
{
    QList<int> scaled; // indices of the scaled positions, in bill order
    double base = 0;   // their value at their estimates
    double fixed = 0;  // the value of every other priced position
};

bool isScaledSource(Source s)
{
    return s == Source::Library || s == Source::Estimate || s == Source::Distributed
           || s == Source::None;
}

Split splitPositions(const Priced &bill)
{
    Split split;
    an::CentSum base;
    an::CentSum fixed;
    for (int i = 0; i < bill.positions.size(); ++i) {
        const Position &p = bill.positions.at(i);
        if (p.isGroup)
            continue;
        if (isScaledSource(p.source) && p.hasEstimate && p.hasQuantity && p.quantity > 0) {
            split.scaled << i;
            base.add(an::round2(p.estimate * p.quantity));
        } else if (p.hasQuantity && p.hasUnitPrice) {
            fixed.add(an::round2(p.quantity * p.unitPrice));
        }
    }
    split.base = base.value();
    split.fixed = fixed.value();
    return split;
}

// A price in whole cents moved by c cents: what an::round2(price + c / 100)
// gives for such a price, without its decimal conversion (it runs for every
// candidate of every position).
double movedPrice(double price, int c)
{
    return double(std::llround(price * 100) + c) / 100.0;
}

// Whether quantity × price, rounded to cents, can be the target at all: the
// two roundings move it by at most a cent, so a price farther off is passed
// over before the exact (and far slower) test.
bool nearValue(double quantity, double price, double target)
{
    return std::abs(quantity * price - target) <= 0.011;
}

// The first price near the start at which the position's value changes by
// exactly the remainder; true when one was found and set.
bool placeSingle(Priced &bill, int index, double remainder, QStringList *messages)
{
    Position &p = bill.positions[index];
    const double oldValue = an::round2(p.quantity * p.unitPrice);
    const double start = an::round2(p.unitPrice + an::round2(remainder / p.quantity));
    auto fits = [&](double candidate) {
        return candidate > 0 && nearValue(p.quantity, candidate, oldValue + remainder)
               && an::round2(an::round2(p.quantity * candidate) - oldValue - remainder) == 0;
    };
    for (int c = 0; c <= kSingleSteps; ++c) {
        for (const double candidate : {movedPrice(start, c), movedPrice(start, -c)}) {
            if (!fits(candidate))
                continue;
            if (messages)
                *messages << QStringLiteral("Остатъкът %1 € от закръглянето — в цената на поз. %2 (%3 → %4).")
                                 .arg(an::num(remainder, 2), p.number, an::num(p.unitPrice, 2),
                                      an::num(candidate, 2));
            p.unitPrice = candidate;
            return true;
        }
    }
    return false;
}

// B's move by e cents that takes exactly `take`; 0 cents included.
bool fitSecond(Position &b, double take)
{
    const double oldValue = an::round2(b.quantity * b.unitPrice);
    for (int e = -kPairSteps; e <= kPairSteps; ++e) {
        const double price = movedPrice(b.unitPrice, e);
        if (price > 0 && nearValue(b.quantity, price, oldValue + take)
            && an::round2(an::round2(b.quantity * price) - oldValue - take) == 0) {
            b.unitPrice = price;
            return true;
        }
    }
    return false;
}

// A moved by d cents (never 0) and B by what is left; true when a pair fits.
bool placePair(Priced &bill, int ia, int ib, double remainder, QStringList *messages)
{
    Position &a = bill.positions[ia];
    Position &b = bill.positions[ib];
    const double oldA = an::round2(a.quantity * a.unitPrice);
    for (int d = -kPairSteps; d <= kPairSteps; ++d) {
        const double priceA = movedPrice(a.unitPrice, d);
        if (d == 0 || priceA <= 0)
            continue;
        const double take = an::round2(remainder + oldA - an::round2(a.quantity * priceA));
        if (!fitSecond(b, take))
            continue;
        a.unitPrice = priceA;
        if (messages)
            *messages << QStringLiteral("Остатъкът %1 € от закръглянето — в цените на поз. %2 и %3.")
                             .arg(an::num(remainder, 2), a.number, b.number);
        return true;
    }
    return false;
}

bool placeRemainder(Priced &bill, QList<int> order, double remainder, QStringList *messages)
{
    std::stable_sort(order.begin(), order.end(), [&bill](int x, int y) {
        return bill.positions.at(x).quantity < bill.positions.at(y).quantity;
    });
    for (int i : order) {
        if (placeSingle(bill, i, remainder, messages))
            return true;
    }
    const int n = std::min(int(order.size()), kPairPositions);
    for (int x = 0; x < n; ++x) {
        for (int y = x + 1; y < n; ++y) {
            if (placePair(bill, order.at(x), order.at(y), remainder, messages))
                return true;
        }
    }
    return false;
}

} // namespace

double distribute(Priced &bill, double total, QStringList *messages)
{
    bill.targetTotal = an::round2(total);
    const Split split = splitPositions(bill);
    const double room = an::round2(bill.targetTotal - split.fixed);
    const auto left = [&bill] { return an::round2(bill.targetTotal - bill.sum()); };
    if (split.scaled.isEmpty() || split.base <= 0) {
        if (messages)
            *messages << QStringLiteral("Няма позиции с оценка или цена от сметки за разпределение — "
                                        "дайте цена на позициите без анализ.");
        return left();
    }
    if (room <= 0) {
        if (messages)
            *messages << QStringLiteral("Анализите и ръчните цени сами са %1 € — повече от крайната сума.")
                             .arg(money(split.fixed));
        return left();
    }
    const double factor = room / split.base;
    for (int i : split.scaled) {
        Position &p = bill.positions[i];
        p.unitPrice = an::round2(factor * p.estimate);
        p.hasUnitPrice = true;
        p.source = Source::Distributed;
    }
    if (messages)
        *messages << QStringLiteral("Коефициент спрямо оценките и цените от сметките: %1 (%2; "
                                    "анализите и ръчните цени — %3 € — остават).")
                         .arg(an::num(an::round4(factor), -1), bgnum::counted(split.scaled.size(), QStringLiteral("позиция"), QStringLiteral("позиции")),
                              money(split.fixed));
    const double remainder = left();
    if (remainder == 0 || placeRemainder(bill, split.scaled, remainder, messages))
        return 0;
    const double rest = left();
    if (rest != 0 && messages)
        *messages << QStringLiteral("Остатък %1 € — няма позиция, при която закръглянето излиза точно; "
                                    "коригирайте ръчно цена с малко количество.")
                         .arg(an::num(rest, 2));
    return rest;
}

} // namespace kc
