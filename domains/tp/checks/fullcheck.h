#pragma once
#include "domains/tp/checks/checkreport.h"
#include "domains/tp/checks/ordercheck.h"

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

// The key of the order's state that the quiet check is kept under: every
// document with its version and every input; empty for a null store or an
// order the store does not hold. A recorded check carries it too
// ("kluch" of "proverka.json").
[[nodiscard]] QString palnaProverkaKluch(const OrderStore *store, const QString &orderId);

// The unit-price analyses as the whole checks of the proposal reach them
// (the quiet check and run_check); the composition root installs them, as
// the analyses library lies above this one. Without them the checks run
// without the cards against the analyses.
void installCheckAnalyses(const AnalysisAccess &access);
[[nodiscard]] AnalysisAccess checkAnalyses();

// How many times the quiet check has run the order check in this process.
[[nodiscard]] int palnaProverkaTihoPuskania();

} // namespace tp
