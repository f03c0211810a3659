#pragma once
#include <QString>

class OrderStore;

// The proposal's modes of one order, read from its parameters document
// ("params") at every call, so that a changed parameter counts at once.
// A null store or an order the store does not hold gives false, 0 or an
// empty text.
namespace tp {

// The value of one parameter, trimmed; empty when the label is missing.
[[nodiscard]] QString orderParam(const OrderStore *store, const QString &orderId,
                                 const QString &label);

// Variant B (the fast variant).
[[nodiscard]] bool barzoTP(const OrderStore *store, const QString &orderId);
// Variant B without stopping for the user's approvals.
[[nodiscard]] bool bezSpirane(const OrderStore *store, const QString &orderId);
// A variant-A order with no style set and no style text whose chapters were
// written before found text had to be retold in one style.
[[nodiscard]] bool zapochnataPrediStila(const OrderStore *store, const QString &orderId);
// The order's style text (its style file), trimmed; empty when there is none.
[[nodiscard]] QString stilNaPoruchkata(const OrderStore *store, const QString &orderId);
// The variant is still to be chosen: none recognised, and no map, chapter or
// imported proposal that would make the order one of variant A already.
[[nodiscard]] bool lipsvaVariant(const OrderStore *store, const QString &orderId);
// Material has to come from the base (every order but one begun before the
// style rule).
[[nodiscard]] bool zadalzhitelnaBaza(const OrderStore *store, const QString &orderId);
// The least number of pages, 0 for none: 200 unless set; the client's page
// limit governs when it is below the minimum.
[[nodiscard]] int minStranici(const OrderStore *store, const QString &orderId);
// Found text is retold in the proposal's one style.
[[nodiscard]] bool edinenStil(const OrderStore *store, const QString &orderId);

// The absolute path of the order's style file ("документи/тп/stil.md" in the
// order's folder), whether or not it exists; empty without a store.
[[nodiscard]] QString stilFail(const OrderStore *store, const QString &orderId);

// What the tools that need the variant answer while it is missing.
[[nodiscard]] QString lipsvaVariantText();

} // namespace tp
