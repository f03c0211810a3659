/*
 * Compares the positions the chapters say they cover with the schedule and the bill.
 * coverPositions takes one positions block at a time, adds its items to run.covered and checks
 * their wording against the bill. checkCoverage reads that list afterwards, so it must run once
 * the chapters are done, or positions described later would be reported as missing. Schedule tasks
 * are the measure; bill names stand in only when no tasks were imported.
 */
#include "domains/tp/checks/rulesetrun.h"

#include "domains/kss/numbers.h"
#include "domains/tp/documents/verbatim.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace tp::rulesetrun {

namespace rulescoverageimpl {

// The quantity written after a position: a dash, the number and a short unit.
const QRegularExpression &quantityTail()
{
    // Cuts „ – 120,50 м3“ off „Изкоп – 120,50 м3“, leaving the bare name. The end anchor keeps a
    // dash and number in the middle of a name.
    static const QRegularExpression p(QStringLiteral("\\s*[–-]\\s*[\\d\\s.,]+\\s*\\S{0,6}$"));
    return p;
}

const QRegularExpression &markerPattern()
{
    static const QRegularExpression p(QStringLiteral("⟦[^⟧]*⟧"));
    return p;
}

bool isCovered(const QStringList &covered, const QString &key)
{
    return std::any_of(covered.cbegin(), covered.cend(), [&](const QString &c) { return c.contains(key); });
}

struct UncoveredGroup
{
    QString name;
    QString unit;
    double quantity = 0;
    QStringList numbers;
};

// Merges uncovered tasks that share the first 60 characters of the normalised name and the unit.
// Tasks 4 and 9, both „Изкоп“ in м3 with 10 and 5, become one group of 15 with numbers 4 and 9.
// Groups keep the order of their first task.
QList<UncoveredGroup> uncoveredGroups(const Run &run)
{
    QList<UncoveredGroup> groups;
    // Holds positions in `groups`, not pointers, because appending can move the elements.
    QHash<QString, int> byKey;
    for (const ScheduleTask &task : run.input.schedule.tasks) {
        if (task.group || task.quantity == 0)
            continue;
        const QString name = normalizeForMatch(task.name).left(60);
        if (isCovered(run.covered, name))
            continue;
        const QString key = name + QLatin1Char('|') + task.unit;
        auto at = byKey.constFind(key);
        if (at == byKey.cend()) {
            at = byKey.insert(key, int(groups.size()));
            groups << UncoveredGroup{task.name, task.unit, 0, {}};
        }
        UncoveredGroup &group = groups[*at];
        group.quantity += task.quantity;
        group.numbers << QString::number(task.n);
    }
    return groups;
}

void reportGroups(Run &run)
{
    for (const UncoveredGroup &g : uncoveredGroups(run)) {
        QString amount = formatNumber(g.quantity);
        if (!g.unit.isEmpty())
            amount += QLatin1Char(' ') + g.unit;
        run.error(QString(), 0, QStringLiteral("position-uncovered"),
            QStringLiteral("„%1“ (№ %2 — %3%4) няма технология — не е в „Отнася се за позиции“ в никоя глава.")
                .arg(g.name.left(110), g.numbers.join(QStringLiteral(", ")),
                     g.numbers.size() >= 2 ? QStringLiteral("общо ") : QString(), amount));
    }
}

} // namespace rulescoverageimpl

void coverPositions(Run &run, const ChapterEntry &entry, const Block &block)
{
    using namespace rulescoverageimpl;
    for (const QString &item : block.positions) {
        // Recorded before the bill is looked at, so coverage works without a bill too.
        run.covered << normalizeForMatch(item);
        if (run.input.kssText.isEmpty())
            continue;
        const QString bare = QString(item).remove(quantityTail()).remove(markerPattern());
        if (run.kssNormalised.contains(normalizeForMatch(bare)))
            continue;
        run.error(entry.id, block.line, QStringLiteral("kss-position"),
            QStringLiteral("Позицията „%1“ я няма дословно в КСС.").arg(item.left(120)));
    }
}

void checkCoverage(Run &run)
{
    using namespace rulescoverageimpl;
    const CheckInput &in = run.input;
    if (!in.schedule.tasks.isEmpty()) {
        reportGroups(run);
    } else {
        // The name is cut to 60 characters as in uncoveredGroups, so a longer item in a chapter
        // still covers it.
        for (const QString &name : in.kssPositions) {
            if (isCovered(run.covered, normalizeForMatch(name).left(60)))
                continue;
            run.error(QString(), 0, QStringLiteral("kss-uncovered"),
                QStringLiteral("„%1“ от КСС няма технология — не е в „Отнася се за позиции“ в никоя глава: "
                               "insert_block с kss (номерата, групата или „всички“), после блоковете 1)–7) с "
                               "fill_position.")
                    .arg(name.left(110)));
        }
        run.warning(QString(), 0, QStringLiteral("no-schedule"),
            QStringLiteral("Графикът не е внесен — таблиците и „Позиция N“ не са сверени."));
    }
    if (in.kssText.isEmpty())
        run.warning(QString(), 0, QStringLiteral("no-kss"),
            QStringLiteral("КСС не е прикачена (или текстът ѝ не е извлечен) — позициите не са сверени дословно."));
}

} // namespace tp::rulesetrun
