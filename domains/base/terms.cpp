/*
 * Prepares text for full-text search and compares the kinds of object that records and orders
 * concern. For search, queryTerms reduces text to distinct stems and ftsQuery joins them as
 * prefixes, so one stem finds many forms of a word. For kinds, objectKinds and recordKinds produce
 * labels, kindMatch compares two label lists, and kindRank and kindNote turn its result into a
 * number and a text. The word lists and patterns are built at first use and only read afterwards.
 */
#include "domains/base/terms.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace base {
namespace {

const QSet<QString> &stopWords()
{
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char *w : {"и", "в", "във", "на", "за", "с", "със", "по", "от", "до",
                              "при", "или", "а", "но", "че", "да", "се", "е", "са", "към",
                              "като", "не", "ще", "то", "след", "преди", "над", "под", "без"})
            s.insert(QString::fromUtf8(w));
        return s;
    }();
    return words;
}

// Longest first; equal lengths in the order given.
const QStringList &endings()
{
    static const QStringList list = [] {
        QStringList l;
        for (const char *e : {"ищата", "овете", "ията", "ието", "ите", "ата", "ото", "ето",
                              "ият", "ове", "еве", "ища", "ски", "ска", "ско", "ния", "ия",
                              "ие", "ът", "ят", "та", "то", "те", "ни", "на", "но", "ен",
                              "и", "а", "я", "о", "е", "у", "ю"})
            l.append(QString::fromUtf8(e));
        // stem takes the first ending that fits, so longer ones must come first; the sort ensures
        // this wherever a new ending is added above.
        std::stable_sort(l.begin(), l.end(),
                         [](const QString &a, const QString &b) { return a.size() > b.size(); });
        return l;
    }();
    return list;
}

struct KindRow
{
    const char *label;
    const char *pattern;
};

// Patterns run on lowercased text, so they must be written in lower case. Several rows can match
// one text, and labels are compared as exact strings.
const KindRow kKindRows[] = {
    {"пътища/улици/асфалт",
     "пътищ|пътн[аиоя]|пътен|\\bпът\\b|\\bпътя\\b|улиц|улич|асфалт|тротоар|булевард|паваж"},
    {"текущ ремонт/рамково", "текущ\\p{L}* ремонт|рамков|възлагателн"},
    {"ВиК/водопровод/канализация",
     "\\bвик\\b|\\bв и к\\b|водопровод|канализац|водоснабд|пречиствател|\\bпсов\\b|колектор"},
    {"покрив", "покрив"},
    {"STEM/училище/детска градина", "училищ|детск\\p{L}* градин|\\bясл|\\bstem\\b|учебн"},
    {"фасада/саниране/ЕЕ",
     "фасад|саниран|енергийн\\p{L}* ефективност|енергийно обновяване|топлоизолац|\\bее\\b"},
    {"инженеринг/проектиране",
     "инженеринг|авторски надзор|проектиране и изпълнение|проектиране,? "
     "(?:изграждане|строителство)"},
    {"спортна площадка/зала",
     "спортн\\p{L}* (?:площадк|зал|комплекс|игрищ)|детск\\p{L}* площадк|фитнес|стадион"},
    {"мост/укрепване/подпорни стени", "\\bмост|подпорн|укрепван|свлачищ"},
    {"читалище/култура/музей", "читалищ|музей|културен дом|театър|библиотек"},
    {"административна/обществена сграда",
     "административн\\p{L}* сград|кметств|общинск\\p{L}* сград"},
    {"ОВК/отопление", "\\bовк\\b|отоплен|вентилац|климатиз"},
    {"социални услуги/дом за стари хора/болница",
     "болниц|дом за (?:стари|възрастни)|социалн\\p{L}* услуг|здравн\\p{L}* заведени|медицинск"},
    {"улично осветление", "улично осветление|уличното осветление"},
    {"река/дере/хидротехнически",
     "\\bрек[аи]\\b|\\bдере|речно корито|хидротехн|напоител|язовир"},
    {"обзавеждане/мебели/доставка", "обзавеждан|мебел"},
    {"фотоволтаик", "фотоволта|\\bфец\\b"},
    {"разрушаване", "разрушаван|събаряне"},
    {"ж.п./телекомуникации", "железопът|\\bж\\.п\\.|\\bжп\\b|телекомуникац"},
};

struct Kind
{
    QString label;
    QRegularExpression re;
};

const QList<Kind> &kinds()
{
    static const QList<Kind> list = [] {
        QList<Kind> l;
        // The Unicode option lets \b see Cyrillic letters as word characters; without it the
        // patterns for short whole words would fail.
        for (const KindRow &row : kKindRows)
            l.append(Kind{QString::fromUtf8(row.label),
                          QRegularExpression(QString::fromUtf8(row.pattern),
                                             QRegularExpression::UseUnicodePropertiesOption)});
        return l;
    }();
    return list;
}

// Both must stay spelled exactly as their labels in kKindRows, or isSpecific and kindRank no
// longer recognise them.
const QString kRepair = QStringLiteral("текущ ремонт/рамково");
const QString kEngineering = QStringLiteral("инженеринг/проектиране");

// Any other label is specific, even a declared one that the table lacks.
bool isSpecific(const QString &kind)
{
    return kind != kRepair && kind != kEngineering;
}

