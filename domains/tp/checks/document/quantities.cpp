/*
 * Turns free text into numbers that can be compared, with two readers built on the same tables.
 * One collects the bare values into a set, including both readings of an ambiguous digit group;
 * the other returns quantities with kind, label and position, in three passes for digits, number
 * words and days. Both cut long input first and then build their patterns from the word and unit
 * tables, so a change to a table changes what is matched. Digit strings with a possible decimal
 * part go through one shared conversion, which strips separators and rounds.
 */
#include "domains/tp/checks/document/quantities.h"

#include "domains/tp/chapters/log.h"
#include "domains/tp/checks/document/orderfiles.h"
#include "domains/tp/checks/document/constants.h"
#include "domains/tp/checks/document/text.h"

#include <QRegularExpression>

#include <algorithm>

namespace tp::p5 {

namespace {

// The text as far as the number readers go, with a note when it is cut.
QString chastZaChisla(const QString &text)
{
    if (text.size() <= kMaxTekstZaChisla)
        return text;
    qCInfo(lcTp, "proverkav5: текст от %lld знака е четен за числа само до %lld-ия знак", qlonglong(text.size()),
           qlonglong(kMaxTekstZaChisla));
    // Cutting at the end only keeps positions found in the shortened text valid in the full one.
    return text.left(kMaxTekstZaChisla);
}

// Plain, no-break and narrow no-break space. The patterns admit separators through
// kRazdelitelCifri and this function strips them again, so the two must cover the same characters.
bool eRazdelitel(QChar c)
{
    return c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F);
}

} // namespace

const QList<VidKolichestvo> &vidoveKolichestva()
{
    // Each pattern becomes one numbered group in kolichestva, and the group number leads back to
    // the row. A pattern may therefore use only non-capturing groups; one plain parenthesis would
    // shift all later rows. Earlier rows win, and the lookahead after the bare „м“ keeps it from
    // claiming the start of „м2“ or of a longer word.
    static const QList<VidKolichestvo> table{
        {QStringLiteral("kol"), QStringLiteral("м2"), QStringLiteral("м\\s?2|м²|кв\\.\\s?м\\.?|кв\\.\\s?метра")},
        {QStringLiteral("kol"), QStringLiteral("м3"), QStringLiteral("м\\s?3|м³|куб\\.\\s?м\\.?|куб\\.\\s?метра")},
        {QStringLiteral("kol"), QStringLiteral("м"),
         QStringLiteral("л\\.\\s?м\\.?|лм\\.?|линейни\\s+метра|м(?![\\wА-Яа-я²³])\\.?|метра(?![\\wА-Яа-я])")},
        {QStringLiteral("kol"), QStringLiteral("км"), QStringLiteral("км(?![\\wА-Яа-я])")},
        {QStringLiteral("kol"), QStringLiteral("бр"), QStringLiteral("бр\\.?|броя(?![\\wА-Яа-я])")},
        {QStringLiteral("kol"), QStringLiteral("кг"), QStringLiteral("кг(?![\\wА-Яа-я])")},
        {QStringLiteral("kol"), QStringLiteral("т"), QStringLiteral("тона(?![\\wА-Яа-я])|т\\.(?=\\s)|т(?=\\s*[,;)])")},
        {QStringLiteral("obekt"), QStringLiteral("етаж"),
         QStringLiteral("(?:(?:надземни|подземни|жилищни|сутеренни|полуподземни)\\s+)?етаж\\w*")},
        {QStringLiteral("obekt"), QStringLiteral("вход"), QStringLiteral("вход\\w*")},
        {QStringLiteral("obekt"), QStringLiteral("секция"), QStringLiteral("секци\\w*")},
        {QStringLiteral("obekt"), QStringLiteral("апартамент"), QStringLiteral("апартамент\\w*|самостоятелни\\s+обекта")},
        {QStringLiteral("obekt"), QStringLiteral("сграда"), QStringLiteral("сград\\w*|блок\\w*")},
        {QStringLiteral("obekt"), QStringLiteral("позиция"), QStringLiteral("позици\\w*")},
        {QStringLiteral("obekt"), QStringLiteral("участък"), QStringLiteral("участъ\\w*|улиц\\w*")},
        {QStringLiteral("dni"), QStringLiteral("дни"),
         QStringLiteral("(?:календарни\\s+|работни\\s+)?(?:дни|дена)(?![\\wА-Яа-я])")},
    };
    return table;
}

