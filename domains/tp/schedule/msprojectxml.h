#pragma once
#include "domains/kss/schedule.h"

#include <QByteArray>
#include <QString>

class QIODevice;

// Reading a schedule saved as MS Project XML (MSPDI), as MS Project writes it
// and as this program exports it: the proposal's own task fields travel in
// extended attributes named by Bulgarian aliases ("м-ка", "к-во", "д.н." …).
namespace tp {

// Files above this size are refused unread. The document is read task by
// task, so that reading holds about what the schedule itself does.
inline constexpr qsizetype kMaxMsProjectXmlBytes = qsizetype(256) * 1024 * 1024;

// The schedule of the document; on failure a default schedule without tasks
// and, when `error` is given, the Bulgarian reason in it.
[[nodiscard]] Schedule parseMsProjectXml(const QByteArray &xml, QString *error);
// The same for the document from the device's position to its end (a file
// or a buffer, read in pieces).
[[nodiscard]] Schedule parseMsProjectXml(QIODevice *device, QString *error);

namespace mspx {
// Whether an MSPDI duration or lag format code is an elapsed one (calendar
// time rather than working time).
[[nodiscard]] bool isElapsedFormat(int code);
} // namespace mspx

} // namespace tp
