#pragma once
// The own workbook laid over its base workbook, sheet by sheet and cell by
// cell, as one cell source for the evaluator; the base cells the own sheets
// clear and the own styles that apply to a cell.
#include "domains/xl/book.h"
#include "domains/xl/calc.h"
#include "domains/xl/workbook.h"

#include <QList>
#include <QStringList>

namespace xl {

class Computed : public Source
{
public:
    struct Area
    {
        int row1 = 0; // 0 for whole columns
        int col1 = 0;
        int row2 = 0;
        int col2 = 0;

        [[nodiscard]] bool contains(int row, int col) const
        {
            return col >= col1 && col <= col2 && (row1 == 0 || (row >= row1 && row <= row2));
        }
    };
    struct StyleArea
    {
        Area area;
        Style style;
    };

    // Both must outlive the view; the base may be null.
    Computed(const Workbook *book, const BookData *base);

    const Workbook *book;
    bool hasBase = false;
    QStringList names;                  // by combined index
    QList<int> ownIndex;                // -1: only in the base
    QList<const BookSheet *> baseSheets; // null: only in the own workbook
    QList<QList<StyleArea>> styleAreas;
    QList<QList<Area>> clearedAreas;

    int sheetCount() const override { return int(names.size()); }
    int sheetIndex(const QString &name) const override;
    bool cell(int sheet, int row, int col, CellView *out) const override;
    void extent(int sheet, int *rows, int *cols) const override;

    // The own sheet declares the cell cleared.
    [[nodiscard]] bool cleared(int sheet, int row, int col) const;
    // The own styles covering the cell, merged: flags ORed, the other
    // attributes from the last style that sets them.
    [[nodiscard]] Style styleAt(int sheet, int row, int col) const;

    // The own sheet of a combined sheet; null when there is none.
    [[nodiscard]] const Sheet *ownSheet(int sheet) const;
};

} // namespace xl
