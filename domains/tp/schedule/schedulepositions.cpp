#include "domains/tp/schedule/schedulepositions.h"

#include "domains/tp/chapters/chapters.h"
#include "domains/kss/bill.h"
#include "domains/tp/chapters/methodparts.h"
#include "domains/tp/schedule/schedulelegend.h"
#include "domains/kss/schedulewording.h"
#include "domains/tp/schedule/techcards.h"

#include <QStringList>

namespace tp {

namespace storedsched_positions {

constexpr int kNoGroup = -2;

QString standardHeader()
{
    return QStringLiteral(
        "<!-- От графика: дейностите с позиция по КСС са технологични карти „#### вид работа (поз. N)“ с "
        "осемте части, другите — „Позиция N“ (N е № на дейността в линейния календарен график) с водещите "
        "редове на дейността. Фактите от графика са попълнени; маркерите ⟦…⟧ се заменят с текста от основата "
        "/ базата за ТОЗИ обект (fill_position). -->");
}

QString sevenBlockHeader()
{
    return QStringLiteral(
        "<!-- Скелетът „Позиция N – …“ от графика: N е № на дейността в линейния календарен график. Копира "
        "се в главата под подточката ѝ; блоковете 1)–7) са по метода (раздел 5): маркерите се заменят с "
        "текста от базата за ТОЗИ обект. -->");
}

QList<int> chosenTasks(const Schedule &schedule, int index)
{
    QList<int> chosen;
    if (index < 0) {
        for (int i = 0; i < schedule.tasks.size(); ++i)
            chosen.append(i);
    } else if (index < schedule.tasks.size()) {
        chosen = schedule.descendants(index);
        chosen.prepend(index);
    }
    return chosen;
}

// The standard form being built: the cards of one group wait until the group
// ends, and the group's other activities after its first card wait with them.
struct Standard
{
    const Schedule &schedule;
    const QSet<QString> &positions;
    QSet<int> *fronts;
    QStringList lines;
    QList<CardItem> items;
    QStringList deferred;
    int group = kNoGroup;

    void flush()
    {
        if (!items.isEmpty()) {
            const QString cards = cardsText(items, &schedule, positions, fronts);
            const qsizetype end = cards.indexOf(QStringLiteral("-->"));
            const QString rest = (end < 0 ? cards : cards.mid(end + 3)).trimmed();
            if (!rest.isEmpty())
                lines << QString() << rest;
        }
        for (const QString &block : std::as_const(deferred))
            lines << QString() << block;
        items.clear();
        deferred.clear();
        group = kNoGroup;
    }

    void add(int index, const QSet<int> &skip)
    {
        const ScheduleTask &task = schedule.tasks.at(index);
        if (!items.isEmpty() && task.parent != group)
            flush();
        const QString position = kssIdFromBasis(task.basis);
        if (!position.isEmpty()) {
            const QString parentName = task.parent >= 0 ? schedule.tasks.at(task.parent).name : QString();
            items.append(CardItem{position, task.name, task.unit, task.quantity, task.quantity != 0,
                                  parentName, index, position});
            group = task.parent;
        } else if (skip.contains(task.n)) {
            return;
        } else if (!items.isEmpty()) {
            deferred.append(activityBlockText(schedule, index));
        } else {
            lines << QString() << activityBlockText(schedule, index);
        }
    }
};

// The line of facts of an activity, ending in a full stop.
QString factsLine(const ScheduleTask &task, const QString &machines)
{
    QString line;
    if (task.milestone) {
        line = QStringLiteral("Контролна точка – ден %1 (дейност № %2 от линейния календарен график)")
                   .arg(task.lastDay)
                   .arg(task.n);
    } else {
        line = QStringLiteral("Продължителност %1 – %2 (дейност № %3 от линейния календарен график)")
                   .arg(daysText(task.days), dayRange(task.firstDay, task.lastDay))
                   .arg(task.n);
    }
    if (!task.links.isEmpty()) {
        QStringList words;
        for (const ScheduleLink &link : task.links)
            words.append(linkWords(link));
        line += QStringLiteral("; ") + joinWithAnd(words);
    }
    if (task.workers > 0)
        line += QStringLiteral("; работници – %1").arg(formatNumber(task.workers));
    if (!task.speciality.isEmpty())
        line += QStringLiteral("; изпълнителски състав: %1").arg(task.speciality);
    if (!machines.isEmpty())
        line += QStringLiteral("; механизация и оборудване: %1").arg(machines);
    return line.endsWith(QLatin1Char('.')) ? line : line + QLatin1Char('.');
}

// The seven-block skeleton of one activity.
void addSevenBlocks(QStringList &lines, const ScheduleTask &task)
{
    const QString quantity = quantityText(task);
    const QString name = task.name.isEmpty() ? QStringLiteral("(без име)") : task.name;
    const QString tail = quantity.isEmpty() ? QString() : QStringLiteral(" – ") + quantity;
    lines << QString() << QStringLiteral("### Позиция %1 – %2%3").arg(task.n).arg(name, tail);
    if (!quantity.isEmpty() || !task.basis.isEmpty()) {
        const QString basis = task.basis.isEmpty() ? QString() : task.basis + QLatin1Char(' ');
        lines << QStringLiteral("Отнася се за позиции:") << QStringLiteral("- %1%2%3").arg(basis, name, tail);
    }
    const QString machines = machinesText(task);
    lines << QString() << factsLine(task, machines);
    for (const PositionBlock &block : positionBlocks()) {
        lines << QString() << QStringLiteral("**%1) %2**").arg(block.number).arg(block.title);
        if (block.number != 3)
            lines << positionBlockMarker(block, task.n);
        else if (machines.isEmpty())
            lines << QStringLiteral("Не се използва механизация.");
        else // the machines text ends in "бр."; no second full stop
            lines << (machines.endsWith(QLatin1Char('.')) ? machines : machines + QLatin1Char('.'));
    }
}

} // namespace storedsched_positions

QString positionsText(const Schedule &schedule, int index, const QSet<int> &skip,
                      const QSet<QString> &positions, bool sevenBlocks, QSet<int> *fronts)
{
    namespace p = storedsched_positions;
    if (sevenBlocks)
        return positionsText7(schedule, index, skip);
    QSet<int> ownFronts;
    p::Standard standard{schedule, positions, fronts ? fronts : &ownFronts, {p::standardHeader()}, {}, {},
                         p::kNoGroup};
    for (const int i : p::chosenTasks(schedule, index)) {
        if (!schedule.tasks.at(i).group)
            standard.add(i, skip);
    }
    standard.flush();
    return standard.lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString positionsText7(const Schedule &schedule, int index, const QSet<int> &skip)
{
    namespace p = storedsched_positions;
    QStringList lines{p::sevenBlockHeader()};
    int group = p::kNoGroup;
    for (const int i : p::chosenTasks(schedule, index)) {
        const ScheduleTask &task = schedule.tasks.at(i);
        if (task.group || skip.contains(task.n))
            continue;
        if (task.parent != group) {
            group = task.parent;
            if (group >= 0 && group < schedule.tasks.size()) {
                lines << QString()
                      << QStringLiteral("<!-- %1 %2 -->")
                             .arg(commentSafe(schedule.tasks.at(group).wbs),
                                  commentSafe(schedule.path(i).join(QStringLiteral(" › "))));
            }
        }
        p::addSevenBlocks(lines, task);
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace tp
