#pragma once
// Small helpers the water and sewer tools share: which placed parts of a
// replaced route no longer fit it, the name match of deletions, and the
// haloed text labels of the plan pictures.
#include "domains/vik/book.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QString>
#include <QStringList>

class QPainter;

namespace vik {

// True when the old placed part must go with the new version of its route:
// it is not whole and its start or its end lies more than 0.011 m from the
// station of every point of the route. Then "В2 (км 0,5 – 120,25)" is
// appended to *dropped. Meant as the predicate of a remove-if.
[[nodiscard]] bool dropStalePart(const Route &route, QStringList *dropped, const Part &part);

// The two names are equal simplified and in lower case (nothing else is
// folded: quotes, dashes and look-alike letters count).
bool sameName(const QString &a, const QString &b);

// Paints the text in the font at anchor + (8, -7) px: a white halo 3.5 px
// wide, then the colour darkened by 170. The painter's pen and brush are
// neither used nor changed. An empty text paints nothing.
void drawLabel(QPainter &painter, const QFont &font, const QPointF &anchor, const QString &text,
               const QColor &colour);

} // namespace vik
