#pragma once
#include "domains/tp/chapters/chapters.h"

#include <QList>
#include <QString>
#include <QStringList>

// The technology cards of a parsed chapter and their measures: per card part
// its characters, steps and text, and of the whole card its pictures,
// markers, origin note, longest cited schedule activity and bill positions.
namespace tp {

struct MeasuredCard
{
    QString title;            // the card section's title as written
    int line = 0;             // line of its heading
    QList<int> partChars;     // by card part number (index 0 unused); -1 = absent
    QList<int> partSteps;     // by card part number
    int headingParts = 0;     // distinct parts named by subsection titles
    int labelParts = 0;       // distinct parts named by lead labels; 0 in the heading form
    int images = 0;           // pictures in the card's subtree
    int maxActivityDays = 0;  // longest cited schedule activity, whole days rounded up
    int markers = 0;          // markers in the card's subtree
    bool fromBase = false;    // an origin note "<!-- от базата: …" stands in the card
    QStringList positions;    // dotted numbers of the title's "(поз. …)"
    QList<QString> partTexts; // by card part number; each piece ends with a line feed
};

// Every technology card of the chapter, ordered by heading line.
QList<MeasuredCard> measureCards(const Chapter &chapter);

} // namespace tp
