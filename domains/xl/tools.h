#pragma once
// The agent's workbook tools: reading an Excel file or an own workbook cell
// by cell, writing an own workbook, and checking one; with the pieces they
// share (the cell source over a read file, the range dump, the schema
// builders, the sheet summary and the issue list).
#include "agent/tools/tool.h"
#include "domains/xl/book.h"
#include "domains/xl/calc.h"
#include "domains/xl/check.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>

class ToolTable;

namespace xl {

class Computed;
struct Stored;

// An evaluator's cell source over a workbook read from a file; the book
// data must outlive it.
class FileSource : public Source
{
public:
    explicit FileSource(const BookData *data) : m_data(data) {}

    int sheetCount() const override;
    int sheetIndex(const QString &name) const override;
    bool cell(int sheet, int row, int col, CellView *out) const override;
    void extent(int sheet, int *rows, int *cols) const override;

private:
    const BookData *m_data;
};

// The text of one value for the range dump: (row, column, value).
using ValueText = std::function<QString(int, int, const Value &)>;

inline constexpr int kDumpLimit = 14000;

// Appends the lines "row: A=value | B=value {=formula}" of the non-empty
// cells of the rectangle (rows 1-based, columns 0-based, inclusive) while
// the output stays within kDumpLimit (a first line always goes); returns the
// last row covered.
int dumpRange(Source *source, Calc *calc, int sheet, int row1, int col1, int row2, int col2, bool formulas,
              const ValueText &valueText, QString *out);
// Line feeds as "⏎"; longer than `limit` cut with "…".
[[nodiscard]] QString clipText(const QString &text, int limit);

[[nodiscard]] QJsonObject objectSchema(const QJsonObject &properties, const QJsonArray &required = {});
[[nodiscard]] QJsonObject stringProperty(const QString &description = QString());

// One phrase per sheet of the view, joined with "; ".
[[nodiscard]] QString sheetsSummary(const Stored &stored, const Computed &view);
// The errors and warnings as a text block; empty when there are none.
[[nodiscard]] QString issuesText(const CheckResult &result);

// The functions a written formula may not call, since Excel runs them when
// the exported file is opened; the first one the formula calls, or empty.
[[nodiscard]] QString outwardFunction(const QString &formula);

// Adds read_excel, write_workbook and check_workbook to the tool table.
void addToolRows(ToolTable &table);

} // namespace xl

// The workbook tools serve the skill section of general work.
class XlTool : public Tool
{
public:
    QString sections() const override;
};

// read_excel: an input or an attached folder's file, or an own workbook,
// as an overview of its sheets or the cells of a range.
class ReadExcelTool : public XlTool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

// write_workbook: creates, edits, restarts or deletes an own workbook.
class WriteWorkbookTool : public XlTool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString writesDocument(const QJsonObject &input, const ToolContext &context) const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

// check_workbook: the check of an own workbook and, for a sheet, its
// computed values; without errors the buttons that open and save it.
class CheckWorkbookTool : public XlTool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};
