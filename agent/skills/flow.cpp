/*
 * Turns the text of a flow chart into nodes and edges, and those into the map for QML. flow()
 * fetches the text, parseFlow() walks it line by line, and one FlowParser gathers the result
 * together with the ids and grid places taken so far. Wrong input is collected as messages beside
 * whatever could still be read. Edges are checked after the last line, since an arrow may name a
 * node that is defined further down. flowToVariant() passes on whether there were messages, not
 * their text.
 */
#include "agent/skills/flow.h"

#include "core/fileio.h"

#include <QHash>
#include <QPair>
#include <QRegularExpression>
#include <QSet>

namespace skills {

namespace {

// \w, \s and \d of the format are ASCII only; Qt's engine would take Unicode
// classes for them, so the classes are spelled out.
#define FLOW_W "[A-Za-z0-9_]"
#define FLOW_S "[ \\t\\n\\v\\f\\r]"
#define FLOW_D "[0-9]"

const QRegularExpression &flowNodeRe()
{
    // The groups are kind, id, row, column and title: "ai read 2,1: Чете" gives ai, read, 2, 1 and
    // Чете. Negative places match too. A line with nothing after the colon does not, as the title
    // needs at least one character.
    static const QRegularExpression re(QStringLiteral(
        "^(" FLOW_W "+)" FLOW_S "+(" FLOW_W "+)" FLOW_S "+(-?" FLOW_D "+)" FLOW_S "*," FLOW_S
        "*(-?" FLOW_D "+)" FLOW_S "*:" FLOW_S "*(.+)$"));
    return re;
}

const QRegularExpression &flowArrowRe()
{
    // Anchored at the start only: it recognises the first pair of a chain and leaves the rest to
    // flowSplitArrows(). "a -> b ->" therefore counts as an arrow line, while "a ->" alone does
    // not.
    static const QRegularExpression re(
        QStringLiteral("^" FLOW_W "+" FLOW_S "*(->|-->|~~)" FLOW_S "*" FLOW_W "+"));
    return re;
}

const QRegularExpression &flowSplitRe()
{
    static const QRegularExpression re(QStringLiteral(FLOW_S "*(-->|->|~~)" FLOW_S "*"));
    return re;
}

const QRegularExpression &flowToolsSplitRe()
{
    // The blanks are spelled out again because FLOW_S carries its own brackets, and the comma has
    // to stand in the same class for ", " to count as one separator.
    static const QRegularExpression re(QStringLiteral("[ \\t\\n\\v\\f\\r,]+"));
    return re;
}

#undef FLOW_W
#undef FLOW_S
#undef FLOW_D

const QSet<QString> &flowKindSet()
{
    // Filled from flowKinds() on first use, so a kind added there is accepted by readNode()
    // without a change here.
    static const QSet<QString> set(flowKinds().cbegin(), flowKinds().cend());
    return set;
}

QString flowStyleOf(const QString &arrow)
{
    if (arrow == QLatin1String("-->"))
        return QStringLiteral("dash");
    if (arrow == QLatin1String("~~"))
        return QStringLiteral("rule");
    return QString();
}

// An arrow line taken apart: the node names between the arrows, the
// arrows, the label after ":" (for the last arrow) and the side "{l}"/"{r}".
struct FlowArrowLine
{
    QStringList nodeNames;
    QStringList arrows;
    QString label;
    QString side;
};

// Takes the line apart from its end: side, then label, then arrows. In this order the label may
// itself hold arrows or colons: "a -> b --> c: да -> не {r}" gives the names a, b, c, the arrows
// "->" and "-->", the label "да -> не" and the side "r".
FlowArrowLine flowSplitArrows(const QString &line)
{
    FlowArrowLine out;
    QString rest = line;
    if (rest.endsWith(QLatin1String("{l}")) || rest.endsWith(QLatin1String("{r}"))) {
        out.side = rest.mid(rest.size() - 2, 1);
        rest.chop(3);
    }
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        out.label = rest.mid(colon + 1).trimmed();
        rest.truncate(colon);
    }
    qsizetype from = 0;
    auto it = flowSplitRe().globalMatch(rest);
    while (it.hasNext()) {
        const auto m = it.next();
        out.nodeNames << rest.mid(from, m.capturedStart() - from).trimmed();
        out.arrows << m.captured(1);
        from = m.capturedEnd();
    }
    // The name after the last arrow is added even when it is empty. That keeps nodeNames one
    // longer than arrows, which readArrows() relies on when it reads entry a + 1.
    out.nodeNames << rest.mid(from).trimmed();
    return out;
}

// The chart read so far, line by line; `current` is the node that indented
// lines belong to (-1 after any other line).
struct FlowParser
{
    Flow f;
    QSet<QString> ids;
    // Maps a place (row, column) to the id of the node last put there.
    QHash<QPair<qint32, qint32>, QString> places;
    int current = -1;

