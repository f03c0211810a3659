#pragma once
#include "domains/tp/checks/checkreport.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

class OrderStore;

// The history of the order's checks ("документи/тп/proverka-hod.json") and
// the last recorded result ("документи/тп/proverka.json").
namespace tp {

// Records the errors of the check just run and returns, per error key
// (greshkaKluch), how many checks in a row it has survived.
QHash<QString, int> otbelezhiProverka(const OrderStore *store, const QString &orderId,
                                      const QList<CheckIssue> &issues);

// The stored counts by error key; empty without a history. Writes nothing.
[[nodiscard]] QHash<QString, int> opitiNaGreshkite(const OrderStore *store,
                                                   const QString &orderId);

// The last recorded result with "stale" added; {} when there is none.
[[nodiscard]] QJsonObject lastCheck(const OrderStore *store, const QString &orderId);

} // namespace tp
