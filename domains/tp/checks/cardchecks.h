#pragma once
#include "domains/tp/chapters/chapters.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Checks of the two kinds of card the method prescribes in a chapter: the
// seven blocks of each position card, and the eight parts of each technology
// card with its depth, its site numbers and its pictures. Every finding is a
// warning on the line of the card's heading.
namespace tp {

// The depth a technology card must reach.
struct CardDepth
{
    bool minor = false; // the title names a minor kind of work
    int cardChars = 0;  // least characters of the whole card
    int techChars = 0;  // least characters of the technology part
    int techSteps = 0;  // least steps of the technology part
};

// One sourced part (2, 5, 6, 7 or 8) of one card.
struct CardPartSource
{
    QString card;
    int line = 0;
    int part = 0;
    bool substantial = false; // 40 characters or more without comments and markers
    bool fromBase = false;    // holds "<!-- от базата"
    bool noSource = false;    // holds "без източник"
};

// The summary of one technology card.
struct TechCardStat
{
    QString title;
    int line = 0;
    int chars = 0;     // the card's characters, absent parts counting 0
    int parts = 0;     // parts present
    int techChars = 0; // characters of the technology part; 0 when absent
    int techSteps = 0;
    int images = 0;
    int maxActivityDays = 0;
    bool fromBase = false;
    QStringList positions;
};

// "position-blocks" (blocks missing) and "position-thin" (a block short of
// its least length) for every "Позиция N" heading with at least one block.
QList<Issue> checkPositionBlocks(const Chapter &chapter);

// "tech-card" (the technology part missing, or formal parts), else
// "card-depth" and "card-numbers" for every technology card.
QList<Issue> checkTechCards(const Chapter &chapter);

// The depth required of a card with this title covering this many positions.
CardDepth cardDepth(const QString &title, int positions);

// "card-image" for every card without pictures and markers whose kind of
// work has photographs in the base; `hasBaseImages` tells which have. An
// empty predicate gives no findings.
QList<Issue> checkCardImages(const Chapter &chapter,
                             const std::function<bool(const QString &)> &hasBaseImages);

QList<CardPartSource> cardPartSources(const Chapter &chapter);
QList<TechCardStat> techCardStats(const Chapter &chapter);

} // namespace tp
