/*
 * Turns a schedule into Bulgarian text with Markdown marks: a legend for the links column, a
 * detailed description with a paragraph per activity, and a shorter bulleted description cut at a
 * chosen level. The descriptions open with counts and then walk the tasks in list order, so the
 * text follows the order of the schedule. Helpers in the detail namespace each produce one phrase,
 * line or section, and the public functions join them with line breaks. Crew figures come from one
 * load calculation, shared by the whole schedule and its separate groups. Nothing here changes the
 * schedule.
 */
#include "domains/tp/schedule/schedulelegend.h"
#include "core/bgcount.h"

#include "domains/kss/bill.h"
#include "domains/tp/chapters/positionwords.h"
#include "domains/kss/schedulewording.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tp {
namespace schedule_legend_detail {

// Workers on site over a period: the average is rounded to one decimal, the peak is left as
// summed.
struct Load
{
    double average = 0;
    double peak = 0;
};

// Average and peak of the day loads of `indexes` over days first…last. The
// loads are summed task by task over a bounded range, not day by day.
Load dayLoad(const Schedule &s, const QList<int> &indexes, int first, int last)
{
    // An empty or reversed period has no load, and returning here also keeps the division below
    // away from zero days.
    if (last < first)
        return {};
    // The clamp bounds the size of the array below whatever days the schedule holds. Using a as
    // the lower limit for b keeps b - a from going negative.
    const int a = std::clamp(first, -kMaxScheduleDay, kMaxScheduleDay);
    const int b = std::clamp(last, a, kMaxScheduleDay);
    // Each slot holds the change in workers on that day against the day before. The extra slot at
    // the end takes the decrease of tasks that run through day b, so the write at to - a + 1 stays
    // in bounds.
    std::vector<double> change(size_t(b - a) + 2, 0.0);
    for (const int i : indexes) {
        const ScheduleTask &t = s.tasks.at(i);
        const int from = qMax(t.firstDay, a);
        const int to = qMin(t.lastDay, b);
        // Group rows are left out so that their workers are not counted on top of those of their
        // activities. After clipping, from > to means that the task lies wholly outside the
        // period.
        if (t.group || from > to)
            continue;
        change[size_t(from - a)] += t.workers;
        change[size_t(to - a) + 1] -= t.workers;
    }
    double running = 0;
    double sum = 0;
    double peak = 0;
    // The running sum restores the load of each day. For days 1 to 4, with 2 workers on days 1–3
    // and 3 workers on days 2–4, the changes are 2, 3, 0, -2, -3 and the loads 2, 5, 5, 3. The sum
    // is 15, the peak 5 and the average 3.75, given as 3.8. The last slot is past the period and
    // is not read.
    for (size_t i = 0; i + 1 < change.size(); ++i) {
        running += change[i];
        sum += running;
        peak = qMax(peak, running);
    }
    // Computed in double because last - first could overflow an int. The divisor is the full
    // requested period, idle days included.
    const double days = double(last) - double(first) + 1;
    return Load{std::round(sum / days * 10) / 10, peak};
}

QList<int> allTasks(const Schedule &s)
{
    QList<int> out;
    for (int i = 0; i < s.tasks.size(); ++i)
        out << i;
    return out;
}

// Free text from a task may already end with a full stop, and a second one must not follow.
QString withStop(const QString &text)
{
    return text.endsWith(QLatin1Char('.')) ? text : text + QLatin1Char('.');
}

QString linkPhrase(const Schedule &s, const ScheduleLink &l)
{
    const QString ref = activityRef(s, l.n);
    // A lag within 1e-9 of zero counts as none, so rounding noise does not produce a phrase about
    // 0 days.
    const double lag = std::fabs(l.lag) <= 1e-9 ? 0 : l.lag;
    const double abs = std::fabs(lag);
    // The sign is carried by the word for before or after, so the amount itself is the absolute
    // value. A percentage needs no singular form, while exactly one day does.
    const QString amount = formatNumber(abs)
                           + (l.percent ? QStringLiteral(" %")
                              : std::fabs(abs - 1) <= 1e-9 ? QStringLiteral(" ден") : QStringLiteral(" дни"));
    const QString dir = lag < 0 ? QStringLiteral("преди") : QStringLiteral("след");
    if (l.type == QLatin1String("SS"))
        return lag != 0 ? QStringLiteral("започва %1 %2 началото на %3").arg(amount, dir, ref)
                        : QStringLiteral("започва едновременно с %1").arg(ref);
    if (l.type == QLatin1String("FF"))
        return lag != 0 ? QStringLiteral("завършва %1 %2 края на %3").arg(amount, dir, ref)
                        : QStringLiteral("завършва заедно с %1").arg(ref);
    if (l.type == QLatin1String("SF"))
        return QStringLiteral("завършва след началото на %1").arg(ref);
    // Any type other than SS, FF and SF arrives here and is worded as finish-to-start. A negative
    // lag means that the task begins before the other ends, so the phrase adds that the two
    // overlap.
    if (lag < 0)
        return QStringLiteral("започва %1 преди завършването на %2 (застъпване на дейностите)").arg(amount, ref);
    if (lag > 0)
        return QStringLiteral("започва %1 след завършването на %2").arg(amount, ref);
    return QStringLiteral("започва непосредствено след завършването на %1").arg(ref);
}

QString mainSentence(const ScheduleTask &t, const QString &name, int c)
{
    // The arg overload with several arguments takes strings, hence the conversion. It replaces all
    // places in one pass, so a task name that itself contains "%2" is not substituted, as it could
    // be with chained calls.
    const QString n = QString::number(t.n);
    // Tested before the one-day case, since a milestone may also start and end on the same day and
    // still needs its own wording.
    if (t.milestone)
        return QStringLiteral("„%1“ (дейност № %2) е контролна точка на %3 ден.").arg(name, n, dayOrdinal(t.lastDay));
    if (t.firstDay == t.lastDay)
        return QStringLiteral("„%1“ (дейност № %2) се изпълнява на %3 ден (1 ден).").arg(name, n, dayOrdinal(t.firstDay));
    const QString first = dayOrdinal(t.firstDay);
    const QString last = dayOrdinal(t.lastDay);
    const QString days = daysText(t.days);
    // The counter c rotates three wordings so that neighbouring paragraphs do not all read alike:
    // 0, 1, 2 give the first, second and third, and 3 gives the first again.
    if (c % 3 == 0)
        return QStringLiteral("Дейност № %1 „%2“ е с продължителност %3 – от %4 до %5 ден.").arg(n, name, days, first, last);
    if (c % 3 == 1)
        return QStringLiteral("„%1“ (дейност № %2) се изпълнява от %3 до %4 ден – общо %5.").arg(name, n, first, last, days);
    return QStringLiteral("Дейност № %1 „%2“ започва на %3 ден и завършва на %4 ден (%5).").arg(n, name, first, last, days);
}

QString activityParagraph(const Schedule &s, const ScheduleTask &t, int c)
{
    // Sentences are collected in a list and joined at the end, so an absent field leaves no stray
    // space.
    QStringList sentences{mainSentence(t, trimEndPunctuation(t.name), c)};
    if (!t.links.isEmpty()) {
        QStringList phrases;
        for (const ScheduleLink &l : t.links)
            phrases << linkPhrase(s, l);
        sentences << QStringLiteral("Дейността %1.").arg(phrases.join(QStringLiteral("; ")));
    }
    const QString q = quantityText(t);
    const QString k = kssIdFromBasis(t.basis);
    // The quantity comes first, with its position number if the basis yields one. The basis is
    // quoted as text only when there is no quantity and no position can be read from it.
    if (!q.isEmpty())
        sentences << QStringLiteral("Количество по КСС: %1%2.").arg(q, k.isEmpty() ? QString() : QStringLiteral(" (поз. %1)").arg(k));
    else if (!t.basis.isEmpty() && k.isEmpty())
        sentences << withStop(QStringLiteral("Основание: ") + t.basis);
    // A described crew takes the place of the bare number of workers, so the two are not both
    // given.
    if (!t.speciality.isEmpty())
        sentences << withStop(QStringLiteral("Изпълнителски състав: ") + t.speciality);
    else if (t.workers > 0)
        sentences << QStringLiteral("Работници: %1.").arg(formatNumber(t.workers));
    if (const QString m = machinesText(t); !m.isEmpty())
        sentences << withStop(QStringLiteral("Механизация и оборудване: ") + m);
    if (!t.experts.isEmpty())
        sentences << withStop(QStringLiteral("Ключови експерти: ") + t.experts);
    return sentences.join(QLatin1Char(' '));
}

// "1 работник", "2,5 работници" (the average crew may be fractional).
QString workersText(double workers)
{
    // Agree with the number as written (two decimals at most).
    return bgnum::counted(formatNumber(workers), std::round(workers * 100) / 100, QStringLiteral("работник"),
                          QStringLiteral("работници"));
}

QString calendarDaysText(int days)
{
    return bgnum::counted(days, QStringLiteral("календарен ден"), QStringLiteral("календарни дни"));
}

QStringList groupSection(const Schedule &s, int index)
{
    const ScheduleTask &g = s.tasks.at(index);
    // The descendants include nested groups, which dayLoad skips. The load is measured over the
    // group's own days, so idle days between its activities lower the average.
    const Load load = dayLoad(s, s.descendants(index), g.firstDay, g.lastDay);
    const QString name = trimEndPunctuation(g.name);
    // With no workers in the whole group the crew clause is dropped instead of stating zeros.
    const QString crew = load.peak > 0 ? QStringLiteral(" при среден състав %1 и максимален – %2")
                                             .arg(workersText(load.average), workersText(load.peak))
                                       : QString();
    // The empty strings become blank lines around the heading once the caller joins the lines.
    // Level 1 gets four hash marks and any other level five.
    return {QString(), QStringLiteral("%1 %2").arg(g.level == 1 ? QStringLiteral("####") : QStringLiteral("#####"), name),
            QString(),
            QStringLiteral("Разделът „%1“ се изпълнява от %2 до %3 ден (%4)%5.")
                .arg(name, dayOrdinal(g.firstDay), dayOrdinal(g.lastDay), daysText(g.days), crew)};
}

QString activitiesText(qsizetype count)
{
    return bgnum::counted(count, QStringLiteral("дейност"), QStringLiteral("дейности"));
}

QString groupLine(const Schedule &s, int index, int deepest)
{
    const ScheduleTask &t = s.tasks.at(index);
    qsizetype hidden = 0;
    bool shown = false;
    // Looks at all descendants, not only direct children. With deepest at 2, a level 2 group
    // holding three activities at level 3 has hidden = 3 and nothing shown, so its line gives the
    // count and ends with a full stop. With deepest at 3 nothing is hidden and the line ends with
    // a colon that leads into the items.
    for (const int d : s.descendants(index)) {
        const ScheduleTask &m = s.tasks.at(d);
        hidden += (!m.group && m.level > deepest) ? 1 : 0;
        shown = shown || m.level <= deepest;
    }
    QString line = QStringLiteral("%1 – %2 (%3)").arg(trimEndPunctuation(t.name), dayRange(t.firstDay, t.lastDay), daysText(t.days));
    if (hidden > 0)
        line += QStringLiteral(", ") + activitiesText(hidden);
    return line + (shown ? QStringLiteral(":") : QStringLiteral("."));
}

QString taskLine(const ScheduleTask &t)
{
    const QString name = trimEndPunctuation(t.name);
    const QString q = quantityText(t);
    // A milestone is a point in time, so its line gives a single day and leaves out the quantity
    // and the duration.
    QString line = t.milestone ? QStringLiteral("№ %1 %2 – контролна точка на ден %3").arg(QString::number(t.n), name, QString::number(t.lastDay))
                               : QStringLiteral("№ %1 %2%3 – %4 (%5)")
                                     .arg(QString::number(t.n), name, q.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(q),
                                          dayRange(t.firstDay, t.lastDay), daysText(t.days));
    if (!t.links.isEmpty()) {
        QStringList words;
        for (const ScheduleLink &l : t.links)
            words << linkWords(l);
        line += QStringLiteral(", ") + joinWithAnd(words);
    }
    return line + QLatin1Char('.');
}

} // namespace schedule_legend_detail

