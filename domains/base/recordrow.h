#pragma once
// What the readers of an index share: the 13 record columns of a statement
// and the record of one of its rows.
#include "domains/base/library.h"

class QSqlQuery;

namespace base {

// "v.id, v.file, …, v.chars", in the order recordOfRow reads them.
extern const char kRecordColumns[];
// The record of the current row of a statement that selected kRecordColumns
// first; headings and images that are not JSON arrays give empty lists.
Record recordOfRow(const QSqlQuery &q);

} // namespace base
