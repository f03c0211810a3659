/*
 * Finds an excerpt in a text even when spacing, quotes, dashes or certain signs were written
 * differently. compile() turns the excerpt into pieces, with Walk deciding from the neighbouring
 * characters where white space is required or optional. findAll() tries the pieces at successive
 * positions through matchAt() and collects ranges that do not overlap. One step count runs through
 * the whole search, and exceeding the limit empties the result and sets limitHit, so callers must
 * read that flag first.
 */
#include "domains/tp/chapters/excerptloose.h"

#include <QStringView>

namespace tp::excerptloose {

namespace {

// The interchangeable forms, in the order they are tried.
const QList<QList<QString>> &looseGroups()
{
    // Within a group no form is the beginning of another. matchAt takes the first form that fits
    // and never returns to try the next, so a new form must keep to this.
    static const QList<QList<QString>> groups{
        {QStringLiteral("\""), QStringLiteral("„"), QStringLiteral("“"), QStringLiteral("”"),
         QStringLiteral("«"), QStringLiteral("»")},
        {QStringLiteral("'"), QStringLiteral("‘"), QStringLiteral("’"), QStringLiteral("‚")},
        {QStringLiteral("-"), QStringLiteral("–"), QStringLiteral("—"), QStringLiteral("−")},
        {QStringLiteral("≤"), QStringLiteral("<=")},
        {QStringLiteral("≥"), QStringLiteral(">=")},
        {QStringLiteral("Ω"), QStringLiteral("Ом"), QStringLiteral("ом")},
        {QStringLiteral("×"), QStringLiteral("x"), QStringLiteral("х")},
        {QStringLiteral("…"), QStringLiteral("...")},
    };
    return groups;
}

// White space as "\s" reads it without Unicode properties.
bool isAsciiSpace(QChar c)
{
    // The range from tab to carriage return includes line ends, so a match may run across lines.
    const char16_t u = c.unicode();
    return u == ' ' || (u >= '\t' && u <= '\r');
}

// The group piece that stands at `i`, or a one-character literal; `length`
// receives how many characters of the excerpt it covers.
Piece pieceAt(QStringView excerpt, qsizetype i, qsizetype &length)
{
    const QStringView rest = excerpt.mid(i);
    for (const QList<QString> &group : looseGroups()) {
        for (const QString &member : group) {
            if (rest.startsWith(member)) {
                length = member.size();
                return Piece{Piece::Alternatives, group};
            }
        }
    }
    length = 1;
    return Piece{Piece::Alternatives, {QString(excerpt.at(i))}};
}

struct Walk
{
    QList<Piece> pieces;
    QChar last;        // last character that was not white space
    bool skipped = false;

    void separatorBefore(QStringView excerpt, qsizetype i)
    {
        const QChar c = excerpt.at(i);
        const QChar bar(u'|');
        // Around a table bar white space is optional even where the excerpt has none: "a|b" also
        // finds "a | b".
        if (c == bar) {
            pieces.append(Piece{Piece::OptionalSpace, {}});
        } else if (skipped) {
            const QStringView rest = excerpt.mid(i);
            const bool ohm = rest.startsWith(u"Ом") || rest.startsWith(u"ом");
            // Between two letters or digits the gap must stay: "5 kV" does not find "5kV". The ohm
            // sign is exempt, so "10 Ом" finds "10Ω".
            if (!last.isNull() && last.isLetterOrNumber() && c.isLetterOrNumber() && !ohm)
                pieces.append(Piece{Piece::SpaceRun, {}});
            else if (last == bar || !pieces.isEmpty())
                pieces.append(Piece{Piece::OptionalSpace, {}});
        } else if (last == bar) {
            pieces.append(Piece{Piece::OptionalSpace, {}});
        }
    }
};

// The end of the match that begins at `p`, or -1; `steps` counts the pieces
// tried.
qsizetype matchAt(QStringView text, const QList<Piece> &pieces, qsizetype p, qint64 &steps)
{
    for (const Piece &piece : pieces) {
        ++steps;
        if (piece.kind != Piece::Alternatives) {
            const qsizetype from = p;
            // Taking all the white space cannot spoil the next piece, as compile() never makes a
            // literal out of white space.
            while (p < text.size() && isAsciiSpace(text.at(p)))
                ++p;
            if (piece.kind == Piece::SpaceRun && p == from)
                return -1;
            continue;
        }
        const QStringView rest = text.mid(p);
        bool found = false;
        for (const QString &alternative : piece.alternatives) {
            if (rest.startsWith(alternative)) {
                p += alternative.size();
                found = true;
                break;
            }
        }
        if (!found)
            return -1;
    }
    return p;
}

} // namespace

QList<Piece> compile(const QString &excerpt)
{
    Walk walk;
    const QStringView e(excerpt);
    qsizetype i = 0;
    while (i < e.size()) {
        const QChar c = e.at(i);
        if (c.isSpace()) {
            walk.skipped = true;
            ++i;
            continue;
        }
        // Must come before `last` and `skipped` are updated, since it judges the gap after the
        // previous piece. "R <= 10 Ом" becomes R, optional space, ≤ or <=, optional space, 1, 0,
        // optional space, ohm, and so finds "R≤10Ω".
        walk.separatorBefore(e, i);
        qsizetype length = 1;
        walk.pieces.append(pieceAt(e, i, length));
        walk.last = c;
        walk.skipped = false;
        i += length;
    }
    // Empty when the excerpt is nothing but white space; findAll then reports no match.
    return walk.pieces;
}

Matches findAll(const QString &text, const QList<Piece> &pieces)
{
    Matches out;
    if (pieces.isEmpty())
        return out;
    const QStringView t(text);
    qint64 steps = 0;
    qsizetype p = 0;
    while (p < t.size()) {
        const qsizetype end = matchAt(t, pieces, p, steps);
        // Partial results are dropped, so that a count from an unfinished search cannot pass for
        // the full one.
        if (steps > stepLimit) {
            out.limitHit = true;
            out.starts.clear();
            out.ends.clear();
            return out;
        }
        if (end > p) {
            out.starts.append(int(p));
            out.ends.append(int(end));
            // Resuming at the end keeps the ranges ascending and apart.
            p = end;
        } else {
            ++p;
        }
    }
    return out;
}

} // namespace tp::excerptloose
