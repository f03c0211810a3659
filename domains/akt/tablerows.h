#pragma once
#include <QString>
#include <QStringList>

// Pipe-table rows as the act text and the site data write them.
namespace akt {

// The cells of a row: one leading and one trailing "|" dropped (unless the
// row ends with "\|"), cells split at every "|" not written "\|", "\|" read
// as "|", each cell trimmed.
QStringList splitTableRow(const QString &line);

// A separator row only when every cell is a run of hyphens (with a colon on
// either side for the alignment): a data row that merely starts with "--"
// (a "none" mark) is kept.
bool isSeparatorRow(const QStringList &cells);

} // namespace akt
