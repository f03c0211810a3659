/*
 * Lays the own workbook over its base and answers for both through one combined sheet index. The
 * constructor fixes that index: the base sheets come first, in their order, each paired with the
 * own sheet of its name, and then the own sheets that no base sheet matched. The five lists run
 * parallel over it, so they must grow together. A cell is looked up in the own sheet first, then
 * in the cleared areas, and only then in the base. Ranges are parsed once, during construction, so
 * later changes to the styles or cleared ranges of the workbook are not seen.
 */
#include "domains/xl/computed.h"

#include "domains/xl/refs.h"

namespace xl {

Computed::Computed(const Workbook *book, const BookData *base)
    : book(book)
    , hasBase(base != nullptr)
{
    // Marks the own sheets already paired with a base sheet, so that the second loop does not list
    // them twice.
    QList<bool> claimed(book->sheets.size(), false);
    if (base) {
        for (const BookSheet &s : base->sheets) {
            const int own = book->sheetIndex(s.name.trimmed());
            names << s.name;
            ownIndex << own;
            // Points into the sheet list of the base, so that list must not change while the view
            // is in use.
            baseSheets << &s;
            if (own >= 0)
                claimed[own] = true;
        }
    }
    for (int i = 0; i < book->sheets.size(); ++i) {
        if (claimed.at(i))
            continue;
        names << book->sheets.at(i).name;
        ownIndex << i;
        baseSheets << nullptr;
    }
    // Each combined sheet gets an entry, even an empty one, to keep the indexes aligned. A range
    // that does not parse is dropped silently.
    for (int i = 0; i < names.size(); ++i) {
        QList<StyleArea> styles;
        QList<Area> cleared;
        if (const Sheet *own = ownSheet(i)) {
            for (const Style &s : own->styles) {
                StyleArea a;
                if (parseRange(s.range, &a.area.row1, &a.area.col1, &a.area.row2, &a.area.col2)) {
                    a.style = s;
                    styles << a;
                }
            }
            for (const QString &range : own->cleared) {
                Area a;
                if (parseRange(range, &a.row1, &a.col1, &a.row2, &a.col2))
                    cleared << a;
            }
        }
        styleAreas << styles;
        clearedAreas << cleared;
    }
}

const Sheet *Computed::ownSheet(int sheet) const
{
    if (sheet < 0 || sheet >= ownIndex.size() || ownIndex.at(sheet) < 0)
        return nullptr;
    return &book->sheets.at(ownIndex.at(sheet));
}

int Computed::sheetIndex(const QString &name) const
{
    const QString wanted = name.trimmed();
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Returns false, leaving the output untouched, for a cell that neither workbook supplies.
bool Computed::cell(int sheet, int row, int col, CellView *out) const
{
    if (sheet < 0 || sheet >= names.size())
        return false;
    if (const Sheet *own = ownSheet(sheet)) {
        const auto it = own->cells.constFind(cellKey(row, col));
        if (it != own->cells.constEnd()) {
            const TCell &c = *it;
            out->hasCachedResult = false;
            out->formula.clear();
            switch (c.kind) {
            case TCell::Number:
                out->value = Value::num(c.number);
                break;
            case TCell::Text:
                out->value = Value::str(c.text);
                break;
            case TCell::Formula:
                // An own formula has no stored result: the value stays empty and the evaluator has
                // to compute it from the formula text.
                out->value = Value();
                out->formula = c.text;
                break;
            }
            return true;
        }
        // Reached only when the own sheet has no such cell, so a cell written inside a cleared
        // area still shows.
        if (cleared(sheet, row, col))
            return false;
    }
    if (const BookSheet *base = baseSheets.at(sheet)) {
        const auto it = base->cells.constFind(cellKey(row, col));
        if (it != base->cells.constEnd()) {
            out->value = it->value;
            out->formula = it->formula;
            out->hasCachedResult = !it->formula.isEmpty();
            return true;
        }
    }
    return false;
}

void Computed::extent(int sheet, int *rows, int *cols) const
{
    *rows = 0;
    *cols = 0;
    if (sheet < 0 || sheet >= names.size())
        return;
    // The larger of both sizes is taken for each direction. Cleared areas do not shrink it.
    if (const Sheet *own = ownSheet(sheet)) {
        *rows = own->lastRow();
        *cols = own->colCount();
    }
    if (const BookSheet *base = baseSheets.at(sheet)) {
        *rows = std::max(*rows, int(base->rows));
        *cols = std::max(*cols, int(base->cols));
    }
}

bool Computed::cleared(int sheet, int row, int col) const
{
    if (sheet < 0 || sheet >= clearedAreas.size())
        return false;
    for (const Area &a : clearedAreas.at(sheet)) {
        if (a.contains(row, col))
            return true;
    }
    return false;
}

Style Computed::styleAt(int sheet, int row, int col) const
{
    Style out;
    if (sheet < 0 || sheet >= styleAreas.size())
        return out;
    // The order of the styles matters. If A1:C3 sets bold and a fill and a later B2:B2 sets
    // another fill, B2 is bold with the second fill; a later style cannot switch a flag off.
    for (const StyleArea &a : styleAreas.at(sheet)) {
        if (!a.area.contains(row, col))
            continue;
        const Style &s = a.style;
        out.bold = out.bold || s.bold;
        out.italic = out.italic || s.italic;
        out.border = out.border || s.border;
        out.wrap = out.wrap || s.wrap;
        if (!s.fill.isEmpty())
            out.fill = s.fill;
        if (!s.color.isEmpty())
            out.color = s.color;
        if (!s.format.isEmpty())
            out.format = s.format;
        if (!s.align.isEmpty())
            out.align = s.align;
        if (s.size > 0)
            out.size = s.size;
    }
    return out;
}

} // namespace xl
