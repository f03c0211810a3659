/*
 * Writes the Markdown legend of link notations, illustrated with links from the schedule itself
 * where it has suitable ones. One pass over the tasks picks the first link of each kind whose
 * dates really agree with it, and the list of kinds then looks its examples up by key. Without a
 * schedule the same text is made with ready examples. The lookup by number, the date check and the
 * name shortening are also open to other code, and the first two work with pointers into the
 * schedule, which must stay alive and unchanged meanwhile.
 */
#include "domains/tp/schedule/reader/legend.h"

#include "domains/tp/schedule/reader/linkpictures.h"
#include "domains/resources/schedulereadertext.h"
#include "domains/tp/schedule/reader/links.h"

#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace tp::g5 {

// Helpers in a namespace of their own: the unity build joins the library's
// sources into one translation unit.
namespace lgd {

// One kind of link in the legend's list.
struct Kind
{
    // Must have the form linkKey builds, the link type followed by "0", "+" or "-"; otherwise no
    // example will ever be found for the kind.
    QString key;
    QString notation;
    QString description;
    // This and the next text serve only the legend made without a schedule.
    QString exampleNotation;
    QString exampleText;
    bool standard = false; // listed even without an example from the schedule
};

const QList<Kind> &kinds()
{
    // The order of the entries is the order of the lines in the legend. Kinds that are not
    // standard appear only when the schedule provides an example.
    static const QList<Kind> table{
        {QStringLiteral("FS0"), QStringLiteral("Число без буква"),
         QStringLiteral("връзка „край – начало“ (FS) без лаг: дейността започва непосредствено след "
                        "завършването на посочената дейност"),
         QStringLiteral("9"), QStringLiteral("дейността започва непосредствено след завършването на дейност № 9"),
         true},
        {QStringLiteral("FS+"), QStringLiteral("FS+N дни"),
         QStringLiteral("„край – начало“ с изчакване: дейността започва N дни след завършването на посочената "
                        "(технологична пауза – съхнене, втвърдяване, изпитване)"),
         QStringLiteral("5FS+2 дни"), QStringLiteral("дейността започва 2 дни след края на дейност № 5"), true},
        {QStringLiteral("FS-"), QStringLiteral("FS-N дни"),
         QStringLiteral("„край – начало“ със застъпване: дейността започва N дни преди завършването на "
                        "посочената, т.е. двете дейности се изпълняват частично едновременно (поточен метод)"),
         QStringLiteral("5FS-2 дни"), QStringLiteral("дейността започва 2 дни преди края на дейност № 5"), true},
        {QStringLiteral("SS0"), QStringLiteral("SS"),
         QStringLiteral("връзка „начало – начало“: дейността започва едновременно с посочената"),
         QStringLiteral("3SS"), QStringLiteral("дейността започва едновременно с дейност № 3"), true},
        {QStringLiteral("SS+"), QStringLiteral("SS+N дни"),
         QStringLiteral("„начало – начало“ с отместване: дейността започва N дни след началото на посочената"),
         QStringLiteral("62SS+2 дни"), QStringLiteral("дейността започва 2 дни след началото на дейност № 62"),
         true},
        {QStringLiteral("SS-"), QStringLiteral("SS-N дни"),
         QStringLiteral("„начало – начало“ с изпреварване: дейността започва N дни преди началото на посочената"),
         QStringLiteral("8SS-1 ден"), QStringLiteral("дейността започва 1 ден преди началото на дейност № 8"),
         false},
        {QStringLiteral("FF0"), QStringLiteral("FF"),
         QStringLiteral("връзка „край – край“: дейността завършва едновременно с посочената"),
         QStringLiteral("157FF"), QStringLiteral("дейността завършва едновременно с дейност № 157"), true},
        {QStringLiteral("FF+"), QStringLiteral("FF+N дни"),
         QStringLiteral("„край – край“ с отместване: дейността завършва N дни след завършването на посочената"),
         QStringLiteral("14FF+1 ден"), QStringLiteral("дейността завършва 1 ден след края на дейност № 14"), true},
        {QStringLiteral("FF-"), QStringLiteral("FF-N дни"),
         QStringLiteral("„край – край“ с изпреварване: дейността завършва N дни преди завършването на посочената"),
         QStringLiteral("14FF-1 ден"), QStringLiteral("дейността завършва 1 ден преди края на дейност № 14"),
         false},
        {QStringLiteral("SF0"), QStringLiteral("SF"),
         QStringLiteral("връзка „начало – край“: дейността завършва след началото на посочената"),
         QStringLiteral("7SF"), QStringLiteral("дейността завършва след началото на дейност № 7"), false},
        {QStringLiteral("SF+"), QStringLiteral("SF+N дни"),
         QStringLiteral("„начало – край“ с отместване: дейността завършва N дни след началото на посочената"),
         QStringLiteral("7SF+1 ден"), QStringLiteral("дейността завършва 1 ден след началото на дейност № 7"),
         false},
    };
    return table;
}

// One link of the schedule that shows a kind, with the task that has it.
struct Primer
{
    Vrazka vrazka;
    // Points into the schedule being described, so an example must not outlive it.
    const Zadacha *zadacha = nullptr;
};

QString linkKey(const Vrazka &v)
{
    // Only the sign of the lag matters: FS with a lag of 2 or of 5 gives "FS+", with -1 "FS-", and
    // with none "FS0".
    return v.tip + (v.lag_dni > 0 ? QStringLiteral("+") : v.lag_dni < 0 ? QStringLiteral("-") : QStringLiteral("0"));
}

// The first confirmed link of every kind, in schedule order.
QMap<QString, Primer> examples(const Grafik &g)
{
    const ZadachiPoNomer byNumber = zadachiPoNomer(g);
    QMap<QString, Primer> out;
    for (const Zadacha &t : g.zadachi) {
        for (const Vrazka &v : t.vrazki) {
            const QString key = linkKey(v);
            // The cheap tests come first: a kind that already has its example, or a predecessor
            // number that no task has, needs no date check.
            if (out.contains(key) || !byNumber.contains(v.id))
                continue;
            // A task linked to itself is no example. The dates must bear the link out, because the
            // legend states in words when the task starts or ends.
            if (v.id != t.id && vrazkaSpazena(v, t, byNumber))
                out.insert(key, Primer{v, &t});
        }
    }
    return out;
}

QString wholeOrShort(double value)
{
    // Whole numbers lose their fraction, so 5.0 gives "5" and 5.5 gives "5.5". Fifteen significant
    // digits keep binary rounding noise out of the text.
    const double rounded = std::round(value);
    if (std::fabs(value - rounded) <= 1e-12)
        return QString::number(qint64(rounded));
    return QString::number(value, 'g', 15);
}

QString calendarPhrase(const Grafik *g)
{
    // Seven days a week means calendar days, any other known number means working days. With no
    // schedule, no value or a value of 0 the phrase says nothing about the week.
    if (g && g->dni_sedmica && *g->dni_sedmica == 7)
        return QStringLiteral("в дни по календара на графика (7-дневна работна седмица, т.е. в календарни дни)");
    if (g && g->dni_sedmica && *g->dni_sedmica != 0)
        return QStringLiteral("в работни дни по календара на графика (%1-дневна работна седмица)")
            .arg(wholeOrShort(*g->dni_sedmica));
    return QStringLiteral("в дни по календара на графика");
}

QString firstParagraph(const Grafik *g)
{
    // A known column title is quoted as the file has it; otherwise the usual title and the MS
    // Project notation are named.
    const bool ownColumn = g && !g->kolona_vrazki.isEmpty();
    const QString column = ownColumn ? QStringLiteral("в колоната %1").arg(kavichki(g->kolona_vrazki))
                                     : QStringLiteral("в колоната „Връзки“");
    const QString notation = ownColumn ? QStringLiteral("с международните означения FS, SS и FF")
                                       : QStringLiteral("по означенията на MS Project");
    // Both placeholders are filled in one call, so a column title containing "%2" is not expanded.
    // The calendar phrase goes into its own literal before the two are joined.
    return QStringLiteral("В колоната „Технологична връзка“ на таблицата и %1 на линейния календарен график е "
                          "посочен номерът (№) на предшестващата дейност и видът на връзката с нея %2. ")
               .arg(column, notation)
           + QStringLiteral("Лагът (N дни) е %1 – положителен при изчакване и отрицателен при застъпване на "
                            "дейностите.")
                 .arg(calendarPhrase(g));
}

// The link as the task's own links cell writes it, else in the notation.
QString exampleNotation(const Primer &p)
{
    static const QRegularExpression separator(QStringLiteral(R"(\s*;\s*)"));
    static const QRegularExpression leadingNumber(QStringLiteral(R"(^\s*(\d+))"));
    // The cell is cut at semicolons and the first piece beginning with the predecessor's number is
    // quoted: for number 5, "3SS; 5FS+2 дни" gives "5FS+2 дни". The whole leading number is
    // compared, so 5 does not match "57FF".
    for (const QString &piece : p.zadacha->vrazki_text.split(separator)) {
        const QRegularExpressionMatch m = leadingNumber.match(piece);
        if (m.hasMatch() && m.captured(1).toInt() == p.vrazka.id)
            return piece.trimmed();
    }
    return tekstVrazka(p.vrazka);
}

QString exampleSentence(const Vrazka &v)
{
    const QString predecessor = QStringLiteral("дейност № %1").arg(v.id);
    const bool zero = v.lag_dni == 0;
    // The lag is shown without its sign, which the word for "after" or "before" carries: -2 reads
    // as two days before.
    const QString lag = dniTxt(std::abs(v.lag_dni));
    const QString direction = v.lag_dni > 0 ? QStringLiteral("след") : QStringLiteral("преди");
    if (v.tip == u"FS")
        return zero ? QStringLiteral("започва непосредствено след завършването на %1").arg(predecessor)
                    : QStringLiteral("започва %1 %2 края на %3").arg(lag, direction, predecessor);
    if (v.tip == u"SS")
        return zero ? QStringLiteral("започва едновременно с %1").arg(predecessor)
                    : QStringLiteral("започва %1 %2 началото на %3").arg(lag, direction, predecessor);
    if (v.tip == u"FF")
        return zero ? QStringLiteral("завършва едновременно с %1").arg(predecessor)
                    : QStringLiteral("завършва %1 %2 края на %3").arg(lag, direction, predecessor);
    // What remains is SF. Other types do not get this far, as vrazkaSpazena rejects them when
    // examples are chosen.
    return zero ? QStringLiteral("завършва след началото на %1").arg(predecessor)
                : QStringLiteral("завършва %1 %2 началото на %3").arg(lag, direction, predecessor);
}

// The example's tail; the placeholders are filled in one pass, so a "%2"
// that a links cell or a name carries stays as written.
QString exampleTail(const Primer &p)
{
    const Zadacha &t = *p.zadacha;
    // Built separately and passed as the last argument, so its contents are not searched for
    // placeholders again.
    const QString tail = QStringLiteral("дейност № %1 ").arg(t.id) + exampleSentence(p.vrazka);
    return QStringLiteral(" Пример: %1 при дейност № %2 %3 – %4.")
        .arg(exampleNotation(p), QString::number(t.id), kavichki(sakratiIme(t.ime, 70)), tail);
}

QStringList listLines(const Grafik *g)
{
    const QMap<QString, Primer> found = g ? examples(*g) : QMap<QString, Primer>();
    QStringList lines;
    for (const Kind &k : kinds()) {
        const auto example = found.constFind(k.key);
        // A standard kind is listed in any case, the rest only with an example.
        if (!k.standard && example == found.cend())
            continue;
        QString line = QStringLiteral("- **%1** – %2.").arg(k.notation, k.description);
        // Three outcomes: an example from the schedule, the ready example when there is no
        // schedule, or the bare description when the schedule has no fitting link. A ready example
        // is not used beside a real schedule, where its task numbers would mislead.
        if (example != found.cend())
            line += exampleTail(example.value());
        else if (!g)
            line += QStringLiteral(" Пример: %1 – %2.").arg(k.exampleNotation, k.exampleText);
        lines << line;
    }
    return lines;
}

// The text without the trailing characters that belong to `set`.
QString chopTrailing(QString text, const QString &set)
{
    while (!text.isEmpty() && set.contains(text.back()))
        text.chop(1);
    return text;
}

// Cuts `text` before its last `open` when it opens more than it closes.
QString closeUnbalanced(QString text, QChar open, QChar close, const QString &trailing)
{
    // Shortening can cut off a closing sign: "Изкоп (ръчен" becomes "Изкоп". The trailing
    // characters are chopped again because the cut exposes the space before the bracket. Only one
    // opening sign is dealt with per call.
    if (text.count(open) > text.count(close)) {
        text.truncate(text.lastIndexOf(open));
        text = chopTrailing(text, trailing);
    }
    return text;
}

} // namespace lgd

