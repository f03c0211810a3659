/*
 * Builds warnings, comparable word stems and readable activity names without keeping state between
 * calls.
 */
#include "domains/tp/chapters/positionwords.h"

#include "domains/kss/schedulewording.h"

#include <QRegularExpression>

namespace tp {

void positionWarning(QList<Issue> &issues, int line, QLatin1String code, const QString &message)
{
    issues.append(Issue::warning(line, QString(code), message));
}

QSet<QString> wordStems(const QString &text)
{
    static const QRegularExpression word(QStringLiteral("\\p{L}{4,}"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    // Being a set, it drops repeats, and the cut joins inflected forms: "бетона" and "бетонни"
    // both leave "бетон".
    QSet<QString> stems;
    QRegularExpressionMatchIterator it = word.globalMatch(normTaskName(text));
    while (it.hasNext())
        stems.insert(it.next().captured().left(5));
    return stems;
}

QString activityRef(const Schedule &schedule, int number)
{
    const int i = schedule.indexOf(number);
    if (i < 0)
        return QStringLiteral("дейност № %1").arg(number);
    // Both values go in through one arg call, so a "%1" inside the task name is not taken for a
    // placeholder.
    return QStringLiteral("дейност № %1 „%2“").arg(QString::number(number),
                                                    trimEndPunctuation(schedule.tasks.at(i).name));
}

} // namespace tp
