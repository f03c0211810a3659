#pragma once
#include "domains/resources/schedulereadermodel.h"
#include "domains/tp/chapters/xmltree.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class QIODevice;

// The schedule reader's MS Project XML (MSPDI) source: the project header,
// the custom fields by their aliases, resources and assignments, and the
// tasks with their links become raw rows that finalising completes. Pure
// functions of the file read; safe on any thread.
namespace tp::g5 {

// Files above this size are refused unread. The file is read task by task,
// so that reading holds about what the schedule itself does.
inline constexpr qsizetype kMaxXmlBajta = qsizetype(256) * 1024 * 1024;

// The schedule of the MSPDI file at `path`; a Grafik whose `greshka` holds
// the reason when it cannot be read.
[[nodiscard]] Grafik chetiXml(const QString &path);

// The same for the file's bytes; `path` names the file in messages and in
// the header.
[[nodiscard]] Grafik chetiXmlBajtove(const QByteArray &bytes, const QString &path);
// The same from the device's position to its end (a file or a buffer, read
// in pieces).
[[nodiscard]] Grafik chetiXmlOt(QIODevice *device, const QString &path);

// An MSPDI date-time: the first 19 characters as yyyy-MM-ddTHH:mm:ss; an
// empty or unreadable text gives an invalid date-time.
[[nodiscard]] QDateTime xmlData(const QString &text);

// The children of `element` named `name`, in document order.
[[nodiscard]] QList<int> xmlDeca(const XmlTree &tree, int element, const QString &name);

// The first number anywhere in a text ("12,5 ч" → 12.5, "ок. 3 бр." → 3);
// none when the text holds none.
[[nodiscard]] std::optional<double> chisloOtTekst(const QString &text);

} // namespace tp::g5
