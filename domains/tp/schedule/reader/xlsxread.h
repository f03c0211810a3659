#pragma once
#include "domains/resources/schedulereadermodel.h"
#include "domains/tp/schedule/reader/xlsxbook.h"

#include <QString>

#include <optional>

// The schedule reader's workbook source: a schedule kept as a table (one
// header row naming the columns, one activity per row) becomes raw rows that
// finalising completes. The outline comes from section titles in the №
// column, leading spaces, the cell indent, a level column or bold fonts; the
// numbering from the № column or, without one, from the links. Pure
// functions of the file read; safe on any thread.
namespace tp::g5 {

// The schedule of the workbook at `path` (.xlsx or .xlsm; .xls is refused);
// a Grafik whose `greshka` holds the reason when it cannot be read.
[[nodiscard]] Grafik chetiXlsx(const QString &path);

// The same for a workbook already read; `path` names the file in messages
// and in the header.
[[nodiscard]] Grafik chetiXlsxKniga(const XlsxKniga &kniga, const QString &path);

// A cell's value as plain text: "None" for an empty cell, "True"/"False",
// a whole real with ".0", a date-time as "yyyy-MM-dd HH:mm:ss".
[[nodiscard]] QString tekstKletka(const XlsxKletka &kletka);

// A cell as it is shown in the proposal: whole reals without decimals, other
// reals with at most six, "да" for true, a date as "dd.MM.yyyy", runs of
// spaces as one.
[[nodiscard]] QString pokazKletka(const XlsxKletka &kletka);

// A cell's number: the stored number, or the first number in a text cell;
// none for an empty, boolean or date-time cell.
[[nodiscard]] std::optional<double> chisloKletka(const XlsxKletka &kletka);

} // namespace tp::g5
