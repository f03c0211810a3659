/*
 * Checks a schedule in a fixed series of steps that all append to one list of findings: links,
 * cycles, deadline, order of works, demolition, resources and, given a bill with positions, its
 * coverage. One index, which finds tasks by number or unique id, serves the steps that follow
 * links and supplies labels to the others. A second, which groups tasks by kind of work and place,
 * serves the order and demolition steps. Both store positions in the task list, so the schedule
 * must not change while they are in use. The finished list is sorted by severity.
 */
#include "domains/seq/rules.h"

#include "core/bgcount.h"
#include "core/bgnum.h"
#include "domains/kss/bill.h"
#include "domains/kss/schedule.h"
#include "domains/lkg/plan.h"
#include "domains/seq/internal.h"
#include "domains/seq/kinds.h"
#include "domains/seq/patterns.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace seq {

using detail::finding;

namespace {

// Mode "after": B starts once A has finished, at least `pause` days later.
// Otherwise "not before": B neither starts nor finishes before A does.
struct OrderRule
{
    // Both ids must be spelled as categoryOf returns them; an id that no task has makes the rule
    // do nothing.
    const char *first;
    const char *following;
    bool after;
    // The free days needed between the end of A and the start of B; read only when `after` is set.
    int pause;
    // The severity of an order finding. A pause that is too short is reported as a warning
    // whatever stands here.
    Sev sev;
    const char *reason;
};

// Rules are not chained. Plaster before paint stands beside plaster before putty and putty before
// paint, because in a schedule without putty only the direct rule compares the two.
constexpr OrderRule kOrderRules[] = {
    {"earth_exc", "pipe", false, 0, Sev::Error, "тръбите се полагат в готовия изкоп"},
    {"earth_exc", "backfill", false, 0, Sev::Error, "засипването е след изкопа"},
    {"pipe", "backfill", false, 0, Sev::Error, "засипването е след полагането на тръбите/кабелите"},
    {"shoring", "pipe", false, 0, Sev::Warning, "тръбите се полагат в укрепения изкоп"},
    {"earth_exc", "shoring", false, 0, Sev::Warning, "укрепването следва изкопа"},
    {"pipe", "testing", false, 0, Sev::Warning, "изпитването е на положените участъци"},
    {"earth_exc", "concrete", false, 0, Sev::Warning, "фундаментите се бетонират в готовия изкоп"},
    {"formwork", "concrete", false, 0, Sev::Error, "бетонира се в готов кофраж"},
    {"rebar", "concrete", false, 0, Sev::Error, "бетонира се след армировката"},
    {"concrete", "backfill", true, 7, Sev::Warning, "засипване до бетона след набиране на якост (≥ 7 дни)"},
    {"concrete", "masonry", true, 7, Sev::Warning, "натоварване на бетона след набиране на якост (≥ 7 дни)"},
    {"waterproof", "backfill", true, 1, Sev::Warning, "засипва се изсъхнала и приета хидроизолация"},
    {"masonry", "plaster", false, 0, Sev::Warning, "мазилката е върху готовата зидария"},
    {"installations", "plaster", false, 0, Sev::Error, "скритите инсталации са преди мазилките"},
    {"installations", "screed", false, 0, Sev::Error, "тръбите и кабелите в пода са преди замазката"},
    {"plaster", "putty", true, 7, Sev::Warning, "шпакловка върху изсъхнала мазилка (≥ 7 дни)"},
    {"plaster", "paint", true, 7, Sev::Warning, "боядисване върху изсъхнала мазилка (≥ 7 дни)"},
    {"putty", "paint", true, 1, Sev::Warning, "боядисване след изсъхване на шпакловката"},
    {"plaster", "tiling", true, 3, Sev::Warning, "облицовка върху изсъхнала мазилка"},
    {"screed", "flooring", true, 7, Sev::Warning, "настилка върху изсъхнала замазка (≈ 1 седмица на см)"},
    {"screed", "tiling", true, 3, Sev::Warning, "плочки върху втвърдена замазка"},
    {"installations", "fixtures", true, 0, Sev::Warning, "крайните монтажи са след инсталациите"},
    {"tiling", "fixtures", true, 0, Sev::Warning, "санитарните прибори са след облицовките"},
    {"paint", "fixtures", true, 0, Sev::Warning, "осветителните тела и ключовете са след боядисването"},
    {"earth_exc", "road_base", false, 0, Sev::Error, "основата е върху готовото земно легло"},
    {"pipe", "road_base", true, 0, Sev::Warning, "подземните мрежи са преди пътната основа"},
    {"curbs", "asphalt_wear", true, 0, Sev::Warning, "бордюрите са преди асфалта"},
    {"curbs", "asphalt_bind", true, 0, Sev::Warning, "бордюрите са преди асфалта"},
    {"road_base", "asphalt_bind", true, 0, Sev::Error, "асфалтът е върху готовата и приета основа"},
    {"road_base", "asphalt_wear", true, 0, Sev::Error, "асфалтът е върху готовата и приета основа"},
    {"asphalt_bind", "asphalt_wear", true, 1, Sev::Warning, "износващият пласт е след долния (поне 1 ден)"},
    {"asphalt_wear", "marking", true, 1, Sev::Warning, "маркировката е върху изстиналия асфалт"},
    {"road_base", "pavers", true, 0, Sev::Warning, "паветата и плочите са върху готовата основа"},
    {"backfill", "landscaping", false, 0, Sev::Warning, "озеленяването е след засипването"},
};

// The kinds of the structure. A rule between two of them compares two tasks
// only when they concern the same element: when both names name elements
// (foundations, columns, slabs …), they must share one; when either names
// none, the rule applies as to any two tasks at one place. Excavation and
// backfill that name no element are of the foundations. A schedule
// grouped only by stages puts every task at one place, and the slab's
// formwork says nothing of when the foundations are cast.
bool isStructural(const char *kind)
{
    // Pipes and shoring are not listed, so a rule such as excavation before pipes compares the
    // tasks at one place whatever elements they name. The ids are compared by content, since equal
    // literals need not share an address.
    for (const char *k : {"earth_exc", "backfill", "formwork", "rebar", "concrete", "masonry"}) {
        if (qstrcmp(kind, k) == 0)
            return true;
    }
    return false;
}

bool isEarthwork(const QString &kind)
{
    return kind == QLatin1String("earth_exc") || kind == QLatin1String("backfill");
}

// Lean concrete is cast on the ground: it waits for no formwork and no
// reinforcement.
bool needsFormworkOrRebar(const OrderRule &rule)
{
    return qstrcmp(rule.following, "concrete") == 0
        && (qstrcmp(rule.first, "formwork") == 0 || qstrcmp(rule.first, "rebar") == 0);
}

// Caps on the findings reported. The first counts per rule, the second per demolition task, the
// other three per schedule. Tasks are visited in schedule order, so it is the later ones that go
// unreported once a cap is reached.
constexpr int kOrderFindingsPerRule = 12;
constexpr int kOverlapsPerDemolition = 6;
constexpr int kResourceFindings = 25;
constexpr int kDurationFindings = 25;
constexpr int kDeadlineTaskFindings = 15;

// Kinds of finishing work that demolition at the same place spoils.
const QSet<QString> &finishingKinds()
{
    static const QSet<QString> kinds{QStringLiteral("plaster"), QStringLiteral("putty"),
                                     QStringLiteral("paint"),   QStringLiteral("tiling"),
                                     QStringLiteral("flooring"), QStringLiteral("fixtures"),
                                     QStringLiteral("screed")};
    return kinds;
}

// Group names that are stages of the works, not places.
bool isStage(const QString &name)
{
    // One of these stems anywhere in a name is enough. "Етап 2" or "Подготовка" is passed over in
    // the search for a place, so the building group beneath it gives the place instead.
    static const QRegularExpression re = detail::pattern(
        QStringLiteral("етап|изпълнение на смр|същинско|съпровожд|предварителна|приемане|подготов|демобилиз"));
    return re.match(name).hasMatch();
}

QString day(qint64 d)
{
    return QString::number(d);
}

// What every step reads of the schedule, worked out once.
struct Checked
{
    // A reference, not a copy: the schedule passed in must outlive this object.
    const tp::Schedule &s;
    QHash<int, int> byNumber; // the later of two tasks with one number
    QHash<int, int> byUid;
    std::vector<QString> labels;

