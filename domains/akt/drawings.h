#pragma once
#include "formats/pdfdocument.h"

#include <QString>

#include <functional>
#include <memory>

class OrderStore;

namespace akt {

// The order's PDF drawings by input name for one export: a file is looked up
// among the order's inputs, opened from the order's folder (the path checked
// to stay inside it) on first use and kept for the export's later calls; a
// file that is missing, is no PDF or does not open gives null, and is not
// tried again.
using DrawingSource = std::function<std::shared_ptr<kol::PdfDocument>(const QString &file)>;

DrawingSource orderDrawings(const OrderStore *store, const QString &orderId);

} // namespace akt