const QList<QPair<QString, int>> &chisloviDumi()
{
    static const QList<QPair<QString, int>> table{
        {QStringLiteral("един"), 1},           {QStringLiteral("една"), 1},          {QStringLiteral("едно"), 1},
        {QStringLiteral("два"), 2},            {QStringLiteral("две"), 2},           {QStringLiteral("три"), 3},
        {QStringLiteral("четири"), 4},         {QStringLiteral("пет"), 5},           {QStringLiteral("шест"), 6},
        {QStringLiteral("седем"), 7},          {QStringLiteral("осем"), 8},          {QStringLiteral("девет"), 9},
        {QStringLiteral("десет"), 10},         {QStringLiteral("единадесет"), 11},   {QStringLiteral("единайсет"), 11},
        {QStringLiteral("дванадесет"), 12},    {QStringLiteral("дванайсет"), 12},    {QStringLiteral("тринадесет"), 13},
        {QStringLiteral("тринайсет"), 13},     {QStringLiteral("четиринадесет"), 14}, {QStringLiteral("четиринайсет"), 14},
        {QStringLiteral("петнадесет"), 15},    {QStringLiteral("петнайсет"), 15},    {QStringLiteral("шестнадесет"), 16},
        {QStringLiteral("шестнайсет"), 16},    {QStringLiteral("седемнадесет"), 17}, {QStringLiteral("седемнайсет"), 17},
        {QStringLiteral("осемнадесет"), 18},   {QStringLiteral("осемнайсет"), 18},   {QStringLiteral("деветнадесет"), 19},
        {QStringLiteral("деветнайсет"), 19},   {QStringLiteral("двадесет"), 20},     {QStringLiteral("тридесет"), 30},
        {QStringLiteral("двама"), 2},          {QStringLiteral("трима"), 3},         {QStringLiteral("четирима"), 4},
        {QStringLiteral("петима"), 5},         {QStringLiteral("шестима"), 6},
    };
    return table;
}

QString izrazDumi(bool naiDalgiteNapred)
{
    QStringList words;
    for (const auto &[word, value] : chisloviDumi())
        words.append(word);
    // Some words begin others, as „два“ begins „двадесет“. With the longest first the full word is
    // tried before its prefix. The stable sort keeps table order among equal lengths, so the
    // pattern is the same on each call.
    if (naiDalgiteNapred)
        std::stable_sort(words.begin(), words.end(),
                         [](const QString &a, const QString &b) { return a.size() > b.size(); });
    return words.join(u'|');
}

int stoinostNaDuma(const QString &word)
{
    const QString w = word.toLower();
    for (const auto &[entry, value] : chisloviDumi()) {
        if (entry == w)
            return value;
    }
    // Cannot be confused with a real value, since the table has no word for zero.
    return 0;
}

std::optional<double> chisloOtChasti(QString cyalaChast, const QString &desetichni, bool imaDesetichna)
{
    // The parameter is taken by value because it is edited here: "1 200" with decimals "5" becomes
    // "1200" and then "1200.5" before conversion.
    cyalaChast.removeIf(eRazdelitel);
    if (imaDesetichna && !desetichni.isEmpty())
        cyalaChast += u'.' + desetichni;
    const std::optional<double> v = chisloOtTekst(cyalaChast);
    if (!v)
        return std::nullopt;
    return pyRound2(*v);
}