    explicit Checked(const tp::Schedule &schedule) : s(schedule)
    {
        const qsizetype count = s.tasks.size();
        labels.reserve(size_t(count));
        for (qsizetype i = 0; i < count; ++i) {
            const tp::ScheduleTask &t = s.tasks.at(i);
            // Insertion overwrites, which is why the later of two equal numbers wins.
            byNumber.insert(t.n, int(i));
            // Zero means that the task has no unique id, so it must not become a key.
            if (t.uid != 0)
                byUid.insert(t.uid, int(i));
            labels.push_back(activityLabel(t));
        }
    }

    const tp::ScheduleTask &task(int i) const { return s.tasks.at(i); }
    const QString &label(int i) const { return labels[size_t(i)]; }

    // The predecessor's index, or −1: by number, or by unique id when the
    // link gives no number.
    int predecessor(const tp::ScheduleLink &link) const
    {
        // A number that is not found is not tried again by unique id; the link then has no
        // predecessor, and the callers skip it.
        if (link.n != 0)
            return byNumber.value(link.n, -1);
        if (link.uid != 0)
            return byUid.value(link.uid, -1);
        return -1;
    }
};

// The lag in whole days, halves away from zero; a percent lag is that share
// of the predecessor's duration.
qint64 lagDays(const tp::ScheduleLink &link, const tp::ScheduleTask &predecessor)
{
    // Half of a 5-day predecessor is 2.5 days and rounds to 3; a lag of −2.5 rounds to −3.
    const double days = link.percent ? link.lag / 100.0 * predecessor.days : link.lag;
    // A lag that is not finite counts as none. The clamp below is needed because converting a
    // double outside the range of the integer type is undefined.
    if (!std::isfinite(days))
        return 0;
    return qint64(std::round(std::clamp(days, -1e9, 1e9)));
}

// Compares the dates with what each link demands. Groups are not checked as followers, but a link
// to a group as predecessor is, using the group's own days. Each violated link gives its own
// finding, without a cap.
void links(const Checked &c, QList<Finding> &out)
{
    for (qsizetype i = 0; i < c.s.tasks.size(); ++i) {
        const tp::ScheduleTask &t = c.s.tasks.at(i);
        if (t.group)
            continue;
        for (const tp::ScheduleLink &link : t.links) {
            const int pi = c.predecessor(link);
            if (pi < 0)
                continue;
            const tp::ScheduleTask &p = c.task(pi);
            const qint64 lag = lagDays(link, p);
            const QString lagPart =
                lag == 0 ? QString()
                         : QStringLiteral(" + %1").arg(bgnum::counted(lag, QStringLiteral("ден"), QStringLiteral("дни")));
            const QString pn = QString::number(p.n);
            bool violated = false;
            QString relation;
            if (link.type == QLatin1String("SS")) {
                violated = t.firstDay < p.firstDay + lag;
                relation = QStringLiteral("да започне след началото на № %1%2").arg(pn, lagPart);
            } else if (link.type == QLatin1String("FF")) {
                violated = t.lastDay < p.lastDay + lag;
                relation = QStringLiteral("да свърши след края на № %1%2").arg(pn, lagPart);
            } else if (link.type == QLatin1String("SF")) {
                violated = t.lastDay < p.firstDay + lag;
                relation = QStringLiteral("да свърши след началото на № %1").arg(pn);
            } else {
                // Days are inclusive, so a task must start the day after its predecessor ends:
                // with an end on day 10 the earliest start is day 11, or day 13 with a lag of 2. A
                // predecessor that is a milestone takes up no day of its own, so day 10 is enough.
                // A follower that is a milestone is not tested on this link type.
                violated = !t.milestone && t.firstDay < p.lastDay + lag + (p.milestone ? 0 : 1);
                relation = QStringLiteral("да започне след края на № %1%2").arg(pn, lagPart);
            }
            if (!violated)
                continue;
            out << finding(QStringLiteral("link"), Sev::Error, t.n, p.n,
                           QStringLiteral("%1 (дни %2–%3) тръгва преди предшественика си %4 (дни %5–%6): по "
                                          "връзката %7 трябва %8.")
                               .arg(c.label(int(i)), day(t.firstDay), day(t.lastDay), c.label(pi),
                                    day(p.firstDay), day(p.lastDay), link.type, relation));
        }
    }
}

// The first cycle of the links, found by a depth-first walk towards the
// predecessors. The walk keeps its own stack, so that a long chain of links
// cannot exhaust the call stack.
void cycles(const Checked &c, QList<Finding> &out)
{
    const int count = int(c.s.tasks.size());
    // OnPath marks the tasks on the walk's current path, and meeting one again means a cycle. Done
    // marks tasks whose predecessors have all been followed without finding one.
    enum : char { Unseen, OnPath, Done };
    std::vector<char> mark(size_t(count), Unseen);
    // The position of a task in `path` while it is OnPath, otherwise −1. It tells where a cycle
    // begins without searching the path.
    std::vector<int> pathPos(size_t(count), -1);
    std::vector<std::pair<int, int>> path; // task index, next link to follow
    for (int start = 0; start < count; ++start) {
        if (mark[size_t(start)] != Unseen)
            continue;
        mark[size_t(start)] = OnPath;
        pathPos[size_t(start)] = 0;
        path.emplace_back(start, 0);
        while (!path.empty()) {
            // Both names refer into the last element of `path`. Appending may move the elements,
            // so neither may be used after emplace_back; the loop therefore continues right after
            // it.
            auto &[ti, next] = path.back();
            const QList<tp::ScheduleLink> &ls = c.task(ti).links;
            if (next >= ls.size()) {
                mark[size_t(ti)] = Done;
                pathPos[size_t(ti)] = -1;
                path.pop_back();
                continue;
            }
            // The link counter advances before the walk descends, so that on return it goes on
            // with the next link instead of repeating this one.
            const int pi = c.predecessor(ls.at(next++));
            if (pi < 0 || mark[size_t(pi)] == Done)
                continue;
            if (mark[size_t(pi)] == Unseen) {
                mark[size_t(pi)] = OnPath;
                pathPos[size_t(pi)] = int(path.size());
                path.emplace_back(pi, 0);
                continue;
            }
            // The cycle is the part of the path from the repeated task to the end. With the path
            // 3, 5, 8 and a link from 8 back to 5, `from` is 1 and the message reads 5 → 8 → 5;
            // task 3 only led there and is left out.
            const size_t from = size_t(pathPos[size_t(pi)]);
            QStringList numbers;
            for (size_t k = from; k < path.size(); ++k)
                numbers << QString::number(c.task(path[k].first).n);
            const int first = c.task(pi).n;
            // A task linked to itself has no second member, and 0 stands for no related activity.
            const int second = from + 1 < path.size() ? c.task(path[from + 1].first).n : 0;
            out << finding(QStringLiteral("cycle"), Sev::Error, first, second,
                           QStringLiteral("Връзките образуват цикъл: %1 → %2.")
                               .arg(numbers.join(QStringLiteral(" → ")), QString::number(first)));
            // One cycle is enough to report; the marks and the path are left as they are, since
            // nothing reads them again.
            return;
        }
    }
}

void deadlineFindings(const Checked &c, int deadline, QList<Finding> &out)
{
    // Starts far above any usual day, so that a schedule without activities does not report work
    // before day 1.
    qint64 earliest = 1073741824;
    qint64 latest = 0;
    for (const tp::ScheduleTask &t : c.s.tasks) {
        if (t.group)
            continue;
        earliest = std::min<qint64>(earliest, t.firstDay);
        latest = std::max<qint64>(latest, t.lastDay);
    }
    if (earliest < 1)
        out << finding(QStringLiteral("deadline"), Sev::Error, 0, 0,
                       QStringLiteral("Има дейности преди ден 1 (най-ранно начало — ден %1).").arg(earliest));
    if (deadline <= 0)
        return;
    // With a term of 120 days, an end on day 125 is an error for the whole schedule, followed by
    // findings for the late tasks; an end on day 118 is a single warning; day 120 gives nothing.
    if (latest > deadline) {
        out << finding(QStringLiteral("deadline"), Sev::Error, 0, 0,
                       QStringLiteral("Графикът свършва на ден %1 — след срока по договора (%2).")
                           .arg(QString::number(latest), bgnum::counted(deadline, QStringLiteral("кал. ден"), QStringLiteral("кал. дни"))));
        int reported = 0;
        for (qsizetype i = 0; i < c.s.tasks.size() && reported < kDeadlineTaskFindings; ++i) {
            const tp::ScheduleTask &t = c.s.tasks.at(i);
            if (t.group || t.lastDay <= deadline)
                continue;
            out << finding(QStringLiteral("deadline"), Sev::Error, t.n, 0,
                           QStringLiteral("%1 свършва на ден %2 — след срока (%3).")
                               .arg(c.label(int(i)), day(t.lastDay), QString::number(deadline)));
            ++reported;
        }
    } else if (latest < deadline) {
        out << finding(QStringLiteral("deadline"), Sev::Warning, 0, 0,
                       QStringLiteral("Графикът свършва на ден %1, а срокът е %2 — краят трябва да "
                                      "съвпада със срока (последната дейност — Акт 15 / предаването).")
                           .arg(QString::number(latest), bgnum::counted(deadline, QStringLiteral("кал. ден"), QStringLiteral("кал. дни"))));
    }
}

// The kind of work and the place of every task. A place is the first group
// on the way down from the top level that is not a stage; tasks without one
// share the empty place.
struct Kinds
{
    // The vectors run parallel to the task list. A task outside the kinds of work keeps an empty
    // kind and no element bits, but still has a place.
    std::vector<QString> kind;
    std::vector<QString> place;
    std::vector<quint32> elements; // of the tasks that have a kind
    std::vector<char> lean;        // lean concrete
    // Task indexes of each kind by place, in task order.
    QHash<QString, QHash<QString, QList<int>>> byKind;

