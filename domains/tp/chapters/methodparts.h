#pragma once
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

class OrderStore;

// The fixed parts that the method prescribes for a position card (seven
// blocks), a technology card (eight parts), an activity block (four parts)
// and a measure card (six parts): titles, the marker that stands where a
// part's text is still to be written, the hint of what the part must say and
// its least length; and the recognition of a card or activity part from a
// heading or a lead label.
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

// A part of a measure card: no marker and no hint.
struct MeasurePart
{
    int number = 0;
    QString title;
    int minChars = 0;
};

// The tables, built once on first use and never changed.
const QList<PositionBlock> &positionBlocks();
const QList<CardPart> &cardParts();
const QList<ActivityPart> &activityParts();
const QList<MeasurePart> &measureParts();

// The marker of a part for one card: "⟦ЕТАПИ 7⟧" for block 2 of position 7,
// "⟦ДОПУСКИ 2.10⟧" for part 6 of the card keyed "2.10" (the key as written),
// "⟦ФАКТОРИ 12⟧" for part 2 of activity 12.
QString positionBlockMarker(const PositionBlock &block, int position);
QString cardPartMarker(const CardPart &part, const QString &key);
QString activityPartMarker(const ActivityPart &part, int activity);

// The explanation of the part that a marker's inner text ("ЕТАПИ 3",
// "технология 1.5") stands for; empty when it names none. A dotted number
// marks a technology card and skips the position blocks.
QString positionBlockHint(const QString &markerText);

// A heading or label reduced for matching: lower case, no "*", without a
// leading run of blanks, slashes, dashes and bullets and an enumerator
// ("а)", "2."), without closing ".", ":" and ";".
QString partHeadingKey(const QString &heading);

// The technology-card part (1 to 8) or activity part (1 to 4) that a heading
// or a lead label names; 0 for none, for an empty key and for one longer than
// 120 characters.
int cardPartOf(const QString &heading);
int activityPartOf(const QString &heading);

} // namespace tp
