#pragma once
#include "domains/tp/chapters/methodparts.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

class OrderStore;

namespace tp {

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
