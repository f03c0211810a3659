/*
 * Splits the free texts of schedule tasks into trades with head counts and into expert names, and
 * works out which groups count as work fronts. Both text readers cut at the same separators and
 * tidy each piece before testing it, so blank or nameless pieces drop out. The front search reads
 * the quantity and the basis of the activities beneath each group.
 */
#include "domains/tp/schedule/crews.h"

#include "domains/kss/bill.h"

#include <QRegularExpression>

namespace tp {

namespace {

const QRegularExpression &crewEntrySeparator()
{
    static const QRegularExpression re(QStringLiteral("[;\\n]"));
    return re;
}

// Anchored at the end of the entry, so a dash inside a trade's name stays in the name:
// "Бетон-майстори – 2,5 бр." gives "Бетон-майстори" and 2,5.
const QRegularExpression &crewCountAtEnd()
{
    static const QRegularExpression re(
        QStringLiteral("\\s*[–—-]\\s*(\\d+(?:[.,]\\d+)?)\\s*(?:бр\\.?|души|човека)?\\s*$"));
    return re;
}

const QRegularExpression &keyExpertMarker()
{
    static const QRegularExpression re(QStringLiteral("\\s*\\(ключов експерт\\)\\s*$"));
    return re;
}

bool isLoneDash(const QString &s)
{
    return s == QStringLiteral("–") || s == QStringLiteral("-") || s == QStringLiteral("—");
}

// Whether an activity under a group has a quantity or names a bill position.
bool hasMeasuredActivity(const Schedule &schedule, int group)
{
    for (int i : schedule.descendants(group)) {
        const ScheduleTask &t = schedule.tasks.at(i);
        if (!t.group && (t.quantity != 0 || !kssIdFromBasis(t.basis).isEmpty()))
            return true;
    }
    return false;
}

QList<int> frontGroupsAtLevel(const Schedule &schedule, int level)
{
    QList<int> out;
    for (int i = 0; i < schedule.tasks.size(); ++i) {
        const ScheduleTask &t = schedule.tasks.at(i);
        if (t.group && t.level == level && hasMeasuredActivity(schedule, i))
            out.append(i);
    }
    return out;
}

} // namespace

QList<TaskResource> crewList(const QString &text)
{
    QList<TaskResource> out;
    const QStringList pieces = text.split(crewEntrySeparator(), Qt::SkipEmptyParts);
    for (const QString &raw : pieces) {
        const QString piece = raw.simplified();
        if (piece.isEmpty())
            continue;
        TaskResource entry;
        const QRegularExpressionMatch m = crewCountAtEnd().match(piece);
        if (m.hasMatch()) {
            entry.count = m.captured(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
            entry.name = piece.left(m.capturedStart()).trimmed();
        } else {
            entry.name = piece;
        }
        // A count with nothing before the dash, such as "– 4", leaves an empty name and yields no
        // entry.
        if (!entry.name.isEmpty())
            out.append(entry);
    }
    return out;
}

QStringList expertList(const QString &text)
{
    QStringList out;
    const QStringList pieces = text.split(crewEntrySeparator(), Qt::SkipEmptyParts);
    for (const QString &raw : pieces) {
        // The note goes before the duplicate test, so a name with it and the same name without it
        // count as one.
        const QString name = raw.simplified().remove(keyExpertMarker());
        if (name.isEmpty() || isLoneDash(name) || out.contains(name))
            continue;
        out.append(name);
    }
    return out;
}

QString crewTableFile(const ScheduleTask &task)
{
    // The whole code: "$" would also match before a closing line break, which
    // would then end up in the file name.
    static const QRegularExpression numericWbs(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+(\\.[0-9]+)*")));
    // The "n" keeps the two forms apart: code "5" gives sastav-5.json, while task number 5 without
    // a numeric code gives sastav-n5.json.
    const QString key = numericWbs.match(task.wbs).hasMatch() ? task.wbs : QStringLiteral("n%1").arg(task.n);
    return QStringLiteral("sastav-%1.json").arg(key);
}

QList<int> frontGroups(const Schedule &schedule)
{
    const QList<int> fronts = frontGroupsAtLevel(schedule, 2);
    // All or nothing: a single level-2 front keeps every level-1 group out.
    return fronts.isEmpty() ? frontGroupsAtLevel(schedule, 1) : fronts;
}

} // namespace tp
