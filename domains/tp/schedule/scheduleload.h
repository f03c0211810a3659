#pragma once
#include "domains/kss/schedule.h"

#include <QJsonObject>
#include <QString>

class OrderStore;

// The order's stored proposal schedule, its manifest and deadline, and the
// reading of attached schedule files.
namespace tp {

// The schedule stored in the order's schedule folder ("schedule.json" of
// grafikDir); a schedule without tasks for a null store, an order the store
// does not hold, or no such file. Parsed files are cached process-wide by
// path, modification time and size, under one mutex, so that a file that did
// not change is read and parsed once; safe from any thread.
[[nodiscard]] Schedule loadSchedule(const OrderStore *store, const QString &orderId);

// The manifest "opis.json" of the schedule folder; an empty object when it
// is missing, broken, or the order unknown.
[[nodiscard]] QJsonObject scheduleManifest(const OrderStore *store, const QString &orderId);

// The order parameter "Срок за изпълнение, дни" as a whole number of days
// (negative values as written); 0 when it is missing, not an integer or does
// not fit 32 bits, and for a null store or an unknown order.
[[nodiscard]] int orderDeadline(const OrderStore *store, const QString &orderId);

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

namespace detail {
// How many times loadSchedule has read and parsed a file in this process.
[[nodiscard]] int scheduleParseCount();
} // namespace detail

} // namespace tp