    explicit Kinds(const tp::Schedule &s)
    {
        const qsizetype count = s.tasks.size();
        kind.resize(size_t(count));
        place.resize(size_t(count));
        elements.resize(size_t(count), 0);
        lean.resize(size_t(count), 0);
        // The place that the groups down to and including a task give; a
        // parent always precedes its members, so one pass sees it first.
        std::vector<QString> within(static_cast<size_t>(count));
        // Tells a settled place from one still being looked for, so that members of a stage go on
        // searching.
        std::vector<char> found(size_t(count), 0);
        for (qsizetype i = 0; i < count; ++i) {
            const tp::ScheduleTask &t = s.tasks.at(i);
            // A parent that does not stand before its member counts as none, because its place
            // would not be worked out yet.
            const int p = t.parent >= 0 && t.parent < i ? t.parent : -1;
            if (p >= 0) {
                // `place` is what the groups above give, while `within` also takes in the task's
                // own name and is what its members inherit. Under "Етап 1", then "Сграда А", then
                // "Покрив", a task gets "Сграда А": the stage settles nothing, the building does,
                // and the roof only passes it on.
                place[size_t(i)] = within[size_t(p)];
                found[size_t(i)] = found[size_t(p)];
            }
            if (found[size_t(i)]) {
                within[size_t(i)] = place[size_t(i)];
            } else if (!isStage(t.name)) {
                within[size_t(i)] = t.name;
                found[size_t(i)] = 1;
            }
            // This must come after the place is worked out: groups have no kind, but their members
            // still need the place from them.
            if (t.group || t.milestone || isOrganizational(t))
                continue;
            kind[size_t(i)] = categoryOf(t.name);
            if (kind[size_t(i)].isEmpty())
                continue;
            byKind[kind[size_t(i)]][place[size_t(i)]] << int(i);
            elements[size_t(i)] = elementsOf(t.name);
            // Works in the ground that name no element concern what lies
            // in the ground: the foundations.
            if (elements[size_t(i)] == 0 && isEarthwork(kind[size_t(i)]))
                elements[size_t(i)] = elementsOf(QStringLiteral("фундаменти"));
            lean[size_t(i)] = isLeanConcrete(t.name);
        }
    }

