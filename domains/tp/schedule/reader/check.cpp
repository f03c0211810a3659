/*
 * Checks a read schedule and turns what it finds into grouped Bulgarian remarks, as a list or as
 * plain text. One State is filled along the way: the rows are first indexed by number, then each
 * is checked alone and against its predecessors, and last the schedule's final day is compared
 * with its term. Remarks collect in one list per group, and only groups with remarks reach the
 * result. Activities without workers or machinery go to a separate information list that does not
 * count as a remark.
 */
#include "domains/tp/schedule/reader/check.h"

#include "core/bgcount.h"
#include "domains/tp/schedule/reader/legend.h"
#include "domains/resources/resourceclasses.h"
#include "domains/resources/schedulereadertext.h"
#include "domains/tp/schedule/reader/links.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace tp::g5 {
namespace g5_proverka_detail {

// The values index both kTitles and State::groups, and their order is the order of the groups in
// the result. GroupCount must stay last, as it sizes both.
enum Group { Machines, Summary, Links, LinkDays, LastDay, Hanging, Fractional, StartFinish, Winter, GroupCount };

// One title per Group value, in the same order; a new group needs its title at the matching
// position.
const char *const kTitles[GroupCount] = {
    "Механизация без брой (без ръчните инструменти)",
    "Обобщаващи редове с данни",
    "Връзки към липсващ ред или към самия ред",
    "Несъответствие между връзка и дни",
    "Краен ден ≠ срок",
    "Дейности без предшественик",
    "Дробен брой работници",
    "Връзки SF",
    "Сезонно чувствителни дейности през декември – февруари (по началната дата на графика)",
};

// Keeps a reference to the schedule and pointers to its rows, so the schedule must outlive the
// State and its row list must not change meanwhile.
struct State
{
    // Only the first ten characters are parsed, so a time after the date does no harm. Text that
    // does not read leaves an invalid date, and checkWinter then reports nothing.
    explicit State(const Grafik &g)
        : grafik(g), start(QDate::fromString(g.nachalna_data.left(10), QStringLiteral("yyyy-MM-dd")))
    {
    }

