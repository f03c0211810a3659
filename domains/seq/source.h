#pragma once
#include "domains/kss/schedule.h"

#include <QString>

class OrderStore;

namespace seq {

// The schedule to check: the order's own linear schedule for "lkg" (or an
// empty source), otherwise the attached schedule input of that name or id.
// Always a schedule; one without tasks means that nothing can be checked,
// and *error then says why. *description names what was read ("графикът на
// програмата (версия 3)", "„plan.xml“ (MS Project XML)"). Either pointer may
// be null.
[[nodiscard]] tp::Schedule loadSource(const OrderStore *store, const QString &orderId, const QString &source,
                                      QString *description = nullptr, QString *error = nullptr);

} // namespace seq
