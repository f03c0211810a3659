/*
 * Prices an analysis, fits its labour norms to a target price and checks a book for mistakes.
 * compute adds up the rounded line costs of each kind and passes the totals to priced, which
 * derives overheads, profit and unit price. reconcile uses priced again to search for the labour
 * total nearest the target, lets fitLabour write norms that should give this total, then computes
 * afresh from those norms. check gathers errors and warnings without changing the book. Amounts
 * are rounded to cents at each stage, so the order of rounding can decide the last cent.
 */
#include "domains/an/pricing.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace an {

namespace {

// Whole cents of an amount already rounded to cents, bounded to the range
// in which a double still holds every cent.
qint64 centsOf(double amount)
{
    const double c = std::round(amount * 100.0);
    // NaN is the one value unequal to itself; it would pass through clamp, and its cast to an
    // integer is undefined.
    if (!(c == c))
        return 0;
    return qint64(std::clamp(c, -1e15, 1e15));
}

double centSum(std::initializer_list<double> amounts)
{
    CentSum sum;
    for (double a : amounts)
        sum.add(a);
    return sum.value();
}

// Σ round2(price × (norm × coefficient)) over the lines of one kind.
double kindTotal(const BookIndex &index, const Analysis &analysis, Kind kind)
{
    CentSum sum;
    for (const Line &line : analysis.lines) {
        // Each line is rounded before it is added: two lines of 0.125 give 0.13 + 0.13 = 0.26, not
        // 0.25.
        if (line.kind == kind)
            sum.add(round2(index.priceOf(kind, line.resource) * (line.norm * line.coefficient)));
    }
    return sum.value();
}

// The breakdown that follows from the three kind totals.
Computation priced(const Params &p, double labour, double materials, double machinery)
{
    // With labour 10.00, labourPercent 100, profitPercent 10 and nothing else, the overheads are
    // 10.00, the cost 20.00, the profit 2.00 and the unit price 22.00. Labour of 10.01 gives cost
    // 20.02, profit 2.002 rounded to 2.00 and price 22.02, so no labour total reaches 22.01.
    // manHours is left to compute.
    Computation c;
    c.labour = labour;
    c.materials = materials;
    c.machinery = machinery;
    c.overheadLabour = round2(p.labourPercent * labour / 100);
    c.overheadMaterials = round2(p.materialsPercent * materials / 100);
    c.overheadMachinery = round2(machinery * p.machineryPercent / 100);
    c.direct = centSum({labour, materials, machinery});
    c.overheads = centSum({c.overheadLabour, c.overheadMaterials, c.overheadMachinery});
    c.cost = centSum({c.direct, c.overheads});
    c.profit = round2(c.cost * p.profitPercent / 100);
    c.unitPrice = centSum({c.cost, c.profit});
    return c;
}

QList<int> labourLineIndices(const Analysis &analysis)
{
    // Indices, not pointers, because writing through lines[i] may detach the list and move its
    // elements.
    QList<int> out;
    for (int i = 0; i < analysis.lines.size(); ++i) {
        if (analysis.lines.at(i).kind == Kind::Labour)
            out << i;
    }
    return out;
}

// The labour total in cents whose price comes nearest the target, a price
// at or above it winning a tie of distance, the smaller total a tie of price.
qint64 bestLabourCents(const Params &p, const Computation &c, double target)
{
    const qint64 targetCents = centsOf(target);
    auto priceCents = [&](qint64 labourCents) {
        return centsOf(priced(p, double(labourCents) / 100.0, c.materials, c.machinery).unitPrice);
    };
    qint64 lo = 0;
    qint64 hi = std::max<qint64>(100000, 50 * qint64(std::min(c.labour * 100, 1e13)));
    // A low present labour must not hold the bound under the target. Labour enters the price in
    // full, so a total just above the target is enough while the percentages are not negative.
    hi = std::max(hi, targetCents + 1);
    // The halving relies on the price not falling as labour grows; lo ends at the smallest total
    // whose price reaches the target, or at hi if none below it does.
    while (lo < hi) {
        const qint64 mid = (lo + hi) / 2;
        if (priceCents(mid) < targetCents)
            lo = mid + 1;
        else
            hi = mid;
    }
    struct Candidate
    {
        qint64 labour;
        qint64 price;
    };
    QList<Candidate> candidates;
    // The total just below lo may price nearer the target than lo itself, so the neighbours are
    // priced too, but none under 0.
    for (qint64 k = std::max<qint64>(0, lo - 5); k <= lo + 5; ++k)
        candidates.append({k, priceCents(k)});
    std::stable_sort(candidates.begin(), candidates.end(), [&](const Candidate &a, const Candidate &b) {
        const qint64 da = std::abs(a.price - targetCents);
        const qint64 db = std::abs(b.price - targetCents);
        if (da != db)
            return da < db;
        // For target 22.01, labour totals 10.00 and 10.01 may price at 22.00 and 22.02, both one
        // cent off; 10.01 then wins. Candidates with equal prices keep their rising order, as the
        // sort is stable.
        return a.price >= targetCents && b.price < targetCents;
    });
    return candidates.first().labour;
}

// Scales the labour norms to the labour total E, then searches the norm of
// the line with the largest norm, in steps of 0.0001, for the one whose
// cost makes the labour total come out at E exactly. Returns the factor.
double fitLabour(const BookIndex &index, Analysis &analysis, const QList<int> &labour, double labourNow,
                 double total)
{
    const double factor = labourNow > 0 ? total / labourNow : 1.0;
    if (labourNow > 0) {
        for (int i : labour)
            analysis.lines[i].norm = round4(analysis.lines[i].norm * factor);
    } else {
        // There is no cost to scale, so the first line gets a norm to start from; the search below
        // replaces the key line's norm when it finds a match.
        analysis.lines[labour.first()].norm = 1;
    }
    // The largest norm after scaling takes the correction, as steps of 0.0001 change it least in
    // proportion; the first wins a tie.
    int key = labour.first();
    for (int i : labour) {
        if (analysis.lines.at(i).norm > analysis.lines.at(key).norm)
            key = i;
    }
    const Line keyLine = analysis.lines.at(key);
    const double n = keyLine.coefficient == 0 ? 1.0 : keyLine.coefficient;
    const double h = index.book().params.hourlyRate;
    CentSum rest;
    for (int i : labour) {
        if (i != key)
            rest.add(round2((analysis.lines.at(i).norm * analysis.lines.at(i).coefficient) * h));
    }
    const double carried = round2(total - round2(rest.value()));
    // With h 15, n 1 and 10.01 to carry, start is 0.6673, and 15 × 0.6673 = 10.0095 rounds to
    // 10.01 at once. A zero rate skips the division.
    const double start = h == 0 ? keyLine.norm : round4(carried / (h * n));
    // Tries start, then one step up, one down, two up and so on, as far as 0.0199 either way, so a
    // match near the start wins.
    for (int i = 0; i < 200; ++i) {
        for (int step : {1, -1}) {
            if (i == 0 && step < 0)
                continue;
            const double d = round4(start + (step * i) / 10000.0);
            if (d >= 0 && round2(h * (n * d)) == carried) {
                analysis.lines[key].norm = d;
                return factor;
            }
        }
    }
    // No norm matched: at a rate of 200 and coefficient 1 a step is worth 0.02, so some cents are
    // jumped over. The norms set above stay, and reconcile reports the price they give.
    return factor;
}

} // namespace

