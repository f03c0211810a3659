#pragma once
#include <QString>

namespace seq {

struct Report;

// The report as a one-sheet workbook "Проверка на графика": title, the
// source line, the header row and one row per finding, accepted findings in
// grey. False, with the reason in *error, when the file cannot be written.
[[nodiscard]] bool writeXlsx(const Report &report, const QString &path, QString *error = nullptr);

} // namespace seq
