#pragma once
#include "domains/tp/chapters/chapters.h"

#include <QList>

// Checks of the section tree of one chapter that the method forbids in its
// structure: headings repeated among siblings, empty sections, a thin
// section on the organisation of the work front, and "Позиция N" sections
// that lack the parts of an activity block. Every finding is a warning on the
// line of the heading it is about, and every message names that heading.
namespace tp {

// "heading-duplicate" and "section-empty", stable-sorted by line.
QList<Issue> checkSections(const Chapter &chapter);

// "front-section" for a front-organisation section under 12 000 characters
// that holds no markers; in walk order.
QList<Issue> checkFrontSections(const Chapter &chapter);

// "activity-block" for a "Позиция N" section whose activity parts are
// missing or short; in walk order.
QList<Issue> checkActivityBlocks(const Chapter &chapter);

} // namespace tp
