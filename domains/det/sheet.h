#pragma once
// Painting a whole drawing sheet: frame, title block, views with their
// shapes, fragment marks and titles, the legend and an optional notice. In
// sheet millimetres, origin at the paper's top left corner, y down; no
// background is painted.
#include "domains/det/document.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace det {

struct RenderOptions
{
    bool forPrint = false; // leave out shapes whose layer is not printable
    QString notice;        // painted at the sheet's top left in "#C00000"
};

void paintSheet(QPainter &painter, const Document &document, const RenderOptions &options);
// The text of the title block's scale cell: "1:20 / 1:5".
QString scalesText(const Document &document);
// The format cell: "500 × 350" for custom sizes, "А3" (Cyrillic А) otherwise.
QString formatText(const Document &document);
// The title block's rectangle on the sheet; zero width when it has no room.
QRectF titleBlockRect(const Document &document);

struct LegendRow
{
    int number = 0;
    QStringList lines;
    double top = 0;
    double height = 0;
};
// The rows of the legend as they are painted; empty when it paints nothing.
QList<LegendRow> legendLayout(const Document &document);

} // namespace det
