/*
 * Brings texts copied from drawings to one form, either for display (normalizePipe,
 * normalizeStage) or as keys for comparison (nameKey, routeKey). The functions keep no state
 * beyond expressions compiled once. In each of them the order of the replacements matters, because
 * later patterns expect what earlier ones produced. Keys are for comparing only, since they lose
 * case, quotes and spacing.
 */
#include "domains/vik/names.h"

#include "domains/kol/ks/numbers.h"

#include <QRegularExpression>

namespace vik {

int pipeDn(const QString &pipe)
{
    // The longer DN/OD forms stand first in the alternation. The digit in the lookahead stops a
    // match on part of a longer number: in 120" the engine may not fall back to 12. In "PE100
    // Ø110" the 100 has no sign before it, so 110 is found.
    static const QRegularExpression re(
        QStringLiteral("(?:DN\\s*/\\s*(?:ID|OD)|DN|ID|OD|[ØøФфφΦ∅⌀])\\s*(\\d{2,4})(?![\\d\"”″])"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(pipe);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QString normalizePipe(const QString &pipe)
{
    static const QRegularExpression slash(
        QStringLiteral("DN\\s*/\\s*(ID|OD)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression gap(QStringLiteral("(DN/ID|DN/OD|DN|Ø)\\s+(?=\\d)"));
    QString t = pipe.simplified();
    for (const QChar c : { QChar(u'ø'), QChar(u'Ф'), QChar(u'ф'), QChar(u'φ'), QChar(u'Φ'),
             QChar(u'∅'), QChar(u'⌀') })
        t.replace(c, QChar(u'Ø'));
    const QRegularExpressionMatch m = slash.match(t);
    if (m.hasMatch())
        t.replace(
            m.capturedStart(), m.capturedLength(), QStringLiteral("DN/") + m.captured(1).toUpper());
    // Runs last because gap knows only the spellings made above: "dn / od 160" is first "DN/OD
    // 160" and only then "DN/OD160".
    t.replace(gap, QStringLiteral("\\1"));
    return t;
}

QString normalizeStage(const QString &stage)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    static const QString word = QStringLiteral("етап");
    static const QString leading = QStringLiteral("-–—:№.");
    const QString s = stage.simplified();
    if (s.isEmpty())
        return s;
    if (digits.match(s).hasMatch())
        return QStringLiteral("Етап ") + s;
    if (!s.startsWith(word, Qt::CaseInsensitive))
        return s;
    QString rest = s.mid(word.size()).trimmed();
    while (!rest.isEmpty() && leading.contains(rest.at(0)))
        rest = rest.mid(1).trimmed();
    return rest.isEmpty() ? QStringLiteral("Етап") : QStringLiteral("Етап ") + rest;
}

QString noStage()
{
    return QStringLiteral("без етап");
}

QString nameKey(const QString &name)
{
    static const QRegularExpression aroundSlash(QStringLiteral("\\s*/\\s*"));
    static const QRegularExpression afterSign(QStringLiteral("ø\\s+(?=\\d)"));
    // Lower case comes first, so only the small forms of the look-alike signs need listing below.
    QString t = name.simplified().toLower();
    for (const QChar c : { QChar(u'ф'), QChar(u'φ'), QChar(u'∅'), QChar(u'⌀') })
        t.replace(c, QChar(u'ø'));
    for (const QChar c :
        { QChar(u'„'), QChar(u'“'), QChar(u'”'), QChar(u'«'), QChar(u'»'), QChar(u'"') })
        t.remove(c);
    t.replace(aroundSlash, QStringLiteral("/"));
    t.replace(afterSign, QStringLiteral("ø"));
    while (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    // Removing quotes and final dots can bare a blank at either end, hence the second
    // simplified().
    return t.simplified();
}

QString routeKey(const QString &name)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return nameKey(name).remove(blanks);
}

QString queryLiteral(const QString &text)
{
    QString t = text.simplified();
    t.replace(QLatin1Char('*'), QStringLiteral("\\*"));
    t.replace(QLatin1Char('?'), QStringLiteral("\\?"));
    return kol::ks::quote(t);
}

} // namespace vik
