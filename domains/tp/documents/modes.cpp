/*
 * Turns free-text parameter values into flags by looking for fixed stems in a normalised copy, and
 * supplies the labels and variant names that go with them. The stems are searched anywhere in the
 * text, so inflected forms pass too; where one text fits two answers, the order of the tests or an
 * explicit refusal decides.
 */
#include "domains/tp/documents/modes.h"

#include <QRegularExpression>

namespace tp {

namespace {
QString modesNormalise(const QString &value)
{
    // simplified() joins runs of spaces and line breaks, so two-word stems such as "без спиране"
    // still match.
    return value.simplified().toLower();
}
} // namespace

bool nameriVid(const QString &value, bool *variantB)
{
    // Cyrillic and Latin letters are both accepted. The lookahead refuses a letter that begins a
    // longer word: "вариант базов" yields no letter.
    static const QRegularExpression letterRe(
        QStringLiteral("(?:вариант|variant)\\s*[„\"']?\\s*([абab])(?![\\p{L}])"),
        QRegularExpression::UseUnicodePropertiesOption);
    const QString t = modesNormalise(value);
    QString letter;
    const QRegularExpressionMatch m = letterRe.match(t);
    if (m.hasMatch())
        letter = m.captured(1);
    else if (t.size() == 1)
        letter = t;

    const bool b = t.contains(QStringLiteral("бърз")) || letter == QStringLiteral("б")
                   || letter == QLatin1String("b");
    // "основен вариант" as well as "основно ТП": the adjective's short form
    // has no "основн".
    const bool a = t.contains(QStringLiteral("основн")) || t.contains(QStringLiteral("основен"))
                   || t.contains(QStringLiteral("обикновен"))
                   || t.contains(QStringLiteral("стандарт")) || letter == QStringLiteral("а")
                   || letter == QLatin1String("a");
    // Equal flags mean that neither variant or both were named: "основен или бърз" sets a and b
    // and is refused.
    if (a == b)
        return false;
    if (variantB)
        *variantB = b;
    return true;
}

bool nameriOdobrenia(const QString &value, bool *withoutStopping)
{
    const QString t = modesNormalise(value);
    bool without = false;
    // The negative form is tested first, so "без спиране, с одобрение накрая" counts as without
    // stopping.
    if (t.startsWith(QStringLiteral("без")) || t.contains(QStringLiteral("без спиране"))
        || t.contains(QStringLiteral("без одобр"))) {
        without = true;
    } else if (t.contains(QStringLiteral("с одобр")) || t.contains(QStringLiteral("със спиране"))
               || t == QStringLiteral("одобрение")) {
        without = false;
    } else {
        return false;
    }
    if (withoutStopping)
        *withoutStopping = without;
    return true;
}

bool nameriStil(const QString &value, bool *unified)
{
    const QString t = modesNormalise(value);
    bool u = false;
    // This test must come first: "без пренаписване" also contains "пренапис", which below means
    // the unified style.
    if (t.contains(QStringLiteral("както е")) || t.contains(QStringLiteral("източник"))
        || t.contains(QStringLiteral("без пренапис"))) {
        u = false;
    } else if (t.contains(QStringLiteral("един")) || t.contains(QStringLiteral("пренапис"))) {
        u = true;
    } else {
        return false;
    }
    if (unified)
        *unified = u;
    return true;
}

QString vidParametar()
{
    return QStringLiteral("Вид на ТП");
}

QString odobreniaParametar()
{
    return QStringLiteral("Одобрения на ТП");
}

QString stilParametar()
{
    return QStringLiteral("Стил на ТП");
}

QString minStraniciParametar()
{
    return QStringLiteral("Минимум страници на ТП");
}

QString variantIme(bool variantB)
{
    return variantB ? QStringLiteral("вариант Б") : QStringLiteral("вариант А");
}

} // namespace tp