using namespace schedule_legend_detail;

QString legendText(const Schedule &schedule)
{
    // The links are scanned first so that the legend explains SF and the minus sign only when the
    // schedule uses them.
    bool startFinish = false;
    bool negative = false;
    for (const ScheduleTask &t : schedule.tasks)
        for (const ScheduleLink &l : t.links) {
            startFinish = startFinish || l.type == QLatin1String("SF");
            negative = negative || l.lag < 0;
        }
    QString text = QStringLiteral(
        "**Легенда за колоната „Връзки“:** (НОМЕР) – настоящата работа започва след края на посочената работа (връзка "
        "„край–начало“, FS); (НОМЕР)SS – започва заедно с посочената (връзка „начало–начало“); (НОМЕР)SS+(ЧИСЛО) дни – "
        "започва толкова дни след началото на посочената; (НОМЕР)FS+(ЧИСЛО) дни – започва толкова дни след края на "
        "посочената; (НОМЕР)FF – завършва заедно с посочената (връзка „край–край“); (НОМЕР)FF+(ЧИСЛО) дни – завършва "
        "толкова дни след края на посочената");
    if (startFinish)
        text += QStringLiteral("; (НОМЕР)SF – завършва след началото на посочената (връзка „начало–край“)");
    text += QStringLiteral(". ");
    if (negative)
        text += QStringLiteral("Знакът „-“ вместо „+“ (напр. SS-2 дни) означава толкова дни по-рано. ");
    text += QStringLiteral(
        "Когато има само число без FS/SS/FF – работата започва непосредствено след завършването на посочената. При "
        "няколко връзки, разделени с „;“, дейността се съобразява с всички тях.\n\nКолоната „№“ е номерът на дейността "
        "в линейния календарен график. „Начало“ и „Край“ са календарните дни от началото на изпълнението (ден 1).\n");
    return text;
}

