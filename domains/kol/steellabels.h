#pragma once
// The steel labels written on one drawing page (HEA 200, □100.100.5, PL 10,
// M16x60): the page's words joined into lines, windows of up to four
// neighbouring words resolved against the built-in catalogue; and, for every
// label found, the nearest markup of the same profile on the given sheets.
// Pure functions of their arguments and the built-in catalogue.
#include "domains/kol/books.h"
#include "formats/pdfdocument.h"

#include <QList>
#include <QRectF>
#include <QString>

namespace kol {

struct SteelLabel
{
    QString text;    // the words' trimmed texts joined by single spaces
    QString profile; // the designation the catalogue gives for `text`
    QRectF box;      // union of the words' boxes, page points
    bool marked = false; // a markup of the same profile lies within the radius
    qint32 nearest = 0;  // number of the nearest such markup; 0 when none
    double distance = -1; // pt from the box centre to it; -1 when none
};

// The labels of the words that touch the region (the whole page for an
// empty region), line by line in reading order. Words with a blank text or a
// box or angle that is not finite are left out.
QList<SteelLabel> findSteelLabels(const QList<Word> &words, const QRectF &region);
// Fills marked, nearest and distance of every label against the markups of
// the book that lie on one of the sheets (ids trimmed, case ignored) and
// carry the label's profile. A radius in points.
void markSteelLabels(QList<SteelLabel> *labels, const SteelBook &book, const QList<QString> &sheets,
                     double radius);

} // namespace kol
