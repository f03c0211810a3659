#pragma once
#include "domains/tp/chapters/chapters.h"
#include "domains/tp/documents/proposalmap.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class OrderStore;

// The proposal map checked against one order: what the order holds (the
// requirements, the documents and sections the map names, the key experts of
// the schedule, the stage tables) and what the base holds.
namespace tp {

// The issues of the map in the order, after the map's own parse issues
// (which are not repeated): "map-no-requirements" first when the order has
// no requirements, then the map check, then a "map-schedule-table" warning
// for each stage table the map names that the imported schedule lacks.
// `variantExists` may be empty: the variant check is then skipped.
[[nodiscard]] QList<Issue> checkMapInOrder(const OrderStore *store, const QString &orderId,
                                           const Map &map,
                                           const std::function<bool(qint64)> &variantExists);

// The object kinds of the order, from "Наименование", "Обект" and its name.
[[nodiscard]] QStringList orderObjectKinds(const OrderStore *store, const QString &orderId);

} // namespace tp
