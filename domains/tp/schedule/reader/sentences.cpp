/*
 * Turns schedule tasks and their links into Bulgarian phrases. A link is first given its
 * predecessor's name and a lag text, then goes to one of three clause builders: for events, for
 * links met by the days, and for lower bounds. Task details come from four builders that return an
 * empty string when they have nothing to say; the results are finished as sentences and the empty
 * ones dropped. The wording depends only on the task number, so the same task reads the same each
 * time.
 */
#include "domains/tp/schedule/reader/sentences.h"

#include "domains/resources/resourceclasses.h"
#include "domains/tp/schedule/reader/tables.h"
#include "domains/resources/schedulereadertext.h"

#include <QRegularExpression>

#include <cmath>

namespace tp::g5 {
namespace g5_izrechenia_detail {

// Needs two or more spaces, tabs or no-break spaces in a row; a single tab or no-break space and
// all line breaks are left as they are.
const QRegularExpression &spaceRuns()
{
    static const QRegularExpression re(QStringLiteral("[ \\t\\x{00a0}]{2,}"));
    return re;
}

// The Unicode option makes \s match the no-break space too.
const QRegularExpression &whiteRuns()
{
    static const QRegularExpression re(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

// The whole text must be a position number with its usual words around it, or the number alone;
// group 1 is the number. "поз. 3.12 от КСС" gives "3.12", while a basis with any further text does
// not match.
const QRegularExpression &positionPattern()
{
    static const QRegularExpression re(
        QStringLiteral("^(?:КСС\\s*)?(?:поз(?:иция)?\\.?\\s*)?(?:№\\s*)?(\\d+(?:[.,]\\d+)*)\\.?(?:\\s*(?:от|по)\\s*КСС)?$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

bool isUpperLetter(QChar c)
{
    return c.category() == QChar::Letter_Uppercase;
}

// Falls back to the bare number when the task is unknown or has no name. The name is filled in
// last, so a percent sign followed by a digit inside it is not taken for a placeholder.
QString predecessorPhrase(int id, const ZadachiPoNomer &poNomer)
{
    const Zadacha *p = poNomer.value(id, nullptr);
    if (p && !p->ime.isEmpty())
        return QStringLiteral("дейност № %1 %2").arg(id).arg(kavichki(sakratiIme(p->ime, 220)));
    return QStringLiteral("дейност № %1").arg(id);
}

// `start` tells which end of the predecessor a lag is counted from: its finish for FS and FF, its
// start for SS and for a type not listed here. Without a lag each type has its own wording and
// `lagText` and `dir` go unused.
QString eventClause(const QString &tip, int lag, const QString &lagText, const QString &dir, const QString &pred)
{
    const bool start = tip == QLatin1String("SS") || (tip != QLatin1String("FS") && tip != QLatin1String("FF"));
    if (lag != 0)
        return start ? QStringLiteral("настъпва %1 %2 началото на %3").arg(lagText, dir, pred)
                     : QStringLiteral("настъпва %1 %2 завършването на %3").arg(lagText, dir, pred);
    if (tip == QLatin1String("FS"))
        return QStringLiteral("настъпва след завършването на %1").arg(pred);
    if (tip == QLatin1String("SS"))
        return QStringLiteral("настъпва едновременно с началото на %1").arg(pred);
    if (tip == QLatin1String("FF"))
        return QStringLiteral("настъпва едновременно със завършването на %1").arg(pred);
    return QStringLiteral("настъпва след началото на %1").arg(pred);
}

// States the link as a fact. `vednaga` matters only for FS without lag. A lagged FS chooses its
// direction words from the sign itself, because a negative lag also gets the remark on
// overlapping; the other types rely on `dir`.
QString fixedClause(const QString &tip, int lag, bool vednaga, const QString &lagText, const QString &dir,
                    const QString &pred)
{
    if (tip == QLatin1String("FS")) {
        if (lag < 0)
            return QStringLiteral("започва %1 преди завършването на %2 (застъпване на дейностите)").arg(lagText, pred);
        if (lag > 0)
            return QStringLiteral("започва %1 след завършването на %2").arg(lagText, pred);
        return vednaga ? QStringLiteral("започва веднага след завършването на %1").arg(pred)
                       : QStringLiteral("започва непосредствено след завършването на %1").arg(pred);
    }
    if (tip == QLatin1String("SS"))
        return lag != 0 ? QStringLiteral("започва %1 %2 началото на %3").arg(lagText, dir, pred)
                        : QStringLiteral("започва едновременно с %1").arg(pred);
    if (tip == QLatin1String("FF"))
        return lag != 0 ? QStringLiteral("завършва %1 %2 завършването на %3").arg(lagText, dir, pred)
                        : QStringLiteral("завършва едновременно с %1").arg(pred);
    return lag != 0 ? QStringLiteral("завършва %1 %2 началото на %3").arg(lagText, dir, pred)
                    : QStringLiteral("завършва след началото на %1").arg(pred);
}

// States the link as a lower bound, for a task whose days do not meet it exactly. Without a lag,
// SS and FF therefore say "след", where the fixed form says "едновременно".
QString looseClause(const QString &tip, int lag, const QString &lagText, const QString &dir, const QString &pred)
{
    if (tip == QLatin1String("FS"))
        return lag != 0 ? QStringLiteral("започва не по-рано от %1 %2 завършването на %3").arg(lagText, dir, pred)
                        : QStringLiteral("започва след завършването на %1").arg(pred);
    if (tip == QLatin1String("SS"))
        return lag != 0 ? QStringLiteral("започва не по-рано от %1 %2 началото на %3").arg(lagText, dir, pred)
                        : QStringLiteral("започва след началото на %1").arg(pred);
    if (tip == QLatin1String("FF"))
        return lag != 0 ? QStringLiteral("завършва не по-рано от %1 %2 завършването на %3").arg(lagText, dir, pred)
                        : QStringLiteral("завършва след завършването на %1").arg(pred);
    return QStringLiteral("завършва след началото на %1").arg(pred);
}

bool countsAsQuantity(const QString &q)
{
    if (q.isEmpty())
        return false;
    bool ok = false;
    const double v = QString(q).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return !ok || v != 0;
}

// Compares the whole basis, with trailing full stops removed, so "орг." and "орг" are treated
// alike. A match keeps the basis out of the brackets after a quantity.
bool basisNamesOrganisation(const QString &basis)
{
    QString key = normT(basis);
    while (key.endsWith(QLatin1Char('.')))
        key.chop(1);
    return key == QStringLiteral("орг") || key == QStringLiteral("анализ") || key == QStringLiteral("организационна")
        || key == QStringLiteral("ксс");
}

// A basis that is a position number selects the "по КСС" wording and is shown as the position;
// another basis goes in brackets unless it is one of the general words.
QString quantitySentence(const Zadacha &z, int n)
{
    const QString q = z.kvo.trimmed();
    const QString b = z.osn.trimmed();
    QString position;
    if (!b.isEmpty()) {
        const auto m = positionPattern().match(b);
        if (m.hasMatch())
            position = m.captured(1);
    }
    // Without a quantity the basis is still said, general words included, but a bare position
    // number is not: it would point to an amount that is not there.
    if (!countsAsQuantity(q))
        return (!b.isEmpty() && position.isEmpty()) ? QStringLiteral("Основание: %1").arg(b) : QString();
    QString amount = fmtKvo(q);
    if (!z.mka.trimmed().isEmpty())
        amount += QLatin1Char(' ') + z.mka.trimmed();
    QString suffix;
    if (!position.isEmpty())
        suffix = QStringLiteral(" (поз. %1 от КСС)").arg(position);
    else if (!b.isEmpty() && !basisNamesOrganisation(b))
        suffix = QStringLiteral(" (основание: %1)").arg(b);
    const bool first = variant(n, 9, 2) == 1;
    if (!position.isEmpty())
        return (first ? QStringLiteral("Предвиденото количество по КСС е %1%2")
                      : QStringLiteral("Количеството по КСС е %1%2")).arg(amount, suffix);
    return (first ? QStringLiteral("Предвиденият обем е %1%2") : QStringLiteral("Обемът на дейността е %1%2"))
        .arg(amount, suffix);
}

QString resourcesJoined(const QList<Resurs> &list)
{
    QStringList parts;
    for (const Resurs &r : list)
        parts << fmtResurs(r);
    return parts.join(QStringLiteral("; "));
}

// One counted worker is enough to format the whole list as resources joined by "; ". If none has a
// count, the names are joined as plain words with "и" before the last.
QString workersSentence(const Zadacha &z, int n)
{
    if (!z.rabotnici.isEmpty()) {
        bool anyCount = false;
        QStringList names;
        for (const Resurs &r : z.rabotnici) {
            anyCount = anyCount || r.broi.has_value();
            names << r.ime;
        }
        const QString list = anyCount ? resourcesJoined(z.rabotnici) : izbroi(names, QStringLiteral(", "));
        static const char *const forms[] = {"Работна ръка: %1", "Ангажирани работници: %1",
                                            "Изпълнителски състав: %1"};
        return QString::fromUtf8(forms[variant(n, 12, 3)]).arg(list);
    }
    // The bare head count is used only when neither workers nor experts are named.
    if (z.hora && *z.hora != 0 && z.eksperti.isEmpty())
        return QStringLiteral("Изпълнява се от %1")
            .arg(broiTxt(*z.hora, QStringLiteral("работник"), QStringLiteral("работници")));
    return {};
}

// The hand-tool wording needs every item to be a hand tool; one machine sends the whole list,
// tools included, to the general form with resource formatting.
QString machinerySentence(const Zadacha &z, int n)
{
    if (z.mehanizacia.isEmpty())
        return {};
    bool allHand = true;
    for (const Resurs &r : z.mehanizacia)
        allHand = allHand && eRuchniInstrumenti(r.ime);
    if (allHand) {
        QStringList names;
        for (const Resurs &r : z.mehanizacia) {
            QString name = QString(r.ime).replace(whiteRuns(), QStringLiteral(" "));
            // Names are compared after cleaning and lowering, so two that differ only in the first
            // capital are listed once.
            name = malkaBukva(obrezhi(name, QStringLiteral(" .;")));
            if (!name.isEmpty() && !names.contains(name))
                names << name;
        }
        return QStringLiteral("Работи се с ") + izbroi(names, QStringLiteral(", "));
    }
    static const char *const forms[] = {"Механизация и оборудване: %1",
                                        "Използва се следната механизация и оборудване: %1",
                                        "Ангажирани машини и оборудване: %1"};
    return QString::fromUtf8(forms[variant(n, 15, 3)]).arg(resourcesJoined(z.mehanizacia));
}

// Expert titles are lowered because they follow a colon; malkaBukva leaves abbreviations alone.
QString expertsSentence(const Zadacha &z, int n)
{
    if (z.eksperti.isEmpty())
        return {};
    QStringList names;
    for (const QString &e : z.eksperti)
        names << malkaBukva(e);
    static const char *const forms[] = {"Ключови експерти: %1", "Отговорни експерти: %1",
                                        "От ръководния и контролния персонал участват: %1"};
    return QString::fromUtf8(forms[variant(n, 18, 3)]).arg(izbroi(names, QStringLiteral(", ")));
}

} // namespace g5_izrechenia_detail

using namespace g5_izrechenia_detail;

// `m` must be positive. Adding ⌊n / 3⌋ shifts the cycle after every three tasks: with k = 12 and m
// = 3, tasks 0 to 2 get 0, 1, 2 and tasks 3 to 5 get 1, 2, 0.
int variant(int n, int k, int m)
{
    // C++ division rounds toward zero, so a negative `n` that is not a multiple of 3 needs one
    // less: -1 / 3 is 0, but the floor is -1. The long long sum keeps 7n from overflowing.
    const long long third = n >= 0 || n % 3 == 0 ? n / 3 : n / 3 - 1;
    const long long r = (third + 7LL * n + k) % m;
    return int(r < 0 ? r + m : r);
}

QString izrechenie(const QString &text)
{
    QString s = QString(text).replace(spaceRuns(), QStringLiteral(" ")).trimmed();
    if (s.isEmpty())
        return s;
    // Only a lower-case letter is raised; a text that opens with a digit, quote or capital keeps
    // its start.
    if (s.at(0).isLower())
        s = s.at(0).toUpper() + s.mid(1);
    if (!s.endsWith(QLatin1Char('.')) && !s.endsWith(QLatin1Char('!')) && !s.endsWith(QLatin1Char('?')))
        s += QLatin1Char('.');
    return s;
}

QString broiTxt(double count, const QString &singular, const QString &plural)
{
    return QStringLiteral("%1 %2").arg(fmtChislo(count, 2), count == 1 ? singular : plural);
}

// An empty list gives an empty string and a single item comes back alone, without "и".
QString izbroi(const QStringList &items, const QString &separator)
{
    QStringList kept;
    for (const QString &item : items)
        if (!item.isEmpty())
            kept << item;
    if (kept.size() < 2)
        return kept.value(0);
    const QString last = kept.takeLast();
    return kept.join(separator) + QStringLiteral(" и ") + last;
}

// A one-letter first word is left alone, as is a word with a second capital. At least one
// lower-case letter must follow the first, so "А1" keeps its capital.
QString malkaBukva(const QString &text)
{
    const QString s = text.trimmed();
    if (s.isEmpty())
        return s;
    const int space = s.indexOf(QLatin1Char(' '));
    const QString word = space < 0 ? s : s.left(space);
    if (word.size() < 2 || !isUpperLetter(word.at(0)))
        return s;
    bool lower = false;
    for (int i = 1; i < word.size(); ++i) {
        const QChar c = word.at(i);
        if (isUpperLetter(c) || c.category() == QChar::Letter_Titlecase)
            return s;
        lower = lower || c.category() == QChar::Letter_Lowercase;
    }
    return lower ? s.at(0).toLower() + s.mid(1) : s;
}

QString vrazkaIzrechenie(const Vrazka &vrazka, const ZadachiPoNomer &poNomer, bool sabitie, bool vednaga,
                         const Zadacha *naslednik)
{
    const QString pred = predecessorPhrase(vrazka.id, poNomer);
    const int lag = vrazka.lag_dni;
    // The lag is widened to double before std::abs, since the absolute value of the smallest int
    // does not fit in an int. A lag of 0 gets "преди" in `dir`, but the clauses do not use it
    // then.
    const QString lagText = dniTxt(std::abs(double(lag)));
    const QString dir = lag < 1 ? QStringLiteral("преди") : QStringLiteral("след");
    if (sabitie)
        return eventClause(vrazka.tip, lag, lagText, dir, pred);
    // Without a successor there are no days to compare, so the link is stated as fixed. An event
    // never gets this far: its wording does not depend on whether the days fit.
    if (!naslednik || vrazkaSpazena(vrazka, *naslednik, poNomer))
        return fixedClause(vrazka.tip, lag, vednaga, lagText, dir, pred);
    return looseClause(vrazka.tip, lag, lagText, dir, pred);
}

// The order of the calls is the order of the sentences in the description. Each builder leaves off
// the full stop, and izrechenie adds it.
QStringList podrobnosti(const Zadacha &zadacha, int n)
{
    QStringList out;
    for (const QString &s : {quantitySentence(zadacha, n), workersSentence(zadacha, n),
                             machinerySentence(zadacha, n), expertsSentence(zadacha, n)}) {
        const QString done = izrechenie(s);
        if (!done.isEmpty())
            out << done;
    }
    return out;
}

} // namespace tp::g5
