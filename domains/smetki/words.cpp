// The words of a name by which price lines are matched: "Доставка и монтаж
// на PVC тръба ф110" and "доставка, монтаж PVC тръба Ø110" give the same
// words.
#include "domains/smetki/priceline.h"
#include "domains/smetki/regex.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace smetki {

using namespace detail;

namespace {

// A comma or full stop between two ASCII digits.
const QRegularExpression &decimalMark()
{
    static const QRegularExpression re = compiled(QStringLiteral("([0-9])[,.]([0-9])"));
    return re;
}

// A dimension sign between two numbers: 20x30, 20 х 30, 20×30, 20*30.
const QRegularExpression &dimensionSign()
{
    static const QRegularExpression re
        = compiled(QStringLiteral("(\\d)\\s*[x\u0445\u00D7*]\\s*(?=\\d)"), kUnicode);
    return re;
}

const QRegularExpression &digitLetter()
{
    static const QRegularExpression re = compiled(QStringLiteral("(\\d)(\\p{L})"), kUnicode);
    return re;
}

const QRegularExpression &token()
{
    static const QRegularExpression re
        = compiled(QStringLiteral("[\\p{L}\\p{N}\u00B7\u00F8\u2205]+"), kUnicode);
    return re;
}

// Latin and Greek letters that look like Cyrillic ones, and the diameter signs.
const QHash<QChar, QChar> &lookAlikes()
{
    static const QHash<QChar, QChar> table = [] {
        const char16_t pairs[][2] = {
            {u'a', u'а'}, {u'b', u'в'}, {u'c', u'с'}, {u'e', u'е'}, {u'h', u'н'}, {u'k', u'к'},
            {u'm', u'м'}, {u'o', u'о'}, {u'p', u'р'}, {u't', u'т'}, {u'x', u'х'}, {u'y', u'у'},
            {u'\u00F8', u'ф'}, {u'\u00D8', u'ф'}, {u'\u03C6', u'ф'}, {u'\u03D5', u'ф'},
            {u'\u2205', u'ф'},
        };
        QHash<QChar, QChar> t;
        for (const auto &p : pairs)
            t.insert(QChar(p[0]), QChar(p[1]));
        return t;
    }();
    return table;
}

const QSet<QString> &stopWords()
{
    static const QSet<QString> set = [] {
        const char16_t *const list[] = {
            u"и", u"на", u"с", u"със", u"за", u"от", u"в", u"във", u"по", u"при",
            u"до", u"вкл", u"включително", u"или", u"еквивалент", u"еквивалентно", u"както",
            u"без", u"към", u"под", u"над", u"между", u"т", u"н", u"ч", u"др", u"като",
            u"се", u"са", u"е",
        };
        QSet<QString> s;
        for (const char16_t *w : list)
            s.insert(QString::fromUtf16(w));
        return s;
    }();
    return set;
}

bool hasDigit(const QString &t)
{
    for (const QChar c : t) {
        if (c.isDigit())
            return true;
    }
    return false;
}

// Words without digits keep a stem whose length grows with the word's.
qsizetype stemLength(qsizetype n)
{
    if (n <= 5)
        return n;
    if (n <= 8)
        return 5;
    if (n == 9)
        return 6;
    if (n == 10)
        return 7;
    return 8;
}

} // namespace

QStringList words(const QString &text)
{
    QString t = text.toLower();
    t.replace(QChar(0x00B2), QLatin1Char('2'));
    t.replace(QChar(0x00B3), QLatin1Char('3'));
    t.replace(decimalMark(), QStringLiteral("\\1\u00B7\\2"));
    t.replace(dimensionSign(), QStringLiteral("\\1 "));
    t.replace(digitLetter(), QStringLiteral("\\1 \\2"));

    const QHash<QChar, QChar> &alike = lookAlikes();
    QStringList out;
    QRegularExpressionMatchIterator it = token().globalMatch(t);
    while (it.hasNext()) {
        QString w = it.next().captured(0);
        for (QChar &c : w)
            c = alike.value(c, c);
        if (stopWords().contains(w))
            continue;
        if (!hasDigit(w))
            w.truncate(stemLength(w.size()));
        if (!w.isEmpty() && !out.contains(w))
            out.append(w);
    }
    return out;
}

QString normName(const QString &text)
{
    return words(text).join(QLatin1Char(' '));
}

} // namespace smetki