QSet<double> chislaVTekst(const QString &text)
{
    const QString x = chastZaChisla(text);
    const QString sep = QString::fromUtf16(kRazdelitelCifri);
    QSet<double> out;
    const QRegularExpression digits =
        izraz(QStringLiteral("(?<![\\d])(\\d{1,3}(?:") + sep + QStringLiteral("\\d{3})+|\\d+)(?:([.,])(\\d+))?"));
    const QString grouped = QStringLiteral("\\d{1,3}(?:") + sep + QStringLiteral("\\d{3})+");
    for (const QRegularExpressionMatch &m : vsichkiSavpadenia(digits, x)) {
        // Digits past the sixth decimal are dropped before conversion; the result is rounded to
        // two decimals anyway.
        const QString d = m.captured(3).left(6);
        if (const std::optional<double> v = chisloOtChasti(m.captured(1), d, !d.isEmpty()))
            out.insert(*v);
        // "1 200" may also be two numbers in a row: 1 and 200.
        if (m.capturedStart(3) < 0 && savpadaTsyalo(grouped, m.captured(1))) {
            // Only for groups without decimals. For "1 200" the set already holds 1200; the loop
            // adds 1 at the separator and 200 at the space appended to the end, without which the
            // last group would never be stored. "1 200,5" gives 1200.5 alone.
            QString piece;
            for (const QChar c : m.captured(1) + u' ') {
                if (eRazdelitel(c)) {
                    out.insert(piece.toDouble());
                    piece.clear();
                } else {
                    piece += c;
                }
            }
        }
    }
    // The order of the words does not matter here: if „един“ is tried first inside „единадесет“,
    // the closing lookahead fails and the longer alternative is tried next.
    const QRegularExpression words =
        izraz(QStringLiteral("(?<![\\wА-Яа-я])(") + izrazDumi(false) + QStringLiteral(")(?![\\wА-Яа-я])"), true);
    for (const QRegularExpressionMatch &m : vsichkiSavpadenia(words, x))
        out.insert(stoinostNaDuma(m.captured(1)));
    return out;
}

QString normalnaEdinica(const QString &text)
{
    static const QList<QPair<QString, QString>> units{
        {QStringLiteral("м\\s?2|м²|кв\\.?\\s?м"), QStringLiteral("м2")},
        {QStringLiteral("м\\s?3|м³|куб\\.?\\s?м"), QStringLiteral("м3")},
        {QStringLiteral("л\\.?\\s?м|лм|м"), QStringLiteral("м")},
        {QStringLiteral("км"), QStringLiteral("км")},
        {QStringLiteral("бр\\.?|броя"), QStringLiteral("бр")},
        {QStringLiteral("кг"), QStringLiteral("кг")},
        {QStringLiteral("т|тон|тона"), QStringLiteral("т")},
        {QStringLiteral("л|литра"), QStringLiteral("л")},
    };
    QString t = text.trimmed().toLower();
    // Closing dots go first, so the patterns need to allow only for inner ones: „кв.м.“ becomes
    // „кв.м“ and gives „м2“. Text made of dots alone ends up empty and matches no unit.
    while (t.endsWith(u'.'))
        t.chop(1);
    for (const auto &[pattern, unit] : units) {
        if (savpadaTsyalo(pattern, t))
            return unit;
    }
    return {};
}

