#pragma once
#include <QString>

namespace an {
struct Book;
struct ExportInfo;
}
namespace dg {
struct Diagrams;
}

// The schedule workbook: one XLSX file of six sheets with live formulas over
// the linear schedule and its diagrams ("Линеен график", "Диаграма работна
// ръка", "Диаграма механизация", "График на материалите", "График на
// плащанията", "Обобщени показатели").
namespace lkg {

struct Plan;

// Builds the six sheets from the schedule, its diagrams, the analyses (may
// be null) and the export header, and saves the file at `path`. False with
// a Bulgarian sentence in *error when the schedule does not fit in a sheet
// or the file cannot be written.
[[nodiscard]] bool writeXlsx(const Plan &plan, const dg::Diagrams &diagrams, const an::Book *book,
                             const an::ExportInfo &info, const QString &path, QString *error = nullptr);

// The same for a caller that holds only the schedule: the diagrams are
// computed with the default settings, without analyses or a priced bill.
[[nodiscard]] bool writeXlsx(const Plan &plan, const QString &path, QString *error = nullptr);

} // namespace lkg
