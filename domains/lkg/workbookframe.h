#pragma once
#include "domains/an/book.h"
#include "domains/an/export.h"
#include "domains/dg/diagrams.h"
#include "domains/lkg/plan.h"
#include "formats/xlsxbook.h"

#include <QString>

// What the sheets of the schedule workbook share: the sheet names, the
// heading and day-scale rows, sheet-qualified references, a style builder
// and the figures of the daily workforce. Rows here are those written; the
// notice that XlsxBook::save puts into row 1 moves everything one row down.
namespace lkg::workbook {

// The sheets, in workbook order; a sheet's index is its place here.
enum Sheet : int { Linear = 0, Workforce, Machinery, Materials, Payments, Summary, SheetCount };

// The name of a sheet, as formulas and chart series of the others quote it.
[[nodiscard]] const QString &sheetName(Sheet sheet);

// The sheet name quoted for a reference, "!", and the reference unchanged.
[[nodiscard]] QString sheetRef(const QString &sheet, const QString &ref);

// Rows 1 to 3: the title, "Обект: …" and, when not empty, the note merged
// over columns 1 to `width`.
void sheetHeading(XlsxBook &x, int sheet, const QString &title, const QString &object, const QString &note,
                  int width);

// Rows 5 to 7 over the day columns from `firstColumn`: 30-day blocks, ten-day
// blocks and the days themselves, with the day columns' width.
void dayScale(XlsxBook &x, int sheet, int firstColumn, int days, double width);

constexpr int kLeft = 1;
constexpr int kCentre = 2;

// Builds a style field by field; unnamed fields keep XlsxStyle's defaults.
struct Style
{
    XlsxStyle s;
    Style &bold(bool on = true) { s.bold = on; return *this; }
    Style &italic(bool on = true) { s.italic = on; return *this; }
    Style &size(double v) { s.size = v; return *this; }
    Style &color(const QString &v) { s.color = v; return *this; }
    Style &fill(const QString &v) { s.fill = v; return *this; }
    Style &format(const char *v) { s.numFmt = QLatin1String(v); return *this; }
    Style &align(int v) { s.align = v; return *this; }
    Style &wrap() { s.wrap = true; return *this; }
    Style &border() { s.border = true; return *this; }
    Style &rotation(int v) { s.rotation = v; return *this; }
    Style &top(const QString &v) { s.topBorder = v; return *this; }
    operator XlsxStyle() const { return s; }
};

// The daily workforce as the workbook's own formulas give it: over the days
// 1 … days of the diagrams, from the daily totals.
struct Figures
{
    double sum = 0;       // Σ workers over the days
    int peak = 0;         // R_max
    double average = 0;   // R_ср = Σ / days
    int daysAbove = 0;    // days with more workers than R_ср
    int daysWorked = 0;   // days with workers
    double k1 = 0;        // R_ср / R_max
    double k2 = 0;        // days above R_ср / days
    double k1Classic = 0; // R_max / R_ср
    double k2Classic = 0; // days above R_ср / days with workers
    int height = 1;       // histogram levels: R_max, at least 1
    int averageLevel = 1; // the level of the red line: R_ср rounded, at least 1
};

[[nodiscard]] Figures figures(const dg::Diagrams &d);

// A value of a per-day list; a day beyond the list reads as 0.
template<typename T>
[[nodiscard]] T dayValue(const QList<T> &list, int day)
{
    return day >= 0 && day < list.size() ? list.at(day) : T(0);
}

// One export in progress: its inputs, the book being built and the
// figures every sheet reads.
struct Context
{
    const Plan &plan;
    const dg::Diagrams &diagrams;
    const an::BookIndex *book; // null without analyses
    const an::ExportInfo &info;
    QString object;
    int days = 1; // T: the day columns of every sheet
    Figures figures;
    QStringList dayLetters; // column letters by column number, past the last trade column
    XlsxBook x;

    [[nodiscard]] const QString &col(int column) const { return dayLetters.at(column); }
};

// The six sheets, in workbook order; each fills its sheet of ctx.x.
void linearSheet(Context &ctx);
void workforceSheet(Context &ctx);
void machinerySheet(Context &ctx);
void materialsSheet(Context &ctx);
void paymentsSheet(Context &ctx);
void summarySheet(Context &ctx);

} // namespace lkg::workbook
