#pragma once
// What the estimate's diagnostics need besides the calculator: the label of
// a row in messages and the measures of units and queries.
#include "domains/kol/ks/query.h"
#include "domains/kol/kstypes.h"

#include <QString>

namespace kol::ks {

enum class Measure : qint32 {
    Undetermined = 0,
    Plain = 1, // a plain number
    Length = 2,
    Area = 3,
    Volume = 4,
    Count = 5,
    Weight = 6,
};

// "Ред 2.1", "Ред „Бетон“" (40 characters at most), or "Ред без код".
QString rowLabel(const TemplateRow &row);
// What a query measures; *field receives the field that decides it (or
// "БРОЙ"). May be null.
Measure queryMeasure(const NodePtr &node, QString *field);
// What a unit measures; undetermined for a unit not listed.
Measure unitMeasure(const QString &unit);

} // namespace kol::ks
