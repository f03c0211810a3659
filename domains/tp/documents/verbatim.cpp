/*
 * Looks up the wording of each requirement and sub-point, with their attributes, risks and
 * aspects, in the input texts. Both sides go through normalizeForMatch first, so the search itself
 * is a plain substring test. The texts are normalised once at the start and kept in the searcher,
 * the items one at a time as they are looked up.
 */
#include "domains/tp/documents/verbatim.h"

#include <QRegularExpression>

namespace tp {

namespace {

// Needs the line break itself, so it must run before white space is collapsed. The two letters are
// captured and put back without the hyphen.
const QRegularExpression &lineHyphenPattern()
{
    static const QRegularExpression p = [] {
        QRegularExpression r(QStringLiteral("(\\p{L})-\\s*\\n\\s*(\\p{L})"));
        r.optimize();
        return r;
    }();
    return p;
}

const QRegularExpression &matchSpacePattern()
{
    // Without Unicode classes: the no-break space is no white space here.
    static const QRegularExpression p = [] {
        QRegularExpression r(QStringLiteral("\\s+"));
        r.optimize();
        return r;
    }();
    return p;
}

bool isMatchQuote(QChar c)
{
    switch (c.unicode()) {
    case 0x201E: // „
    case 0x201C: // “
    case 0x201D: // ”
    case 0x00AB: // «
    case 0x00BB: // »
    case 0x2019: // ’
    case 0x2018: // ‘
    case '\'':
    case '"':
        return true;
    default:
        return false;
    }
}

bool isMatchDash(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x2013 || u == 0x2014 || u == 0x2011 || u == 0x2212;
}

// Quotation marks dropped, dashes made hyphen-minus.
QString unifyMatchMarks(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (isMatchQuote(c))
            continue;
        out += isMatchDash(c) ? QChar(u'-') : c;
    }
    return out;
}

struct VerbatimSearcher
{
    QList<NamedText> normalised;
    QList<VerbatimHit> hits;

    void look(const QString &kind, const QString &text, int line)
    {
        VerbatimHit hit{kind, text, line, QString()};
        const QString needle = normalizeForMatch(text);
        // An item of one or two characters would occur in almost any text, so it is not searched
        // and its record stays without a name.
        if (needle.size() > 2) {
            for (const NamedText &t : std::as_const(normalised)) {
                if (t.text.contains(needle)) {
                    hit.found = t.name;
                    break;
                }
            }
        }
        // Appended whether found or not: the caller tells a miss by the empty name.
        hits.append(hit);
    }

    void lookAll(const QString &kind, const QStringList &texts, int line)
    {
        for (const QString &text : texts)
            look(kind, text, line);
    }

    // These items are plain strings without a position, so they take the line of the requirement
    // or sub-point that holds them.
    void lookItems(const Requirement &r)
    {
        lookAll(QStringLiteral("атрибут"), r.attributes, r.line);
        lookAll(QStringLiteral("риск"), r.risks, r.line);
        lookAll(QStringLiteral("аспект"), r.aspects, r.line);
    }
};

} // namespace

// The order matters: words are joined while line breaks still exist, and trailing marks are cut
// after the quotes that may hide them. „Метод-\nика“; turns into „Методика“; then методика; and at
// last методика.
QString normalizeForMatch(const QString &text)
{
    QString s = text;
    s.remove(QChar(0x00AD));
    s.replace(lineHyphenPattern(), QStringLiteral("\\1\\2"));
    s = unifyMatchMarks(s).toLower();
    s.replace(matchSpacePattern(), QStringLiteral(" "));
    s = s.trimmed();
    static const QString trailing = QStringLiteral(".:;,");
    // Takes off several marks in a row; the last trim removes a blank that stood before them.
    while (!s.isEmpty() && trailing.contains(s.back()))
        s.chop(1);
    return s.trimmed();
}

QList<VerbatimHit> verbatimCheck(const Requirements &requirements, const QList<NamedText> &texts)
{
    VerbatimSearcher searcher;
    searcher.normalised.reserve(texts.size());
    for (const NamedText &t : texts)
        searcher.normalised.append({t.name, normalizeForMatch(t.text)});
    for (const Requirement &r : requirements.items) {
        searcher.look(QStringLiteral("изискване"), r.title, r.line);
        searcher.lookItems(r);
        for (const Requirement &sub : r.subpoints) {
            searcher.look(QStringLiteral("подточка"), sub.title, sub.line);
            searcher.lookItems(sub);
        }
    }
    return searcher.hits;
}

} // namespace tp
