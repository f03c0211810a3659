#pragma once
// Drawing scales printed on a page (1:50, М 1:100) and the notes that tell
// the model how far a scanned sheet can be enlarged.
#include "formats/pdfdocument.h"

#include <QList>
#include <QRectF>
#include <QString>

namespace kol {

struct ScaleLabel
{
    int denominator = 0;      // N of 1:N, 1 to 99999
    QString text;             // the word as on the page, blanks included
    QRectF box;               // pt
};

// The words that are whole scale labels, in the order of the words.
QList<ScaleLabel> findScales(const QList<Word> &words);
// Metres of the real object per point of a sheet drawn at 1:n.
double metersPerPointForScale(int n);
// The longest region side (pt) that a picture of at most maxPx pixels shows
// pixel for pixel: a multiple of 10 pt, at least 50; 0 without a scan scale.
double scanWindow(double pxPerPt, int maxPx);
// The note added to the caption of a scanned page's picture; empty when
// either scale is not above 0.
QString scanNote(double scanPxPerPt, double picturePxPerPt, int maxPx);

} // namespace kol
