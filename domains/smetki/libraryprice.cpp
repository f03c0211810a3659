// The library price of a position: objects, the rule between them, the
// spread guard, the basis text and the writing of the price.
#include "domains/smetki/libraryprice.h"

#include "domains/an/money.h"
#include "domains/kc/priced.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace smetki {
namespace {

// Limits only the blocks of text; positions beyond it are still counted in notWritten.
constexpr int kMaxBlocks = 25;
constexpr int kMaxVariantLines = 8;
constexpr int kMaxBasisObjects = 4;
const QString kLibraryPrefix = QStringLiteral("По сметки: ");

// What a price per `from` is multiplied by for the position's unit; units
// that do not convert count as the same.
double factorTo(const QString &from, const QString &to)
{
    const double f = unitFactor(from, to);
    return f > 0 ? f : 1.0;
}

qint64 cents(double x)
{
    // Rounded again after the multiplication, because a price times 100 may land just beside the
    // whole number.
    return std::llround(an::round2(x) * 100);
}

// hi more than 40 % above lo, compared in whole cents: 1.4 × lo in doubles
// would hold back some prices exactly 40 % apart.
bool spreadTooWide(double lo, double hi)
{
    // For a low of 10.00, a high of 14.00 passes (14000 > 14000 is false) and 14.01 is held back
    // (14010 > 14000).
    return cents(hi) * 10 > cents(lo) * 14;
}

QString lastGroupSection(const QString &group)
{
    // Splitting gives at least one part even for an empty group, so taking the last one is valid.
    return group.split(QStringLiteral(" › ")).constLast().left(60);
}

// Rows of the same price, name and unit, with the objects they occur in.
struct Variant
{
    // Never empty: a variant is created with its first row, which then stands for it in
    // comparisons and in the text.
    QList<const Entry *> rows;
    QSet<int> objects;
};

// Lists the competing prices of a position that was not priced, each with its id and source. Lines
// that differ only in where they occur are merged into one variant.
QString spreadBlock(const PriceRun &run, const kc::Position &position, const QList<ObjectPrice> &objects,
                    double lo, double hi)
{
    const Library &lib = *run.library;
    QList<Variant> variants;
    for (const ObjectPrice &o : objects) {
        for (const Entry *e : o.entries) {
            const QString key = normName(e->name);
            auto it = std::find_if(variants.begin(), variants.end(), [&](const Variant &v) {
                const Entry *first = v.rows.first();
                // Compares the prices as stored, before any conversion, which is why the units
                // have to be the same too.
                return std::abs(first->priceEur - e->priceEur) < 0.005 && normName(first->name) == key
                       && sameUnit(first->unit, e->unit);
            });
            if (it == variants.end()) {
                variants.append(Variant{{e}, {o.object}});
            } else {
                it->rows.append(e);
                it->objects.insert(o.object);
            }
        }
    }
    // Prices seen in the most objects come first, so the cut at kMaxVariantLines drops the rarest;
    // equal counts keep the order of the objects.
    std::stable_sort(variants.begin(), variants.end(),
                     [](const Variant &a, const Variant &b) { return a.objects.size() > b.objects.size(); });

    QStringList lines;
    for (const Variant &v : variants.mid(0, kMaxVariantLines)) {
        const Entry &e = *v.rows.first();
        // Shown per the position's unit, so that all variants can be compared with each other and
        // with the limits in the heading.
        lines.append(QStringLiteral("   %1 · %2 €/%3 · %4%5 · %6%7")
                         .arg(e.id, kc::num(an::round2(e.priceEur * factorTo(e.unit, position.unit)), 2),
                              position.unit,
                              v.objects.size() > 1 ? QStringLiteral("в %1 обекта · ").arg(v.objects.size())
                                                   : QString(),
                              e.name.left(140), lib.source(e),
                              e.group.isEmpty() ? QString() : QStringLiteral(" · ") + lastGroupSection(e.group)));
    }
    if (variants.size() > kMaxVariantLines)
        lines.append(QStringLiteral("   … и още %1 цени").arg(variants.size() - kMaxVariantLines));
    return QStringLiteral("[%1] %2 — от %3 до %4 €:\n%5")
        .arg(position.number, position.name.left(120), kc::num(an::round2(lo), 2), kc::num(an::round2(hi), 2),
             lines.join(QLatin1Char('\n')));
}

// Any unlisted rule reads as the median, matching the last branch of the price choice in
// priceFromRows; a new rule has to be added in both places.
QString rulePhrase(const QString &rule, qsizetype objects)
{
    if (rule == u"latest")
        return QStringLiteral("най-новата от %1 обекта — ").arg(objects);
    if (rule == u"min")
        return QStringLiteral("най-ниската от %1 обекта — ").arg(objects);
    if (rule == u"max")
        return QStringLiteral("най-високата от %1 обекта — ").arg(objects);
    return QStringLiteral("медианата на %1 обекта — ").arg(objects);
}

QString objectPart(const Library &lib, const ObjectPrice &o, const QString &unit)
{
    const Entry &first = *o.entries.first();
    // A single line is quoted at its original price, with its own unit added when that differs by
    // a factor, so the figure can be found in the source file. A median is already in the
    // position's unit.
    if (o.entries.size() == 1) {
        const double f = unitFactor(first.unit, unit);
        return QStringLiteral("%1 – %2 €%3")
            .arg(lib.source(first), kc::num(an::round2(first.priceEur), 2),
                 f > 0 && f != 1 ? QStringLiteral("/") + first.unit : QString());
    }
    return QStringLiteral("%1 – %2 € (медиана на %3 реда)")
        .arg(lib.source(first), kc::num(an::round2(o.median), 2))
        .arg(o.entries.size());
}

} // namespace