    QList<int> all(const QString &k) const
    {
        QList<int> out;
        for (const QList<int> &list : byKind.value(k))
            out << list;
        // QHash has no fixed order. Sorting brings back the order of the schedule, so that the
        // caps cut off the same findings on every run.
        std::sort(out.begin(), out.end());
        return out;
    }
};

// Takes each rule in turn and compares every task of its first kind with the tasks of the
// following kind at the same place. Works at different places are never compared. In the findings
// the later work is the activity concerned and the earlier one the related activity.
void order(const Checked &c, const Kinds &k, QList<Finding> &out)
{
    // Shared by all rules. Keys are built from task numbers, so tasks that carry the same number
    // cannot report the same conflict twice.
    QSet<QString> keys;
    for (const OrderRule &rule : kOrderRules) {
        const QString first = QString::fromUtf8(rule.first);
        const QString following = QString::fromUtf8(rule.following);
        const QString reason = QString::fromUtf8(rule.reason);
        const QString aName = categoryName(first);
        const QString bName = categoryName(following);
        const QHash<QString, QList<int>> followers = k.byKind.value(following);
        if (followers.isEmpty())
            continue;
        const bool structural = isStructural(rule.first) && isStructural(rule.following);
        const bool skipLean = needsFormworkOrRebar(rule);
        int added = 0;
        const auto add = [&](Finding f) {
            const QString key = f.key();
            if (keys.contains(key))
                return;
            keys.insert(key);
            out << std::move(f);
            ++added;
        };
        for (int ai : k.all(first)) {
            const tp::ScheduleTask &a = c.task(ai);
            for (int bi : followers.value(k.place[size_t(ai)])) {
                if (added >= kOrderFindingsPerRule)
                    break;
                if (bi == ai)
                    continue;
                if (skipLean && k.lean[size_t(bi)])
                    continue;
                const quint32 ea = k.elements[size_t(ai)];
                const quint32 eb = k.elements[size_t(bi)];
                // Formwork of columns (2) and concrete of a slab (32) have no bit in common, so
                // the pair is skipped. A mask of 0 on either side means that the element is
                // unknown, and the pair is compared.
                if (structural && ea != 0 && eb != 0 && (ea & eb) == 0)
                    continue;
                const tp::ScheduleTask &b = c.task(bi);
                if (rule.after) {
                    // Days are inclusive, so starting on the day A ends already counts as an
                    // overlap.
                    if (b.firstDay <= a.lastDay) {
                        // Where no pause is needed, B may follow A in a staggered flow: A on days
                        // 1–10 with B on days 4–14 passes, since B both starts and ends later. B
                        // on days 1–14 is reported.
                        if (rule.pause == 0 && b.firstDay > a.firstDay && b.lastDay > a.lastDay)
                            continue;
                        add(finding(QStringLiteral("order"), rule.sev, b.n, a.n,
                                    QStringLiteral("%1 (%2, дни %3–%4) се застъпва с %5 (%6, дни %7–%8): %9.")
                                        .arg(c.label(bi), bName, day(b.firstDay), day(b.lastDay), c.label(ai),
                                             aName, day(a.firstDay), day(a.lastDay), reason)));
                    } else {
                        // The free days strictly between the two. With A ending on day 10 and B
                        // starting on day 15, days 11–14 are free: a gap of 4, too short for a
                        // pause of 7, which would need a start on day 18.
                        const qint64 gap = qint64(b.firstDay) - a.lastDay - 1;
                        if (gap >= rule.pause)
                            continue;
                        add(finding(QStringLiteral("pause"), Sev::Warning, b.n, a.n,
                                    QStringLiteral("Между %1 (край ден %2) и %3 (начало ден %4) има %5 — нужна "
                                                   "е технологична пауза ≥ %6: %7.")
                                        .arg(c.label(ai), day(a.lastDay), c.label(bi), day(b.firstDay),
                                             bgnum::counted(gap, QStringLiteral("ден"), QStringLiteral("дни")), bgnum::counted(rule.pause, QStringLiteral("ден"), QStringLiteral("дни")),
                                             reason)));
                    }
                } else if (b.firstDay < a.firstDay) {
                    // In this mode equal days are allowed. The start is tested first and the end
                    // only if the start is in order, so one pair gives at most one finding.
                    add(finding(QStringLiteral("order"), rule.sev, b.n, a.n,
                                QStringLiteral("%1 (%2) започва на ден %3 — преди %4 (%5, ден %6): %7.")
                                    .arg(c.label(bi), bName, day(b.firstDay), c.label(ai), aName,
                                         day(a.firstDay), reason)));
                } else if (b.lastDay < a.lastDay) {
                    add(finding(QStringLiteral("order"), rule.sev, b.n, a.n,
                                QStringLiteral("%1 (%2) свършва на ден %3 — преди края на %4 (%5, ден %6): %7.")
                                    .arg(c.label(bi), bName, day(b.lastDay), c.label(ai), aName,
                                         day(a.lastDay), reason)));
                }
            }
            // The break in the inner loop leaves only the followers of one task; this one ends the
            // rule.
            if (added >= kOrderFindingsPerRule)
                break;
        }
    }
}

void demolition(const Checked &c, const Kinds &k, QList<Finding> &out)
{
    const QString demol = QStringLiteral("demol");
    for (int di : k.all(demol)) {
        const tp::ScheduleTask &d = c.task(di);
        QList<int> finishing;
        // The finishing works are collected kind by kind from an unordered set, so they are sorted
        // before the cap is applied.
        for (const QString &kind : finishingKinds())
            finishing << k.byKind.value(kind).value(k.place[size_t(di)]);
        std::sort(finishing.begin(), finishing.end());
        int added = 0;
        for (int fi : std::as_const(finishing)) {
            if (added >= kOverlapsPerDemolition)
                break;
            const tp::ScheduleTask &f = c.task(fi);
            // Two spans overlap unless one ends before the other starts, so a single shared day
            // counts. Demolition on days 5–12 and painting on days 10–20 are reported with the
            // common days 10–12.
            if (d.lastDay < f.firstDay || f.lastDay < d.firstDay)
                continue;
            out << finding(QStringLiteral("overlap"), Sev::Warning, f.n, d.n,
                           QStringLiteral("%1 (%2) върви едновременно с демонтажа %3 на същото място (дни %4–%5) — "
                                          "прах и отпадъци върху довършителните работи.")
                               .arg(c.label(fi), categoryName(k.kind[size_t(fi)]), c.label(di),
                                    day(std::max(d.firstDay, f.firstDay)), day(std::min(d.lastDay, f.lastDay))));
            ++added;
        }
    }
}

// Looks for tasks without any resource and for tasks too short for their labour. No task can raise
// both, because the first finding needs a task without workers and the second one with workers.
// Each kind has its own cap, so a full one does not silence the other.
void resources(const Checked &c, QList<Finding> &out)
{
    int withoutResource = 0;
    int tooShort = 0;
    for (qsizetype i = 0; i < c.s.tasks.size(); ++i) {
        const tp::ScheduleTask &t = c.s.tasks.at(i);
        // Written as a negation so that a duration that is not a number is skipped as well.
        if (t.group || t.milestone || !(t.days > 0))
            continue;
        // Any one of workers, machines or named experts is enough; experts given as blanks do not
        // count.
        if (withoutResource < kResourceFindings && t.workers <= 0 && t.resources.isEmpty()
            && t.experts.trimmed().isEmpty()) {
            out << finding(QStringLiteral("resource"), Sev::Warning, t.n, 0,
                           QStringLiteral("%1 няма ресурс — нито работници, нито механизация, нито отговорни лица.")
                               .arg(c.label(int(i))));
            ++withoutResource;
        }
        if (tooShort < kDurationFindings && t.manDays > 0 && t.workers > 0) {
            // 20 man-days for 3 workers are 6.67 days and need 7. The small amount taken off keeps
            // a quotient that rounding error has pushed just above 6 from becoming 7; the
            // comparison below allows the same tolerance for the duration.
            const double needed = std::ceil(t.manDays / t.workers - 0.000000001);
            if (t.days + 0.000000001 < needed) {
                out << finding(QStringLiteral("duration"), Sev::Warning, t.n, 0,
                               QStringLiteral("%1: %2 при %3 ч.д. и %4 — нужни са поне %5 "
                                              "(ROUNDUP(ч.д. / хора)).")
                                   .arg(c.label(int(i)), bgnum::counted(lkg::num(t.days, -1), t.days, QStringLiteral("ден"), QStringLiteral("дни")),
                                        lkg::num(bgnum::round(t.manDays, 2), -1),
                                        bgnum::counted(lkg::num(t.workers, -1), t.workers, QStringLiteral("работник"),
                                                       QStringLiteral("работници")),
                                        bgnum::counted(qint64(needed), QStringLiteral("ден"), QStringLiteral("дни"))));
                ++tooShort;
            }
        }
    }
}

} // namespace

