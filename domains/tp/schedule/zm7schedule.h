#pragma once
#include "domains/kss/schedule.h"

#include <QByteArray>
#include <QString>

class QIODevice;

// Reading the schedule of a Zamrik schedule document (".zmgantt", root
// "ScheduleDocument") or estimate (".zm7", ".zm7autosave", root
// "EstimatingModel"): activities with their outline, durations from norms,
// machines, materials, splits and links; day ranges from the links.
namespace tp {

// Files above this size are refused unread. The document is read activity
// by activity, so that reading holds about what the schedule itself does.
inline constexpr qsizetype kMaxZm7Bytes = qsizetype(256) * 1024 * 1024;

// The schedule of the document; a default schedule without tasks and, when
// `error` is given, the Bulgarian reason in it when the document is refused.
[[nodiscard]] Schedule parseZm7Schedule(const QByteArray &xml, QString *error);
// The same for the document from the device's position to its end (a file
// or a buffer, read in pieces).
[[nodiscard]] Schedule parseZm7Schedule(QIODevice *device, QString *error);

} // namespace tp
