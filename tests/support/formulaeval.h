#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// A small spreadsheet evaluator for the formulas our exporters write, used to
// check that every formula's cached value is what the formula recalculates
// to. It knows cell and range references (also on other sheets and whole
// columns), + - * /, comparisons and & (over ranges item by item, as inside
// SUMPRODUCT), string literals, TRUE/FALSE, and the functions SUM,
// SUBTOTAL(9/109, …), ROUND, ROUNDUP, IF, AND, MAX, IFERROR, VLOOKUP (exact),
// SUMPRODUCT and COUNTIF.
// Anything else is reported as an error value, so a new function in an
// exporter shows up as a mismatch rather than passing silently.
namespace formulaeval {

struct Cell
{
    QString formula;    // without the leading "="; empty for a constant
    QString cached;     // the <v> (or inline string) as written
    bool hasCached = false;
    bool isText = false; // t="str", t="inlineStr" or t="s"
};

struct Sheet
{
    QString name;
    QHash<QString, Cell> cells; // by reference without "$", e.g. "B12"
};

struct Workbook
{
    QList<Sheet> sheets;
    [[nodiscard]] const Sheet *sheet(const QString &name) const;
};

// Reads the canonical text of a package as golden files hold it (each part
// under a line "=== NAME"): the sheets named by xl/workbook.xml, or, without
// it, each worksheet part under its part name. Inline and shared strings.
[[nodiscard]] Workbook fromGolden(const QByteArray &text);

// One formula whose recalculated value differs from its cached one:
// "Sheet!B12: ROUND(D12*F12,2) = 1.5, cached 1.49".
[[nodiscard]] QStringList mismatches(const Workbook &book);

// Number of formula cells in the book (so a test can see it walked some).
[[nodiscard]] int formulaCount(const Workbook &book);

// Recalculates one formula on the given sheet: the number or text it gives,
// or a text starting with "#" for an error.
[[nodiscard]] QString evaluate(const Workbook &book, const QString &sheet, const QString &formula);

} // namespace formulaeval
