#pragma once
#include "domains/xl/value.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace xl {

// One cell as a source shows it.
struct CellView
{
    Value value;           // the plain value, or a file's stored result of the formula
    QString formula;       // without the leading "="; empty for a plain cell
    bool hasCachedResult = false;
};

// Where the evaluator reads cells from.
class Source
{
public:
    virtual ~Source();
    virtual int sheetCount() const = 0;
    // -1 when there is no such sheet.
    virtual int sheetIndex(const QString &name) const = 0;
    // False when the sheet or the cell is absent.
    virtual bool cell(int sheet, int row, int col, CellView *out) const = 0;
    // The last used row and the number of used columns; 0 and 0 for no sheet.
    virtual void extent(int sheet, int *rows, int *cols) const = 0;
};

// No sheets and no cells; every sheet name is accepted (the syntax check).
class NoSource : public Source
{
public:
    int sheetCount() const override { return 0; }
    int sheetIndex(const QString &) const override { return 0; }
    bool cell(int, int, int, CellView *) const override { return false; }
    void extent(int, int *rows, int *cols) const override
    {
        *rows = 0;
        *cols = 0;
    }
};

// A value as a number: Empty 0, Number and Bool their number, a Text trimmed
// with "," read as "."; false for failures and unreadable texts (a text that
// does not convert sets the number to 0).
[[nodiscard]] bool toNumber(const Value &v, double *out);

// The evaluator of one request: memoised cell values, cycles, and a limit on
// the chain of formulas in progress.
class Calc
{
public:
    explicit Calc(Source *source);

    Source *source;
    QHash<quint64, Value> memo;
    QSet<quint64> inProgress;
    QSet<QString> unknownFunctions;
    QStringList skipped; // at most 12 cell names
    QSet<quint64> skippedCells;

    static constexpr int kMaxChain = 4000;
    static constexpr int kMaxSkipped = 12;
    static constexpr int kMaxFormulaLength = 8192;

    static quint64 key(int sheet, int row, int col)
    {
        return (quint64(sheet) << 44) + (quint64(row) << 20) + quint64(col);
    }

    [[nodiscard]] Value value(int sheet, int row, int col);
    // A formula as if it stood on the sheet, neither memoised nor in progress.
    [[nodiscard]] Value evaluate(const QString &formula, int sheet);
    // The first syntax error of a formula; empty when it is well formed.
    [[nodiscard]] static QString syntaxError(const QString &formula);
    void noteSkipped(int sheet, int row, int col);
    void noteUnsupported(const QString &name);

    // Units of recursion on the present thread and in the whole chain of
    // cells in progress; see calc.cpp.
    int stackUnits = 0;
    int chainUnits = 0;

private:
    Value runOnFreshStack(const QString &formula, int sheet);
};

} // namespace xl