Computation compute(const BookIndex &index, const Analysis &analysis)
{
    Computation c = priced(index.book().params, kindTotal(index, analysis, Kind::Labour),
                           kindTotal(index, analysis, Kind::Materials),
                           kindTotal(index, analysis, Kind::Machinery));
    for (const Line &line : analysis.lines) {
        if (line.kind == Kind::Labour)
            c.manHours += line.norm * line.coefficient;
    }
    return c;
}

Computation compute(const Book &book, const Analysis &analysis)
{
    // Builds an index for this one call; for many analyses of a book, build one BookIndex and use
    // the other overload.
    return compute(BookIndex(book), analysis);
}

Reconciliation reconcile(const BookIndex &index, Analysis &analysis)
{
    const Params &params = index.book().params;
    const Computation c = compute(index, analysis);
    Reconciliation r;
    r.before = r.after = c.unitPrice;
    if (!analysis.hasTarget)
        return r;
    r.hasTarget = true;
    r.target = round2(analysis.target);
    const QList<int> labour = labourLineIndices(analysis);
    if (labour.isEmpty()) {
        r.difference = round2(r.before - r.target);
        if (r.difference != 0)
            r.message = QStringLiteral("Няма труд — крайната цена не може да се изравни само с труд.");
        return r;
    }
    const qint64 best = bestLabourCents(params, c, r.target);
    if (best <= 0) {
        const double atZero = priced(params, 0, c.materials, c.machinery).unitPrice;
        // Materials of 50.00 with 10 % overhead and 10 % profit already come to 60.50, so a target
        // of 60.00 ends here with the norms unchanged.
        if (round2(atZero - r.target) != 0) {
            r.difference = round2(r.before - r.target);
            r.message = QStringLiteral("Материалите и механизацията сами надвишават целта — крайната "
                                       "цена не може да се постигне с труд ≥ 0.");
            return r;
        }
        // Materials and machinery alone meet the target: no labour is left.
        for (int i : labour)
            analysis.lines[i].norm = 0;
        // 0 says that existing labour was removed, 1 that there was no labour cost to scale.
        r.factor = c.labour > 0 ? 0.0 : 1.0;
    } else {
        r.factor = round4(fitLabour(index, analysis, labour, c.labour, double(best) / 100.0));
    }
    // Priced from the norms actually written, since their four decimals may miss the total that
    // the search chose.
    r.after = compute(index, analysis).unitPrice;
    r.difference = round2(r.after - r.target);
    if (r.difference != 0) {
        r.message = QStringLiteral("Целта %1 е недостижима само с труд (закръгленията на ДР и "
                                   "печалбата прескачат стотинката); най-близко %2. Питай "
                                   "потребителя дали да се изравни с 0,0001 мсм в механизацията.")
                        .arg(num(r.target, 2), num(r.after, 2));
    }
    return r;
}

