/*
 * Compares the schedule with the bill in both directions and appends what differs to out. A first
 * pass indexes the tasks by the position their basis names and by name. The second finds a task
 * for each position, reports missing ones and differing quantities or units, and gathers the
 * references the bill knows. The last pass looks for tasks pointing outside the bill and needs
 * that set complete, so the order is fixed.
 */
#include "core/bgcount.h"
#include "domains/kss/bill.h"
#include "domains/kss/schedule.h"
#include "domains/lkg/plan.h"
#include "domains/seq/internal.h"
#include "domains/seq/patterns.h"
#include "domains/seq/rules.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace seq::detail {

namespace {

constexpr int kMissingFindings = 40;
constexpr int kPositionNameLength = 80;

// The position of the bill that a task's basis names, lower case; empty when none.
QString reference(const QString &basis)
{
    // The number must follow one of the prefixes: "поз. 3.12а" gives "3.12а", a bare "3.12" gives
    // nothing.
    static const QRegularExpression re = pattern(QStringLiteral(
        "(?:поз(?:иция)?\\.?\\s*(?:№\\s*)?|кср\\s*|ксс\\s*поз\\.?\\s*)([0-9]+(?:\\.[0-9]+)*[а-яa-z]?)"));
    const QRegularExpressionMatch m = re.match(basis);
    return m.hasMatch() ? m.captured(1).toLower() : QString();
}

} // namespace

void coverage(const tp::Schedule &schedule, const tp::Kss &kss, QList<Finding> &out)
{
    // The tasks by the position their basis names (the later one of two),
    // with the references in the order they first appear, and by name.
    QHash<QString, int> byReference;
    // A QHash has no fixed iteration order; this list keeps the kss-extra findings in task order.
    QStringList references;
    QHash<QString, QList<int>> byName;
    for (qsizetype i = 0; i < schedule.tasks.size(); ++i) {
        const tp::ScheduleTask &t = schedule.tasks.at(i);
        // Group rows enter neither index, so a position that only a group row names counts as
        // missing.
        if (t.group)
            continue;
        const QString ref = reference(t.basis);
        if (!ref.isEmpty()) {
            if (!byReference.contains(ref))
                references << ref;
            byReference.insert(ref, int(i));
        }
        byName[normName(t.name)] << int(i);
    }

    QSet<QString> positionRefs;
    // Consulted in the search by name only; a task found by reference may serve several positions.
    QSet<int> matched;
    int missing = 0;
    for (const tp::KssPosition &p : kss.positions) {
        const QString key = p.id.toLower();
        const QString number = p.number.toLower();
        // Both id and number are recorded, since a basis may name a position by either.
        positionRefs.insert(key);
        if (!number.isEmpty())
            positionRefs.insert(number);
        // The id goes before the number and the number before the name, so an explicit reference
        // beats an equal name.
        int ti = byReference.value(key, -1);
        if (ti < 0 && !number.isEmpty())
            ti = byReference.value(number, -1);
        if (ti < 0) {
            for (int candidate : byName.value(normName(p.name))) {
                // Skipping tasks already taken lets two positions with the same name pair with two
                // tasks, in schedule order.
                if (!matched.contains(candidate)) {
                    ti = candidate;
                    break;
                }
            }
        }
        if (ti < 0) {
            // Counts past the limit as well: with 53 missing, 40 are listed and the closing
            // finding speaks of 13 more.
            if (++missing <= kMissingFindings) {
                const QString name =
                    p.name.size() > kPositionNameLength ? p.name.left(kPositionNameLength) : p.name;
                out << finding(QStringLiteral("kss-missing"), Sev::Error, 0, 0,
                               QStringLiteral("Позиция %1 от КСС „%2“ (%3 %4) няма дейност в графика.")
                                   .arg(p.id, name, lkg::num(p.hasQty ? p.qty : 0, -1), p.unit));
            }
            continue;
        }
        matched.insert(ti);
        const tp::ScheduleTask &t = schedule.tasks.at(ti);
        // The tolerance is a millionth of the bill's quantity, but at least 0.000001: 0.00025 for
        // 250, 0.000001 for 0.5. A task quantity of 0 or less is not compared.
        if (p.hasQty && t.quantity > 0
            && std::abs(t.quantity - p.qty) > std::max(std::abs(p.qty), 1.0) * 0.000001)
            out << finding(QStringLiteral("kss-qty"), Sev::Error, t.n, 0,
                           QStringLiteral("%1: количеството %2 не съвпада с КСС поз. %3 (%4).")
                               .arg(activityLabel(t), lkg::num(t.quantity, -1), p.id, lkg::num(p.qty, -1)));
        // A unit left blank on either side is not reported as a mismatch.
        if (!t.unit.trimmed().isEmpty() && !p.unit.trimmed().isEmpty() && normUnit(t.unit) != normUnit(p.unit))
            out << finding(QStringLiteral("kss-unit"), Sev::Warning, t.n, 0,
                           QStringLiteral("%1: мярката „%2“ не съвпада с КСС поз. %3 („%4“).")
                               .arg(activityLabel(t), t.unit, p.id, p.unit));
    }
    if (missing > kMissingFindings)
        out << finding(QStringLiteral("kss-missing"), Sev::Error, 0, 0,
                       QStringLiteral("… и още %1 от КСС без дейност.")
                           .arg(bgnum::counted(qint64(missing - kMissingFindings), QStringLiteral("позиция"),
                                               QStringLiteral("позиции"))));

    for (const QString &ref : std::as_const(references)) {
        if (positionRefs.contains(ref))
            continue;
        // One finding per unknown reference, placed on the last task that names it, as byReference
        // keeps the later index.
        const tp::ScheduleTask &t = schedule.tasks.at(byReference.value(ref));
        out << finding(QStringLiteral("kss-extra"), Sev::Warning, t.n, 0,
                       QStringLiteral("%1 сочи позиция %2, каквато няма в КСС.").arg(activityLabel(t), ref));
    }
}

} // namespace seq::detail
