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

// One position of a chapter as fill_position sees it: the technology card
// of a bill position (a heading that lists it in "(поз. …)"), the activity
// block "Позиция N" or the older seven-block position; its heading, preamble
// and parts, the new text of some parts, and the block rebuilt with every
// part of its scheme in order. Works on the chapter's lines in memory only.
enum class PositionKind { Card, Activity, Old };

struct PartSlot
{
    int line = -1;     // index of the part's start line in the chapter; -1 for none
    QString lead;      // text after the bold title on the start line
    bool isHeading = false;
    QStringList lines; // the part's lines after its start line
};

class PositionEdit
{
public:
    // Finds the block of `position` (a KSS number or an activity number) in
    // the chapter and splits it into its parts; false when there is none.
    [[nodiscard]] bool find(const QString &chapterText, const QString &position);

    PositionKind kind() const { return m_kind; }
    QString position() const { return m_position; }
    int level() const { return m_level; }
    // The heading's title, after its "#" marks, trimmed.
    QString headingTitle() const;
    int partCount() const;
    // The part of this block's scheme a title names; 0 for none.
    int partOf(const QString &title) const;
    QString partTitle(int part) const;
    // "⟦ОБХВАТ 1.2.1⟧", "⟦ЕТАПИ 5⟧", …
    QString partMarker(int part) const;
    // "1 Обхват, 2 Материали и изисквания към тях, …"
    QString schemeList() const;
    // The part's lines after the call; empty for a part without a slot.
    QStringList partLines(int part) const;

    // Puts new text into part `part` (1 to partCount()), headed by
    // `sourceComment` when given; false, and nothing changed, when the text is
    // blank. On a card, sections of the text that name other parts are set
    // aside for moveSections.
    bool setPart(int part, const QString &text, const QString &sourceComment);
    // Moves the set-aside sections into their parts where those hold only
    // facts and markers and the call neither names nor wrote them.
    void moveSections(const QSet<int> &namedParts, const QSet<int> &written);
    // Parts that received a moved section, in order ("7").
    QStringList movedInto() const { return m_movedInto; }
    // Sections left out, by title.
    QStringList notCarried() const { return m_notCarried; }

    // The block rebuilt: heading, preamble, then every part with its title.
    QStringList blockLines() const;
    // The chapter with the rebuilt block in place of the old one.
    QString chapterText() const;
    // The chapter's lines as read.
    const QStringList &chapterLines() const { return m_lines; }
    int start() const { return m_start; }

private:
    struct Moved
    {
        int part = 0;
        QStringList lines;
    };
    void split();
    QStringList foreignSections(int part, const QStringList &lines, const QString &comment);
    QString titleLine(int part, const PartSlot &slot) const;

    QStringList m_lines;
    QString m_position;
    PositionKind m_kind = PositionKind::Activity;
    int m_start = -1;
    int m_level = 0;
    int m_end = -1;
    QStringList m_preamble;
    QMap<int, PartSlot> m_parts;
    QList<Moved> m_moved;
    QStringList m_movedInto;
    QStringList m_notCarried;
};

// The hints that close fill_position's answer for the block just written:
// what remains in it, the short card parts written without a source while
// the library has material for them, and pictures for a card without one.
[[nodiscard]] QString positionHints(const OrderStore *store, const QString &orderId,
                                    const QString &chapterId, const QString &newText,
                                    const PositionEdit &edit);

} // namespace tp
