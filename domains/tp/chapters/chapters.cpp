/*
 * Turns the flat block list of a chapter into an outline and a tree of sections, then answers
 * lookups on them; the remaining functions are independent text helpers. buildHierarchy first
 * links headings and blocks in a temporary node list, from which it derives both Chapter::outline
 * and Chapter::root. Both refer to blocks by index, so adding or removing blocks afterwards makes
 * them stale. section() walks down the tree and pathTo() climbs the outline, so neither finds a
 * heading until buildHierarchy has run.
 */
#include "domains/tp/chapters/chapters.h"

#include "domains/tp/chapters/chaptermarkup.h"

#include <QHash>

#include <algorithm>

namespace tp {

namespace {

// Nodes refer to each other by index, not by pointer, because appending to the node list may move
// its elements.
struct ChapterNode
{
    int blockIndex = -1;
    int level = 0;
    int line = 0;
    int endLine = 0;
    int parent = -1;
    QList<int> blocks;
    QList<int> children;
};

Section chapterSectionOf(const QList<ChapterNode> &nodes, const QList<Block> &blocks, int index)
{
    const ChapterNode &n = nodes.at(index);
    Section s;
    s.blockIndex = n.blockIndex;
    s.level = n.level;
    s.line = n.line;
    s.endLine = n.endLine;
    s.blocks = n.blocks;
    if (n.blockIndex >= 0) {
        s.number = blocks.at(n.blockIndex).number;
        s.title = blocks.at(n.blockIndex).text;
    }
    for (const int child : n.children)
        s.children.append(chapterSectionOf(nodes, blocks, child));
    return s;
}

} // namespace

namespace markup {

void buildHierarchy(Chapter &ch)
{
    QList<ChapterNode> nodes;
    nodes.append(ChapterNode{}); // the root
    QList<int> stack{0};
    for (int i = 0; i < ch.blocks.size(); ++i) {
        const Block &b = ch.blocks.at(i);
        if (b.kind == Block::Heading) {
            // Closes each open heading of the same or a deeper level. With levels 1, 2, 3, 2 the
            // last heading closes the 3 and the first 2 and hangs under the 1; a 3 straight after
            // a 1 also hangs under the 1. The size test keeps the root on the stack, so last() is
            // valid.
            while (stack.size() > 1 && nodes.at(stack.last()).level >= b.level)
                stack.removeLast();
            ChapterNode n;
            n.blockIndex = i;
            n.level = b.level;
            n.line = b.line;
            n.endLine = b.line;
            n.parent = stack.last();
            nodes.append(n);
            const int index = int(nodes.size()) - 1;
            nodes[n.parent].children.append(index);
            stack.append(index);
        } else {
            nodes[stack.last()].blocks.append(i);
        }
        // The stack holds the whole chain of open sections, so a block extends its own section and
        // every enclosing one up to the root.
        for (const int k : std::as_const(stack))
            nodes[k].endLine = std::max(nodes.at(k).endLine, b.endLine);
    }

    QHash<int, int> outlineOf; // node index → outline index
    for (int k = 1; k < nodes.size(); ++k) {
        const ChapterNode &n = nodes.at(k);
        const Block &b = ch.blocks.at(n.blockIndex);
        OutlineEntry e;
        e.level = b.level;
        e.number = b.number;
        e.title = b.text;
        e.line = b.line;
        e.blockIndex = n.blockIndex;
        e.childCount = int(n.children.size());
        // Nodes are in text order, so a parent already has its outline entry here. Entries
        // directly under the root keep parent -1 and depth 0.
        if (n.parent > 0) {
            e.parent = outlineOf.value(n.parent);
            e.depth = ch.outline.at(e.parent).depth + 1;
        }
        outlineOf.insert(k, int(ch.outline.size()));
        ch.outline.append(e);
    }
    ch.root = chapterSectionOf(nodes, ch.blocks, 0);
}

} // namespace markup

int Section::totalBlocks() const
{
    int total = int(blocks.size());
    for (const Section &child : children)
        total += child.totalBlocks();
    return total;
}

int Chapter::errors() const
{
    return int(std::count_if(issues.cbegin(), issues.cend(),
                             [](const Issue &i) { return i.severity == 0; }));
}

int Chapter::warnings() const
{
    return int(issues.size()) - errors();
}

const Section *Chapter::section(const QString &number) const
{
    QString wanted = number.trimmed();
    if (wanted.isEmpty())
        return &root;
    if (!wanted.endsWith(QLatin1Char('.')))
        wanted += QLatin1Char('.');
    const Section *current = &root;
    while (current) {
        if (current->number == wanted)
            return current;
        const Section *next = nullptr;
        for (const Section &child : current->children) {
            // The trailing point keeps siblings apart: "3.10." does not begin with "3.1.". For
            // "3.2.1." the walk goes through "3." and "3.2."; it takes the first fitting child and
            // never turns back.
            if (wanted.startsWith(child.number)) {
                next = &child;
                break;
            }
        }
        current = next;
    }
    return nullptr;
}

QList<int> Chapter::pathTo(int blockIndex) const
{
    QList<int> path;
    if (outline.isEmpty() || blockIndex < outline.first().blockIndex)
        return path;
    int entry = int(outline.size()) - 1;
    // Finds the last heading at or before the block. With headings at blocks 0, 2 and 5, block 4
    // yields entry 1, and a heading's path includes itself.
    while (entry > 0 && outline.at(entry).blockIndex > blockIndex)
        --entry;
    for (; entry >= 0; entry = outline.at(entry).parent)
        path.prepend(entry);
    return path;
}

bool isSafeRelativePath(const QString &path)
{
    QString p = path.trimmed();
    if (p.isEmpty() || p.startsWith(QLatin1Char('/')) || p.startsWith(QLatin1Char('\\'))
        || p.startsWith(QLatin1Char('~')) || (p.size() > 1 && p.at(1) == QLatin1Char(':'))
        || p.contains(QStringLiteral("://")))
        return false;
    // Backslashes become slashes first, so "a\..\b" also shows its ".." part. Only a whole part
    // counts: "a..b" passes.
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = p.split(QLatin1Char('/'));
    return !parts.contains(QStringLiteral(".."));
}

QStringList textLines(const QString &text)
{
    QString normalised = text;
    // The pair goes first; otherwise CR LF would become two line ends and shift the line numbers.
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return normalised.split(QLatin1Char('\n'));
}

QString commentSafe(const QString &text)
{
    QString out = text;
    // "--->" has a second "-->" once the first is broken: repeat until none.
    while (out.contains(QLatin1String("-->")))
        out.replace(QLatin1String("-->"), QLatin1String("-- >"));
    return out;
}

QString errorSummary(const QList<Issue> &issues, int max)
{
    QStringList parts;
    int rest = 0;
    for (const Issue &issue : issues) {
        if (issue.severity != 0)
            continue;
        if (parts.size() < max)
            parts << QStringLiteral("ред %1: %2").arg(QString::number(issue.line), issue.message);
        else
            ++rest;
    }
    // Five errors with a max of 2 give two entries and "и още 3"; warnings are not counted.
    if (rest > 0)
        parts << QStringLiteral("и още %1").arg(rest);
    return parts.join(QStringLiteral("; "));
}

} // namespace tp
