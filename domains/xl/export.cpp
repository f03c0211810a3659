// The export of an own workbook: a new book through the workbook writer, or
// a copy of its base with only the workbook's cells changed.
#include "domains/xl/book.h"
#include "domains/xl/calc.h"
#include "domains/xl/check.h"
#include "domains/xl/computed.h"
#include "domains/xl/refs.h"
#include "domains/xl/stored.h"
#include "formats/ainotice.h"
#include "formats/xf.h"
#include "formats/xlsxbook.h"

#include <QSet>

#include <algorithm>

namespace xl {

namespace {

// Styling of the empty cells of one style range stops at this many cells.
constexpr qint64 kMaxStyledEmptyCells = 20000;

// Carries a workbook style over to the form the writer takes. A size of 0 or less counts as not
// given and becomes 10. An alignment word other than the three below leaves the writer's default
// in place.
XlsxStyle toXlsx(const Style &s)
{
    XlsxStyle x;
    x.bold = s.bold;
    x.italic = s.italic;
    x.size = s.size > 0 ? s.size : 10;
    x.color = s.color;
    x.fill = s.fill;
    x.numFmt = s.format;
    if (s.align == QStringLiteral("ляво"))
        x.align = 1;
    else if (s.align == QStringLiteral("център"))
        x.align = 2;
    else if (s.align == QStringLiteral("дясно"))
        x.align = 3;
    x.wrap = s.wrap;
    x.border = s.border;
    return x;
}

// The number a formula's cell caches: a number or a truth value as it is,
// anything else (an error, a value not computed) 0; Excel computes the file
// again on opening.
double cachedNumber(const Value &v)
{
    return v.kind == Value::Number || v.kind == Value::Bool ? v.number : 0;
}

// Builds the edit that stores a formula together with its computed result. A text result goes into
// resultText with textResult set, and the number beside it is then 0.
xf::Edit formulaEdit(int row, int col, const QString &formula, const Value &v)
{
    xf::Edit e;
    e.row = row;
    e.col = col;
    e.kind = 1;
    // The file names newer functions with the format's prefixes, CONCAT as _xlfn.CONCAT;
    // Parser::call takes them off again.
    e.text = withFilePrefixes(formula);
    e.number = cachedNumber(v);
    if (v.kind == Value::Text) {
        e.textResult = true;
        e.resultText = v.text;
    }
    return e;
}

// Fills each sheet in two passes: the style ranges dress the empty cells, then the cells with
// content are written with their own style. Workbook rows count from 1 but columns from 0, hence
// the + 1 on columns only.
bool writeNewBook(const Workbook &book, const QString &outPath, QString *error)
{
    Computed view(&book, nullptr);
    Calc calc(&view);
    XlsxBook out;
    out.notice = false;
    XlsxStyle notice;
    notice.bold = true;
    notice.size = 10;
    notice.color = QStringLiteral("C00000");
    for (int i = 0; i < view.sheetCount(); ++i) {
        const Sheet &s = *view.ownSheet(i);
        const int x = out.addSheet(s.name);
        out.setString(x, 1, 1, ainotice::text(), notice);
        for (auto w = s.widths.cbegin(); w != s.widths.cend(); ++w)
            out.setWidth(x, w.key() + 1, w.value());
        for (const QString &m : s.merges) {
            int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
            if (parseRange(m, &r1, &c1, &r2, &c2))
                out.merge(x, r1, c1 + 1, r2, c2 + 1);
        }
        int frow = 0, fcol = 0;
        if (parseCellRef(s.freeze, &frow, &fcol))
            out.freeze(x, frow, fcol + 1);
        for (const Style &st : s.styles) {
            // On an empty cell only a fill or a border can be seen. The other styles matter to
            // cells with content, which the last loop handles.
            if (st.fill.isEmpty() && !st.border)
                continue;
            int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
            if (!parseRange(st.range, &r1, &c1, &r2, &c2))
                continue;
            // Row 0 marks a range that gives no rows. It runs from row 2, below the notice in row
            // 1, to the last row of the sheet: 2 to 40 when lastRow() is 40, and row 2 alone when
            // the sheet ends sooner.
            if (r1 == 0) {
                r1 = 2;
                r2 = std::max(s.lastRow(), 2);
            }
            // A range over the limit is skipped whole, not cut short: 5000 rows by 4 columns make
            // exactly 20000 and pass, one more row does not. The product is taken in 64 bits so
            // that a huge range cannot overflow it.
            if (r1 > r2 || c1 > c2 || qint64(r2 - r1 + 1) * (c2 - c1 + 1) > kMaxStyledEmptyCells)
                continue;
            for (int r = r1; r <= r2; ++r) {
                for (int c = c1; c <= c2; ++c) {
                    // The style is asked for by cell and not taken from st, so where ranges
                    // overlap the cell looks the same whichever of them reaches it.
                    if (!s.cells.contains(cellKey(r, c)))
                        out.setStyle(x, r, c + 1, toXlsx(view.styleAt(i, r, c)));
                }
            }
        }
        for (auto it = s.cells.cbegin(); it != s.cells.cend(); ++it) {
            const int row = keyRow(it.key());
            const int col = keyCol(it.key());
            const XlsxStyle style = toXlsx(view.styleAt(i, row, col));
            const TCell &c = it.value();
            switch (c.kind) {
            case TCell::Text:
                out.setString(x, row, col + 1, c.text, style);
                break;
            case TCell::Number:
                out.setNumber(x, row, col + 1, c.number, style);
                break;
            case TCell::Formula: {
                const Value v = calc.value(i, row, col);
                if (v.kind == Value::Text)
                    out.setFormulaText(x, row, col + 1, withFilePrefixes(c.text), v.text, style);
                else
                    out.setFormula(x, row, col + 1, withFilePrefixes(c.text), cachedNumber(v), style);
                break;
            }
            }
        }
    }
    return out.save(outPath, error);
}

// Gathers the edits of sheet i in three steps: base cells to clear, the workbook's own cells, and
// base formulas that lose their shared anchor. The first two steps record their cells in edited,
// which the third relies on. The sheet must have an own part, as writeCopy ensures.
QList<xf::Edit> copyEdits(const Computed &view, Calc &calc, int i)
{
    const Sheet &own = *view.ownSheet(i);
    const BookSheet *base = view.baseSheets.at(i);
    QList<xf::Edit> edits;
    QSet<quint64> edited;
    if (base && !view.clearedAreas.at(i).isEmpty()) {
        QList<quint64> keys;
        for (auto it = base->cells.cbegin(); it != base->cells.cend(); ++it) {
            // A cell that the workbook fills again is left to the next loop, so it does not get
            // two edits.
            if (view.cleared(i, keyRow(it.key()), keyCol(it.key())) && !own.cells.contains(it.key()))
                keys << it.key();
        }
        // Sorting makes the order of the edits independent of how the container iterates.
        std::sort(keys.begin(), keys.end());
        for (const quint64 k : std::as_const(keys)) {
            xf::Edit e;
            e.row = keyRow(k);
            e.col = keyCol(k);
            e.kind = 3;
            edits << e;
            edited.insert(k);
        }
    }
    for (auto it = own.cells.cbegin(); it != own.cells.cend(); ++it) {
        const int row = keyRow(it.key());
        const int col = keyCol(it.key());
        const TCell &c = it.value();
        if (c.kind == TCell::Formula) {
            edits << formulaEdit(row, col, c.text, calc.value(i, row, col));
        } else {
            xf::Edit e;
            e.row = row;
            e.col = col;
            e.kind = c.kind == TCell::Number ? 0 : 2;
            e.number = c.kind == TCell::Number ? c.number : 0;
            e.text = c.kind == TCell::Text ? c.text : QString();
            edits << e;
        }
        edited.insert(it.key());
    }
    if (!base)
        return edits;
    // A shared formula whose anchor was changed leaves its followers without
    // their formula: each one untouched gets its own formula text.
    QSet<QString> broken;
    // Say the anchor B2 of a group over B2:B10 was edited. The group is then broken, and those of
    // B3 to B10 that have no edit yet are collected below to be written out one by one.
    for (auto a = base->sharedAnchor.cbegin(); a != base->sharedAnchor.cend(); ++a) {
        if (edited.contains(a.value()))
            broken.insert(a.key());
    }
    if (broken.isEmpty())
        return edits;
    QList<quint64> members;
    for (auto g = base->sharedGroup.cbegin(); g != base->sharedGroup.cend(); ++g) {
        if (broken.contains(g.value()) && !edited.contains(g.key()))
            members << g.key();
    }
    std::sort(members.begin(), members.end());
    for (const quint64 k : std::as_const(members)) {
        const auto cell = base->cells.constFind(k);
        if (cell == base->cells.constEnd() || cell->formula.isEmpty())
            continue;
        // The value is computed over the changed book, so the stored result agrees with the new
        // cells and not with the base's old ones.
        edits << formulaEdit(keyRow(k), keyCol(k), cell->formula, calc.value(i, keyRow(k), keyCol(k)));
    }
    return edits;
}

// Lays the workbook over its base and hands over edits only for sheets the workbook has a part in.
bool writeCopy(const Stored &stored, const BookData &base, const QString &outPath, QString *error)
{
    Computed view(&stored.book, &base);
    Calc calc(&view);
    QList<xf::SheetEdits> sheets;
    for (int i = 0; i < view.sheetCount(); ++i) {
        if (!view.ownSheet(i))
            continue;
        // The base's own spelling of the sheet name: the copy finds its
        // sheets by their exact names, and the own sheet may differ in case.
        sheets.append({view.names.at(i), copyEdits(view, calc, i)});
    }
    return xf::fill(stored.basePath, outPath, sheets, error, true);
}

} // namespace

// Reads the base if one is named, checks the workbook, and only then writes, so a failed check
// leaves outPath untouched. The error pointer must not be null; note may be, and it is set only
// after a copy of a base succeeds.
bool exportBook(const Stored &stored, const QString &outPath, QString *error, QString *note)
{
    const bool overBase = !stored.book.base.isEmpty();
    BookData base;
    if (overBase) {
        // A base is named but has no path. A reason recorded earlier is more exact than the
        // general message, so it wins.
        if (stored.basePath.isEmpty()) {
            *error = !stored.baseError.isEmpty()
                ? stored.baseError
                : QStringLiteral("Основата „%1“ не е сред входящите документи на обекта.").arg(stored.book.base);
            return false;
        }
        base = readBook(stored.basePath);
        if (!base.ok) {
            *error = QStringLiteral("Основата „%1“ не се чете: %2").arg(stored.book.base, base.error);
            return false;
        }
    }
    const CheckResult checked = check(stored.book, overBase ? &base : nullptr, stored.baseError);
    if (!checked.errors.isEmpty()) {
        *error = QStringLiteral("Таблицата е с грешки: %1").arg(checked.errors.first());
        return false;
    }
    if (!overBase)
        return writeNewBook(stored.book, outPath, error);
    if (!writeCopy(stored, base, outPath, error))
        return false;
    if (note)
        *note = QStringLiteral("копие на „%1“ с промените").arg(stored.book.base);
    return true;
}

} // namespace xl