// Returns false and leaves the position untouched when no object remains or the prices lie too far
// apart. The rows must not be null, and factor is applied to the price only after the spread check
// and the rule.
bool priceFromRows(PriceRun &run, kc::Position &position, const QList<const Entry *> &rows,
                   const QString &ruleIn, const QString &decision, const QString &note, double factor)
{
    const Library &lib = *run.library;
    const QString rule = ruleIn.isEmpty() ? QStringLiteral("median") : ruleIn;

    // The chosen rows and their twins at the same price, each once.
    QList<const Entry *> list;
    QSet<const Entry *> met;
    for (const Entry *row : rows) {
        // Twins bring in the other projects with the same price, so the basis can name every
        // object that supports it.
        for (const Entry *t : lib.twins(*row)) {
            if (!met.contains(t)) {
                met.insert(t);
                list.append(t);
            }
        }
        if (!met.contains(row)) { // a row the library does not index is still its own twin
            met.insert(row);
            list.append(row);
        }
    }
    // Only without a decision may lines of an older revision be replaced by those of the newest
    // file; with one, the prices of the chosen rows stand.
    QList<ObjectPrice> objects = lib.byObject(list, position.unit, decision.isEmpty());
    objects.erase(std::remove_if(objects.begin(), objects.end(),
                                 [](const ObjectPrice &o) { return o.entries.isEmpty(); }),
                  objects.end());
    if (objects.isEmpty())
        return false;

    double lo = 0;
    double hi = 0;
    bool any = false;
    // Taken over the single lines rather than the medians, so a wide spread inside one object is
    // noticed too.
    for (const ObjectPrice &o : std::as_const(objects)) {
        for (const Entry *e : o.entries) {
            const double p = e->priceEur * factorTo(e->unit, position.unit);
            lo = any ? std::min(lo, p) : p;
            hi = any ? std::max(hi, p) : p;
            any = true;
        }
    }

    const ObjectPrice *latest = &objects.first();
    for (const ObjectPrice &o : std::as_const(objects)) {
        const QDate date = lib.files.at(o.entries.first()->fileIndex).date;
        // The lines of an object come from one file, so the first gives its date. On equal dates
        // the earlier object in the list stays, and a null date is below any valid one.
        if (date > lib.files.at(latest->entries.first()->fileIndex).date)
            latest = &o;
    }

    // Only the decision "user" overrides the guard; any other non-empty decision is still held
    // back.
    if (spreadTooWide(lo, hi) && decision != u"user") {
        ++run.notWritten;
        if (run.spreadBlocks.size() < kMaxBlocks)
            run.spreadBlocks.append(spreadBlock(run, position, objects, lo, hi));
        return false;
    }

    QList<double> medians;
    for (const ObjectPrice &o : std::as_const(objects))
        medians.append(o.median);
    // With object medians 10, 11 and 13, "min" gives 10, "max" 13 and the default 11. Each object
    // has one vote however many lines it has.
    double price = 0;
    if (rule == u"latest")
        price = latest->median;
    else if (rule == u"min")
        price = *std::min_element(medians.cbegin(), medians.cend());
    else if (rule == u"max")
        price = *std::max_element(medians.cbegin(), medians.cend());
    else
        price = median(medians);

    QStringList parts;
    for (const ObjectPrice &o : objects.mid(0, kMaxBasisObjects))
        parts.append(objectPart(lib, o, position.unit));
    if (objects.size() > kMaxBasisObjects)
        parts.append(QStringLiteral("и още %1").arg(objects.size() - kMaxBasisObjects));
    QString text = parts.join(QStringLiteral("; "));
    if (objects.size() > 1)
        text.prepend(rulePhrase(rule, objects.size()));
    // The multiplier is written into the basis because the prices quoted before it do not include
    // it.
    if (factor != 1)
        text += QStringLiteral("; множител за мярката %1").arg(kc::num(factor, -1));
    if (decision == u"user")
        text += QStringLiteral("; избрано от потребителя");
    if (!note.isEmpty())
        text += QStringLiteral("; ") + note;

    for (const ObjectPrice &o : std::as_const(objects)) {
        const Entry &first = *o.entries.first();
        if (!first.label.isEmpty()) {
            run.warnings.append(QStringLiteral("[%1] редът %2 е само „%3“, не пълна цена.")
                                    .arg(position.number, first.id, first.label));
            // One warning per position is enough, so the search ends at the first object whose
            // leading line has a label.
            break;
        }
    }

    setLibraryPrice(run, position, text, price * factor);
    return true;
}

// Writes the estimate and its basis in every case, but replaces the unit price only when it did
// not come from an analysis or from manual entry.
void setLibraryPrice(PriceRun &run, kc::Position &position, const QString &text, double price)
{
    // The coefficient is applied before rounding: 1.1 × 25.00 gives 27.50.
    const double est = an::round2(run.coef * price);
    position.estimate = est;
    // A result that rounds to 0.00 counts as no estimate, although the basis is still written.
    position.hasEstimate = est > 0;
    position.basis = kLibraryPrefix + text;
    if (run.coef != 1)
        position.basis += QStringLiteral("; × %1").arg(kc::num(run.coef, -1));
    if (position.source != kc::Source::Analysis && position.source != kc::Source::Manual) {
        position.unitPrice = position.estimate;
        position.hasUnitPrice = position.hasEstimate;
        position.source = kc::Source::Library;
    } else {
        // The unit price stays as it was; the position is listed with its source so that this can
        // be reported.
        run.kept.append(QStringLiteral("%1 (%2)").arg(position.number, kc::sourceName(position.source)));
    }
    // Counts positions with a kept unit price as well, since their estimate was written.
    ++run.applied;
}

} // namespace smetki
