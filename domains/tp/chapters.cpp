/*
 * Turns the text of a chapter into a flat list of top-level blocks, then into an outline and a
 * tree of numbered sections. parseChapter splits the text into lines and hands them to a reader,
 * which appends blocks to the Chapter and numbers headings from running counters. The hierarchy
 * pass must come after that, since it works only from the finished block list: it nests headings
 * by level, fills the outline in text order and copies the result into root. Blocks are referred
 * to by index, so changing the list afterwards breaks both. Chapter::section later walks the tree
 * by number prefix.
 */
#include "domains/tp/chapters.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace tp {

namespace {

// A section while the tree is being built. Parent and children are indexes into one flat list
// rather than pointers, because appending a node can move the others in memory.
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

// Copies node `index` and, by recursion, everything below it into nested Sections. Levels strictly
// rise from parent to child and stop at 5, so the recursion stays shallow. The root has no heading
// block and keeps an empty number and title.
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

void chapterBuildHierarchy(Chapter &ch)
{
    QList<ChapterNode> nodes;
    nodes.append(ChapterNode{}); // the root
    QList<int> stack{0};
    for (int i = 0; i < ch.blocks.size(); ++i) {
        const Block &b = ch.blocks.at(i);
        if (b.kind == Block::Heading) {
            // Sections of the same or a deeper level end here. After levels 1, 2, 3 a new level 2
            // pops the 3 and the old 2 and lands under the 1. The root is never popped, so a
            // parent exists even when the text begins with a deep heading.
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
        // Every open section, the root included, reaches at least to the end of this block, so a
        // parent's endLine covers its subsections.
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
        // Nodes are in text order, so a parent already has its outline entry here. Parent 0 is the
        // root, which has no entry; those headings keep parent -1 and depth 0.
        if (n.parent > 0) {
            e.parent = outlineOf.value(n.parent);
            e.depth = ch.outline.at(e.parent).depth + 1;
        }
        outlineOf.insert(k, int(ch.outline.size()));
        ch.outline.append(e);
    }
    ch.root = chapterSectionOf(nodes, ch.blocks, 0);
}

// Reads the lines of a chapter into its top-level blocks. Blocks inside an
// open box are read (so that comments and tables inside it end where they
// should) but only the box itself is a top-level block.
struct ChapterReader
{
    Chapter &ch;
    const QStringList &lines;
    int chapterNumber = 0;
    bool commentOpen = false;
    bool boxOpen = false;
    Block box;
    QList<Block> boxChildren;
    int counters[6] = { 0, 0, 0, 0, 0, 0 }; // heading counters by level, 1..5

    ChapterReader(Chapter &chapter, const QStringList &chapterLines, int number)
        : ch(chapter), lines(chapterLines), chapterNumber(number)
    {
        counters[1] = chapterNumber - 1;
    }

    // While a box is open, blocks go to a scratch list that closeBox throws away; continueComment
    // still needs it to find the comment it extends.
    QList<Block> &target() { return boxOpen ? boxChildren : ch.blocks; }

    void closeBox(int endLine)
    {
        box.endLine = std::max(box.line, endLine);
        ch.blocks.append(box);
        boxOpen = false;
        boxChildren.clear();
    }

    void readAll()
    {
        const int count = int(lines.size());
        for (int i = 0; i < count; ++i)
            i = readLine(i);
        if (boxOpen)
            closeBox(count);
    }

    // Reads the line at index i; returns the index of the last line it took.
    int readLine(int i)
    {
        const int n = i + 1;
        const QString &raw = lines.at(i);
        const QString line = raw.trimmed();
        // Inside a comment nothing else is recognised, so a commented-out heading takes no number.
        if (commentOpen) {
            continueComment(raw, n);
            return i;
        }
        if (line.startsWith(QStringLiteral("<!--")))
            openComment(raw, line, n);
        else if (line.startsWith(QStringLiteral(":::")))
            readBoxFence(raw, line, n);
        else if (line.startsWith(QLatin1Char('#')))
            readHeading(line, n);
        else if (line.startsWith(QLatin1Char('|')))
            return readTable(n) - 1;
        else if (!line.isEmpty())
            add(Block::Paragraph, n, line);
        return i;
    }

    void add(int kind, int n, const QString &text)
    {
        Block b;
        b.kind = kind;
        b.line = b.endLine = n;
        b.text = text;
        target().append(b);
    }

    void continueComment(const QString &raw, int n)
    {
        QList<Block> &list = target();
        if (!list.isEmpty() && list.last().kind == Block::Comment) {
            list.last().text += QLatin1Char('\n') + raw;
            list.last().endLine = n;
        }
        if (raw.contains(QStringLiteral("-->")))
            commentOpen = false;
    }

    void openComment(const QString &raw, const QString &line, int n)
    {
        add(Block::Comment, n, raw);
        // The opener is skipped first: in "<!-->" the "-->" overlaps it and must not count as the
        // end.
        commentOpen = !line.mid(4).contains(QStringLiteral("-->"));
    }

    // "::: label title" opens a box (closing an open one); a bare ":::"
    // closes the open box, and without one is a bad line.
    void readBoxFence(const QString &raw, const QString &line, int n)
    {
        const QString rest = line.mid(3).trimmed();
        if (!rest.isEmpty()) {
            if (boxOpen)
                closeBox(n - 1);
            box = Block();
            box.kind = Block::Box;
            box.line = n;
            const qsizetype space = rest.indexOf(QRegularExpression(QStringLiteral("\\s")));
            box.label = (space < 0 ? rest : rest.left(space)).toLower();
            box.text = space < 0 ? QString() : rest.mid(space + 1).trimmed();
            boxOpen = true;
        } else if (boxOpen) {
            closeBox(n);
        } else {
            Block b;
            b.kind = Block::Bad;
            b.line = b.endLine = n;
            b.text = raw;
            ch.blocks.append(b);
        }
    }

    // A heading closes an open box and takes the next number of its level;
    // every heading number begins with the chapter's.
    void readHeading(const QString &line, int n)
    {
        if (boxOpen)
            closeBox(n - 1);
        int hashes = 0;
        while (hashes < line.size() && line.at(hashes) == QLatin1Char('#'))
            ++hashes;
        const int level = std::min(hashes, 5);
        if (level == 1) {
            ++counters[1];
        } else {
            // A chapter 3 that starts with "##" has counter 2 here; raising it to 3 gives "3.1.".
            // Skipped levels count as 1, so "###" right after "#" becomes "3.1.1.".
            counters[1] = std::max(counters[1], chapterNumber);
            for (int k = 2; k < level; ++k)
                counters[k] = std::max(counters[k], 1);
            ++counters[level];
        }
        for (int k = level + 1; k <= 5; ++k)
            counters[k] = 0;
        QStringList parts;
        for (int k = 1; k <= level; ++k)
            parts << QString::number(counters[k]);
        Block b;
        b.kind = Block::Heading;
        b.line = b.endLine = n;
        b.level = level;
        b.text = line.mid(hashes).trimmed();
        b.number = parts.join(QLatin1Char('.')) + QLatin1Char('.');
        ch.blocks.append(b);
    }

    // The table takes every following line that begins with a bar; returns
    // its last line (1-based).
    int readTable(int n)
    {
        const int count = int(lines.size());
        // `n` is 1-based, so lines.at(n) is already the line after the first row.
        int last = n;
        while (last < count && lines.at(last).trimmed().startsWith(QLatin1Char('|')))
            ++last;
        Block b;
        b.kind = Block::Table;
        b.line = n;
        b.endLine = last;
        target().append(b);
        return last;
    }
};

} // namespace

const Section *Chapter::section(const QString &number) const
{
    QString wanted = number.trimmed();
    if (wanted.isEmpty())
        return &root;
    // The trailing point keeps the prefix test below exact: "3.1." is not a prefix of "3.12.",
    // while "3.1" would be.
    if (!wanted.endsWith(QLatin1Char('.')))
        wanted += QLatin1Char('.');
    const Section *current = &root;
    while (current) {
        if (current->number == wanted)
            return current;
        const Section *next = nullptr;
        for (const Section &child : current->children) {
            if (wanted.startsWith(child.number)) {
                next = &child;
                break;
            }
        }
        current = next;
    }
    return nullptr;
}

Chapter parseChapter(const QString &text, int chapterNumber)
{
    Chapter ch;
    QString normalised = text;
    // CRLF goes first; otherwise each one would become two line ends and the line numbers would
    // drift.
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = normalised.split(QLatin1Char('\n'));
    ChapterReader(ch, lines, chapterNumber).readAll();
    chapterBuildHierarchy(ch);
    return ch;
}

} // namespace tp
