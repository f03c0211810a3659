#pragma once
#include "domains/tp/chapters/chapters.h"

#include <QList>
#include <QString>

// Checks of the measures of a chapter (quality, risk, environmental and
// climate measures), written as a section "Мярка …" with the six measure
// parts as subheadings or lead lines, or as a box "::: мярка <title>".
// Every finding is a warning.
namespace tp {

// Characters of each measure part of one measure, indexed by part number
// (entry 0 unused); -1 for a part that is absent.
using MeasurePartCounts = QList<int>;

// "measure-blocks" for measures that are empty, lack parts or hold them only
// formally; stable-sorted by line.
QList<Issue> checkMeasureBlocks(const Chapter &chapter);

// "env-measures" for an ecological-goal section with fewer than 3 measures
// or a climate-measures section with fewer than 5; in walk order.
QList<Issue> checkEnvMeasures(const Chapter &chapter);

// The measure part (1 to 6) that a heading, lead label or table cell names;
// 0 for none.
int measurePartOf(const QString &text);

// The part characters of one measure from its blocks in document order.
MeasurePartCounts measurePartChars(const QList<const Block *> &blocks);

} // namespace tp
