#pragma once
#include "domains/tp/schedule.h"

#include <QString>

class OrderStore;

// The order's stored proposal schedule and the reading of attached schedule
// files.
namespace tp {

// The schedule stored in the order's schedule folder
// ("документи/тп/grafik/schedule.json"); a schedule without tasks for a null
// store, an order the store does not hold, or no readable file there.
[[nodiscard]] Schedule loadSchedule(const OrderStore *store, const QString &orderId);

// True when the file's suffix, in lower case, is one a schedule comes in:
// xml, mpp, mpt, zmgantt, zm7, zm7autosave, zm5, zm4, xlsx, xls, csv.
[[nodiscard]] bool isScheduleFile(const QString &path);

// Reads an attached schedule file into a schedule: MS Project XML, .mpp and
// .mpt, Zamrik's .zmgantt, .zm7 and .zm7autosave, and .xlsx, .xls and .csv
// tables. The suffix chooses the route, the head of an XML file the reader.
// A schedule without tasks when it cannot (the reason then in *error);
// *source names the kind of file read ("MS Project XML", "Excel (лист
// „График“)" …). Either pointer may be null; neither is cleared.
[[nodiscard]] Schedule readScheduleFile(const QString &path, QString *error = nullptr,
                                        QString *source = nullptr);

} // namespace tp
