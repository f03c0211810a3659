#pragma once
#include <QJsonObject>
#include <QString>

class OrderStore;

// The record of a finished proposal imported into an order
// ("документи/тп/vnos/vnos.json"): where it came from ("source", "file",
// "format") and, once applied, which part answers which requirement
// ("assign").
namespace tp {

// The import record; an empty object for a null store, an order the store
// does not hold, a missing file or one that holds no JSON object.
[[nodiscard]] QJsonObject importInfo(const OrderStore *store, const QString &orderId);

// A finished proposal was imported and assigned to the order: the record
// has the key "assign".
[[nodiscard]] bool isImported(const OrderStore *store, const QString &orderId);

} // namespace tp
