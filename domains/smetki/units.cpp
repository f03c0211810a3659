// Units of measure: one normal form per unit, so that "кв. м", "m²" and
// "м2" compare equal, and the one conversion between them (kilograms and
// tonnes).
#include "domains/smetki/priceline.h"
#include "domains/smetki/regex.h"

#include <QHash>
#include <QRegularExpression>

namespace smetki {

namespace {

struct Synonyms
{
    const char16_t *normal;
    std::initializer_list<const char16_t *> spellings;
};

// Looked up after the unit is lower-cased, its superscripts made digits,
// its separators removed and its Latin look-alikes made Cyrillic.
const QHash<QString, QString> &synonymTable()
{
    static const QHash<QString, QString> table = [] {
        const Synonyms rows[] = {
            {u"м2", {u"квм", u"кв"}},
            {u"м3", {u"кубм", u"куб"}},
            {u"м", {u"лм", u"мл", u"м1", u"м\u02B9", u"м'", u"метър"}},
            {u"бр", {u"броя", u"брой", u"бройки"}},
            {u"т", {u"тон", u"тона", u"тн"}},
            {u"кг", {u"килограм", u"кгр"}},
            {u"компл", {u"комплект", u"комп", u"кт", u"кпл", u"кмпл", u"ком"}},
            {u"мсм", {u"мсмяна", u"машиносмяна", u"машиносмени", u"машсмяна", u"мшсм", u"машсм"}},
            {u"машч", {u"мшч", u"машиночас", u"машчас"}},
            {u"чч", {u"човекочас", u"човчас", u"човч"}},
            {u"чд", {u"човд", u"човден"}},
            {u"л", {u"литър", u"литра"}},
            {u"ч", {u"час", u"часа"}},
        };
        QHash<QString, QString> t;
        for (const Synonyms &row : rows) {
            for (const char16_t *s : row.spellings)
                t.insert(QString::fromUtf16(s), QString::fromUtf16(row.normal));
        }
        return t;
    }();
    return table;
}

// ASCII white space, full stops, hyphens, underscores, slashes and carets.
const QRegularExpression &separators()
{
    static const QRegularExpression re = detail::compiled(QStringLiteral("[\\s.\\-_/^]+"));
    return re;
}

} // namespace

QString normUnit(const QString &unit)
{
    QString t = unit.toLower();
    t.replace(QChar(0x00B2), QLatin1Char('2'));
    t.replace(QChar(0x00B3), QLatin1Char('3'));
    t.remove(separators());
    for (QChar &c : t) {
        switch (c.unicode()) {
        case u'm': c = QChar(u'м'); break;
        case u't': c = QChar(u'т'); break;
        case u'k': c = QChar(u'к'); break;
        case u'g': c = QChar(u'г'); break;
        case u'l': c = QChar(u'л'); break;
        default: break;
        }
    }
    return synonymTable().value(t, t);
}

bool sameUnit(const QString &a, const QString &b)
{
    return normUnit(a) == normUnit(b);
}

double unitFactor(const QString &from, const QString &to)
{
    const QString a = normUnit(from);
    const QString b = normUnit(to);
    if (a.isEmpty() || b.isEmpty() || a == b)
        return 1;
    if (a == u"кг" && b == u"т")
        return 1000;
    if (a == u"т" && b == u"кг")
        return 0.001;
    return 0;
}

} // namespace smetki
