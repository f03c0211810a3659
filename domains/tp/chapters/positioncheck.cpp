/*
 * Compares the position headings of a chapter with the schedule and reports differences as
 * warnings. For each heading the number is looked up in the schedule, then the name is compared,
 * then the first paragraph below that states an activity number or a duration is checked against
 * the task. A number that is unknown or belongs to a group ends the checks for that heading,
 * because there is no single task to compare with. The chapter and the schedule are only read, and
 * the warnings gather in one list handed down by reference.
 */
#include "domains/tp/chapters/positioncheck.h"

#include "domains/kss/numbers.h"
#include "domains/kss/schedulewording.h"

#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace tp {

namespace positioncheckimpl {

// Group 1 is the position number and group 2 the name. The pattern is tied to both ends, so
// asterisks and outer blanks must be removed before matching. Three kinds of dash are accepted.
const QRegularExpression &headingPattern()
{
    static const QRegularExpression p(QStringLiteral("^Позиция\\s+(\\d+)\\s*[–—-]\\s*(.+)$"));
    return p;
}

const QRegularExpression &activityPattern()
{
    static const QRegularExpression p(QStringLiteral("дейност\\s+№\\s*(\\d+)"));
    return p;
}

// The number may have decimals after a point or a comma, so it is kept as text and goes through
// firstNumber before it is compared.
const QRegularExpression &durationPattern()
{
    static const QRegularExpression p(
        QStringLiteral("Продължителност\\s+(\\d+(?:[.,]\\d+)?)\\s+(?:ден|дни)"));
    return p;
}

// Two forms share this pattern: "дни 5 ÷ 12" fills groups 1 and 2, "ден 5" fills group 3. The
// look-behind keeps the end of a longer word from counting as "ден".
const QRegularExpression &daysPattern()
{
    static const QRegularExpression p(
        QStringLiteral("(?<!\\p{L})(?:дни\\s+(\\d+)\\s*÷\\s*(\\d+)|ден\\s+(\\d+))"),
        QRegularExpression::UseUnicodePropertiesOption);
    return p;
}

const QRegularExpression &letterRun()
{
    static const QRegularExpression p(QStringLiteral("\\p{L}{4,}"),
                                      QRegularExpression::UseUnicodePropertiesOption);
    return p;
}

// Runs of four or more letters of the normalised name, each cut to five.
QSet<QString> stems(const QString &name)
{
    QSet<QString> out;
    auto it = letterRun().globalMatch(normTaskName(name));
    while (it.hasNext())
        out.insert(it.next().captured().left(5));
    return out;
}

// Tolerates different wording, as about half of the stems of the shorter name must be shared.
bool namesAgree(const QString &heading, const QString &task)
{
    const QSet<QString> h = stems(heading);
    const QSet<QString> t = stems(task);
    // A heading with no word of four letters gives nothing to compare, so it passes without a
    // warning.
    if (h.isEmpty())
        return true;
    int common = 0;
    for (const QString &s : h)
        common += t.contains(s) ? 1 : 0;
    // With 4 heading stems and 5 in the task the limit is 4, so 2 common stems are enough. With 6
    // and 2 the limit is 3, so both task stems must occur. The added 1 keeps the limit above zero
    // when the task has no stems, and such a pair does not agree.
    return 2 * common >= std::min(int(t.size()) + 1, int(h.size()));
}

// The first paragraph under the heading at `index` that names an activity
// number or a duration; -1 when there is none before the next heading.
int factsBlock(const Chapter &chapter, int index)
{
    // Starts after the heading itself and stops at the next heading of whatever level, so facts of
    // another position are not taken for this one.
    for (int i = index + 1; i < chapter.blocks.size(); ++i) {
        const Block &b = chapter.blocks.at(i);
        if (b.kind == Block::Heading)
            return -1;
        if (b.kind == Block::Paragraph
            && (activityPattern().match(b.text).hasMatch() || durationPattern().match(b.text).hasMatch()))
            return i;
    }
    return -1;
}

QString tag(int n)
{
    return QStringLiteral("„Позиция %1“: ").arg(n);
}

// The three facts are checked independently, so one paragraph can give up to three warnings. A
// fact that the paragraph does not state gives none.
void checkFacts(const Block &b, int n, const ScheduleTask &task, QList<Issue> &out)
{
    const QRegularExpressionMatch number = activityPattern().match(b.text);
    if (number.hasMatch() && number.captured(1).toInt() != n)
        out << Issue::warning(b.line, QStringLiteral("position-number"),
            tag(n) + QStringLiteral("редът под нея е за дейност № %1.").arg(number.captured(1)));
    const QRegularExpressionMatch duration = durationPattern().match(b.text);
    // Compares with a tolerance because the values may have fractions; a difference of up to 0.01
    // passes.
    if (duration.hasMatch() && std::abs(firstNumber(duration.captured(1)) - task.days) > 0.01)
        out << Issue::warning(b.line, QStringLiteral("position-days"),
            tag(n) + QStringLiteral("продължителността е %1, а в графика — %2.")
                         .arg(duration.captured(1), daysText(task.days)));
    // The search for the day range starts behind the duration, so the "ден" or "дни" that closes
    // the duration is not read as the start of a range. Without a duration it starts at the
    // beginning of the text.
    const int from = duration.hasMatch() ? int(duration.capturedEnd()) : 0;
    const QRegularExpressionMatch days = daysPattern().match(b.text, from);
    if (!days.hasMatch())
        return;
    // The start of a group that took no part in the match is -1, which tells the two forms apart.
    // A single day serves as both first and last: "ден 5" agrees with a task that starts and ends
    // on day 5.
    const bool single = days.capturedStart(3) >= 0;
    const int first = (single ? days.captured(3) : days.captured(1)).toInt();
    const int last = (single ? days.captured(3) : days.captured(2)).toInt();
    if (first != task.firstDay || last != task.lastDay)
        out << Issue::warning(b.line, QStringLiteral("position-range"),
            tag(n) + QStringLiteral("%1, а в графика — %2.")
                         .arg(days.captured(), dayRange(task.firstDay, task.lastDay)));
}

void checkHeading(const Chapter &chapter, int index, const Schedule &schedule, QList<Issue> &out)
{
    const Block &b = chapter.blocks.at(index);
    // The asterisks are removed from a copy, so the block keeps its text. A heading of another
    // form is skipped without a warning.
    const QRegularExpressionMatch m =
        headingPattern().match(QString(b.text).remove(QLatin1Char('*')).trimmed());
    if (!m.hasMatch())
        return;
    const int n = m.captured(1).toInt();
    const int at = schedule.indexOf(n);
    if (at < 0) {
        out << Issue::warning(b.line, QStringLiteral("position-missing"),
            tag(n) + QStringLiteral("в графика няма дейност № %1.").arg(n));
        return;
    }
    const ScheduleTask &task = schedule.tasks.at(at);
    if (task.group) {
        out << Issue::warning(b.line, QStringLiteral("position-group"),
            tag(n) + QStringLiteral("№ %1 в графика е група („%2“), а не дейност.").arg(QString::number(n), task.name));
        return;
    }
    // A different name does not end the checks: the number has found a task, so the facts below
    // are still compared with it.
    if (!namesAgree(m.captured(2), task.name))
        out << Issue::warning(b.line, QStringLiteral("position-name"),
            tag(n) + QStringLiteral("в графика № %1 е „%2“.").arg(QString::number(n), task.name));
    // A position without such a paragraph is not reported here.
    const int facts = factsBlock(chapter, index);
    if (facts >= 0)
        checkFacts(chapter.blocks.at(facts), n, task, out);
}

} // namespace positioncheckimpl

QList<Issue> checkPositions(const Chapter &chapter, const Schedule &schedule)
{
    QList<Issue> out;
    // With no tasks each numbered position would be reported as missing, so an empty schedule
    // gives no warnings at all.
    if (schedule.tasks.isEmpty())
        return out;
    // Headings are taken in block order, so the warnings of one position stand together. The index
    // is passed on because the search for facts continues from it.
    for (int i = 0; i < chapter.blocks.size(); ++i)
        if (chapter.blocks.at(i).kind == Block::Heading)
            positioncheckimpl::checkHeading(chapter, i, schedule, out);
    return out;
}

} // namespace tp
