/*
 * Writes a schedule as Bulgarian prose with Markdown headings. tekstOpisanie builds a context once
 * (rows by number, events, last day), then adds an opening paragraph and walks the rows in order,
 * sending each to a group, an unnumbered section, an event or an activity paragraph. Crew figures
 * come from sastav, which the opening and the group sentences share. Helpers signal "nothing to
 * say" with an empty text, and assemble drops those and joins the rest. The context points into
 * the schedule, which must stay alive and unchanged while the context is in use.
 */
#include "domains/tp/schedule/reader/description.h"

#include "core/bgnum.h"
#include "domains/tp/schedule/reader/sentences.h"
#include "domains/resources/schedulereadertext.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tp::g5 {
namespace g5_opisanie_detail {

const QString kWorker = QStringLiteral("работник");
const QString kWorkers = QStringLiteral("работници");

QString calendarDays(double n)
{
    return broiTxt(n, QStringLiteral("календарен ден"), QStringLiteral("календарни дни"));
}

// x × 10 rounded to a whole number, an exact half (judged on the exact
// product, not the rounded one) going to the even number.
double tenthsHalfEven(double x)
{
    const double p = x * 10;
    const double err = std::fma(x, 10, -p); // exact product = p + err
    const double f = std::floor(p);
    if (p - f != 0.5)
        return std::nearbyint(p);
    if (err > 0)
        return f + 1;
    if (err < 0)
        return f;
    return std::fmod(f, 2) == 0 ? f : f + 1;
}

// A row that counts as work: not a summary, not an event and not unnumbered. The opening counts
// and the overlap list of addUnnumbered both use this test.
bool isActivity(const Zadacha &z)
{
    return !z.obobshtavashta && !z.zhalon && !z.bez_nomer;
}

QString heading(const Zadacha &z, int depth)
{
    // Line breaks in a name would end the heading early, so every run of white space becomes one
    // space. The Unicode option makes \s cover no-break spaces as well.
    static const QRegularExpression ws(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    const QString name = QString(z.ime).replace(ws, QStringLiteral(" ")).trimmed();
    // Depth 2 gives one "#" and depth 7 gives six, the deepest heading Markdown has; from depth 8
    // on the name is set in bold instead.
    if (depth <= 7)
        return QString(qMax(depth - 1, 0), QLatin1Char('#')) + QLatin1Char(' ') + name;
    return QStringLiteral("**%1**").arg(name);
}

QString openingParagraph(const OpisanieKontekst &k)
{
    const Grafik &g = *k.grafik;
    // The agreed term takes precedence over the last day used by the rows: with a term of 90 and a
    // row ending on day 95 the text speaks of 90 days. Zero means that neither is known, and the
    // sentences about the term and the crew are left out.
    const int d = k.srok != 0 ? k.srok : k.posledenDen;
    int activities = 0;
    int sections = 0;
    for (const Zadacha &z : g.zadachi) {
        activities += isActivity(z) ? 1 : 0;
        // Only top-level rows count as sections, whether summary or unnumbered; deeper groups are
        // not included in the number.
        sections += (z.nivo == 1 && (z.obobshtavashta || z.bez_nomer)) ? 1 : 0;
    }
    QStringList sentences;
    if (d != 0)
        sentences << QStringLiteral("Съгласно линейния календарен график общият срок за изпълнение на обекта е %1 (%2) %3%4")
                         .arg(fmtChislo(d, 2), d < 10000 ? chisloDumi(d, QLatin1Char('m')) : QString(),
                              d == 1 ? QStringLiteral("календарен ден") : QStringLiteral("календарни дни"),
                              d == 1 ? QString() : QStringLiteral(" – от 1-вия до %1 ден").arg(redno(d)));
    // Events and sections are mentioned only as parts of this sentence, so a schedule without
    // activities says nothing about them.
    if (activities != 0) {
        QString s = QStringLiteral("Графикът обхваща %1").arg(broiTxt(activities, QStringLiteral("дейност"), QStringLiteral("дейности")));
        if (!k.sabitiya.isEmpty())
            s += QStringLiteral(" и %1").arg(broiTxt(k.sabitiya.size(), QStringLiteral("събитие"), QStringLiteral("събития")));
        if (sections != 0)
            s += QStringLiteral(", групирани в %1").arg(broiTxt(sections, QStringLiteral("основен раздел"), QStringLiteral("основни раздела")));
        sentences << s;
    }
    if (d != 0) {
        const Sastav c = sastav(g.zadachi, 1, d);
        if (c.sreden && c.maksimalen && *c.maksimalen != 0)
            sentences << QStringLiteral("Средният състав на обекта е %1, а максималният – %2")
                             .arg(sredenSastavTxt(*c.sreden), broiTxt(*c.maksimalen, kWorker, kWorkers));
    }
    QStringList done;
    for (const QString &s : sentences)
        done << izrechenie(s);
    return done.join(QLatin1Char(' '));
}

// Crew ending for a group sentence, or an empty text when nobody is counted. The average is
// rounded to tenths before it is compared with the peak: 4.96 against a peak of 5 becomes 5.0 and
// reads as a constant crew.
QString crewPhrase(const Sastav &c, int v)
{
    if (!c.sreden || !c.maksimalen || *c.maksimalen == 0)
        return {};
    const double r = tenthsHalfEven(*c.sreden) / 10;
    const QString max = broiTxt(*c.maksimalen, kWorker, kWorkers);
    if (std::fabs(r - *c.maksimalen) < 1e-9)
        return QStringLiteral(" с постоянен състав от %1").arg(max);
    if (v == 2)
        return QStringLiteral(", като средният състав е %1, а максималният – %2").arg(sredenSastavTxt(*c.sreden), max);
    return QStringLiteral(" при среден състав %1 и максимален – %2").arg(sredenSastavTxt(*c.sreden), max);
}

QString groupSentence(const Zadacha &grp, const QList<Zadacha> &members, int s, int e)
{
    if (e < s)
        return {};
    // Nested summary rows are ignored by this test, so a group whose sub-groups hold nothing but
    // events still gets the events sentence, which names only the start day.
    const bool onlyEvents = std::none_of(members.begin(), members.end(),
                                         [](const Zadacha &m) { return !m.obobshtavashta && !m.zhalon; });
    const QString name = kavichki(grp.ime);
    if (onlyEvents)
        return izrechenie(QStringLiteral("Разделът %1 съдържа само събития без продължителност (0 дни) – на %2 ден")
                              .arg(name, redno(s)));
    const int v = variant(grp.id, 21, 3);
    const QString crew = crewPhrase(sastav(members, s, e), v);
    const QString word = grp.nivo < 2 ? QStringLiteral("Разделът")
                         : v == 1     ? QStringLiteral("Подразделът")
                                      : QStringLiteral("Групата дейности");
    // Both end days are included, so days 3 to 7 make 7 - 3 + 1 = 5 calendar days.
    const QString period = s == e ? QStringLiteral("на %1 ден (%2)").arg(redno(s), calendarDays(1))
                                  : QStringLiteral("от %1 до %2 ден (%3)").arg(redno(s), redno(e), calendarDays(e - s + 1));
    QString sentence;
    // The "covers the period" wording needs a real range; a group of a single day with v equal to
    // 2 falls through to the last form.
    if (v == 1)
        sentence = QStringLiteral("Дейностите по %1 се изпълняват %2%3").arg(name, period, crew);
    else if (v == 2 && s < e)
        sentence = QStringLiteral("%1 %2 обхваща периода %3%4").arg(word, name, period, crew);
    else
        sentence = QStringLiteral("%1 %2 се изпълнява %3%4").arg(word, name, period, crew);
    return izrechenie(sentence);
}

// Adds the heading of the summary row at index and, if both of its days are known, one sentence
// about it. The rows under it are not written here; tekstOpisanie reaches them in its own walk.
void addGroup(QStringList &paragraphs, const Grafik &g, qsizetype index, int base)
{
    const Zadacha &grp = g.zadachi.at(index);
    paragraphs << heading(grp, base + qMax(grp.nivo, 1));
    if (!grp.den_nachalo || !grp.den_krai)
        return;
    QList<Zadacha> members;
    // Members are the rows that follow with a deeper level, up to the first that is not deeper, so
    // the rows must be in outline order. With levels 1, 2, 3, 2, 1 the first row owns the next
    // three.
    for (qsizetype i = index + 1; i < g.zadachi.size() && g.zadachi.at(i).nivo > grp.nivo; ++i)
        members << g.zadachi.at(i);
    paragraphs << groupSentence(grp, members, *grp.den_nachalo, *grp.den_krai);
}

// Describes a top-level unnumbered row as a section, naming the activities that run during it.
// They are sought in the whole schedule by dates, not by position under the row.
void addUnnumbered(QStringList &paragraphs, const Grafik &g, const Zadacha &row, int base)
{
    paragraphs << heading(row, base + 1);
    if (!row.den_nachalo || !row.den_krai || *row.den_krai < *row.den_nachalo)
        return;
    const int s = *row.den_nachalo;
    const int e = *row.den_krai;
    QStringList numbers;
    for (const Zadacha &z : g.zadachi)
        if (isActivity(z) && z.den_nachalo && z.den_krai && *z.den_nachalo <= e && *z.den_krai >= s)
            numbers << QString::number(z.id);
    QString during;
    if (numbers.size() == 1)
        during = QStringLiteral("През него продължава само дейност № ") + numbers.first();
    else if (numbers.size() > 1)
        during = QStringLiteral("През него продължават само дейности № ") + izbroi(numbers, QStringLiteral(", "));
    else
        during = QStringLiteral("През него не са планирани дейности");
    paragraphs << izrechenie(QStringLiteral("Разделът обхваща периода от %1 до %2 ден (%3)")
                                 .arg(redno(s), redno(e), calendarDays(e - s + 1)))
                      + QLatin1Char(' ') + izrechenie(during);
}

// Paragraph for an event: its day, its links, and whether it opens or closes the term. Position
// among the events is found by address, so z must be the row inside the schedule that k was built
// from, not a copy.
QString eventParagraph(const Zadacha &z, const OpisanieKontekst &k)
{
    const int n = z.id;
    const QString name = kavichki(z.ime);
    const std::optional<int> day = z.den_krai;
    const bool first = !k.sabitiya.isEmpty() && k.sabitiya.first() == &z && day && *day == 1;
    bool closing = day && *day == k.posledenDen;
    // When several events fall on the last day only the last of them in row order closes the term.
    // With two on day 90, the first finds the second and gives up the role. An event not in the
    // list starts at i = 0, which skips the loop.
    for (qsizetype i = k.sabitiya.indexOf(&z) + 1; closing && i > 0 && i < k.sabitiya.size(); ++i)
        closing = k.sabitiya.at(i)->den_krai != day;
    QString base;
    // The number is turned into text because arg(name, n) would read n as a field width. Passing
    // all the texts in one call also keeps a "%1" inside a name from being filled in.
    if (!day)
        base = QStringLiteral("%1 (№ %2) е събитие (0 дни)").arg(name, QString::number(n));
    else if (variant(n, 3, 2) == 1)
        base = QStringLiteral("Събитието %1 (№ %2) е на %3 ден (0 дни)").arg(name, QString::number(n), redno(*day));
    else
        base = QStringLiteral("%1 (№ %2) е събитие на %3 ден (0 дни)").arg(name, QString::number(n), redno(*day));
    QStringList clauses;
    for (const Vrazka &v : z.vrazki)
        clauses << vrazkaIzrechenie(v, k.poNomer, true, false, nullptr);
    const QString links = izbroi(clauses, QStringLiteral("; "));
    // For the opening event the links go in after a comma, before the closing "и" phrase, so that
    // the sentence has a single final conjunction; other events attach their links with "и".
    if (first)
        base += (clauses.isEmpty() ? QString() : QStringLiteral(", ") + links) + QStringLiteral(" и поставя началото на срока");
    else if (!clauses.isEmpty())
        base += QStringLiteral(" и ") + links;
    QStringList sentences{izrechenie(base)};
    if (closing)
        sentences << izrechenie(QStringLiteral("С него срокът за изпълнение приключва"));
    sentences << podrobnosti(z, n);
    return sentences.join(QLatin1Char(' '));
}

// First sentence of an activity, worded by variant from its number. Without both days only the
// duration can be given. The first-day wording is reserved for activities without links, since
// linkSentence explains the start of the others.
QString activityMain(const Zadacha &z, const QString &name, bool linked)
{
    const int n = z.id;
    if (!z.den_nachalo || !z.den_krai)
        return QStringLiteral("Дейност № %1 %2 е с продължителност %3").arg(QString::number(n), name, dniTxt(z.dni));
    const int s = *z.den_nachalo;
    const int e = *z.den_krai;
    // A duration shorter than the inclusive span is given in working days: 5 days of work over
    // days 1 to 7 fail 5 > 6 and read as working days, whereas 7 days pass 7 > 6 and use dniTxt.
    // Durations below 1 also go to dniTxt.
    const QString dur = (z.dni < 1 || z.dni > e - s) ? dniTxt(z.dni)
                                                     : broiTxt(z.dni, QStringLiteral("работен ден"), QStringLiteral("работни дни"));
    const int x = variant(n, 3, 3);
    const QString num = QString::number(n);
    if (s == 1 && !linked) {
        if (s == e)
            return x % 2 == 0 ? QStringLiteral("Дейност № %1 %2 се изпълнява в първия ден от срока (%3)").arg(num, name, dur)
                              : QStringLiteral("%1 (дейност № %2) се изпълнява в първия ден от срока (%3)").arg(name, num, dur);
        return x % 2 == 0
                   ? QStringLiteral("Дейност № %1 %2 започва в първия ден от срока и завършва на %3 ден (%4)").arg(num, name, redno(e), dur)
                   : QStringLiteral("%1 (дейност № %2) започва в първия ден от срока и продължава до %3 ден (%4)").arg(name, num, redno(e), dur);
    }
    if (s == e) {
        if (x == 0)
            return QStringLiteral("Дейност № %1 %2 се изпълнява на %3 ден (%4)").arg(num, name, redno(s), dur);
        if (x == 1)
            return QStringLiteral("%1 (дейност № %2) е с продължителност %3 и се изпълнява на %4 ден").arg(name, num, dur, redno(s));
        return QStringLiteral("Дейност № %1 %2 се изпълнява за %3 – на %4 ден").arg(num, name, dur, redno(s));
    }
    if (x == 0)
        return QStringLiteral("Дейност № %1 %2 започва на %3 ден и завършва на %4 ден (%5)").arg(num, name, redno(s), redno(e), dur);
    if (x == 1)
        return QStringLiteral("%1 (дейност № %2) се изпълнява от %3 до %4 ден – общо %5").arg(name, num, redno(s), redno(e), dur);
    return QStringLiteral("Дейност № %1 %2 е с продължителност %3 – от %4 до %5 ден").arg(num, name, dur, redno(s), redno(e));
}

QString linkSentence(const Zadacha &z, const OpisanieKontekst &k)
{
    const int f = variant(z.id, 6, 2);
    QStringList clauses;
    for (const Vrazka &v : z.vrazki)
        clauses << vrazkaIzrechenie(v, k.poNomer, false, f == 1, &z);
    // Drops the verb where it repeats that of the first clause, so "започва …; започва …" keeps it
    // once. The first clause is not altered and can begin with only one of the two verbs, so at
    // most one is cut from each clause.
    for (qsizetype i = 1; i < clauses.size(); ++i)
        for (const QString &verb : {QStringLiteral("започва "), QStringLiteral("завършва ")})
            if (clauses[i].startsWith(verb) && clauses.first().startsWith(verb))
                clauses[i] = clauses[i].mid(verb.size());
    return (f == 0 ? QStringLiteral("Дейността ") : QStringLiteral("По технологичната последователност дейността "))
           + izbroi(clauses, QStringLiteral("; "));
}

QString activityParagraph(const Zadacha &z, const OpisanieKontekst &k)
{
    QStringList sentences{izrechenie(activityMain(z, kavichki(z.ime), !z.vrazki.isEmpty()))};
    if (!z.vrazki.isEmpty())
        sentences << izrechenie(linkSentence(z, k));
    sentences << podrobnosti(z, z.id);
    return sentences.join(QLatin1Char(' '));
}

// Joins the non-empty paragraphs with a blank line. Only runs of spaces and tabs are squeezed,
// which leaves those blank lines intact. The end is trimmed before one line feed is added, so a
// text with no paragraphs is a single line feed.
QString assemble(const QStringList &paragraphs)
{
    QStringList kept;
    for (const QString &p : paragraphs)
        if (!p.isEmpty())
            kept << p;
    static const QRegularExpression runs(QStringLiteral("[ \\t]{2,}"));
    QString text = kept.join(QStringLiteral("\n\n")).replace(runs, QStringLiteral(" "));
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    text.truncate(end);
    return text + QLatin1Char('\n');
}

} // namespace g5_opisanie_detail

using namespace g5_opisanie_detail;

// Collects what the paragraphs need from the whole schedule. The result keeps the address of
// grafik and of its event rows, so it must not be built from a temporary or outlive a change to
// the row list.
OpisanieKontekst opisanieKontekst(const Grafik &grafik)
{
    OpisanieKontekst k;
    k.grafik = &grafik;
    k.poNomer = zadachiPoNomer(grafik);
    k.srok = grafik.srok_dni;
    // Starts from the term and is raised by any row that ends later: a term of 90 with a row
    // ending on day 95 gives 95. A negative term counts as 0.
    k.posledenDen = qMax(0, grafik.srok_dni);
    for (const Zadacha &z : grafik.zadachi) {
        if (z.den_krai)
            k.posledenDen = qMax(k.posledenDen, *z.den_krai);
        if (z.zhalon)
            k.sabitiya << &z;
    }
    return k;
}

// Average and peak crew between two inclusive days; empty when a day is missing, the range is
// reversed or no row has workers. Example for days 1 to 10: 4 people on days 1 to 5 with duration
// 5 and 2 people on days 4 to 10 with duration 5 give (20 + 10) / 10 = 3 on average and a peak of
// 6 on days 4 and 5.
Sastav sastav(const QList<Zadacha> &zadachi, std::optional<int> ot, std::optional<int> doDen)
{
    if (!ot || !doDen || *doDen < *ot)
        return {};
    // Days beyond the model's bound carry no tasks; keep the daily array bounded.
    const int a = std::clamp(*ot, -kMaxDni, kMaxDni);
    // The lower limit a keeps b from falling below a, even if both days lie beyond the bound, so
    // the array size below cannot go negative.
    const int b = std::clamp(*doDen, a, kMaxDni);
    // Uses the unclamped days, and doubles so that the difference of two extreme integers cannot
    // overflow.
    const double days = double(*doDen) - double(*ot) + 1;
    // Holds the change in crew per day rather than the crew itself, so a row costs two updates
    // whatever its length. The extra slot takes the decrease of a row that ends on day b.
    std::vector<double> change(size_t(b - a) + 2, 0.0);
    double total = 0;
    bool counted = false;
    for (const Zadacha &z : zadachi) {
        if (z.obobshtavashta || z.zhalon || !z.hora || *z.hora == 0 || !z.den_nachalo || !z.den_krai)
            continue;
        counted = true;
        const int s = *z.den_nachalo;
        const int e = *z.den_krai;
        // Labour is people times duration, or times the inclusive span when the duration is 0. It
        // is not cut to the period; only the daily changes below are.
        total += *z.hora * (z.dni != 0 ? z.dni : e - s + 1);
        const int from = qMax(s, a);
        const int to = qMin(e, b);
        if (from > to)
            continue;
        change[size_t(from - a)] += *z.hora;
        change[size_t(to - a) + 1] -= *z.hora;
    }
    if (!counted)
        return {};
    double running = 0;
    double peak = 0;
    // The running sum turns the changes into the crew of each day. The last slot lies after day b
    // and is left out.
    for (size_t i = 0; i + 1 < change.size(); ++i) {
        running += change[i];
        peak = i == 0 ? running : qMax(peak, running);
    }
    return Sastav{total / days, peak};
}

// Rounds to tenths first, then chooses the form: 4.96 becomes 5 and is written as a whole number
// through broiTxt, 4.25 becomes 4.2 and is written "4,2 работници". QString::number gives a point,
// hence the replacement by a comma.
QString sredenSastavTxt(double sreden)
{
    const double r = tenthsHalfEven(sreden) / 10;
    if (!std::isfinite(r))
        return bgnum::noValue() + QStringLiteral(" работници");
    const double whole = std::round(r);
    if (std::fabs(r - whole) < 1e-9)
        return broiTxt(whole, kWorker, kWorkers);
    return QStringLiteral("%1 работници").arg(QString::number(r, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')));
}

QString abzatsZadacha(const Zadacha &zadacha, const OpisanieKontekst &kontekst)
{
    // Events are tested first, so an unnumbered event still gets the event paragraph. Other
    // unnumbered rows without both days give an empty text, which assemble later drops.
    if (zadacha.zhalon)
        return eventParagraph(zadacha, kontekst);
    if (zadacha.bez_nomer) {
        if (!zadacha.den_nachalo || !zadacha.den_krai)
            return {};
        const int s = *zadacha.den_nachalo;
        const int e = *zadacha.den_krai;
        return izrechenie(QStringLiteral("%1 – от %2 до %3 ден (%4)")
                              .arg(kavichki(zadacha.ime), redno(s), redno(e), dniTxt(e - s + 1)));
    }
    return activityParagraph(zadacha, kontekst);
}

// The argument nivo is the base depth of the headings: with 1, a level 1 group is at depth 2 and
// gets one "#".
QString tekstOpisanie(const Grafik &grafik, int nivo)
{
    const OpisanieKontekst k = opisanieKontekst(grafik);
    QStringList paragraphs{openingParagraph(k)};
    for (qsizetype i = 0; i < grafik.zadachi.size(); ++i) {
        const Zadacha &z = grafik.zadachi.at(i);
        if (z.obobshtavashta) {
            // A summary row numbered 0 gets neither heading nor sentence, but the rows below it
            // are still visited.
            if (z.id != 0)
                addGroup(paragraphs, grafik, i, nivo);
        } else if (!z.bez_nomer || z.zhalon || z.nivo > 1) {
            paragraphs << abzatsZadacha(z, k);
        } else {
            // What remains here are unnumbered rows that are not events and sit at level 1 or
            // above; deeper ones take the short form in abzatsZadacha.
            addUnnumbered(paragraphs, grafik, z, nivo);
        }
    }
    return assemble(paragraphs);
}

} // namespace tp::g5