Reconciliation reconcile(const Book &book, Analysis &analysis)
{
    return reconcile(BookIndex(book), analysis);
}

namespace {

// The warning of a whole-piece material line used in a fraction; empty for
// any other line. `r` is the line's resource, null when the list has none.
QString quantityWarning(const Analysis &analysis, const Line &line, const Resource *r)
{
    // checkLines passes null for a resource it cannot find, so r is tested before its unit is
    // read.
    if (line.kind != Kind::Materials || line.partial || !r || !isPieceUnit(r->unit))
        return QString();
    // Four decimals absorb small remainders: 0.33333 × 3 becomes 1 and passes, while 0.3333 × 3
    // stays 0.9999 and gets the warning.
    const double q = round4(line.norm * (line.coefficient == 0 ? 1.0 : line.coefficient));
    if (q == std::floor(q))
        return QString();
    return QStringLiteral("[%1] дробна бройка „%2“ = %3 %4 (цяло изделие е цяло число за "
                          "единица от анализа; при частична употреба — partial: true)")
        .arg(analysis.code, line.resource, num(q, -1), r->unit);
}

} // namespace

QStringList checkQuantities(const BookIndex &index, const Analysis &analysis)
{
    QStringList out;
    for (const Line &line : analysis.lines) {
        if (line.kind != Kind::Materials || line.partial)
            continue;
        const QString warning = quantityWarning(analysis, line, index.resource(Kind::Materials, line.resource));
        if (!warning.isEmpty())
            out << warning;
    }
    return out;
}

QStringList checkQuantities(const Book &book, const Analysis &analysis)
{
    return checkQuantities(BookIndex(book), analysis);
}