ZadachiPoNomer zadachiPoNomer(const Grafik &grafik)
{
    ZadachiPoNomer out;
    for (const Zadacha &t : grafik.zadachi)
        out.insert(t.id, &t);
    return out;
}

bool vrazkaSpazena(const Vrazka &vrazka, const Zadacha &zadacha, const ZadachiPoNomer &poNomer)
{
    const Zadacha *p = poNomer.value(vrazka.id, nullptr);
    // Without a known predecessor or a start day on both sides the link cannot be confirmed, even
    // for types that compare end days.
    if (!p || !zadacha.den_nachalo || !p->den_nachalo)
        return false;
    const int tStart = *zadacha.den_nachalo;
    const int pStart = *p->den_nachalo;
    // A missing end day is compared as 0.
    const int tEnd = zadacha.den_krai.value_or(0);
    const int pEnd = p->den_krai.value_or(0);
    const int lag = vrazka.lag_dni;
    // End days are inclusive, so with no lag the task starts the day after. A predecessor ending
    // on day 5 with a lag of 2 puts the start on day 8.
    if (vrazka.tip == u"FS")
        return tStart == pEnd + lag + 1;
    if (vrazka.tip == u"SS")
        return tStart == pStart + lag;
    if (vrazka.tip == u"FF")
        return tEnd == pEnd + lag;
    // The mirror case of FS: with no lag the task ends the day before the predecessor starts, so a
    // start on day 6 means an end on day 5.
    if (vrazka.tip == u"SF")
        return tEnd == pStart + lag - 1;
    return false;
}

