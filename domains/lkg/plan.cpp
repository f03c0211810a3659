/*
 * Converts the numbers and links of a schedule between text and values, and derives staff flags,
 * branch spans and workload figures from its rows. The rows form a flat list in which level alone
 * gives the nesting, so a subtree is the run of deeper rows after its head. Links name rows by
 * number, while subtree and branch work goes by index. rollup and stats take start and end as they
 * stand, so rows have to be placed, and workers settled by workersOnly, beforehand.
 */
#include "domains/lkg/plan.h"

#include "core/bgnum.h"

#include "domains/resources/resourceclasses.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace lkg {

Plan::Plan(const Params &p)
    : object(p.object), term(p.term), startDate(p.startDate), workDays(p.workDays),
      framing(p.framing), normsFromAnalyses(p.normsFromAnalyses), designDays(p.designDays)
{
}

QString num(double value, int decimals)
{
    if (!std::isfinite(value))
        return bgnum::noValue();
    QString s = decimals < 0 ? QString::number(value, 'f', QLocale::FloatingPointShortest)
                             : QString::number(value, 'f', decimals);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

bool parseNumber(const QString &text, double *out)
{
    // Digits with at most one point and an optional exponent; no "nan", "inf" or hex.
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    // Plain and no-break spaces go first, so "1 234,5" reads as 1234.5, while "1.234,5" ends up
    // with two points and fails the pattern.
    QString s = text.trimmed();
    s.remove(QChar(0x00A0));
    s.remove(QChar(0x202F));
    s.remove(QLatin1Char(' '));
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    if (s.isEmpty() || !re.match(s).hasMatch())
        return false;
    bool ok = false;
    // The C locale expects the point put in above, whatever the user's locale; a value too large
    // for a double, such as 1e999, is refused and *out stays untouched.
    const double v = QLocale::c().toDouble(s, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    if (out)
        *out = v;
    return true;
}

static int saturate(double v)
{
    // Clamping precedes the cast because converting a double outside the range of int is
    // undefined; 2.5 gives 3, -2.5 gives -3 and 1e9 gives 36500.
    return int(std::clamp(std::round(v), double(-kMaxDays), double(kMaxDays)));
}

bool parseInt(const QString &text, int *out)
{
    double v = 0;
    if (!parseNumber(text, &v))
        return false;
    if (out)
        *out = saturate(v);
    return true;
}

QString linkText(const Link &link)
{
    static const char *const kSuffix[] = {"", "SS", "FF", "SF"};
    QString s = QString::number(link.row);
    const int t = int(link.type);
    if (t >= 0 && t < 4)
        s += QLatin1String(kSuffix[t]);
    if (link.lag != 0) {
        // FS is spelled out only beside a lag: row 3 gives "3", with lag 2 "3FS+2", and with lag
        // -2 "3FS-2", the minus coming from the number itself.
        if (link.type == LinkType::FS)
            s += QLatin1String("FS");
        if (link.lag > 0)
            s += QLatin1Char('+');
        s += QString::number(link.lag);
    }
    return s;
}

QString linksText(const QList<Link> &links)
{
    QStringList parts;
    for (const Link &l : links)
        parts << linkText(l);
    return parts.join(QStringLiteral("; "));
}

static LinkType linkType(const QString &word)
{
    const QString t = word.toUpper();
    if (t == QLatin1String("SS") || t == QStringLiteral("НН"))
        return LinkType::SS;
    if (t == QLatin1String("FF") || t == QStringLiteral("КК"))
        return LinkType::FF;
    if (t == QLatin1String("SF") || t == QStringLiteral("НК"))
        return LinkType::SF;
    // The pattern in parseLinks admits known words only, so what is left here is FS, its Cyrillic
    // form КН or no word at all.
    return LinkType::FS;
}

// A run of digits as a number, held to ±kMaxDays.
static int digitsValue(const QString &digits)
{
    bool ok = false;
    // The text holds digits alone, so a failed conversion means a number too big for 64 bits,
    // which takes the upper bound.
    const qlonglong v = digits.toLongLong(&ok);
    return ok && v <= kMaxDays ? int(v) : kMaxDays;
}

bool parseLinks(const QString &text, QList<Link> *out, QString *error)
{
    static const QRegularExpression split(QStringLiteral("[;,]"));
    static const QRegularExpression re(
        QStringLiteral("^(\\d+)\\s*(FS|SS|FF|SF|НН|КК|КН|НК)?\\s*(?:([+\\-\u2212])\\s*(\\d+)\\s*"
                       "(?:д|дни|days?|ед)?)?$"),
        QRegularExpression::CaseInsensitiveOption);
    QList<Link> links;
    bool ok = true;
    for (const QString &raw : text.split(split, Qt::SkipEmptyParts)) {
        const QString part = raw.trimmed();
        if (part.isEmpty() || part == QStringLiteral("—") || part == QLatin1String("-"))
            continue;
        const QRegularExpressionMatch m = re.match(part);
        if (!m.hasMatch()) {
            if (error)
                *error = QStringLiteral("връзката „%1“ не е като „3“, „2SS“, „7FF“, „17SS+2“").arg(part);
            ok = false;
            break;
        }
        Link l;
        l.row = digitsValue(m.captured(1));
        l.type = linkType(m.captured(2));
        if (m.hasCaptured(4)) {
            const int lag = digitsValue(m.captured(4));
            // The sign is a plus, a hyphen or U+2212, so anything but a plus makes the lag
            // negative; "17SS+2" gives row 17, SS, lag 2.
            l.lag = m.captured(3) == QLatin1String("+") ? lag : -lag;
        }
        links.append(l);
    }
    if (out)
        *out = links;
    return ok;
}

int Plan::indexOf(int number) const
{
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).number == number)
            return i;
    }
    return -1;
}

