/*
 * Links the KSS positions with the schedule and turns them into text and tables. For the
 * technology cards, lookup tables of activity numbers and names are built once per call, each
 * position is matched through them, and the resulting items go to cardsText for layout. The other
 * functions write the block of a single activity, summarise the positions by part, and list the
 * positions whose names a set of texts does not contain. No results are kept between calls.
 */
#include "domains/tp/schedule/techcards.h"

#include "domains/kss/numbers.h"
#include "domains/tp/chapters/methodparts.h"
#include "domains/tp/chapters/positionskeletons.h"
#include "domains/kss/schedulewording.h"
#include "domains/tp/documents/verbatim.h"

#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

namespace tp {

namespace {

// The schedule's activities (groups left out) by the KSS number of their
// basis and by their normalised name; a later activity replaces an earlier.
struct ActivityTables
{
    QHash<QString, int> byNumber;
    QHash<QString, int> byName;
    // Names shared by two or more activities. byName holds just the last of them, so a match by
    // such a name would be arbitrary and is refused.
    QSet<QString> ambiguousNames;
};

ActivityTables activityTables(const Schedule *schedule)
{
    ActivityTables t;
    // Without a schedule the tables stay empty, and every position then gets -1 as its task.
    if (!schedule)
        return t;
    for (int i = 0; i < schedule->tasks.size(); ++i) {
        const ScheduleTask &task = schedule->tasks.at(i);
        if (task.group)
            continue;
        const QString number = kssIdFromBasis(task.basis);
        if (!number.isEmpty())
            t.byNumber.insert(number, i);
        const QString name = normalizeForMatch(task.name);
        if (t.byName.contains(name))
            t.ambiguousNames.insert(name);
        t.byName.insert(name, i);
    }
    return t;
}

// The activity of a position: by its reference or number; by its name only
// while the schedule carries no KSS numbers or the number has no point.
int taskOfPosition(const ActivityTables &t, const KssPosition &p)
{
    // The reference is tried before the number, so it decides when both would lead to different
    // activities.
    for (const QString &key : {p.id, p.number}) {
        if (key.isEmpty())
            continue;
        if (const auto it = t.byNumber.constFind(key); it != t.byNumber.constEnd())
            return it.value();
    }
    // If the schedule has numbers but none is "2.14", position "2.14" gets no activity, even when
    // one has the same name. A position numbered "14" goes on to the name lookup.
    if (!t.byNumber.isEmpty() && p.number.contains(QLatin1Char('.')))
        return -1;
    const QString name = normalizeForMatch(p.name);
    if (t.ambiguousNames.contains(name))
        return -1;
    return t.byName.value(name, -1);
}

QString activityTimeLine(const ScheduleTask &task)
{
    QString line = task.milestone
        ? QStringLiteral("Контролна точка – ден %1 (дейност № %2 от линейния календарен график)")
              .arg(QString::number(task.lastDay), QString::number(task.n))
        : QStringLiteral("Продължителност %1 – %2 (дейност № %3 от линейния календарен график)")
              .arg(daysText(task.days), dayRange(task.firstDay, task.lastDay), QString::number(task.n));
    if (!task.experts.isEmpty())
        line += QStringLiteral("; ключови експерти: %1").arg(task.experts);
    return line + QLatin1Char('.');
}

QString activityPerformersText(const ScheduleTask &task)
{
    QStringList performers;
    if (!task.speciality.isEmpty())
        performers << task.speciality;
    const QString machines = machinesText(task);
    if (!machines.isEmpty())
        performers << QStringLiteral("механизация: %1").arg(machines);
    if (performers.isEmpty())
        return QStringLiteral("Дейността е организационна и се изпълнява от посочените ключови експерти.");
    QString text = performers.join(QStringLiteral("; "));
    // The last performer may already end with a full stop, as an abbreviation does, so one is
    // added only when missing.
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text;
}

QString partsPositionLabel(const KssPosition &p)
{
    return p.number.isEmpty() ? QString::number(p.n) : p.number;
}

// Takes the half-open range [from, to). A position without a known quantity shows its name alone,
// so that it does not read as zero; trimming removes the space that an empty unit leaves at the
// end.
QString partsQuantitiesCell(const QList<KssPosition> &positions, qsizetype from, qsizetype to)
{
    QStringList parts;
    for (qsizetype k = from; k < to; ++k) {
        const KssPosition &p = positions.at(k);
        parts << (p.hasQty ? QStringLiteral("%1 – %2 %3").arg(p.name, formatNumber(p.qty), p.unit).trimmed() : p.name);
    }
    return parts.join(QStringLiteral("; "));
}

// One row of the parts table for the run positions[from, to).
QJsonArray partsRow(const QList<KssPosition> &positions, qsizetype from, qsizetype to)
{
    // Only the number is captured, not the word before it. For the path "КСС № II Част: Пътна" the
    // first cell is "№ II" and kssPartLabel gives "част „Пътна“" for the second. A path without
    // such a number gets a dash.
    static const QRegularExpression kssNumber(QStringLiteral("КСС\\s*(№\\s*[IVXLC\\d]+)"));
    const QString &path = positions.at(from).group;
    const QRegularExpressionMatch m = kssNumber.match(path);
    QString part = kssPartLabel(path);
    if (part.isEmpty())
        part = path.isEmpty() ? QStringLiteral("всички позиции") : path;
    const QString first = partsPositionLabel(positions.at(from));
    // The run is never empty, so both ends exist. A run of one shows a single label instead of a
    // range like "5–5".
    const QString span = to - from == 1 ? first
                                        : first + QStringLiteral("–") + partsPositionLabel(positions.at(to - 1));
    return QJsonArray{m.hasMatch() ? m.captured(1).simplified() : QStringLiteral("–"), part, span,
                      partsQuantitiesCell(positions, from, to)};
}

} // namespace

QString techCardsText(const Kss &kss, const QList<int> &positions, const Schedule *schedule,
                      const QSet<QString> &skip, QSet<int> *fronts)
{
    const ActivityTables tables = activityTables(schedule);
    QList<CardItem> items;
    for (const int index : positions) {
        // Indexes outside the KSS are skipped silently; the rest keep the order of the input,
        // which later decides the order of the groups.
        if (index < 0 || index >= kss.positions.size())
            continue;
        const KssPosition &p = kss.positions.at(index);
        CardItem item;
        item.number = p.number;
        item.id = p.id;
        item.name = p.name;
        item.unit = p.unit;
        item.quantity = p.qty;
        item.hasQuantity = p.hasQty;
        item.group = p.group.isEmpty() ? kss.file : p.group;
        // This is an index into schedule->tasks, not a task number, so cardsText must be given the
        // same schedule the tables were built from.
        item.task = taskOfPosition(tables, p);
        items.append(item);
    }
    return cardsText(items, schedule, skip, fronts);
}

// The index is not checked here: the caller must pass one inside the schedule's tasks.
QString activityBlockText(const Schedule &schedule, int index)
{
    const ScheduleTask &task = schedule.tasks.at(index);
    QStringList lines;
    lines << QStringLiteral("### Позиция %1 – „%2“")
                 .arg(QString::number(task.n), task.name.isEmpty() ? QStringLiteral("(без име)") : task.name)
          << QString() << activityTimeLine(task);
    // The first three parts get a marker for text still to be written. The fourth is filled from
    // the schedule and stands on the same line as its title; further parts are not output. The
    // size checks allow a shorter list.
    const QList<ActivityPart> &parts = activityParts();
    for (qsizetype k = 0; k < 3 && k < parts.size(); ++k)
        lines << QString() << QStringLiteral("**%1**").arg(parts.at(k).title) << activityPartMarker(parts.at(k), task.n);
    if (parts.size() > 3)
        lines << QString() << QStringLiteral("**%1** %2").arg(parts.at(3).title, activityPerformersText(task));
    return lines.join(QLatin1Char('\n'));
}

QJsonObject kssPartsTable(const Kss &kss, int *rows)
{
    QJsonArray table;
    const QList<KssPosition> &positions = kss.positions;
    // Only neighbouring positions of the same group are joined. Groups A, A, B, A give three rows,
    // [0, 2), [2, 3) and [3, 4), which keeps each number span continuous in the KSS order. Since
    // `to` starts at from + 1, the loop moves forward each time.
    for (qsizetype from = 0; from < positions.size();) {
        qsizetype to = from + 1;
        while (to < positions.size() && positions.at(to).group == positions.at(from).group)
            ++to;
        table.append(partsRow(positions, from, to));
        from = to;
    }
    if (rows)
        *rows = int(table.size());
    return QJsonObject{
        {QStringLiteral("zaglavie"), QStringLiteral("Обхват на работите по КСС – части, позиции и основни количества")},
        {QStringLiteral("koloni"), QJsonArray{QStringLiteral("КСС"), QStringLiteral("Част / вид работи"),
                                              QStringLiteral("Позиции"), QStringLiteral("Основни количества")}},
        {QStringLiteral("shirini"), QJsonArray{9, 22, 12, 57}},
        {QStringLiteral("redove"), table},
    };
}

QList<QString> kssUncovered(const Kss &kss, const QList<QString> &texts)
{
    // The texts are normalised once, outside the loop over the positions. The test is plain
    // containment within a single text, so a name split between two texts counts as missing, while
    // one found inside a longer phrase counts as mentioned.
    QStringList normalised;
    for (const QString &text : texts)
        normalised << normalizeForMatch(text);
    QList<QString> out;
    for (const KssPosition &p : kss.positions) {
        const QString name = normalizeForMatch(p.name);
        if (name.isEmpty())
            continue;
        const bool mentioned = std::any_of(normalised.begin(), normalised.end(),
                                           [&](const QString &t) { return t.contains(name); });
        if (!mentioned)
            out << QStringLiteral("№ %1 %2").arg(QString::number(p.n), shortenText(p.name, 70));
    }
    return out;
}

} // namespace tp