QString sakratiIme(const QString &name, int n)
{
    const QString text = name.simplified();
    if (text.size() <= n)
        return text;
    // One character is kept free for the ellipsis, so for n of 1 or more the result is never
    // longer than n. For smaller n a non-empty name becomes the ellipsis alone.
    QString piece = text.left(std::max(n - 1, 0));
    const int space = int(piece.lastIndexOf(QLatin1Char(' ')));
    // Goes back to a word boundary only if enough text remains. With n at 70 the last space must
    // lie beyond index 23; otherwise the long word is cut in the middle.
    if (space > n / 3)
        piece.truncate(space);
    const QString trailing = QStringLiteral(" ,;:–-/");
    piece = lgd::chopTrailing(piece, trailing);
    // Each call works on what the previous one left, so a pair broken by an earlier cut is still
    // noticed by the later calls for its own signs.
    piece = lgd::closeUnbalanced(piece, QLatin1Char('('), QLatin1Char(')'), trailing);
    piece = lgd::closeUnbalanced(piece, QChar(0x201E), QChar(0x201C), trailing);
    piece = lgd::closeUnbalanced(piece, QLatin1Char('['), QLatin1Char(']'), trailing);
    return piece + QChar(0x2026);
}

QString legenda(const Grafik *grafik, const QString &prefix)
{
    // The empty strings here and below become blank lines, which Markdown needs to separate
    // paragraphs, the list and the pictures.
    QStringList lines{lgd::firstParagraph(grafik), QString()};
    lines << lgd::listLines(grafik);
    lines << QString()
          << QStringLiteral("Видовете връзки са показани схематично на фигурите по-долу (А – предшестваща дейност, "
                            "Б – следваща дейност).")
          << QString();
    for (const Shema &s : shemi())
        lines << QStringLiteral("![%1](%2%3){w=11}").arg(s.nadpis, prefix, s.fail) << QString();
    QString text = lines.join(QLatin1Char('\n'));
    // Each picture adds a blank line after itself; these are removed so that the text ends in
    // exactly one line feed.
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text + QLatin1Char('\n');
}

} // namespace tp::g5
