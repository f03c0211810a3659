#pragma once
#include "domains/an/export.h"
#include "domains/kc/priced.h"

#include <QByteArray>
#include <QString>

#include <functional>

class OrderStore;

// The files a priced bill is saved as: the client's own bill-of-quantities
// workbook filled in place (or, without one, a new workbook with the bill's
// columns) and the Zamrik ".zm7" estimate; and the order-level save that the
// orders model and the developer command call.
namespace kc {

// Fills a copy of the order's attached template (the input named like the
// bill's kssFile) with the prices, value formulas and the sums of the
// client's summary rows, written to `path`. Without a usable .xlsx/.xlsm
// template a new workbook is written instead. *note receives the account of
// what was done (also before a new workbook is written); *error the reason
// on false.
[[nodiscard]] bool writeTemplate(const OrderStore *store, const QString &orderId, const Priced &bill,
                                 const QString &path, QString *error = nullptr, QString *note = nullptr);

// The percentage written in a row label ("ДДС 20 %" → 20, "9,5%" → 9.5);
// the fallback when there is none.
[[nodiscard]] double labelPercent(const QString &label, double fallback);

// The bill as a new one-sheet workbook "КСС" with value formulas, group
// subtotals and the totals with VAT. False and the save's text on failure.
[[nodiscard]] bool writeNewXlsx(const Priced &bill, const an::ExportInfo &info, const QString &path,
                                QString *error);

// The bill as a Zamrik estimate: positions priced by an analysis of the
// order's book as its analysis rows, the others as flat rows; group rows
// and events left out.
[[nodiscard]] QByteArray zm7Xml(const OrderStore *store, const QString &orderId, const Priced &priced,
                                const an::ExportInfo &info);

// The workbook of an engineering estimate, written by the library that owns
// the estimate: the bill, the path with its extension, the reason on false.
using EngineeringWriter = std::function<bool(const Priced &bill, const QString &path, QString *error)>;

// Saves the order's priced bill as "zm7" or, for any other format, as a
// workbook (".xlsm" when the template is one); a bill marked as an
// engineering estimate is written by `engineering` (without one, the save
// is not available). Refuses an unknown order and an order without a priced
// bill; fixes the path's extension.
[[nodiscard]] an::SaveResult savePriced(const OrderStore &store, const QString &orderId,
                                        const QString &path, const QString &format,
                                        const EngineeringWriter &engineering = {});

} // namespace kc