const Row *Plan::row(int number) const
{
    const int i = indexOf(number);
    return i < 0 ? nullptr : &rows.at(i);
}

QList<int> Plan::children(int index) const
{
    QList<int> out;
    const int level = rows.at(index).level;
    // Stops at the first row no deeper than the head: with levels 1, 2, 3, 2, 1, index 0 gets the
    // indexes 1, 2 and 3.
    for (int i = index + 1; i < rows.size() && rows.at(i).level > level; ++i)
        out.append(i);
    return out;
}

void Plan::renumber()
{
    // The map from old to new numbers is complete before any row changes, since links may point
    // forward as well as back. Rows 10 and 20, the second linked to 10, become 1 and 2 with a link
    // to 1.
    QHash<int, int> map;
    for (int i = 0; i < rows.size(); ++i)
        map.insert(rows.at(i).number, i + 1);
    for (int i = 0; i < rows.size(); ++i) {
        Row &r = rows[i];
        QList<Link> kept;
        for (Link l : std::as_const(r.links)) {
            const auto it = map.constFind(l.row);
            if (it == map.constEnd())
                continue;
            l.row = it.value();
            kept.append(l);
        }
        r.links = kept;
        r.number = i + 1;
    }
}

static QStringList items(const QString &text)
{
    QStringList out;
    for (const QString &s : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!s.trimmed().isEmpty())
            out << s.trimmed();
    }
    return out;
}

// Whether the row's people are technical or managing staff alone: every key
// specialist is staff, and the resources hold staff and no workers after it.
static bool staffOnly(const Row &row)
{
    const QStringList specialists = items(row.specialists);
    for (const QString &s : specialists) {
        if (!tp::g5::eTehPersonal(s, false))
            return false;
    }
    // Without named specialists, staff must turn up among the resources, so a row that names
    // nobody is not a staff row.
    bool staff = !specialists.isEmpty();
    for (const QString &r : items(row.resources)) {
        if (tp::g5::eTehPersonal(r, true)) {
            staff = true;
        } else if (tp::g5::eRabotnikResurs(r)) {
            staff = false;
            break;
        }
    }
    return staff;
}

void workersOnly(Row &row)
{
    // The function sets itr but does not clear it, so a second call ends here with the same
    // result.
    if (row.itr || row.kind != RowKind::Activity) {
        row.workers = 0;
        return;
    }
    if (row.framework)
        return;
    // A positive quantity or a bill position keeps the crew as given, unless fromAnalysis is set;
    // then the people named still decide.
    const bool measured = (row.hasQuantity && row.quantity > 0) || !row.kssPosition.isEmpty();
    if (measured && !row.fromAnalysis)
        return;
    if (staffOnly(row)) {
        row.itr = true;
        row.workers = 0;
    }
}