QString dayOrdinal(int day)
{
    // The suffix depends on the digits alone, and % keeps the sign of a negative number, so the
    // absolute value is used to choose it. The number is printed with its sign.
    const int d = day < 0 ? -day : day;
    const char *suffix = "ия";
    // The teens are checked before the last digit, because they do not follow it: 12 gives "12-ия"
    // but 22 gives "22-рия", and 111 gives "111-ия" but 121 gives "121-вия". Last digits 0, 5, 6
    // and 9 keep the initial suffix.
    if (d % 100 >= 11 && d % 100 <= 19)
        suffix = "ия";
    else if (d % 10 == 1)
        suffix = "вия";
    else if (d % 10 == 2)
        suffix = "рия";
    else if (d % 10 == 3 || d % 10 == 4)
        suffix = "тия";
    else if (d % 10 == 7 || d % 10 == 8)
        suffix = "мия";
    return QStringLiteral("%1-%2").arg(QString::number(day), QString::fromUtf8(suffix));
}

QString detailedDescriptionText(const Schedule &schedule)
{
    // A schedule without days gets zero loads. Otherwise the period is day 1 to the last day, and
    // the parts of tasks outside it do not count.
    const Load load = schedule.days < 1 ? Load{} : dayLoad(schedule, allTasks(schedule), 1, schedule.days);
    // Milestones are included in this count, whereas descriptionText names them separately.
    const auto activities = std::count_if(schedule.tasks.begin(), schedule.tasks.end(), [](const ScheduleTask &t) { return !t.group; });
    const auto topGroups = std::count_if(schedule.tasks.begin(), schedule.tasks.end(),
                                         [](const ScheduleTask &t) { return t.group && t.level == 1; });
    QStringList lines{QStringLiteral("Съгласно линейния календарен график общият срок за изпълнение е %1 – от "
                                     "1-вия до %2 ден. Графикът обхваща %3, групирани в %4. Средният състав на "
                                     "обекта е %5, а максималният – %6.")
                          .arg(calendarDaysText(schedule.days), dayOrdinal(schedule.days), activitiesText(activities),
                               bgnum::counted(topGroups, QStringLiteral("раздел"), QStringLiteral("раздела")), workersText(load.average), workersText(load.peak))};
    // Counts activities, not rows, so group headings in between do not disturb the rotation of
    // wordings in mainSentence.
    int c = 0;
    for (int i = 0; i < schedule.tasks.size(); ++i) {
        const ScheduleTask &t = schedule.tasks.at(i);
        if (!t.group)
            lines << QString() << activityParagraph(schedule, t, c++);
        else if (t.level == 1 || t.level == 2)
            lines << groupSection(schedule, i);
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString descriptionText(const Schedule &schedule, int deepest)
{
    // A value below 1 asks for all levels, and 99 stands in for no limit.
    const int limit = deepest < 1 ? 99 : deepest;
    const auto nonGroups = std::count_if(schedule.tasks.begin(), schedule.tasks.end(), [](const ScheduleTask &t) { return !t.group; });
    // Milestones are subtracted from the activities in the opening sentence and named apart: 12
    // non-group rows with 2 milestones read as 10 activities and 2 control points.
    const auto points = std::count_if(schedule.tasks.begin(), schedule.tasks.end(),
                                      [](const ScheduleTask &t) { return !t.group && t.milestone; });
    const auto groups = std::count_if(schedule.tasks.begin(), schedule.tasks.end(), [](const ScheduleTask &t) { return t.group; });
    QStringList lines{QStringLiteral("Линейният календарен график обхваща %1%2 в %3 за срок от %4 — от ден 1 до ден %5.")
                          .arg(activitiesText(nonGroups - points),
                               points >= 1 ? QStringLiteral(" и %1").arg(bgnum::counted(points, QStringLiteral("контролна точка"), QStringLiteral("контролни точки"))) : QString(),
                               bgnum::counted(groups, QStringLiteral("група"), QStringLiteral("групи")), calendarDaysText(schedule.days),
                               QString::number(schedule.days))};
    // Tracks whether the previous printed line was a list item, so that a blank line is put before
    // the first item of a list and not between items.
    bool inList = false;
    for (int i = 0; i < schedule.tasks.size(); ++i) {
        const ScheduleTask &t = schedule.tasks.at(i);
        if (t.level > limit)
            continue;
        if (t.group && t.level == 1) {
            lines << QString()
                  << QStringLiteral("**%1** – %2 (%3)%4")
                         .arg(trimEndPunctuation(t.name), dayRange(t.firstDay, t.lastDay), daysText(t.days),
                              t.children.isEmpty() ? QStringLiteral(".") : QStringLiteral(":"));
            // Reset after a heading so that the next item opens a new list with its own blank
            // line.
            inList = false;
            continue;
        }
        if (!inList)
            lines << QString();
        inList = true;
        // Two spaces for each level below the second: level 2 has no indent, level 3 has two
        // spaces and level 4 has four. The lower limit of 0 covers an activity at level 1, which
        // stands outside any group.
        const QString indent(2 * qMax(t.level - 2, 0), QLatin1Char(' '));
        lines << indent + QStringLiteral("- ") + (t.group ? groupLine(schedule, i, limit) : taskLine(t));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString joinWithAnd(const QStringList &items)
{
    // value(0) returns an empty string for an empty list, where an index access would be out of
    // range. A single item is returned unchanged, and three items a, b, c become "a, b и c".
    if (items.size() < 2)
        return items.value(0);
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" и ") + items.last();
}

} // namespace tp
