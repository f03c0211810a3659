#pragma once
#include <QString>

// Column keys of schedule sources: a spreadsheet header cell or the alias of
// an MS Project extended attribute mapped to the raw row field it feeds
// ("id", "ime", "kvo", "vrazki" …). An empty key feeds no field. Pure
// functions; safe on any thread.
namespace tp::g5 {

// The field key of an extended-attribute alias, or an empty text.
[[nodiscard]] QString kluchOtAlias(const QString &alias);

// The field key of a spreadsheet header cell, or an empty text.
[[nodiscard]] QString kluchOtZaglavie(const QString &header);

} // namespace tp::g5
