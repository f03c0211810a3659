#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Workbook packages for tests: XML parts written as strings, zipped with Qt's
// own ZIP writer (an outside writer for the package readers under test).
namespace xlsxpaket {

using Chasti = QList<QPair<QString, QByteArray>>;

// A ZIP package of the given parts, in order, deflated.
[[nodiscard]] QByteArray paket(const Chasti &chasti);

// The namespaces of a SpreadsheetML root element (main and relationships).
[[nodiscard]] QByteArray ns();

// The usual parts of a workbook: "xl/workbook.xml" naming one sheet per entry
// of `listove` (name, sheet XML inside <sheetData>), its relationships, the
// sheets as xl/worksheets/sheetN.xml, and the shared strings and styles
// when given (the inner XML of <sst> and <styleSheet>). `workbookExtra` goes
// inside <workbook> before <sheets> (workbookPr, bookViews).
[[nodiscard]] Chasti kniga(const QList<QPair<QString, QString>> &listove, const QString &nizove = {},
                           const QString &stilove = {}, const QString &workbookExtra = {});

// Writes `bytes` to `path`; false when that fails.
[[nodiscard]] bool zapishi(const QString &path, const QByteArray &bytes);

} // namespace xlsxpaket
