#include "domains/tp/schedule/scheduleplaceholders.h"

#include "domains/tp/schedule/stagetables.h"
#include "domains/tp/documents/tpkinds.h"
#include "orders/orderstore.h"

#include <QRegularExpression>

namespace tp {

namespace storedsched_placeholders {

// Longest hint shown in a result line.
constexpr int kHintShown = 90;

const QRegularExpression &placeRe()
{
    static const QRegularExpression re(QStringLiteral("\\{\\{\\s*tablica\\s*:\\s*⟦ГРАФИК:?\\s*([^⟧]*)⟧"));
    return re;
}

const QRegularExpression &wholeScheduleRe()
{
    static const QRegularExpression re(QStringLiteral("последователност|обвързаност|линеен|календарен"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &wordRe()
{
    static const QRegularExpression re(QStringLiteral("\\p{L}{5,}"), QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

// How many words of the group's name (five letters or more, cut to six)
// stand in the lower-cased hint.
int sharedWords(const QString &name, const QString &hint)
{
    int count = 0;
    QRegularExpressionMatchIterator it = wordRe().globalMatch(name.toLower());
    while (it.hasNext()) {
        if (hint.contains(it.next().captured(0).left(6)))
            ++count;
    }
    return count;
}

// The table proposed for a hint; empty when none fits.
QString targetFor(const QString &hint, const Schedule &schedule)
{
    if (wholeScheduleRe().match(hint).hasMatch())
        return QStringLiteral("tablica.json");
    const QString lower = hint.toLower();
    int best = -1;
    int bestCount = 0;
    for (int i = 0; i < schedule.tasks.size(); ++i) {
        const ScheduleTask &task = schedule.tasks.at(i);
        if (!task.group || task.level != 1)
            continue;
        const int count = sharedWords(task.name, lower);
        if (count > bestCount) {
            best = i;
            bestCount = count;
        }
    }
    return best < 0 ? QString() : stageTableFile(schedule.tasks.at(best));
}

} // namespace storedsched_placeholders

QStringList schedulePlaceholders(const OrderStore *store, const QString &orderId, const Schedule &schedule)
{
    namespace p = storedsched_placeholders;
    QStringList out;
    if (!store || !store->hasOrder(orderId))
        return out;
    for (const QString &id : store->documentIds(orderId)) {
        if (!TpBaseChapterDocument::isBaseId(id) && !TpChapterDocument::isChapterId(id))
            continue;
        const QStringList lines = store->document(orderId, id).split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            const QRegularExpressionMatch m = p::placeRe().match(lines.at(i));
            if (!m.hasMatch())
                continue;
            const QString hint = m.captured(1).trimmed();
            const QString target = p::targetFor(hint, schedule);
            out << QStringLiteral("%1, ред %2: „%3“ → %4")
                       .arg(id, QString::number(i + 1), hint.left(p::kHintShown),
                            target.isEmpty() ? QStringLiteral("таблица на етап (schedule_table)")
                                             : QStringLiteral("{{tablica: %1}}").arg(target));
        }
    }
    return out;
}

} // namespace tp
