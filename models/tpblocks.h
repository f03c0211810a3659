#pragma once
// The blocks of a parsed proposal chapter turned into the records that the
// document view draws: one QVariantMap per block with its kind `k`, styled
// texts, generated tables read, included files expanded (with a guard
// against cycles and deep nesting), pictures found, marker flags and the
// chapter's errors attached. New findings go to the context's foundIssues.
#include "domains/tp/chapters/chapters.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace tpblocks {

// Include and table files larger than this read as not found.
constexpr qint64 MaxIncludeBytes = 2 * 1024 * 1024;

// What one conversion of a chapter shares between its blocks.
struct BlockContext
{
    QStringList includeDirs;        // searched in order for "tablica" and "vkluchi" targets
    QStringList imageDirs;          // searched in order for pictures
    QSet<QString> openIncludes;     // resolved paths of the includes being expanded
    int includeDepth = 0;           // 0 while the chapter's own blocks are converted
    QList<tp::Issue> foundIssues;   // findings of the conversion, in the order found
    QList<tp::Issue> chapterIssues; // the chapter's own issues, for `err`
    bool reportMissingImages = true; // false for the sample, whose pictures are absent by design
};

// The record of one block. lineOverride is 0 for the chapter's own blocks
// and the blocks of their boxes, and the directive's line for the blocks of
// an included file (which then carry no `err`).
QVariantMap blockToMap(const tp::Block &block, BlockContext &ctx, int lineOverride);

// The records of the blocks in order; comments give none.
QVariantList blocksToList(const QList<tp::Block> &blocks, BlockContext &ctx, int lineOverride);

// The first regular file "dir/rel" of the folders, in their order; empty
// when rel is not a safe relative path or no folder holds it. A folder on
// disk must hold the file also with its links resolved; resource folders
// (":/…") are taken as they are. maxBytes >= 0 makes a larger file count as
// absent.
QString findInDirs(const QStringList &dirs, const QString &rel, qint64 maxBytes = -1);

} // namespace tpblocks
