#pragma once
#include <QList>
#include <QString>

// The fixed parts that the method prescribes for a position card (seven
// blocks), a technology card (eight parts) and an activity block (four
// parts): titles, the marker that stands where a part's text is still to be
// written, the hint of what the part must say and its least length.
namespace tp {

struct MethodPart
{
    int number = 0;   // 1-based, the part's place in its table
    QString title;
    QString marker;   // with its brackets: "⟦ЕТАПИ⟧"
    QString hint;
    int minChars = 0; // least characters the checks expect of the part's text
};

struct PositionBlock : MethodPart
{
};
struct CardPart : MethodPart
{
};
struct ActivityPart : MethodPart
{
};

// The tables, built once on first use and never changed.
const QList<PositionBlock> &positionBlocks();
const QList<CardPart> &cardParts();
const QList<ActivityPart> &activityParts();

// The explanation of the part that a marker's inner text ("ЕТАПИ 3",
// "технология 1.5") stands for; empty when it names none. A dotted number
// marks a technology card and skips the position blocks.
QString positionBlockHint(const QString &markerText);

} // namespace tp
