#pragma once
// Pieces shared by the quantity viewer's maps: the page sizes of the sheets'
// PDF files, the common page entry, flat point lists and the estimate map.
#include "domains/kol/ks/tables.h"
#include "domains/kol/kstypes.h"
#include "domains/kol/markdown.h"

#include <QHash>
#include <QList>
#include <QPolygonF>
#include <QSizeF>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

class OrderStore;

namespace qtymap {

// Sheet id → page size in points, for every sheet whose input is found and
// opens; a later sheet with the same id replaces an earlier one.
QHash<QString, QSizeF> qtyPageSizes(const OrderStore &store, const QString &orderId,
                                    const QList<kol::Sheet> &sheets);

// One drawing page of a sheet and layer, as a book's page list gives it.
struct QtyPage
{
    QString sheet;
    QString layer;
    QString name;
};

// The common page entry; −1 × −1 for a sheet without a known size.
QVariantMap qtyPageEntry(int n, const QtyPage &page, const kol::Sheet *sheet,
                         const QHash<QString, QSizeF> &sizes, int count);

// x1, y1, x2, y2, … and the bounding box x, y, width, height.
QVariantList qtyFlat(const QPolygonF &polygon);
QVariantList qtyBox(const QPolygonF &polygon);

// The estimate of a book's template over the book's tables, flattened for
// the view; {exists: false} for a template without a section.
QVariantMap estimateMap(const kol::ks::Estimate &estimate, const kol::ks::Tables &tables);

} // namespace qtymap
