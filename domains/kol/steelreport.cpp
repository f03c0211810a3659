/*
 * Writes the steel book out as text, one section after another, leaving out sections that have
 * nothing to say. The lines gather in one list: markups by group, marks, the bill with its totals,
 * the designer's comparison, undrawn markups, scope and issues. Quantities per markup come from
 * computeSteel(), while the bill and the totals are taken from steelSchedule(), which already
 * applies the mark counts. Nothing in the book is changed.
 */
#include "domains/kol/steelreport.h"

#include "domains/kol/num.h"
#include "domains/kol/steelbook.h"
#include "domains/kol/steelquantities.h"
#include "domains/kol/steelschedule.h"
#include "domains/kol/woodbook.h"

namespace kol {

QStringList steelScopeLines(const SteelBook &book)
{
    return scopeLines(book.scope);
}

// For callers that hold no check result; it makes the check and passes it to the full version.
QString steelReport(const SteelBook &book)
{
    return steelReport(book, check(book));
}

QString steelReport(const SteelBook &book, const Issues &issues)
{
    QStringList lines;
    bool listed = false;
    // The outer loop runs over the groups, so the report follows their fixed order and the markups
    // keep book order within a group.
    for (const SteelGroup &group : steelGroups()) {
        QStringList rows;
        for (const SteelItem &item : book.items) {
            if (item.group != group.key)
                continue;
            const SteelResult result = computeSteel(book, item);
            // An unrecognised profile has no designation to rely on, so the text typed in the
            // markup is shown instead.
            const QString profile = result.resolution.kind != steel::ResolvedKind::Unknown
                                        ? result.resolution.designation
                                        : item.profile.trimmed();
            const QString mark = item.mark.trimmed();
            rows << QStringLiteral("  № %1 [%2] %3 · %4 · %5%6 — %7")
                        .arg(QString::number(item.no), item.sheet, item.kind.trimmed(),
                             steelMethodName(item.method), profile,
                             mark.isEmpty() ? QString() : QStringLiteral(" (марка %1)").arg(mark),
                             steelQuantityText(result));
        }
        // A heading is written after its rows are known, which keeps empty groups out of the
        // report.
        if (rows.isEmpty())
            continue;
        listed = true;
        lines << group.name + QLatin1Char(':') << rows;
    }
    if (!listed)
        lines << QStringLiteral("Няма маркировки на металните конструкции.");

    if (!book.marks.isEmpty()) {
        QStringList marks;
        for (const SteelMark &m : book.marks)
            marks << QStringLiteral("%1 × %2%3")
                         .arg(m.name, QString::number(m.count),
                              m.basis.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(m.basis));
        lines << QStringLiteral("Марки: ") + marks.join(QStringLiteral("; "));
    }

    const SteelSchedule schedule = steelSchedule(book);
    QStringList bill;
    QStringList totals;
    for (const SteelScheduleRow &r : schedule.rows) {
        // The schedule presents the same steel from several angles. Four sections are picked and
        // the rest fall to default, since printing them too would repeat the same kilograms.
        switch (r.section) {
        case SteelSection::ByProfile:
            bill << QStringLiteral("  %1 %2: %3 бр. · %4 m · %5 kg")
                        .arg(r.label, r.grade, QString::number(r.count), num(r.length, 2),
                             num(r.weight, 2));
            break;
        case SteelSection::Plates:
            bill << QStringLiteral("  %1 %2: %3 m² · %4 kg")
                        .arg(r.label, r.grade, num(r.area, 3), num(r.weight, 2));
            break;
        case SteelSection::Fasteners:
            bill << QStringLiteral("  %1 %2: %3 бр. · %4 kg")
                        .arg(r.label, r.grade, QString::number(r.count), num(r.weight, 3));
            break;
        // Kept apart from the bill so that the totals end up on one line after it.
        case SteelSection::Totals:
            totals << QStringLiteral("%1 %2 kg").arg(r.label, num(r.weight, 2));
            break;
        default:
            break;
        }
    }
    if (!bill.isEmpty())
        lines << QStringLiteral("Спецификация „Стомана“ (по профил, листова стомана, крепеж):")
              << bill;
    if (!totals.isEmpty())
        lines << QStringLiteral("Общо: ") + totals.join(QStringLiteral("; "))
                     + QStringLiteral("; повърхност %1 m²").arg(num(schedule.surface, 2));

    QStringList compared;
    for (const SteelMark &m : book.marks) {
        // Written as a negated comparison so that zero, negative and NaN weights are all skipped;
        // this also keeps the division below from a zero divisor.
        if (!(m.designerKg > 0))
            continue;
        const double computed = book.markWeight(m.name);
        // The deviation in percent of the designer's weight: 105 computed against 100 gives +5,
        // and 95 gives -5. The plus is added by hand below, because a number prints just its
        // minus.
        const double diff = (computed / m.designerKg - 1) * 100;
        compared << QStringLiteral("%1: %2 / %3 kg/бр (%4%5 %)")
                        .arg(m.name, num(computed, 2), num(m.designerKg, 2),
                             diff >= 0 ? QStringLiteral("+") : QString(), num(diff, 1));
    }
    if (!compared.isEmpty())
        lines << QStringLiteral("Сверка със спецификацията на проектанта (сметнато / проектант, "
                                "без крепежа):")
              << QStringLiteral("  ") + compared.join(QStringLiteral("; "));

    QStringList notDrawn;
    for (const SteelItem &item : book.items)
        if (steelNotDrawn(item))
            notDrawn << QStringLiteral("№ %1").arg(item.no);
    if (!notDrawn.isEmpty())
        lines << QStringLiteral("Не са начертани на прикачените листове (основанието е в "
                                "бележката): %1.")
                     .arg(notDrawn.join(QStringLiteral(", ")));

    const QStringList scope = steelScopeLines(book);
    if (!scope.isEmpty()) {
        lines << QStringLiteral("Обхват:");
        for (const QString &line : scope)
            lines << QStringLiteral("  ") + line;
    }

    // Issues close the report, errors before warnings, each heading with its count.
    if (!issues.errors.isEmpty()) {
        lines << QStringLiteral("ГРЕШКИ (%1):").arg(issues.errors.size());
        for (const QString &e : issues.errors)
            lines << QStringLiteral("  ") + e;
    }
    if (!issues.warnings.isEmpty()) {
        lines << QStringLiteral("Внимание (%1):").arg(issues.warnings.size());
        for (const QString &w : issues.warnings)
            lines << QStringLiteral("  ") + w;
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace kol