    void readLine(const QString &raw, const QString &line, const QString &prefix)
    {
        // The raw line is tested because trimming has removed the indent from the other one. at(0)
        // needs at least one character, which parseFlow() ensures by skipping blank lines.
        if (raw.at(0).isSpace()) {
            readUnder(line, prefix);
            return;
        }
        if (line.startsWith(QLatin1String("title:"))) {
            f.title = line.mid(6).trimmed();
            current = -1;
            return;
        }
        if (line.startsWith(QLatin1String("lead:"))) {
            f.lead = line.mid(5).trimmed();
            current = -1;
            return;
        }
        if (flowArrowRe().match(line).hasMatch()) {
            current = -1;
            readArrows(line, prefix);
            return;
        }
        const auto m = flowNodeRe().match(line);
        if (m.hasMatch()) {
            readNode(m, prefix);
            return;
        }
        // An unrecognised line also ends the node, so indented lines below it are reported instead
        // of being added to the node above.
        current = -1;
        f.errors << prefix
                        + QStringLiteral("не е възел, стрелка, title: или lead: — „%1“")
                              .arg(line.left(60));
    }

    // An indented line: a detail ("- ") or the tools ("@ ") of the current node.
    void readUnder(const QString &line, const QString &prefix)
    {
        if (current < 0) {
            f.errors << prefix + QStringLiteral("отстъп без възел");
        } else if (line.startsWith(QLatin1String("- "))) {
            f.nodes[current].detail << line.mid(2).trimmed();
        } else if (line.startsWith(QLatin1String("@ "))) {
            // "@ a, b c" adds a, b and c; several such lines under one node add up.
            const QStringList names = line.mid(2).split(flowToolsSplitRe(), Qt::SkipEmptyParts);
            f.nodes[current].tools << names;
        } else {
            f.errors << prefix
                    + QStringLiteral("редът под възела започва с „- “ (описание) или "
                                     "„@ “ (инструменти)");
        }
    }

    // A chain of arrows: one edge per arrow; the label goes to the last one.
    void readArrows(const QString &line, const QString &prefix)
    {
        const FlowArrowLine split = flowSplitArrows(line);
        for (int a = 0; a < split.arrows.size(); ++a) {
            const QString &l = split.nodeNames.at(a);
            const QString &r = split.nodeNames.at(a + 1);
            if (l.isEmpty() || r.isEmpty()) {
                f.errors << prefix + QStringLiteral("стрелка без край");
                // Drops this arrow alone; the others of the chain still become edges.
                continue;
            }
            FlowEdge e;
            e.from = l;
            e.to = r;
            e.style = flowStyleOf(split.arrows.at(a));
            // Unlike the label, the side goes to every edge of the chain.
            e.side = split.side;
            if (a == split.arrows.size() - 1)
                e.label = split.label;
            f.edges << e;
        }
    }

    // A node line: kind, id, place and title; kind, id and place are checked.
    void readNode(const QRegularExpressionMatch &m, const QString &prefix)
    {
        FlowNode n;
        n.kind = m.captured(1);
        n.id = m.captured(2);
        n.row = m.captured(3).toInt(); // beyond 32 bits reads as 0
        n.col = m.captured(4).toInt();
        n.title = m.captured(5).trimmed();
        // The three checks report but do not reject: a node with an unknown kind, a repeated id or
        // a taken place is still stored, so the indented lines below it have a node to go to.
        if (!flowKindSet().contains(n.kind))
            f.errors << prefix + QStringLiteral("непознат вид „%1“").arg(n.kind);
        if (ids.contains(n.id))
            f.errors << prefix + QStringLiteral("възелът „%1“ вече го има").arg(n.id);
        ids.insert(n.id);
        const QPair<qint32, qint32> place(n.row, n.col);
        const auto held = places.constFind(place);
        if (held != places.constEnd())
            f.errors << prefix
                    + QStringLiteral("мястото %1,%2 е заето от „%3“")
                          .arg(n.row)
                          .arg(n.col)
                          .arg(held.value());
        // Replaces the earlier holder: with three nodes on 1,1 the third is reported against the
        // second.
        places.insert(place, n.id);
        f.nodes << n;
        current = int(f.nodes.size()) - 1;
    }

