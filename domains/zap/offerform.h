#pragma once
// The offer form of an inquiry: a one-sheet workbook "Оферта" in which the
// subcontractor fills only the yellow cells (prices, remarks, terms); the
// names, units and quantities come from the inquiry and the values are live
// formulas.
#include <QString>

class OrderStore;

namespace zap {

// Writes the form of the order's inquiry `name` to `path`; false with the
// reason in `error` ("Няма такова запитване." or the writer's message).
[[nodiscard]] bool writeXlsx(const OrderStore *store, const QString &orderId, const QString &name,
                             const QString &path, QString *error);

} // namespace zap
