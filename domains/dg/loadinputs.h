#pragma once
#include "domains/an/book.h"
#include "domains/dg/diagrams.h"
#include "domains/kc/priced.h"

// The documents of one order that its diagrams are computed from, read once
// and handed to the computation (dg::load and the tool share them).
namespace dg {

struct Inputs
{
    lkg::Plan plan;
    Meta meta;          // the defaults when there is no "lkd"
    int metaVersion = 0;
    an::Book book;
    bool hasBook = false; // the book holds at least one analysis
    kc::Priced priced;
    bool hasPriced = false; // the order has a "ksc"
};

// The settings ("lkd") with their version (0: none, and the defaults).
[[nodiscard]] Meta loadMeta(const OrderStore *store, const QString &orderId, int *version);
[[nodiscard]] Inputs loadInputs(const OrderStore *store, const QString &orderId);
[[nodiscard]] Diagrams compute(const Inputs &in);

} // namespace dg
