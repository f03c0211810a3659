/*
 * Gathers the outlines of a column, a wall, a slab and its opening in one list for planPdf().
 */
#include "kol/structurefixture.h"

#include "kol/planfixture.h"

namespace kolfix {

QByteArray structurePlan()
{
    QList<Line> lines = rectangle(QRectF(201, 300, 30, 40));
    lines << rectangle(QRectF(241, 300, 200, 20));
    lines << rectangle(QRectF(101, 100, 400, 150));
    lines << rectangle(QRectF(301, 150, 50, 50));
    return planPdf(QSizeF(842, 595), lines);
}

} // namespace kolfix
