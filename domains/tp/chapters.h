#pragma once
#include <QList>
#include <QString>

// The chapter model of the technical proposal: the blocks of a chapter text,
// the outline of its headings and the tree of numbered sections.
//
// This reader knows the constructs that decide where a section begins and
// ends: headings, comments, "::: …" boxes and pipe tables. Every other line
// is a one-line paragraph for now; the full markup (lists, pictures,
// includes, position lists) and its findings extend it in place.
namespace tp {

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
    QString text;    // heading text, paragraph line, box title, comment lines
    QString number;  // heading number with a trailing point ("3.2.")
    QString label;   // box word ("мярка", "каре", …)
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
};

struct Chapter
{
    QList<Block> blocks; // top-level blocks in text order
    QList<OutlineEntry> outline;
    Section root;

    // The section with that number ("3.2" and "3.2." alike); the root for an
    // empty number; null when there is none.
    const Section *section(const QString &number) const;
};

// Reads a chapter text. chapterNumber is the number of the level-1 heading;
// every other heading number begins with it. Never fails.
Chapter parseChapter(const QString &text, int chapterNumber);

} // namespace tp