    // After the last line: every edge joins two known, different nodes.
    void checkEdges()
    {
        // An edge does not keep its line number, so these messages name the two ends instead. An
        // edge from an unknown node to itself yields three messages.
        for (const FlowEdge &e : std::as_const(f.edges)) {
            if (!ids.contains(e.from))
                f.errors
                    << QStringLiteral("стрелка %1 → %2: няма възел „%3“").arg(e.from, e.to, e.from);
            if (!ids.contains(e.to))
                f.errors
                    << QStringLiteral("стрелка %1 → %2: няма възел „%3“").arg(e.from, e.to, e.to);
            if (e.from == e.to)
                f.errors << QStringLiteral("стрелка %1 → %1 към себе си").arg(e.from);
        }
        if (f.nodes.isEmpty())
            f.errors << QStringLiteral("няма възли");
    }
};

} // namespace

const QStringList &flowKinds()
{
    static const QStringList kinds = {
        QStringLiteral("start"),
        QStringLiteral("end"),
        QStringLiteral("ai"),
        QStringLiteral("app"),
        QStringLiteral("user"),
        QStringLiteral("check"),
        QStringLiteral("out"),
        QStringLiteral("par"),
        QStringLiteral("rule"),
    };
    return kinds;
}

Flow parseFlow(const QString &text)
{
    FlowParser parser;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString &raw = lines.at(i);
        const QString line = raw.trimmed();
        // Skipped lines do not touch `current`, so a blank or "#" line may stand between a node
        // and its details.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Numbers count from 1 and include the skipped lines, so they agree with a text editor.
        parser.readLine(raw, line, QStringLiteral("ред %1: ").arg(i + 1));
    }
    parser.checkEdges();
    return parser.f;
}

// A missing resource is reported the way a parse error is: a Flow without nodes and with one
// message, for which flowToVariant() sets ok to false.
Flow flow(const QString &id)
{
    bool found = false;
    const QString text = readTextFile(QStringLiteral(":/skills/%1.flow").arg(id), &found);
    if (!found) {
        Flow f;
        f.errors << QStringLiteral("няма блоксхема за „%1“").arg(id);
        return f;
    }
    return parseFlow(text);
}

QVariantMap flowToVariant(const QString &id, const Flow &flow)
{
    QVariantList nodes;
    QVariantMap counts;
    for (const FlowNode &n : flow.nodes) {
        QVariantMap m;
        m.insert(QStringLiteral("id"), n.id);
        m.insert(QStringLiteral("kind"), n.kind);
        m.insert(QStringLiteral("row"), n.row);
        m.insert(QStringLiteral("col"), n.col);
        m.insert(QStringLiteral("title"), n.title);
        m.insert(QStringLiteral("detail"), n.detail);
        m.insert(QStringLiteral("tools"), n.tools);
        nodes << m;
        // Counts kinds as written, unknown ones included. A missing key converts to 0, so the
        // first node of a kind gives 1; a kind that does not occur has no key.
        counts.insert(n.kind, counts.value(n.kind).toInt() + 1);
    }
    QVariantList edges;
    for (const FlowEdge &e : flow.edges) {
        QVariantMap m;
        m.insert(QStringLiteral("from"), e.from);
        m.insert(QStringLiteral("to"), e.to);
        m.insert(QStringLiteral("label"), e.label);
        m.insert(QStringLiteral("style"), e.style);
        m.insert(QStringLiteral("side"), e.side);
        edges << m;
    }
    QVariantMap out;
    out.insert(QStringLiteral("id"), id);
    out.insert(QStringLiteral("title"), flow.title);
    out.insert(QStringLiteral("lead"), flow.lead);
    out.insert(QStringLiteral("nodes"), nodes);
    out.insert(QStringLiteral("edges"), edges);
    out.insert(QStringLiteral("counts"), counts);
    out.insert(QStringLiteral("ok"), flow.errors.isEmpty());
    return out;
}

} // namespace skills