QString activityLabel(const tp::ScheduleTask &task)
{
    QString name = task.name.simplified();
    // Names of up to 70 characters stay whole. A longer one is cut to 68 plus the ellipsis, so it
    // takes 69.
    if (name.size() > 70)
        name = name.left(68) + QStringLiteral("…");
    return QStringLiteral("№ %1 „%2“").arg(QString::number(task.n), name);
}

QString normName(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[\\s\\.,;:„“\"'()\\-–—/]+"));
    // Any run of separators becomes one space, so spellings that differ only in punctuation or
    // case come out equal: "Изкоп, ръчен (III кат.)" gives "изкоп ръчен iii кат".
    return text.toLower().simplified().replace(separators, QStringLiteral(" ")).trimmed();
}

QString normUnit(const QString &text)
{
    QString u = text.toLower().simplified();
    u.remove(QLatin1Char('.'));
    u.remove(QLatin1Char(' '));
    // The order of the replacements matters. "кв. м" has become "квм" by now, turns into "м2м"
    // here and into "м2" two steps later; "куб.м" reaches "м3" the same way. Superscripts are
    // handled separately, so "м²" ends up as the same "м2".
    u.replace(QStringLiteral("кв"), QStringLiteral("м2"));
    u.replace(QStringLiteral("куб"), QStringLiteral("м3"));
    u.replace(QStringLiteral("м2м"), QStringLiteral("м2"));
    u.replace(QStringLiteral("м3м"), QStringLiteral("м3"));
    u.replace(QStringLiteral("²"), QStringLiteral("2"));
    u.replace(QStringLiteral("³"), QStringLiteral("3"));
    if (u == QStringLiteral("брой"))
        return QStringLiteral("бр");
    if (u == QStringLiteral("лм") || u == QStringLiteral("мл"))
        return QStringLiteral("м");
    return u;
}

// The steps only read the schedule. A term of 0 or less leaves just the test for work before day 1
// in the deadline step, and a null or empty bill skips the coverage.
QList<Finding> check(const tp::Schedule &schedule, int deadline, const tp::Kss *kss)
{
    const Checked c(schedule);
    QList<Finding> out;
    links(c, out);
    cycles(c, out);
    deadlineFindings(c, deadline, out);
    const Kinds k(schedule);
    order(c, k, out);
    demolition(c, k, out);
    resources(c, out);
    if (kss && !kss->positions.isEmpty())
        detail::coverage(schedule, *kss, out);
    // Errors have the lower enum value and so come first. The sort must be stable to keep the
    // order of the steps, and of the tasks within them, among findings of equal severity.
    std::stable_sort(out.begin(), out.end(),
                     [](const Finding &a, const Finding &b) { return int(a.sev) < int(b.sev); });
    return out;
}

} // namespace seq
