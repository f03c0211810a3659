#pragma once
#include "domains/tp/chapters/chapters.h"
#include "domains/tp/documents/requirements.h"

#include <QList>
#include <QString>

// The short verdict on one chapter: how much of the copied base material it
// still holds, the markers and errors left in it, whether its headings follow
// its requirement, and whether it is ready.
namespace tp {

struct ChapterControl
{
    int chars = 0;      // characters of the parsed chapter
    int baseChars = 0;  // characters copied into it from the base; 0 for none
    int percent = -1;   // chars against baseChars; -1 without base
    int markers = 0;
    int errors = 0;     // the chapter's error issues and the errors added in the order
    int warnings = 0;   // remarks: own issues, the chapter's warnings, the method checks
    QList<Issue> issues; // the control's own findings, in the order found
    int designations = 0;    // designations not replaced with the order's data
    int fullCheckIssues = 0; // findings taken over from the full check
    int styleIssues = 0;     // blocks not retold in the proposal's style
    int volumeIssues = 0;    // volume findings counted as errors

    // No markers, no errors, and either no base or at least 80 % of it.
    bool ready() const;
};

// The verdict from the parsed chapter, the characters copied from the base
// and the chapter's requirement (null: none). Every issue added is a
// warning: "chapter-volume", "chapter-title", then "chapter-subpoint" in the
// requirement's order.
ChapterControl controlChapter(const Chapter &chapter, int baseChars, const Requirement *requirement);

// The one-line summary ("обем 92 % от основата · 0 маркера · … · не е готова").
QString controlSummary(const ChapterControl &control);

} // namespace tp
