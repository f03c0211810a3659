#pragma once
#include "domains/kss/bill.h"

class OrderStore;

namespace tp {

// An order document that can stand in for the bill of quantities (an
// engineering estimate, the analyses book). The library that owns such a
// document kind implements this on the kind it registers with the order
// store, so loadKss reaches it through the store and needs no link to that
// library.
class KssDocumentSource
{
public:
    virtual ~KssDocumentSource() = default;
    // The document's positions as a bill, its file naming the document; no
    // positions when the order has no such document or it holds none.
    [[nodiscard]] virtual Kss kssFromDocument(const OrderStore &store,
                                              const QString &orderId) const = 0;
};

// The order's bill of quantities: the file and sheets named by the order
// parameter "КСС", else the best-looking spreadsheet among the inputs, else
// the priced bill ("ksc") when it is an engineering estimate, and, with
// withAnalyses, last the analyses book ("ksa"). A result without positions
// means the order has none.
Kss loadKss(const OrderStore *store, const QString &orderId, bool withAnalyses);

// One paragraph on where the bill was read from (file, sheets used and left
// aside, how they were chosen, columns not fully read); empty without
// positions.
QString kssSourceText(const Kss &kss);

// Tells the agent that the sheets were found by the program and that it is
// to check them against the whole file and record its choice.
QString kssChoiceHint();

} // namespace tp
