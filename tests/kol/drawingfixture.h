#pragma once
// Generated drawings with text for the drawing tools: pages of words in
// Helvetica placed in page coordinates (pt, y downward).
#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QSizeF>

namespace kolfix {

struct Text
{
    QPointF at;        // baseline start, pt from the top-left corner
    double size = 10;  // pt
    QByteArray text;   // ASCII
};

// A PDF of pages of the given size, each drawing its texts.
QByteArray textPdf(const QSizeF &page, const QList<QList<Text>> &pages);
// "plan.pdf": A4 landscape (842 × 595) with a title, the scale 1:50 twice
// and 1:100 once, a few small marks and a room outline.
QByteArray planDrawing();
// "set.pdf": `pages` landscape A4 pages, each with its sheet number and a title.
QByteArray drawingSet(int pages);

} // namespace kolfix