namespace {

void checkResources(const BookIndex &index, Issues &issues)
{
    const Book &book = index.book();
    for (int i = 0; i < book.resources.size(); ++i) {
        const Resource &r = book.resources.at(i);
        if (index.repeatsName(i)) {
            issues.errors << QStringLiteral("Ресурсът „%1“ (%2) е записан два пъти — един ресурс, една цена.")
                                 .arg(r.name, kindName(r.kind));
        }
        // The key is the lower-case name with white space simplified: a word
        // without white space is in it as in the lower-case name.
        if (r.kind == Kind::Labour && index.nameKeyOf(i).contains(QStringLiteral("машинист"))) {
            issues.warnings << QStringLiteral("„%1“ е в труда — машинистът е включен в цената на "
                                              "машиносмяната и не се добавя отделно (правило 2).")
                                   .arg(r.name);
        }
        if (r.kind == Kind::Machinery && r.unit.trimmed().toLower() != QStringLiteral("мсм")) {
            issues.warnings << QStringLiteral("Механизацията „%1“ е в „%2“ — остойностява се в мсм "
                                              "(1 мсм = %3 ч; машиночасове ÷ %3).")
                                   .arg(r.name, r.unit, num(book.params.shiftHours, -1));
        }
        // Written as a negation so that NaN also counts as no price; labour is exempt because the
        // hourly rate prices it.
        if (r.kind != Kind::Labour && !(r.price > 0))
            issues.warnings << QStringLiteral("„%1“ е без цена.").arg(r.name);
    }
}

// The line errors of one analysis, and the warnings of checkQuantities, each
// in line order; returns whether it has a labour line.
bool checkLines(const BookIndex &index, const Analysis &a, Issues &issues)
{
    bool labour = false;
    for (const Line &line : a.lines) {
        // Set before the lookup, so a labour line whose resource is missing still calls for an
        // hourly rate.
        labour = labour || line.kind == Kind::Labour;
        const Resource *r = index.resource(line.kind, line.resource);
        if (!r) {
            issues.errors << QStringLiteral("[%1] ресурсът „%2“ го няма в списъка „%3“ (връзката е по "
                                            "наименование — точно както в списъка).")
                                 .arg(a.code, line.resource, kindName(line.kind));
        }
        if (line.norm < 0)
            issues.errors << QStringLiteral("[%1] отрицателна РН на „%2“.").arg(a.code, line.resource);
        if (!(line.coefficient > 0)) {
            issues.errors << QStringLiteral("[%1] коефициентът на „%2“ трябва да е положителен.")
                                 .arg(a.code, line.resource);
        }
        const QString warning = quantityWarning(a, line, r);
        if (!warning.isEmpty())
            issues.warnings << warning;
    }
    return labour;
}

} // namespace

Issues check(const Book &book)
{
    Issues issues;
    issues.errors = book.messages;
    const BookIndex index(book);
    checkResources(index, issues);
    QSet<QString> codes;
    bool anyLabour = false;
    for (const Analysis &a : book.analyses) {
        if (a.code.trimmed().isEmpty())
            issues.errors << QStringLiteral("Анализ без номер по КСС („%1“).").arg(a.name.left(60));
        if (codes.contains(a.code))
            issues.errors << QStringLiteral("Анализът [%1] е записан два пъти.").arg(a.code);
        codes.insert(a.code);
        if (a.lines.isEmpty()) {
            issues.warnings << QStringLiteral("[%1] няма ресурси.").arg(a.code);
            continue;
        }
        // checkLines stands on the left of || so that it runs for each analysis with lines; the
        // other way round it would be skipped once labour was found.
        anyLabour = checkLines(index, a, issues) || anyLabour;
    }
    if (!(book.params.hourlyRate > 0) && anyLabour) {
        issues.errors << QStringLiteral("Няма часова ставка — попитайте потребителя (ask_user) и я "
                                        "запишете (update_order_params, hourly_rate).");
    }
    return issues;
}

} // namespace an
