// Simple forms of the card texts, the activity block and the bill's parts
// table, enough for the schedule's position skeletons and its store.
#include "domains/tp/numbers.h"
#include "domains/tp/positionblocks.h"
#include "domains/tp/scheduletables.h"
#include "domains/tp/schedulewording.h"
#include "domains/tp/tehkarti.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QStringList>

namespace tp {

namespace tehkarti_standin {

// The three values go in through one arg call, so a percent sign in a position's name is not taken
// for a placeholder. Name "Изкоп", number "5" and no quantity give "#### Изкоп (поз. 5)".
QString cardHeading(const CardItem &item)
{
    // Trimming covers just the number and unit, which removes the space left by an empty unit
    // while the dash in front keeps its own spaces.
    const QString quantity =
        item.hasQuantity
            ? QStringLiteral(" – ") + QStringLiteral("%1 %2").arg(formatNumber(item.quantity), item.unit).trimmed()
            : QString();
    return QStringLiteral("#### %1%2 (поз. %3)").arg(item.name, quantity, item.number);
}

// Joins the speciality and the machines with "; ". A task with neither gets the sentence about the
// key experts instead, so the result is never empty.
QString performers(const ScheduleTask &task)
{
    QStringList parts;
    if (!task.speciality.isEmpty())
        parts << task.speciality;
    const QString machines = machinesText(task);
    if (!machines.isEmpty())
        parts << QStringLiteral("механизация: %1").arg(machines);
    if (parts.isEmpty())
        return QStringLiteral("Дейността е организационна и се изпълнява от посочените ключови експерти.");
    const QString text = parts.join(QStringLiteral("; "));
    // The speciality or machines text may already end in a full stop, and a second one is not
    // added.
    return text.endsWith(QLatin1Char('.')) ? text : text + QLatin1Char('.');
}

QString timeLine(const ScheduleTask &task)
{
    // A milestone shows just its last day, other tasks their length and day range. A milestone on
    // day 30 with number 4 starts "Контролна точка – ден 30 (дейност № 4". The closing full stop
    // waits until the experts have been added.
    QString line = task.milestone
                       ? QStringLiteral("Контролна точка – ден %1 (дейност № %2 от линейния календарен график)")
                             .arg(task.lastDay)
                             .arg(task.n)
                       : QStringLiteral("Продължителност %1 – %2 (дейност № %3 от линейния календарен график)")
                             .arg(daysText(task.days), dayRange(task.firstDay, task.lastDay))
                             .arg(task.n);
    if (!task.experts.isEmpty())
        line += QStringLiteral("; ключови експерти: %1").arg(task.experts);
    return line + QLatin1Char('.');
}

// Needs a run with at least one position, because first() and last() are read unchecked. Positions
// "4", "5" and "6" give "4–6", and a single one gives just its label; a position without a number
// is shown by its n.
QString positionsCell(const QList<KssPosition> &run)
{
    const auto label = [](const KssPosition &p) { return p.number.isEmpty() ? QString::number(p.n) : p.number; };
    return run.size() == 1 ? label(run.first())
                           : QStringLiteral("%1–%2").arg(label(run.first()), label(run.last()));
}

QString quantitiesCell(const QList<KssPosition> &run)
{
    QStringList items;
    for (const KssPosition &p : run) {
        // A position without a quantity is listed by name alone, so no zero appears in the table.
        // Trimming drops the space an empty unit would leave.
        items << (p.hasQty ? QStringLiteral("%1 – %2 %3").arg(p.name, formatNumber(p.qty), p.unit).trimmed()
                           : p.name);
    }
    return items.join(QStringLiteral("; "));
}

QJsonArray partRow(const QList<KssPosition> &run)
{
    // Finds the bill's number inside the group path: "КСС № II › Пътна част" gives "№ II". A path
    // without such a number gets a dash in the first column.
    static const QRegularExpression kssNumber(QStringLiteral("КСС\\s*(№\\s*[IVXLC\\d]+)"));
    // The first position can speak for the whole run, since kssPartsTable closes a run as soon as
    // the group changes.
    const QString path = run.first().group;
    const QRegularExpressionMatch m = kssNumber.match(path);
    const QString part = path.isEmpty() ? QStringLiteral("всички позиции") : path;
    return QJsonArray{m.hasMatch() ? m.captured(1).simplified() : QStringLiteral("–"), part,
                      positionsCell(run), quantitiesCell(run)};
}

} // namespace tehkarti_standin

QString cardsText(const QList<CardItem> &items, const Schedule *, const QSet<QString> &skipNumbers, QSet<int> *)
{
    namespace t = tehkarti_standin;
    QStringList lines{QStringLiteral("<!-- Технологични карти по позициите на КСС. -->")};
    for (const CardItem &item : items) {
        // The number is compared exactly as written in the bill, so "5" in the set does not skip
        // an item numbered "5.".
        if (skipNumbers.contains(item.number))
            continue;
        lines << QString() << t::cardHeading(item) << QStringLiteral("Отнася се за позиции:")
              << QStringLiteral("- %1 %2").arg(item.number, item.name);
        // Each part gets its title and a marker that carries the item's number, which ties the
        // marker to this position when several cards stand in one text.
        for (const CardPart &part : cardParts())
            lines << QString() << QStringLiteral("**%1. %2**").arg(part.number).arg(part.title)
                  << cardPartMarker(part, item.number);
    }
    return lines.join(QLatin1Char('\n'));
}

QString activityBlockText(const Schedule &schedule, int index)
{
    namespace t = tehkarti_standin;
    // The index is not checked here; the caller must pass one inside the schedule's tasks.
    const ScheduleTask &task = schedule.tasks.at(index);
    const QString name = task.name.isEmpty() ? QStringLiteral("(без име)") : task.name;
    QStringList lines{QStringLiteral("### Позиция %1 – „%2“").arg(task.n).arg(name), QString(), t::timeLine(task)};
    const QList<ActivityPart> &parts = activityParts();
    // The first three parts are left as markers with the task's number, to be filled later. The
    // size test keeps the loop within a shorter list of parts.
    for (int i = 0; i < 3 && i < parts.size(); ++i)
        lines << QString() << QStringLiteral("**%1**").arg(parts.at(i).title)
              << activityPartMarker(parts.at(i), task.n);
    // The fourth part needs no marker, because its text comes straight from the task through
    // performers().
    if (parts.size() > 3)
        lines << QString() << QStringLiteral("**%1** %2").arg(parts.at(3).title, t::performers(task));
    return lines.join(QLatin1Char('\n'));
}

// One row stands for a run of neighbouring positions with the same group, not for a group as a
// whole. Groups A, A, B, A give three rows, so the bill's order is kept and the position ranges
// stay unbroken.
QJsonObject kssPartsTable(const Kss &kss, int *rows)
{
    QJsonArray table;
    QList<KssPosition> run;
    for (const KssPosition &p : kss.positions) {
        if (!run.isEmpty() && run.first().group != p.group) {
            table.append(tehkarti_standin::partRow(run));
            run.clear();
        }
        run.append(p);
    }
    // The last run has no change of group after it to close it, so it is added here. The test
    // keeps an empty bill from reaching partRow, which reads the first position.
    if (!run.isEmpty())
        table.append(tehkarti_standin::partRow(run));
    if (rows)
        *rows = int(table.size());
    return tableJson(QStringLiteral("Обхват на работите по КСС – части, позиции и основни количества"),
                     {QStringLiteral("КСС"), QStringLiteral("Част / вид работи"), QStringLiteral("Позиции"),
                      QStringLiteral("Основни количества")},
                     {9, 22, 12, 57}, table);
}

} // namespace tp
