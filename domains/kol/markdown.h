#pragma once
// Markdown pipe tables shared by the order's table documents, and the table
// of calibrated drawing sheets ("## Листове") that every quantity book holds.
#include <QList>
#include <QString>
#include <QStringList>

namespace kol {

namespace md {

// The cells of a table line: outer pipes dropped, split at every "|", trimmed.
QStringList cells(const QString &line);
// A separator line such as "|---|:---:|".
bool isSeparator(const QString &line);
// The first header cell that starts with the name (ignoring case); -1 if none.
int colIndex(const QStringList &header, const QString &name);
// The cell at the index, empty outside the row.
QString cell(const QStringList &cells, int index);
// Safe for a cell: "|" becomes "/", a line feed a space, then trimmed.
QString clean(const QString &text);
QString row(const QStringList &cells);
QString separator(int n);

} // namespace md

// One calibrated drawing sheet: an id of its book's letter tied to a page of
// an attached PDF, with the page's scale and metres per PDF point.
struct Sheet
{
    QString id;
    QString file;
    int page = 1;
    QString drawing;
    int scale = 0;       // N of 1:N, 0 when not set
    double mpp = 0;      // metres per point, 0 when not calibrated
    QString calibration;
    int rotation = 0;    // only the water and sewer sheets keep one
};

// One sheet read from a row by the header's names.
Sheet parseSheetRow(const QStringList &header, const QStringList &cells);
// The lines of the sheet section, heading and closing empty line included.
QStringList sheetTable(const QList<Sheet> &sheets);

} // namespace kol