QList<Kolichestvo> kolichestva(const QString &text)
{
    const QString x = chastZaChisla(text);
    const QString sep = QString::fromUtf16(kRazdelitelCifri);
    const QList<VidKolichestvo> &kinds = vidoveKolichestva();
    QList<Kolichestvo> out;

    // Pass 1: digits followed directly by a unit, an object word or days.
    QStringList wrapped;
    for (const VidKolichestvo &v : kinds)
        wrapped.append(u'(' + v.shablon + u')');
    const QRegularExpression unit = izraz(QStringLiteral("\\s?(?:") + wrapped.join(u'|') + u')', true);
    // The lookbehind refuses digits that continue a code, a fraction or a decimal, such as the 5
    // in „№5“ or the 3 in "2/3". The final lookahead undoes false grouping: in "1 2000 м" the
    // group "1 200" is followed by a digit, so 1 is matched alone, finds no unit, and 2000 is read
    // next.
    const QRegularExpression number = izraz(QStringLiteral("(?<![\\d.,/№\\w-])(\\d{1,3}(?:") + sep
                                            + QStringLiteral("\\d{3})+|\\d+)(?:([.,])(\\d{1,3}))?(?![\\d])"));
    for (const QRegularExpressionMatch &m : vsichkiSavpadenia(number, x)) {
        // Anchored at the end of the number, so a unit further on is not attached to it. Matching
        // in the whole text instead of a copy keeps the lookaheads and positions right.
        const QRegularExpressionMatch u = unit.match(x, m.capturedEnd(), QRegularExpression::NormalMatch,
                                                     QRegularExpression::AnchorAtOffsetMatchOption);
        if (!u.hasMatch())
            continue;
        // Group g belongs to row g - 1. A negative start marks a group that took no part in the
        // match.
        for (int g = 1; g <= kinds.size(); ++g) {
            if (u.capturedStart(g) < 0 || u.captured(g).isEmpty())
                continue;
            if (const std::optional<double> v = chisloOtChasti(m.captured(1), m.captured(3), m.capturedStart(3) >= 0))
                out.append(Kolichestvo{*v, kinds.at(g - 1).vid, kinds.at(g - 1).etiket, m.capturedStart(), u.capturedEnd()});
            break;
        }
    }

    // Pass 2: number words followed by an object word.
    const QRegularExpression words = izraz(
        QStringLiteral("(?<![\\wА-Яа-я])(") + izrazDumi(true)
            + QStringLiteral(")\\s+(?:(?:надземни|подземни|жилищни|сутеренни|полуподземни|самостоятелни|отделни|"
                             "броя)\\s+)?(етаж\\w*|вход\\w*|секци\\w*|апартамент\\w*|сград\\w*|блок\\w*|участъ\\w*|"
                             "улиц\\w*)"),
        true);
    for (const QRegularExpressionMatch &m : vsichkiSavpadenia(words, x)) {
        const QString w = m.captured(2).toLower();
        // Stays only if no object row matches the noun. Each noun in the pattern above has a row
        // at present, so „блока“ becomes „сграда“; a noun added there needs a row too.
        QString label = QStringLiteral("обект");
        for (const VidKolichestvo &v : kinds) {
            if (v.vid == QLatin1String("obekt")
                && izraz(v.shablon, true)
                       .match(w, 0, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption)
                       .hasMatch()) {
                label = v.etiket;
                break;
            }
        }
        out.append(Kolichestvo{double(stoinostNaDuma(m.captured(1))), QStringLiteral("obekt"), label,
                               m.capturedStart(), m.capturedEnd()});
    }

    // Pass 3: days written before the number ("ден 5 до ден 12").
    const QRegularExpression days = izraz(
        QStringLiteral("(?:\\bдни|\\bден)\\s+(\\d{1,4})(?:\\s*(?:÷|–|-|до)\\s*(?:ден\\s+)?(\\d{1,4}))?"), true);
    for (const QRegularExpressionMatch &m : vsichkiSavpadenia(days, x)) {
        // A range gives two quantities, so „ден 5 до ден 12“ yields 5 and 12. Unlike in the other
        // passes, the position covers just the digits. The second group is absent when a single
        // day is named.
        for (int g = 1; g <= 2; ++g) {
            if (m.capturedStart(g) >= 0)
                out.append(Kolichestvo{m.captured(g).toDouble(), QStringLiteral("dni"), QStringLiteral("дни"),
                                       m.capturedStart(g), m.capturedEnd(g)});
        }
    }
    // Ordered by pass and only within a pass by position, so a caller that needs text order has to
    // sort by nachalo.
    return out;
}

} // namespace tp::p5
