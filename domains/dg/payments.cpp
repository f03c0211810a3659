// Payments by month and stage, and the notes of the diagrams.
#include "domains/an/book.h"
#include "domains/an/money.h"
#include "domains/an/pricing.h"
#include "domains/dg/internal.h"
#include "domains/kc/priced.h"

#include <algorithm>

namespace dg::detail {

namespace {

// The stage of each row: the description of the nearest enclosing branch
// row, "СМР" for a row outside every branch.
QStringList stages(const lkg::Plan &plan)
{
    // One entry for each row, at the row's index in plan.rows. The stack holds the open branches;
    // a row first closes those at its own level or deeper. With branch A at level 1, a row at 2,
    // branch B at 1 and a row at 2, the last row finds only B and gets its description.
    QStringList out;
    QList<const lkg::Row *> stack;
    for (const lkg::Row &row : plan.rows) {
        while (!stack.isEmpty() && stack.last()->level >= row.level)
            stack.removeLast();
        const QString stage = stack.isEmpty() ? QString() : stack.last()->description;
        out << (stage.isEmpty() ? QStringLiteral("СМР") : stage);
        // Pushed after its own stage is taken, so a branch belongs to its parent's stage and not
        // to itself.
        if (row.kind == lkg::RowKind::Branch)
            stack << &row;
    }
    return out;
}

struct Sources
{
    const an::BookIndex *book = nullptr; // null: not used
    const kc::Priced *priced = nullptr;   // null: not used
    kc::PositionIndex positions;          // of priced
    // The two flags record which source priced at least one row; payments names the basis from
    // them.
    bool bookGave = false;
    bool pricedGave = false;
};

// The value of a row from the priced bill, else from its analysis; false
// when neither prices it.
bool rowValue(const lkg::Row &row, Sources &src, double *value)
{
    if (src.priced) {
        const int i = src.positions.first(row.kssPosition);
        // A position missing from the bill, or present without a unit price, falls through to the
        // analysis.
        if (i >= 0 && src.priced->positions.at(i).hasUnitPrice) {
            *value = src.priced->positions.at(i).value();
            src.pricedGave = true;
            return true;
        }
    }
    // An analysis gives only a unit price, so a row without a quantity cannot be valued from it.
    if (src.book && row.hasQuantity) {
        if (const an::Analysis *a = src.book->analysis(row.kssPosition)) {
            *value = an::round2(an::compute(*src.book, *a).unitPrice * row.quantity);
            src.bookGave = true;
            return true;
        }
    }
    return false;
}

// Finds a stage by name or appends it, so branches with the same description share one entry and
// the stages stand in order of first payment. out.months must be set before. The reference points
// into out.stages and must not be kept across another call, which may append.
StagePayments &stageEntry(Diagrams &out, const QString &name)
{
    for (StagePayments &s : out.stages) {
        if (s.name == name)
            return s;
    }
    out.stages << StagePayments{name, QList<double>(out.months, 0.0), 0};
    return out.stages.last();
}

// Rounds a stage to cents; the rounding difference goes to its last month with a payment.
void roundStage(StagePayments &s)
{
    // For 100 spread evenly over three months, each becomes 33.33 and the sum 99.99, so the last
    // is raised to 33.34 and the months add up to the stage's total again.
    double sum = 0;
    int last = 0;
    for (int m = 0; m < s.perMonth.size(); ++m) {
        s.perMonth[m] = an::round2(s.perMonth.at(m));
        sum += s.perMonth.at(m);
        if (s.perMonth.at(m) != 0)
            last = m;
    }
    s.total = an::round2(s.total);
    s.perMonth[last] = an::round2(s.perMonth.at(last) + (s.total - sum));
}

// Rounds the stages before summing, so the monthly totals agree with the stage figures as shown.
// It adds to monthly and appends to cumulative, so it must run once, after all rows are
// distributed.
void totals(Diagrams &out)
{
    for (StagePayments &s : out.stages) {
        roundStage(s);
        for (int m = 0; m < out.months; ++m)
            out.monthly[m] += s.perMonth.at(m);
        out.total += s.total;
    }
    double running = 0;
    for (int m = 0; m < out.months; ++m) {
        out.monthly[m] = an::round2(out.monthly.at(m));
        // Rounding at every step keeps small binary remainders from building up over the months.
        running = an::round2(running + out.monthly.at(m));
        out.cumulative << running;
    }
    out.total = an::round2(out.total);
}

} // namespace

void payments(const lkg::Plan &plan, const an::BookIndex *book, const kc::Priced *priced, const Meta &meta,
              const Calendar &cal, Diagrams &out)
{
    // The settings' month is 7 to 31 days; one made in memory is held to that.
    out.monthDays = std::clamp(meta.monthDays, 7, 31);
    // Rounded up, so a partial month at the end counts: a horizon of 95 days with months of 30
    // gives 4.
    out.months = (cal.horizon + out.monthDays - 1) / out.monthDays;
    out.monthly = QList<double>(out.months, 0.0);
    out.vatPercent = priced ? priced->vatPercent : 20;
    const QString basis = meta.payments;
    Sources src;
    // "ksc" and "ksa" each admit only their own source. "auto" admits both, and rowValue then
    // prefers the bill row by row.
    if (basis != QLatin1String("ksa") && basis != QLatin1String("none") && priced && !priced->positions.isEmpty()) {
        src.priced = priced;
        src.positions = kc::PositionIndex(*priced);
    }
    if (basis != QLatin1String("ksc") && basis != QLatin1String("none") && book && !book->book().analyses.isEmpty())
        src.book = book;
    if (basis == QLatin1String("none") || (!src.priced && !src.book)) {
        // Without a source both lists hold a zero for each month, and paymentsBasis stays empty,
        // which notes relies on.
        out.cumulative = out.monthly;
        return;
    }
    const QStringList stageOf = stages(plan);
    for (int i = 0; i < plan.rows.size(); ++i) {
        const lkg::Row &row = plan.rows.at(i);
        if (row.kind != lkg::RowKind::Activity || row.kssPosition.isEmpty())
            continue;
        double value = 0;
        if (!rowValue(row, src, &value)) {
            out.unpriced << row.kssPosition;
            continue;
        }
        QList<int> days = cal.days(row);
        // A row without working days in the horizon is still paid, in full, on its start day moved
        // into the horizon; otherwise its value would be lost from the total.
        if (days.isEmpty())
            days << std::clamp(row.start, 1, cal.horizon);
        StagePayments &stage = stageEntry(out, stageOf.at(i));
        // The value is split evenly over the days, and each share goes to the month of its day.
        // With months of 30 days, 900 over days 29, 30 and 31 puts 600 in the first month and 300
        // in the second.
        for (int d : days)
            stage.perMonth[std::min(out.months - 1, (d - 1) / out.monthDays)] += value / days.size();
        stage.total += value;
    }
    totals(out);
    // The basis names the sources that really priced a row, not those the settings admit.
    if (src.pricedGave && src.bookGave)
        out.paymentsBasis = QStringLiteral("остойностената КСС и анализите");
    else if (src.pricedGave)
        out.paymentsBasis = QStringLiteral("остойностената КСС");
    else if (src.bookGave)
        out.paymentsBasis = QStringLiteral("анализите");
}

// Reads hasAnalyses, missingNames and the results of payments, so it must run after they are
// filled.
void notes(const Meta &meta, Diagrams &out)
{
    if (!out.hasAnalyses)
        out.notes << QStringLiteral(
            "Няма анализи на единичните цени: механизацията е по колоната „Ресурси и механизация“ (бройка × дни), "
            "материалите — само периодите на влагане, без количества.");
    // At most one payment note is added: switched off, some rows without a price, or no prices at
    // all. The list names at most 20 positions.
    if (meta.payments == QLatin1String("none"))
        out.notes << QStringLiteral("Графикът на плащанията е изключен.");
    else if (!out.paymentsBasis.isEmpty() && !out.unpriced.isEmpty())
        out.notes << QStringLiteral("Без цена (не влизат в плащанията): %1.")
                         .arg(out.unpriced.mid(0, 20).join(QStringLiteral(", ")));
    else if (out.paymentsBasis.isEmpty())
        out.notes << QStringLiteral("Няма цени (остойностена КСС или анализи) — графикът на плащанията не се строи.");
    if (!out.missingNames.isEmpty())
        out.notes << QStringLiteral("В групите машини има наименования, които ги няма в графика: %1.")
                         .arg(out.missingNames.mid(0, 10).join(QStringLiteral("; ")));
}

} // namespace dg::detail
