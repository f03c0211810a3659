#pragma once
// A montage looked at against its order: the text check, then every clip's
// drawing (attached, a PDF, opens, has the page, holds the region), then —
// when all of that holds — the clips shrunk too far to be read.
#include "domains/sgl/model.h"

#include <QString>
#include <QStringList>

class OrderStore;

namespace sgl {

struct Inspection
{
    QStringList errors; // stop the montage
    QStringList warnings; // reported only; computed when there is no error
};

// Clips laid out below this scale get a warning.
constexpr double kReadableScale = 0.3;

// "Лист %1, изрезка %2" with both numbers from 1.
[[nodiscard]] QString clipLabel(int sheetIndex, int clipIndex);

// Without a store only the text check is made.
[[nodiscard]] Inspection inspect(const OrderStore *store, const QString &orderId, const Montage &montage);

} // namespace sgl
