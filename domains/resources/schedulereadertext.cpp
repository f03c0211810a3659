/*
 * Turns schedule texts into comparison keys and numbers into Bulgarian wording. normT and kavichki
 * collapse white space through the same helper, and fmtResurs and dniTxt both format through
 * fmtChislo, so a change to either shows in several outputs. chisloDumi collects words from the
 * tables as a list of parts, which lets it place the "и" before the last one. Nothing is kept
 * between calls except constant patterns.
 */
#include "domains/resources/schedulereadertext.h"

#include "core/bgnum.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace tp::g5 {

namespace {

const QRegularExpression &whiteRun()
{
    // The Unicode option makes \s cover the no-break space too, which kavichki relies on because
    // it does not replace that character itself.
    static const QRegularExpression re(QStringLiteral("\\s+"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

QString collapseWhite(QString text)
{
    return text.replace(whiteRun(), QStringLiteral(" ")).trimmed();
}

// Word tables of chisloDumi; UTF-8 literals turned into texts where used.
const char *const kUnitsM[] = {"", "един", "два", "три", "четири", "пет", "шест", "седем", "осем", "девет"};
// The three gender tables differ at 1 and 2 only. Index 0 is a filler that the callers keep from
// being looked up.
const char *const kUnitsZ[] = {"", "една", "две", "три", "четири", "пет", "шест", "седем", "осем", "девет"};
const char *const kUnitsS[] = {"", "едно", "две", "три", "четири", "пет", "шест", "седем", "осем", "девет"};
const char *const kTeens[] = {"десет",         "единадесет",  "дванадесет",   "тринадесет",
                              "четиринадесет", "петнадесет",  "шестнадесет",  "седемнадесет",
                              "осемнадесет",   "деветнадесет"};
// The first two entries are fillers: 10 to 19 come from kTeens, and lower numbers have no tens
// word.
const char *const kTens[] = {"",          "",           "двадесет",  "тридесет",  "четиридесет",
                             "петдесет",  "шестдесет",  "седемдесет", "осемдесет", "деветдесет"};
const char *const kHundreds[] = {"",           "сто",        "двеста",      "триста",      "четиристотин",
                                 "петстотин",  "шестстотин", "седемстотин", "осемстотин", "деветстотин"};

QString unitWord(int digit, QChar gender)
{
    const char *const *table = gender == QLatin1Char('z')   ? kUnitsZ
                               : gender == QLatin1Char('s') ? kUnitsS
                                                            : kUnitsM;
    return QString::fromUtf8(table[digit]);
}

// Parts of the words below a thousand (r from 1 to 999) in the given gender.
void wordsBelowThousand(int r, QChar gender, QStringList &parts)
{
    if (r >= 100)
        parts << QString::fromUtf8(kHundreds[r / 100]);
    r %= 100;
    // A remainder of 0 adds nothing, so 300 gives "триста" alone, while 315 gives "триста" and
    // "петнадесет".
    if (r >= 1 && r <= 9) {
        parts << unitWord(r, gender);
    } else if (r >= 10 && r <= 19) {
        parts << QString::fromUtf8(kTeens[r - 10]);
    } else if (r >= 20) {
        parts << QString::fromUtf8(kTens[r / 10]);
        if (r % 10 != 0)
            parts << unitWord(r % 10, gender);
    }
}

bool isOpeningQuote(QChar c)
{
    // The straight quote counts as opening and as closing, since it has no direction.
    return c == QChar(0x201E) || c == QLatin1Char('"') || c == QChar(0x00AB);
}

bool isClosingQuote(QChar c)
{
    return c == QChar(0x201C) || c == QLatin1Char('"') || c == QChar(0x00BB) || c == QChar(0x201D);
}

bool holdsQuote(QStringView text)
{
    for (QChar c : text) {
        if (c == QChar(0x201E) || c == QChar(0x201C) || c == QChar(0x201D) || c == QChar(0x00AB)
            || c == QChar(0x00BB) || c == QLatin1Char('"'))
            return true;
    }
    return false;
}

// The inner text when the whole text stands in one pair of quotes.
QString withoutOuterQuotes(const QString &text)
{
    // The size check matters for a lone straight quote, which would otherwise pass as both ends of
    // a pair.
    if (text.size() < 2 || !isOpeningQuote(text.front()) || !isClosingQuote(text.back()))
        return text;
    const QStringView inner = QStringView(text).mid(1, text.size() - 2);
    // „А“ и „Б“ begins and ends with quotes that are not one pair; the quotes inside reveal this
    // and the text stays whole.
    if (holdsQuote(inner))
        return text;
    return inner.toString().trimmed();
}

} // namespace

QString normT(const QString &text)
{
    QString s = text;
    for (QChar &c : s) {
        const char16_t u = c.unicode();
        if (u == 0x00A0 || u == u'\n' || u == u'\r' || u == u'\t')
            c = QLatin1Char(' ');
        else if (u == 0x2013 || u == 0x2014 || u == 0x2212)
            c = QLatin1Char('-');
    }
    // Collapsing comes after the replacements, so the spaces they make join the runs: "Изкоп –
    // Ръчен" gives "изкоп - ръчен".
    return collapseWhite(s).toLower();
}

QString obrezhi(const QString &text, const QString &set)
{
    if (set.isEmpty())
        return text;
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && set.contains(text.at(from)))
        ++from;
    // Stops at from, so a text made up wholly of set characters gives an empty text.
    while (to > from && set.contains(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

QString fmtChislo(double value, int decimals)
{
    const double r = std::round(value); // halves away from zero
    // For an infinity or NaN the difference is NaN and the test fails, which leaves such values to
    // bgnum::plain. The check for zero keeps a tiny negative value from printing as "-0".
    if (std::fabs(value - r) < 1e-9)
        return r == 0.0 ? QStringLiteral("0") : QString::number(r, 'f', 0);
    return bgnum::plain(value, qMax(decimals, 0));
}

QString redno(int n)
{
    if (n <= 0)
        return QStringLiteral("%1-ия").arg(n);
    const char *suffix = "ия";
    if (n % 100 == 0) {
        // Round hundreds are tested first. 11 to 19 then skip the last-digit rule, so 112 gives
        // "112-ия" while 22 gives "22-рия".
        suffix = "ния";
    } else if (n % 100 < 11 || n % 100 > 19) {
        switch (n % 10) {
        case 1: suffix = "вия"; break;
        case 2: suffix = "рия"; break;
        case 3:
        case 4: suffix = "тия"; break;
        default: break;
        }
    }
    return QStringLiteral("%1-%2").arg(n).arg(QString::fromUtf8(suffix));
}

QString chisloDumi(int n, QChar gender)
{
    if (n < 0 || n >= 10000)
        return QString::number(n);
    if (n == 0)
        return QStringLiteral("нула");
    QStringList parts;
    // "Хиляди" is feminine, so its digit ignores the requested gender: 2000 is "две хиляди" even
    // for a masculine noun. For 1000 the word stands without a digit.
    if (n >= 2000)
        parts << unitWord(n / 1000, QLatin1Char('z')) + QStringLiteral(" хиляди");
    else if (n >= 1000)
        parts << QStringLiteral("хиляда");
    wordsBelowThousand(n % 1000, gender, parts);
    // 345 has the parts "триста", "четиридесет", "пет" and reads "триста четиридесет и пет"; a
    // single part gets no "и".
    if (parts.size() >= 2)
        parts.insert(parts.size() - 1, QStringLiteral("и"));
    return parts.join(QLatin1Char(' '));
}

QString fmtResurs(const Resurs &resurs)
{
    // Tests for a count, not its value, so a count of 0 is still written out.
    if (!resurs.broi)
        return resurs.ime;
    return QStringLiteral("%1 – %2 бр.").arg(resurs.ime, fmtChislo(*resurs.broi, 2));
}

QString kavichki(const QString &text)
{
    // Outer quotes go first, so a name already in quotes does not get a second pair.
    QString s = withoutOuterQuotes(collapseWhite(text));
    s.replace(QChar(0x201E), QChar(0x201A));
    s.replace(QChar(0x201C), QChar(0x2018));
    s.replace(QChar(0x201D), QChar(0x2018));
    s.replace(QChar(0x00AB), QChar(0x201A));
    s.replace(QChar(0x00BB), QChar(0x2018));
    static const QRegularExpression straightPair(QStringLiteral("\"([^\"]*)\""));
    // Straight quotes are turned in pairs, and one left without a partner is then removed: Парк
    // "Изток" becomes „Парк ‚Изток‘“.
    s.replace(straightPair, QStringLiteral("‚\\1‘"));
    s.remove(QLatin1Char('"'));
    return QStringLiteral("„%1“").arg(s);
}

QString dniTxt(double days)
{
    return QStringLiteral("%1 %2").arg(fmtChislo(days, 2),
                                        days == 1.0 ? QStringLiteral("ден") : QStringLiteral("дни"));
}

} // namespace tp::g5
