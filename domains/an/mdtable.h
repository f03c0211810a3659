#pragma once
#include <QString>
#include <QStringList>

// The Markdown table rows of the estimate documents.
namespace an::md {

// A row of dashes, with or without bars and alignment colons ("|---|:--|").
[[nodiscard]] bool isSeparator(const QString &line);
// The trimmed cells of a row: one outer bar on each side is dropped, "\|"
// stands for a bar inside a cell; a lone bar gives one empty cell.
[[nodiscard]] QStringList cells(const QString &row);
// A text for one cell: white space simplified, every bar written "\|".
[[nodiscard]] QString cell(const QString &text);

} // namespace an::md