QStringList specificOf(const QStringList &list)
{
    QStringList out;
    for (const QString &k : list)
        if (isSpecific(k))
            out.append(k);
    return out;
}

// The star after the closing quote asks for a prefix match. Quotes inside a term are removed
// because they would end the string early.
QString quoted(const QStringList &terms, const QString &joiner)
{
    QStringList parts;
    for (QString t : terms)
        parts.append(QStringLiteral("\"%1\"*").arg(t.remove(QLatin1Char('"'))));
    return parts.join(joiner);
}

} // namespace

// minLen is the least length that must remain. With 4, "улиците" becomes "улиц", while a word of
// four letters or fewer is returned unchanged.
QString stem(const QString &word, int minLen)
{
    if (word.size() <= minLen)
        return word;
    for (const QString &e : endings()) {
        // An ending that would leave too little is skipped for a shorter one: with minLen 4,
        // "водата" cannot lose "ата" but loses "та", giving "вода".
        if (word.endsWith(e) && word.size() - e.size() >= minLen)
            return word.left(word.size() - e.size());
    }
    return word;
}

QStringList queryTerms(const QString &text, int minLen)
{
    static const QRegularExpression splitter(QStringLiteral("[^\\p{L}\\p{N}]+"),
                                             QRegularExpression::UseUnicodePropertiesOption);
    QStringList terms;
    const QStringList pieces = text.toLower().split(splitter, Qt::SkipEmptyParts);
    for (const QString &p : pieces) {
        if (stopWords().contains(p))
            continue;
        // Single letters are noise, but a single digit can tell things apart: "лот 5" keeps both
        // terms.
        if (p.size() == 1 && !p.at(0).isDigit())
            continue;
        // Duplicates are tested after stemming, so "улица улиците" gives one term. The result can
        // be empty, which callers must check before building a query.
        const QString s = stem(p, minLen);
        if (!terms.contains(s))
            terms.append(s);
    }
    return terms;
}

QString ftsQuery(const QStringList &terms, bool all, const QStringList &sourceTerms)
{
    const QString expr = quoted(terms, all ? QStringLiteral(" AND ") : QStringLiteral(" OR "));
    if (sourceTerms.isEmpty())
        return expr;
    // The brackets are needed because AND binds tighter than OR: without them the source condition
    // would hold for the last loose term only. Source terms must all match, even when all is
    // false.
    return QStringLiteral("(%1) AND source : (%2)")
        .arg(expr, quoted(sourceTerms, QStringLiteral(" AND ")));
}

QStringList objectKinds(const QString &text)
{
    const QString lower = text.toLower();
    QStringList found;
    for (const Kind &k : kinds())
        if (k.re.match(lower).hasMatch())
            found.append(k.label);
    return found;
}

QStringList recordKinds(const Record &record)
{
    static const QRegularExpression declared(QStringLiteral("\\|\\s*вид:\\s*([^|]*)"));
    const QRegularExpressionMatch m = declared.match(record.source);
    // A declared list replaces detection entirely, even if nothing remains of it below: "X | вид:
    // покрив, сграда/друго" gives just "покрив".
    if (!m.hasMatch())
        return objectKinds(record.source);
    QStringList out;
    for (const QString &piece : m.captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString t = piece.trimmed();
        if (!t.isEmpty() && t != QStringLiteral("сграда/друго"))
            out.append(t);
    }
    return out;
}

// Gives 2 when all specific kinds of the record are in the order, 1 for some, -1 for none, and 0
// when either side has no specific kind to compare.
int kindMatch(const QStringList &recordKinds, const QStringList &orderKinds)
{
    if (specificOf(orderKinds).isEmpty())
        return 0;
    const QStringList own = specificOf(recordKinds);
    if (own.isEmpty())
        return 0;
    int same = 0;
    for (const QString &k : own)
        if (orderKinds.contains(k))
            ++same;
    if (same == 0)
        return -1;
    // Measured against the record, not the order: a roof record fully matches an order for roof
    // and facade, but a record of both matches a roof order only in part.
    return same == own.size() ? 2 : 1;
}

int kindRank(const QStringList &recordKinds, const QStringList &orderKinds)
{
    const int match = kindMatch(recordKinds, orderKinds);
    // Match values -1, 0, 1, 2 give 0, 100, 200, 300. The adjustments below stay between -50 and
    // +20, so they order records within a match level and never across levels.
    int rank = 100 * match + 100;
    if (recordKinds.contains(kRepair) && orderKinds.contains(kRepair))
        rank = 100 * match + 120;
    // An order without known kinds gives no ground for this deduction.
    if (recordKinds.contains(kEngineering) && !orderKinds.contains(kEngineering)
        && !orderKinds.isEmpty())
        rank -= 50;
    return rank;
}

QString kindNote(const QStringList &recordKinds, const QStringList &orderKinds)
{
    if (recordKinds.isEmpty())
        return {};
    QString note = recordKinds.join(QStringLiteral(", "));
    switch (kindMatch(recordKinds, orderKinds)) {
    case -1: note += QStringLiteral(" (друг вид обект)"); break;
    case 1: note += QStringLiteral(" (отчасти като поръчката)"); break;
    case 2: note += QStringLiteral(" (като поръчката)"); break;
    // With nothing to compare, the labels stand without a remark.
    default: break;
    }
    return note;
}

} // namespace base