void rollup(Plan &plan)
{
    // Goes backwards because nested branches come after their parent and need fresh spans before
    // it takes them in. Rows on days 3 to 7 and 5 to 12 give a branch 3 to 12, 10 days.
    for (int i = plan.rows.size() - 1; i >= 0; --i) {
        if (plan.rows.at(i).kind != RowKind::Branch)
            continue;
        int start = 0, end = 0;
        for (int c : plan.children(i)) {
            const Row &r = plan.rows.at(c);
            if (r.kind == RowKind::OutsideTerm || r.start <= 0)
                continue;
            start = start == 0 ? r.start : std::min(start, r.start);
            end = std::max(end, r.end);
        }
        Row &b = plan.rows[i];
        b.start = start;
        b.end = start == 0 ? 0 : end;
        b.days = b.start < 1 ? 0 : b.end - b.start + 1;
    }
}

bool workingDay(const Plan &plan, int day)
{
    if (plan.workDays > 6 || !plan.startDate.isValid())
        return true;
    // Day 1 is the start date itself, hence day - 1. With a Friday start and a five-day week, days
    // 2 and 3 are off and day 4 works.
    const int weekday = plan.startDate.addDays(day - 1).dayOfWeek();
    if (plan.workDays == 6)
        return weekday != 7;
    return weekday <= 5;
}

QDate nextMonday(const QDate &date)
{
    const int dow = date.dayOfWeek();
    // Monday (1) moves 7 days, Wednesday (3) moves 5 and Sunday (7) moves 1.
    return date.addDays(8 - dow);
}

// Labour and the end day of the activities and milestones.
static void labourAndFinish(const Plan &plan, Stats &s)
{
    for (const Row &r : plan.rows) {
        if (r.kind == RowKind::Activity || r.kind == RowKind::Milestone)
            s.finish = std::max(s.finish, r.end);
        if (r.kind == RowKind::Activity && r.hasQuantity && r.hasNorm) {
            s.labourHours += r.quantity * r.norm;
            // A day of labour is eight hours: 40 units at a norm of 0.5 make 20 hours, or 2.5
            // days.
            s.labourDays += r.quantity * r.norm * 0.125;
        }
    }
}

static void workersByDay(const Plan &plan, Stats &s, int horizon)
{
    s.workersPerDay = QList<int>(horizon + 1, 0);
    for (const Row &r : plan.rows) {
        if (r.kind != RowKind::Activity || r.itr || r.workers <= 0)
            continue;
        const int last = std::min(r.end, horizon);
        // Both ends are cut to 1 … horizon to stay inside the list; an unscheduled row, with start
        // and end 0, adds nothing.
        for (int d = std::max(r.start, 1); d <= last; ++d) {
            if (workingDay(plan, d))
                s.workersPerDay[d] += r.workers;
        }
    }
    for (int d = 1; d <= horizon; ++d)
        s.peakWorkers = std::max(s.peakWorkers, s.workersPerDay.at(d));
}

Stats stats(const Plan &plan)
{
    Stats s;
    s.term = plan.term;
    // Comes before the horizon, which depends on the finish found here.
    labourAndFinish(plan, s);
    // The per-day list is held to kMaxDays, whatever a plan made in memory says.
    const int horizon = std::clamp(std::max(plan.term, s.finish), 0, kMaxDays);
    workersByDay(plan, s, horizon);
    // Averages run over the term when there is one, so days past it affect only the peak. With
    // term 4 and crews of 2, 2, 4 and 0, the average is 2, one day lies above it, k1 is 0.5 and k2
    // is 0.25.
    const int n = std::min(plan.term > 0 ? plan.term : s.finish, horizon);
    if (n >= 1) {
        qint64 sum = 0;
        for (int d = 1; d <= n; ++d)
            sum += s.workersPerDay.at(d);
        s.averageWorkers = double(sum) / n;
        if (s.averageWorkers > 0) {
            for (int d = 1; d <= n; ++d)
                s.daysAboveAverage += s.workersPerDay.at(d) > s.averageWorkers ? 1 : 0;
        }
        s.k2 = double(s.daysAboveAverage) / n;
    }
    s.k1 = s.peakWorkers > 0 ? s.averageWorkers / s.peakWorkers : 0;
    return s;
}

} // namespace lkg
