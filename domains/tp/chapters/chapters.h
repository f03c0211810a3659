#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The chapter model of the technical proposal: the blocks of a chapter text,
// its coded findings, the outline of its headings, the tree of numbered
// sections and its counts. `parseChapter` is the one reader of the chapter
// markup; the markers inside the text are found by markers.h.
namespace tp {

// One coded finding of a proposal parser.
struct Issue
{
    int severity = 0; // 0 error, 1 warning
    int line = 0;     // 1-based
    QString code;     // stable English code ("heading-jump")
    QString message;  // Bulgarian, placeholders filled

    static Issue error(int line, const QString &code, const QString &message)
    {
        return Issue{0, line, code, message};
    }
    static Issue warning(int line, const QString &code, const QString &message)
    {
        return Issue{1, line, code, message};
    }
};

struct ListItem
{
    int level = 0;  // nesting 0, 1 or 2
    QString marker; // "•" for "-", "*", "•"; else as written ("1.", "а)")
    QString text;   // trimmed
    int line = 0;
};

struct Block
{
    enum Kind {
        Heading = 0,
        Paragraph = 1,
        List = 2,
        Image = 3,
        Box = 4,
        Positions = 5,
        Table = 6,
        Include = 7,
        Rule = 8,
        Comment = 9,
        Bad = 10,
    };
    int kind = Paragraph;
    int line = 0;    // 1-based first line
    int endLine = 0; // 1-based last line
    int level = 0;   // heading level 1..5 (headings only)
    QString text;    // heading, paragraph, caption, box title, comment lines, raw bad line
    QString number;  // heading number with a trailing point ("3.2.")
    QString label;   // paragraph attribute in a box; box word; include key
    QString path;    // picture path; include file name
    double width = 0; // picture width; 0 when absent
    QList<ListItem> items;
    QStringList positions;
    QList<QStringList> rows; // table cells, header row first, separator removed
    bool hasHeader = false;
    QList<Block> children;   // blocks inside a box
    QStringList markers;     // ⟦…⟧ markers of this block's own texts
};

struct OutlineEntry
{
    int level = 0;
    QString number;
    QString title;
    int line = 0;
    int blockIndex = -1;
    int parent = -1; // outline index of the enclosing heading; -1 under the root
    int depth = 0;   // 0 directly under the root
    int childCount = 0;
};

struct Section
{
    int blockIndex = -1; // heading block; -1 for the root
    int level = 0;
    QString number;      // "3.2."; empty for the root
    QString title;
    int line = 0;        // heading line; 0 for the root
    int endLine = 0;     // last line of any block of the section or its subsections
    QList<int> blocks;   // non-heading top-level blocks up to the next heading
    QList<Section> children;

    // Blocks of this section and of all its subsections.
    int totalBlocks() const;
};

struct Chapter
{
    QList<Block> blocks; // top-level blocks in text order
    QList<Issue> issues; // sorted by line
    QList<OutlineEntry> outline;
    Section root;

    int chars = 0;      // text characters other than "*"
    int headings = 0;
    int paragraphs = 0; // boxes' paragraphs included
    int images = 0;
    int tables = 0;     // pipe tables and {{tablica: …}}
    int includes = 0;   // {{vkluchi: …}}
    int measures = 0;   // "::: мярка"
    int boxes = 0;      // "::: каре"
    int positions = 0;  // positions of all position lists
    int markers = 0;

    int errors() const;
    int warnings() const;

    // The section with that number ("3.2" and "3.2." alike); the root for an
    // empty number; null when there is none.
    const Section *section(const QString &number) const;

    // Outline indexes of the headings enclosing a top-level block, outermost
    // first; empty before the first heading.
    QList<int> pathTo(int blockIndex) const;
};

// Reads a chapter text. chapterNumber is the number of the level-1 heading;
// every other heading number begins with it. Never fails: what breaks the
// markup's rules is reported in `issues`.
Chapter parseChapter(const QString &text, int chapterNumber);

// The lines of a text as the readers number them: CR LF and a lone CR
// both end a line.
QStringList textLines(const QString &text);

// The lexical rule for the paths of includes and pictures: relative, no "..",
// no drive or scheme. Only a first filter: whoever resolves such a path
// still canonicalises it and keeps it inside its root.
bool isSafeRelativePath(const QString &path);

// A text put inside a comment "<!-- … -->" of a chapter: every "-->" in it
// (a group title, a file name) becomes "-- >", so that it cannot end the
// comment early.
QString commentSafe(const QString &text);

// One line of the first `max` errors ("ред 2: …; ред 5: …; и още 2").
QString errorSummary(const QList<Issue> &issues, int max);

} // namespace tp

// Qt's containers may move these records with memmove.
Q_DECLARE_TYPEINFO(tp::Issue, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(tp::ListItem, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(tp::Block, Q_RELOCATABLE_TYPE);
