/*
 * Rewrites copied text line by line so that Word bullet glyphs become list dashes and words typed
 * with Latin look-alikes become Cyrillic. chistiGlifi splits the text, lets a CommentTracker pick
 * the lines that stay untouched and hands the rest to cleanLine, which asks kirilizirai about each
 * run of letters and digits. An empty answer means the run stays as written, so a doubtful word is
 * left alone. The tables and patterns are built on first use and shared by later calls.
 */
#include "domains/tp/chapters/hygiene.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace tp {

namespace {

constexpr auto kHygieneUnicode = QRegularExpression::UseUnicodePropertiesOption;

QRegularExpression hygienePattern(const QString &pattern,
                                  QRegularExpression::PatternOptions options = {})
{
    QRegularExpression p(pattern, options);
    p.optimize();
    return p;
}

const QHash<QChar, QChar> &lookAlikes()
{
    static const QHash<QChar, QChar> table = [] {
        const QString latin = QStringLiteral("ABCEHKMOPTXYaceopxykmh");
        const QString cyrillic = QStringLiteral("АВСЕНКМОРТХУасеорхукмн");
        QHash<QChar, QChar> t;
        // Letters pair by index, so both strings must keep the same length and order.
        for (int i = 0; i < latin.size(); ++i)
            t.insert(latin.at(i), cyrillic.at(i));
        return t;
    }();
    return table;
}

// The gate for words typed wholly in Latin letters: kirilizirai converts such a word only when its
// Cyrillic form is listed here.
const QSet<QString> &abbreviations()
{
    static const QSet<QString> set{
        QStringLiteral("СМР"),  QStringLiteral("ЗУТ"),   QStringLiteral("ЗБУТ"),
        QStringLiteral("КСС"),  QStringLiteral("КС"),    QStringLiteral("ТС"),
        QStringLiteral("ВОД"),  QStringLiteral("ВОБД"),  QStringLiteral("ПБЗ"),
        QStringLiteral("ПУСО"), QStringLiteral("ЛКГ"),   QStringLiteral("ДНСК"),
        QStringLiteral("РДНСК"), QStringLiteral("АПИ"),  QStringLiteral("ОВК"),
        QStringLiteral("ВиК"),  QStringLiteral("ЗОП"),   QStringLiteral("ППЗОП"),
        QStringLiteral("ДЕП"),  QStringLiteral("ЕИК"),   QStringLiteral("ДДС"),
        QStringLiteral("ЛПС"),  QStringLiteral("ОСП"),   QStringLiteral("РЗИ"),
        QStringLiteral("РИОСВ"), QStringLiteral("МРРБ"), QStringLiteral("КАТ"),
        QStringLiteral("ТР"),   QStringLiteral("КК"),    QStringLiteral("БЗ"),
    };
    return set;
}

bool isLatinLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

const QRegularExpression &wordRunPattern()
{
    static const QRegularExpression p = hygienePattern(QStringLiteral("[\\p{L}\\d]+"), kHygieneUnicode);
    return p;
}

const QRegularExpression &leadingGlyphPattern()
{
    // The glyph must be the first thing after the indent and have white space and then text behind
    // it, so a glyph alone on its line stays.
    static const QRegularExpression p = hygienePattern(
        QStringLiteral("^(\\s*)[\\x{F0B7}\\x{F0A7}\\x{F076}\\x{F0D8}•▪◦●■□➢►–](?:\\s+|\\t)(?=\\S)"));
    return p;
}

// Tracks "<!-- … -->" comments over lines; true while a line is hidden.
struct CommentTracker
{
    bool open = false;

    // Must see each line once and in order, because `open` carries over to the next call. The line
    // with the closing mark is hidden as well.
    bool hides(const QString &trimmed)
    {
        if (open) {
            open = !trimmed.contains(QStringLiteral("-->"));
            return true;
        }
        if (trimmed.startsWith(QStringLiteral("<!--"))) {
            open = !trimmed.contains(QStringLiteral("-->"));
            return true;
        }
        return false;
    }
};

QString cleanLine(const QString &line)
{
    QString s = line;
    s.replace(leadingGlyphPattern(), QStringLiteral("\\1- "));
    QString out;
    qsizetype from = 0;
    QRegularExpressionMatchIterator it = wordRunPattern().globalMatch(s);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString cyrillic = kirilizirai(m.captured(0));
        out += s.mid(from, m.capturedStart() - from);
        out += cyrillic.isEmpty() ? m.captured(0) : cyrillic;
        from = m.capturedEnd();
    }
    out += s.mid(from);
    return out;
}

} // namespace

QString kirilizirai(const QString &word)
{
    bool cyrillic = false;
    bool latin = false;
    for (const QChar c : word) {
        cyrillic = cyrillic || (c.unicode() >= 0x0400 && c.unicode() <= 0x04FF);
        latin = latin || isLatinLetter(c);
    }
    const QHash<QChar, QChar> &table = lookAlikes();
    QString out;
    out.reserve(word.size());
    // A mixed word is converted whole or not at all: one Latin letter without a partner rejects
    // it, while digits and Cyrillic letters pass through.
    if (latin && cyrillic) {
        for (const QChar c : word) {
            if (!isLatinLetter(c))
                out += c;
            else if (table.contains(c))
                out += table.value(c);
            else
                return QString();
        }
        return out;
    }
    // A word wholly in Latin letters may be meant as such, so it must also match the list: "3YT"
    // gives "ЗУТ" and is converted, "BOX" gives "ВОХ" and stays.
    if (!latin || word.size() < 2 || word.size() > 5)
        return QString();
    for (const QChar c : word) {
        if (c == u'3')
            out += QChar(u'З');
        else if (table.contains(c))
            out += table.value(c);
        else
            return QString();
    }
    return abbreviations().contains(out) ? out : QString();
}

QString chistiGlifi(const QString &text, int *fixes)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    CommentTracker comments;
    int changed = 0;
    for (QString &line : lines) {
        const QString trimmed = line.trimmed();
        // hides is tested first so that the tracker sees picture lines too; otherwise a picture
        // line that ends a comment would leave it open.
        if (comments.hides(trimmed) || trimmed.startsWith(QStringLiteral("![")))
            continue;
        const QString cleaned = cleanLine(line);
        if (cleaned != line) {
            line = cleaned;
            ++changed;
        }
    }
    if (fixes)
        *fixes = changed;
    return lines.join(QLatin1Char('\n'));
}

} // namespace tp
