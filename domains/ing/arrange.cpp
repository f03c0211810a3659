/*
 * Puts priced positions into numbered, grouped order and sums up how a plan's items rest on its
 * points. arrange filters, sorts with numberLess, builds a tree from the group paths and writes it
 * back as a flat list with group rows. itemsByPoint turns the items' references around, and counts
 * uses that map to tell covered points from gaps. basisText and elide only produce text.
 */
#include "domains/ing/arrange.h"

#include "domains/kc/priced.h"

#include <QSet>

#include <algorithm>

namespace ing {

namespace {

const QString kGroupSeparator = QStringLiteral(" › ");

// The leading ASCII digits of a segment, without leading zeros, and the rest.
struct Segment
{
    bool hasNumber = false;
    QStringView digits;
    QStringView rest;
};

// "007a" gives digits "7" and rest "a"; "a" gives no number. The views point into the caller's
// text, which must outlive them.
Segment segmentOf(QStringView s)
{
    qsizetype end = 0;
    while (end < s.size() && s.at(end) >= QLatin1Char('0') && s.at(end) <= QLatin1Char('9'))
        ++end;
    Segment out;
    out.hasNumber = end > 0;
    qsizetype start = 0;
    // Stops before the last digit, so "00" still leaves "0".
    while (start + 1 < end && s.at(start) == QLatin1Char('0'))
        ++start;
    out.digits = s.sliced(start, end - start);
    out.rest = s.sliced(end);
    return out;
}

// <0, 0, >0 as a comes before, with or after b.
int compareSegments(QStringView a, QStringView b)
{
    const Segment x = segmentOf(a);
    const Segment y = segmentOf(b);
    // A segment that starts with a digit comes before one that does not.
    if (x.hasNumber != y.hasNumber)
        return x.hasNumber ? -1 : 1;
    if (x.hasNumber) {
        // Whole numbers of any length: more digits is larger, else by digits.
        if (x.digits.size() != y.digits.size())
            return x.digits.size() < y.digits.size() ? -1 : 1;
        if (const int c = x.digits.compare(y.digits); c != 0)
            return c;
    }
    return x.rest.compare(y.rest);
}

} // namespace

// Compares part by part, so "2.9" comes before "2.10", and "1" before "1.1". Equal numbers, "01"
// and "1" among them, give false both ways, as sorting requires.
bool numberLess(const QString &a, const QString &b)
{
    const QList<QStringView> x = QStringView(a).split(QLatin1Char('.'));
    const QList<QStringView> y = QStringView(b).split(QLatin1Char('.'));
    const qsizetype shared = std::min(x.size(), y.size());
    for (qsizetype i = 0; i < shared; ++i)
        if (const int c = compareSegments(x.at(i), y.at(i)); c != 0)
            return c < 0;
    return x.size() < y.size();
}

void arrange(kc::Priced &priced)
{
    QList<kc::Position> sorted;
    // Old group rows are dropped and built anew, so arranging a list twice does not double them.
    for (const kc::Position &p : std::as_const(priced.positions))
        if (!p.isGroup)
            sorted << p;
    // Stable, so positions with equal numbers keep their given order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const kc::Position &a, const kc::Position &b) { return numberLess(a.number, b.number); });

    // `own` holds indexes into `sorted`, `subgroups` full paths in the order first met.
    struct Node
    {
        QList<int> own;
        QStringList subgroups;
    };
    QHash<QString, Node> nodes;
    QStringList top;
    QList<int> ungrouped;
    // Going through the sorted list orders groups by their first position. "A › B" creates "A",
    // then "A › B" beneath it, so a parent exists before its child is attached.
    for (int i = 0; i < sorted.size(); ++i) {
        QString path;
        for (const QString &segment : sorted.at(i).group.split(kGroupSeparator, Qt::SkipEmptyParts)) {
            const QString parent = path;
            path = path.isEmpty() ? segment : path + kGroupSeparator + segment;
            if (nodes.contains(path))
                continue;
            nodes.insert(path, Node());
            if (parent.isEmpty())
                top << path;
            else
                nodes[parent].subgroups << path;
        }
        if (path.isEmpty())
            ungrouped << i;
        else
            nodes[path].own << i;
    }

    QList<kc::Position> out;
    out.reserve(sorted.size() + nodes.size());
    for (const int i : std::as_const(ungrouped))
        out << sorted.at(i);
    // Depth first over the tree, without recursion: a deep path cannot
    // exhaust the stack.
    QStringList pending(top.crbegin(), top.crend());
    while (!pending.isEmpty()) {
        const QString path = pending.takeLast();
        const Node &node = nodes[path];
        // A group with only subgroups gets no row; their rows carry the full path.
        if (!node.own.isEmpty()) {
            kc::Position row;
            row.isGroup = true;
            row.name = path;
            row.source = kc::Source::None;
            out << row;
            for (const int i : node.own)
                out << sorted.at(i);
        }
        // The last entry is taken first, so subgroups are pushed in reverse to come out in order.
        for (auto it = node.subgroups.crbegin(); it != node.subgroups.crend(); ++it)
            pending << *it;
    }
    priced.positions = out;
}

QHash<QString, QStringList> itemsByPoint(const Plan &plan)
{
    QHash<QString, QStringList> map;
    for (const Item &item : plan.items)
        for (const QString &entry : item.basis)
            map[entry] << item.id;
    return map;
}

QString basisText(const Plan &plan, const Item &item)
{
    QStringList parts;
    for (const QString &entry : item.basis) {
        // A reference that matches no point, or a point without a place, is shown as written.
        const int i = plan.pointIndex(entry);
        const QString place = i >= 0 ? plan.points.at(i).place : QString();
        parts << (place.isEmpty() ? entry : QStringLiteral("%1 (%2)").arg(place, entry));
    }
    const QString joined = parts.join(QStringLiteral("; "));
    if (item.nature != kInterpreted)
        return joined;
    return joined.isEmpty() ? kInterpreted : kInterpreted + QStringLiteral(": ") + joined;
}

// Points split into open, no work and work; work splits into covered, explained and gaps. A cited
// point counts as covered even when it also has a note.
Counts counts(const Plan &plan, const kc::Priced &priced)
{
    const QHash<QString, QStringList> cited = itemsByPoint(plan);
    Counts c;
    for (const Point &p : plan.points) {
        ++c.points;
        if (p.kind.isEmpty()) {
            ++c.open;
        } else if (p.kind == kPointNoWork) {
            ++c.noWork;
        } else {
            ++c.work;
            if (cited.contains(p.id))
                ++c.covered;
            else if (!p.note.isEmpty())
                ++c.explained;
            else
                ++c.gaps;
        }
    }
    for (const Item &item : plan.items) {
        if (item.nature != kInterpreted)
            continue;
        ++c.interpreted;
        // An interpreted item without a priced position is counted but adds no value.
        const int i = priced.indexOf(item.id);
        if (i >= 0)
            c.interpretedValue += priced.positions.at(i).value();
    }
    return c;
}

// The ellipsis counts towards `max`: "abcdef" at 4 gives "abc…". Trimming can make the result
// shorter.
QString elide(const QString &text, int max)
{
    if (text.size() <= max)
        return text;
    if (max < 1)
        return QString();
    return text.left(max - 1).trimmed() + QChar(0x2026);
}

} // namespace ing
