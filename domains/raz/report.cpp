/*
 * Turns a computed distribution into text for reading. reportText builds a summary from totals to
 * details: amounts, coverage of materials and positions, the largest costs, planned against
 * invoiced, then errors and warnings. Its parts are tied together by index, with results matched
 * to the plan's materials and costs to the bill's positions. unmappedText separately lists, page
 * by page, the invoice lines that have neither a material nor a reason. Both only read the Result
 * and compute no distribution themselves.
 */
#include "domains/raz/report.h"

#include "domains/fak/register.h"
#include "domains/kol/num.h"
#include "domains/kss/bill.h"

#include <algorithm>
#include <cmath>

namespace raz {

namespace {

constexpr int kLargestCosts = 10;
constexpr int kSavings = 10;
constexpr int kMessages = 40;
constexpr int kNameLength = 60;

void block(QStringList &out, const QString &heading, const QStringList &items)
{
    // A heading with nothing under it is not written.
    if (items.isEmpty())
        return;
    out << QStringLiteral("%1 (%2):").arg(heading, QString::number(items.size()));
    for (int i = 0; i < items.size() && i < kMessages; ++i)
        out << QStringLiteral("- ") + items.at(i);
    // The heading gives the full count even when the list is cut: 45 items show (45), 40 entries
    // and a last line for the other 5.
    if (items.size() > kMessages)
        out << QStringLiteral("- … и още %1").arg(items.size() - kMessages);
}

} // namespace

QString reportText(
    const Plan &plan, const fak::Register &reg, const tp::Kss &kss, const Result &result)
{
    Q_UNUSED(reg); // the line items already point into it
    const QString sign = currencySign(plan.currency);
    QStringList out;
    // The leading separator belongs to this piece, so the sentence still reads well when there is
    // nothing to show and the piece is empty.
    const QString withoutPositions = result.notDistributed != 0
        ? QStringLiteral(" · материали без позиции %1").arg(fak::money(result.notDistributed))
        : QString();
    out << QStringLiteral(
        "Фактурирано (без ДДС): %1 %2 в %3 · към материали %4 · по позициите на КСС %5 · "
        "неразпределени %6%7 · без място %8 (%9)")
               .arg(fak::money(result.invoiced), sign, fak::rows(int(result.lines.size())),
                   fak::money(result.toMaterials), fak::money(result.allocated),
                   fak::money(result.unallocated), withoutPositions, fak::money(result.unmapped),
                   fak::rows(int(result.unmappedLines.size())));

    int distributed = 0;
    // A material counts as distributed once it has at least one share.
    for (const MaterialResult &mr : result.materials)
        distributed += mr.shares.isEmpty() ? 0 : 1;
    // Holds position indexes, not amounts, so that sorting keeps the link to the bill's names and
    // labels.
    QList<int> withCost;
    for (int p = 0; p < result.positionCost.size(); ++p) {
        if (result.positionCost.at(p) != 0)
            withCost << p;
    }
    out << QStringLiteral(
        "Материали: %1 (разпределени по позиции %2) · КСС: %3 позиции, с разходи %4")
               .arg(QString::number(plan.materials.size()), QString::number(distributed),
                   QString::number(kss.positions.size()), QString::number(withCost.size()));

    if (!withCost.isEmpty()) {
        // Sorted by size without the sign, so a credit of −500 comes before a cost of 300; equal
        // sizes keep the bill's order.
        std::stable_sort(withCost.begin(), withCost.end(), [&](int a, int b) {
            return std::fabs(result.positionCost.at(a)) > std::fabs(result.positionCost.at(b));
        });
        QStringList items;
        for (int i = 0; i < withCost.size() && i < kLargestCosts; ++i) {
            const int p = withCost.at(i);
            const QString name
                = p < kss.positions.size() ? kss.positions.at(p).name.left(kNameLength) : QString();
            items << QStringLiteral("поз. %1 %2 — %3 %4")
                         .arg(positionLabel(kss, p), name, fak::money(result.positionCost.at(p)),
                             sign);
        }
        out << QStringLiteral("Най-големите разходи по СМР: ") + items.join(QStringLiteral("; "));
    }

    QStringList overruns, savings;
    if (result.anyPlanned) {
        double planned = 0, invoiced = 0;
        // Result and plan materials are paired by index; the double bound keeps the loop inside
        // the shorter list.
        for (int m = 0; m < result.materials.size() && m < plan.materials.size(); ++m) {
            const MaterialResult &mr = result.materials.at(m);
            // Materials without a planned cost stay out of both totals, so the invoiced sum here
            // can differ from the one in the first line.
            if (!mr.hasPlannedCost)
                continue;
            const Material &mat = plan.materials.at(m);
            // Also guards the division: without a planned quantity there is no ratio, but the
            // material's cost still enters the totals.
            if (mr.plannedQty > 0) {
                const double diff = mr.qty - mr.plannedQty;
                const double ratio = diff / mr.plannedQty;
                // With 100 planned, 104 gives a ratio of 0.04 and is listed as +4, while 102 gives
                // 0.02 and is not.
                if (ratio > 0.03)
                    overruns << QStringLiteral("%1 %2: +%3 %4 (%5 %)")
                                    .arg(mat.id, mat.name, fak::qtyText(fak::cents(diff)), mat.unit,
                                        kol::num(ratio * 100, 1));
            }
            planned += mr.plannedCost;
            invoiced += mr.amount;
            const double deviation = mr.amount - mr.plannedCost;
            // Half a cent of tolerance keeps rounding remainders from showing as savings of zero.
            if (deviation < -0.005)
                savings << QStringLiteral("%1 %2: %3 %4")
                               .arg(mat.id, mat.name, fak::money(deviation), sign);
        }
        out << QStringLiteral(
            "Заложено срещу фактурирано (материалите със заложена цена): заложено %1, фактурирано "
            "%2, отклонение %3 %4 (минус — икономия)")
                   .arg(fak::money(planned), fak::money(invoiced), fak::money(invoiced - planned),
                       sign);
    }
    if (!overruns.isEmpty())
        out << QStringLiteral("Преразход по количество (над 3 %): ")
                + overruns.join(QStringLiteral("; "));
    // The first ten in the plan's order, not the ten largest; overruns above are listed without a
    // limit.
    if (!savings.isEmpty())
        out << QStringLiteral("Икономии по стойност: ")
                + savings.mid(0, kSavings).join(QStringLiteral("; "));

    block(out, QStringLiteral("Грешки"), result.errors);
    block(out, QStringLiteral("Предупреждения"), result.warnings);
    return out.join(QLatin1Char('\n'));
}

QString unmappedText(const Result &result, int from, int count)
{
    // Numbering starts at 1, so zero or a negative start means the first line.
    const int first = from < 1 ? 1 : from;
    QStringList rows;
    int number = 0;
    for (const LineItem &item : result.lines) {
        if (rows.size() >= count)
            break;
        // Either one settles a line: a material index from 0 up, or a reason for leaving it out.
        if (item.material >= 0 || !item.reason.isEmpty())
            continue;
        // Only unmapped lines are numbered, so from 3 with count 2 returns the third and fourth of
        // them, wherever they stand among all lines.
        if (++number < first)
            continue;
        const QString supplier = item.invoice ? item.invoice->supplier : QString();
        // An item without a line stands for a whole invoice; its row keeps the same six columns,
        // with unit and quantity empty.
        if (item.line) {
            rows << QStringLiteral("%1 | %2 | %3 | %4 | %5 | %6")
                        .arg(item.key, item.line->name, item.line->unit,
                            item.line->hasQty ? fak::qtyText(item.qty) : QString(),
                            fak::amount(item.amount), supplier);
        } else {
            rows << QStringLiteral("%1 | (фактура без редове) | | | %2 | %3")
                        .arg(item.key, fak::amount(item.amount), supplier);
        }
    }
    // Empty when no unmapped line is left at or after the start, which a caller paging through can
    // take as the end.
    return rows.join(QLatin1Char('\n'));
}

} // namespace raz
