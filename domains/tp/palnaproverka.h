#pragma once
#include "domains/tp/checkreport.h"

#include <QList>
#include <QString>

class OrderStore;

// The quiet full check: the issues of the whole check of an order without
// the assembled document and without writing any report, kept per order
// until one of its documents or inputs changes.
namespace tp {

// The issues of the order's full check; empty for a null store or an order
// the store does not hold.
[[nodiscard]] QList<CheckIssue> palnaProverkaTiho(const OrderStore *store, const QString &orderId);

// How many times the quiet check has run the order check in this process.
[[nodiscard]] int palnaProverkaTihoPuskania();

} // namespace tp