    const Grafik &grafik;
    ZadachiPoNomer poNomer;
    QDate start;
    QList<QStringList> groups = QList<QStringList>(GroupCount);
    QStringList repeated;
    QStringList info;
};

// The tolerance absorbs rounding noise from sums: 2.9999999999 passes as whole, 2.5 does not.
bool fractional(double x)
{
    return std::fabs(x - std::round(x)) > 1e-9;
}

// The fragments match anywhere in a name and in either case, so inflected and compound words are
// found too. The expression is built once and shared by later calls.
const QRegularExpression &seasonal()
{
    static const QRegularExpression re(
        QStringLiteral("асфалт|битум|бетон|маркировк|хидроизолац|мазилк|шпаклов|боядисв|латекс|топлоизолац|etics|"
                       "замазк|затревяв|засажда|озеленяв|полимерно покритие"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

// Lists which data fields a summary row carries; a head count of 0 counts as no data.
void checkSummary(State &st, const Zadacha &z)
{
    QStringList data;
    if (!z.osn.isEmpty())
        data << QStringLiteral("осн.");
    if (!z.kvo.isEmpty())
        data << QStringLiteral("к-во");
    if (!z.mka.isEmpty())
        data << QStringLiteral("м-ка");
    if (z.hora && *z.hora != 0)
        data << QStringLiteral("хора");
    if (!z.mehanizacia.isEmpty())
        data << QStringLiteral("механизация");
    if (!z.rabotnici.isEmpty())
        data << QStringLiteral("работници");
    if (data.isEmpty())
        return;
    const QString list = data.join(QStringLiteral(", "));
    st.groups[Summary] << (z.id == 0 ? QStringLiteral("%1: ред 0 (проектът) с данни (%2)")
                                     : QStringLiteral("%1: обобщаващ ред с данни (%2)"))
                              .arg(etiketZadacha(z), list);
}

void checkMachines(State &st, const Zadacha &z)
{
    QStringList names;
    for (const Resurs &r : z.mehanizacia)
        if (!r.broi && !eRuchniInstrumenti(r.ime))
            names << r.ime;
    if (!names.isEmpty())
        st.groups[Machines] << QStringLiteral("%1: %2").arg(etiketZadacha(z), names.join(QStringLiteral(", ")));
}

// Compares days only when both rows have a first and a last day. An SF link matches no branch
// here; checkTask reports it by its type alone.
void checkLinkDays(State &st, const Zadacha &z, const Zadacha &p, const Vrazka &v)
{
    if (!z.den_nachalo || !z.den_krai || !p.den_nachalo || !p.den_krai)
        return;
    const int s = *z.den_nachalo;
    const int e = *z.den_krai;
    const QString label = etiketZadacha(z);
    const QString link = tekstVrazka(v);
    if (v.tip == QLatin1String("FS")) {
        // The successor starts the day after the predecessor ends, unless either is a milestone.
        // With an end on day 10 and a lag of 2 the earliest start is day 13, or day 12 with a
        // milestone; a lag of −3 allows day 8.
        const int earliest = *p.den_krai + v.lag_dni + ((z.zhalon || p.zhalon) ? 0 : 1);
        if (s < earliest)
            st.groups[LinkDays] << QStringLiteral("%1 ← %2: предшественикът завършва на %3 ден, а дейността започва на %4 ден "
                                                  "(по връзката – не по-рано от %5 ден)")
                                       .arg(label, link, redno(*p.den_krai), redno(s), redno(earliest));
    } else if (v.tip == QLatin1String("SS")) {
        if (s < *p.den_nachalo + v.lag_dni)
            st.groups[LinkDays] << QStringLiteral("%1 ← %2: започва на %3 ден, а по връзката – не по-рано от %4 ден")
                                       .arg(label, link, redno(s), redno(*p.den_nachalo + v.lag_dni));
    } else if (v.tip == QLatin1String("FF")) {
        if (e < *p.den_krai + v.lag_dni)
            st.groups[LinkDays] << QStringLiteral("%1 ← %2: завършва на %3 ден, а по връзката – не по-рано от %4 ден")
                                       .arg(label, link, redno(e), redno(*p.den_krai + v.lag_dni));
    }
}

void checkLinks(State &st, const Zadacha &z)
{
    for (const Vrazka &v : z.vrazki) {
        // Tested before the lookup, because the row's own number would be found there and the link
        // compared with itself.
        if (v.id == z.id) {
            st.groups[Links] << QStringLiteral("%1: връзка към самия ред (%2)").arg(etiketZadacha(z), tekstVrazka(v));
            continue;
        }
        const Zadacha *p = st.poNomer.value(v.id, nullptr);
        if (!p) {
            st.groups[Links] << QStringLiteral("%1: връзка към несъществуващ № %2 (%3)")
                                    .arg(etiketZadacha(z), QString::number(v.id), tekstVrazka(v));
            continue;
        }
        checkLinkDays(st, z, *p, v);
    }
}

void checkWorkers(State &st, const Zadacha &z)
{
    const bool hasWorkers = z.hora && *z.hora != 0;
    // A head count keeps an activity off the information list unless experts are named, since the
    // count may then stand beside them without any listed workers.
    if (z.mehanizacia.isEmpty() && !z.bez_nomer && z.rabotnici.isEmpty() && (!hasWorkers || !z.eksperti.isEmpty()))
        st.info << etiketZadacha(z)
                       + (z.eksperti.isEmpty() ? QString() : QStringLiteral(" – ") + z.eksperti.join(QStringLiteral("; ")));
    // A start on day 1 needs no predecessor; a later start without links is reported.
    if (z.vrazki.isEmpty() && z.den_nachalo && *z.den_nachalo > 1 && !z.bez_nomer)
        st.groups[Hanging] << QStringLiteral("%1: няма предшественик, а започва на %2 ден („висяща“ дейност – свържете я в графика)")
                                  .arg(etiketZadacha(z), redno(*z.den_nachalo));
    QStringList names;
    for (const Resurs &r : z.rabotnici)
        if (r.broi && fractional(*r.broi))
            names << r.ime;
    // The total is looked at only when no listed worker has a fractional count, so one activity
    // gives at most one remark here.
    if (names.isEmpty() && hasWorkers && fractional(*z.hora))
        names << QString::number(*z.hora, 'g', 15);
    if (!names.isEmpty())
        st.groups[Fractional] << QStringLiteral("%1: дробен брой работници (%2)").arg(etiketZadacha(z), names.join(QStringLiteral(", ")));
}

// Days of December to February among days `from`…`to`, counted a month at a time.
void checkWinter(State &st, const Zadacha &z)
{
    // Day 0 is treated as no day, and a reversed range is passed over.
    if (!st.start.isValid() || !z.den_nachalo || !z.den_krai || *z.den_nachalo == 0 || *z.den_krai == 0
        || *z.den_krai < *z.den_nachalo || !seasonal().match(z.ime).hasMatch())
        return;
    // Day 1 is the start date itself, hence the minus one.
    const QDate last = st.start.addDays(*z.den_krai - 1);
    QDate firstWinter;
    QDate lastWinter;
    qint64 count = 0;
    // Each pass covers the rest of one month, cut at the last day. For a start on 20 November and
    // days 1 to 21, the first pass ends on 30 November and adds nothing; the second runs from 1 to
    // 10 December and adds 10.
    for (QDate d = st.start.addDays(*z.den_nachalo - 1); d.isValid() && d <= last;) {
        const QDate monthEnd = qMin(QDate(d.year(), d.month(), d.daysInMonth()), last);
        if (d.month() == 12 || d.month() <= 2) {
            if (!firstWinter.isValid())
                firstWinter = d;
            // A long activity may span two winters: the reported dates then run from the first
            // winter day to the last, while the count leaves out the months between.
            lastWinter = monthEnd;
            count += d.daysTo(monthEnd) + 1;
        }
        d = monthEnd.addDays(1);
    }
    if (count > 0)
        st.groups[Winter] << QStringLiteral("%1: %2 – %3 (%4 през XII–II) – мерки по 01, раздел 6.9 или преместване")
                                 .arg(etiketZadacha(z), firstWinter.toString(QStringLiteral("dd.MM.yyyy")),
                                      lastWinter.toString(QStringLiteral("dd.MM.yyyy")),
                                      bgnum::counted(count, QStringLiteral("ден"), QStringLiteral("дни")));
}

void checkTask(State &st, const Zadacha &z)
{
    if (z.obobshtavashta)
        checkSummary(st, z);
    checkMachines(st, z);
    checkLinks(st, z);
    const bool activity = !z.obobshtavashta && !z.zhalon;
    if (activity) {
        checkWorkers(st, z);
        checkWinter(st, z);
    }
    for (const Vrazka &v : z.vrazki)
        if (v.tip == QLatin1String("SF"))
            st.groups[StartFinish] << QStringLiteral("%1 ← %2: връзка „начало – край“ (SF) – рядко оправдана")
                                          .arg(etiketZadacha(z), tekstVrazka(v));
}

// Must run before checkTask, which looks predecessors up here. A number used three times gives two
// remarks, and links to it are compared with the last such row.
void indexTasks(State &st)
{
    for (const Zadacha &z : st.grafik.zadachi) {
        if (st.poNomer.contains(z.id))
            st.repeated << QStringLiteral("№ %1 се среща повече от веднъж").arg(z.id);
        st.poNomer.insert(z.id, &z);
    }
}

// A difference either way is reported, later or earlier than the term; without any last day there
// is nothing to compare.
void checkLastDay(State &st)
{
    std::optional<int> last;
    for (const Zadacha &z : st.grafik.zadachi)
        if (z.den_krai)
            last = last ? qMax(*last, *z.den_krai) : *z.den_krai;
    if (last && *last != st.grafik.srok_dni)
        st.groups[LastDay] << QStringLiteral("последният ден в графика е %1, а срокът е %2")
                                  .arg(QString::number(*last), bgnum::counted(st.grafik.srok_dni, QStringLiteral("ден"), QStringLiteral("дни")));
}

} // namespace g5_proverka_detail

using namespace g5_proverka_detail;

QString etiketZadacha(const Zadacha &zadacha)
{
    const QString name = kavichki(sakratiIme(zadacha.ime, 60));
    // Both values go into one arg call, so a "%1" inside a task's name is not taken for a
    // placeholder.
    return zadacha.bez_nomer ? name : QStringLiteral("№ %1 %2").arg(QString::number(zadacha.id), name);
}

// The information list is optional; when given, its former content is replaced.
QList<ProverkaGrupa> proverka(const Grafik &grafik, QStringList *informacia)
{
    State st(grafik);
    indexTasks(st);
    for (const Zadacha &z : grafik.zadachi)
        checkTask(st, z);
    checkLastDay(st);
    // Repeated numbers join the link group, after the link remarks, since they make links
    // ambiguous.
    st.groups[Links] << st.repeated;
    QList<ProverkaGrupa> out;
    for (int g = 0; g < GroupCount; ++g)
        if (!st.groups[g].isEmpty())
            out << ProverkaGrupa{QString::fromUtf8(kTitles[g]), st.groups[g]};
    if (informacia)
        *informacia = st.info;
    return out;
}

QString proverkaTekst(const Grafik &grafik)
{
    QStringList info;
    const QList<ProverkaGrupa> groups = proverka(grafik, &info);
    QStringList lines{QStringLiteral("ПРОВЕРКА НА ГРАФИКА: %1 (срок %2, %3)")
                          .arg(grafik.proekt, bgnum::counted(grafik.srok_dni, QStringLiteral("ден"), QStringLiteral("дни")), bgnum::counted(grafik.zadachi.size(), QStringLiteral("ред"), QStringLiteral("реда")))
                          .trimmed()};
    // Counts remarks only, so the text can end with no remarks even when the information section
    // is present.
    qsizetype total = 0;
    const QString bullet = QStringLiteral("  • ");
    for (const ProverkaGrupa &g : groups) {
        lines << QString() << QStringLiteral("ВНИМАНИЕ – %1 (%2):").arg(g.zaglavie).arg(g.stavki.size());
        for (const QString &item : g.stavki)
            lines << bullet + item;
        total += g.stavki.size();
    }
    if (!info.isEmpty()) {
        lines << QString()
              << QStringLiteral("СВЕДЕНИЕ – дейности без работници и механизация (организационни/ИТР – допустимо) (%1):")
                     .arg(info.size());
        for (const QString &item : info)
            lines << bullet + item;
    }
    lines << QString()
          << (total == 0 ? QStringLiteral("Няма забележки.") : QStringLiteral("Общо забележки: %1.").arg(total));
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace tp::g5
