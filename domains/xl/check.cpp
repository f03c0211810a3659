/*
 * Checks a workbook before it is used and sorts what it finds into errors and warnings, worded for
 * the reader. The entry point runs the structural check first and goes on to the formulas only
 * when no error has been collected so far. The formula pass lays the book over its base, if it has
 * one, and lets one shared evaluator compute the book's own formula cells. The findings gather in
 * a single CheckResult, which also carries counts of formulas, error results and uncomputed cells.
 */
#include "domains/xl/check.h"

#include "domains/xl/calc.h"
#include "domains/xl/computed.h"
#include "domains/xl/refs.h"

#include <algorithm>

namespace xl {

namespace {

// These limits keep the messages short: they bound the cells named in a message, not the cells
// checked. A formula is quoted up to its first 80 characters.
constexpr int kMaxListed = 15;
constexpr int kMaxCycles = 10;
constexpr int kMaxReplaced = 12;
constexpr int kFormulaShown = 80;

// One of the four kinds of layout is enough. Asked only for a book over a base, where a layout is
// an error.
bool hasLayout(const Sheet &s)
{
    return !s.widths.isEmpty() || !s.merges.isEmpty() || !s.freeze.isEmpty() || !s.styles.isEmpty();
}

// Needs no evaluation. The base may be null even when the book names one, so it is tested before
// use.
void checkStructure(const Workbook &book, const BookData *base, CheckResult *r)
{
    const bool overBase = !book.base.isEmpty();
    for (int i = 0; i < book.sheets.size(); ++i) {
        const Sheet &s = book.sheets.at(i);
        QString reason;
        if (!validSheetName(s.name, &reason))
            r->errors << reason + QLatin1Char('.');
        // Compares only with earlier sheets and stops at the first match, so a repeated name is
        // reported once per repetition: three sheets of one name give two messages.
        for (int j = 0; j < i; ++j) {
            if (book.sheets.at(j).name.compare(s.name, Qt::CaseInsensitive) == 0) {
                r->errors << QStringLiteral("Листът „%1“ е два пъти.").arg(s.name);
                break;
            }
        }
        if (!overBase) {
            if (!s.cleared.isEmpty())
                r->errors << QStringLiteral("Лист „%1“: „Изчистени“ важи само за книга върху основа.").arg(s.name);
            // An empty sheet is only a warning, and this test must come first because firstKey()
            // needs a non-empty map. The row is the high part of the key, so the smallest key
            // belongs to the topmost row.
            if (s.cells.isEmpty())
                r->warnings << QStringLiteral("Лист „%1“ е празен.").arg(s.name);
            else if (keyRow(s.cells.firstKey()) == 1)
                r->errors << QStringLiteral("Лист „%1“: ред 1 е за бележката за ИИ, която програмата слага — "
                                            "започни от ред 2.")
                                 .arg(s.name);
        } else {
            const bool inBase = base && base->sheetIndex(s.name) >= 0;
            if (hasLayout(s)) {
                r->errors << (inBase ? QStringLiteral("Лист „%1“: оформлението (ширини, сливания, стилове, "
                                                      "замразяване) остава от основата — в книга върху основа се "
                                                      "задават само клетки.")
                                     : QStringLiteral("Лист „%1“: нов лист в книга върху основа е без оформление — "
                                                      "задават се само клетки."))
                                 .arg(s.name);
            }
            if (base && !inBase)
                r->warnings << QStringLiteral("Лист „%1“ го няма в основата — добавя се като нов, без оформление.")
                                   .arg(s.name);
        }
        for (const QString &m : s.merges) {
            int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
            // A merge needs at least two cells, so B2:B2 is refused, as is a range whose first row
            // comes back as 0. The cleared ranges below have neither restriction.
            if (!parseRange(m, &r1, &c1, &r2, &c2) || r1 == 0 || (r1 == r2 && c1 == c2))
                r->errors << QStringLiteral("Лист „%1“: „%2“ не е обхват за сливане.").arg(s.name, m);
        }
        for (const QString &c : s.cleared) {
            int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
            if (!parseRange(c, &r1, &c1, &r2, &c2))
                r->errors << QStringLiteral("Лист „%1“: „%2“ не е обхват.").arg(s.name, c);
        }
        int row = 0, col = 0;
        if (!s.freeze.isEmpty() && !parseCellRef(s.freeze, &row, &col))
            r->errors << QStringLiteral("Лист „%1“: „Замразени“ е клетка (A4 — редовете над нея и колоните вляво "
                                        "остават на място).")
                             .arg(s.name);
    }
}

// Evaluates formulas, so it runs after the structural check has passed. Expects the counts in r to
// start at zero.
void checkFormulas(const Workbook &book, const BookData *base, CheckResult *r)
{
    const bool overBase = !book.base.isEmpty();
    Computed view(&book, overBase ? base : nullptr);
    // One evaluator serves the whole pass: its memo spares recomputing shared cells, and its lists
    // of skipped cells and unknown functions fill up during the loop and are read after it.
    Calc calc(&view);
    // With a single sheet and no base a label is just "B4"; otherwise the sheet name goes before
    // it, with "!" between them.
    const bool qualified = overBase || book.sheets.size() >= 2;
    QStringList syntax, references, cycles, errorResults, replaced;
    int syntaxCount = 0;
    int errorResultCount = 0;
    for (int i = 0; i < view.sheetCount(); ++i) {
        // Sheets that come only from the base have no own sheet here, so the formulas stored in
        // them are not checked for themselves.
        const Sheet *own = view.ownSheet(i);
        if (!own)
            continue;
        const BookSheet *baseSheet = view.baseSheets.at(i);
        for (auto it = own->cells.cbegin(); it != own->cells.cend(); ++it) {
            const int row = keyRow(it.key());
            const int col = keyCol(it.key());
            const TCell &c = it.value();
            const QString label = qualified ? own->name + QLatin1Char('!') + cellName(row, col) : cellName(row, col);
            if (baseSheet && c.kind != TCell::Formula && replaced.size() < kMaxReplaced) {
                // Base and own cells use the same key, row and column packed together, so the own
                // key finds the base cell directly.
                const auto b = baseSheet->cells.constFind(it.key());
                if (b != baseSheet->cells.constEnd() && !b->formula.isEmpty())
                    replaced << label;
            }
            if (c.kind != TCell::Formula)
                continue;
            // Counted before the syntax check, so the total includes malformed formulas, while the
            // error and uncomputed counts leave them out.
            ++r->formulas;
            const QString shown = c.text.left(kFormulaShown);
            const QString why = Calc::syntaxError(c.text);
            if (!why.isEmpty()) {
                if (syntax.size() < kMaxListed)
                    syntax << QStringLiteral("%1 „=%2“ — %3").arg(label, shown, why);
                // The count goes on after the list is full: with 20 malformed formulas the message
                // says 20 and quotes 15.
                ++syntaxCount;
                continue;
            }
            // Asked by cell and not by formula text, so that the cell is marked as in progress: a
            // formula that leads back to itself then meets its own mark and gets #CIRC!. The index
            // i fits because the evaluator reads from this same view.
            const Value v = calc.value(i, row, col);
            if (v.kind == Value::Error) {
                ++r->errorFormulas;
                if (v.text == QLatin1String("#CIRC!")) {
                    if (cycles.size() < kMaxCycles)
                        cycles << label;
                } else if (v.text == QLatin1String("#REF!") || v.text == QLatin1String("#SYNTAX!")) {
                    if (references.size() < kMaxListed)
                        references << QStringLiteral("%1 „=%2“").arg(label, shown);
                } else {
                    if (errorResults.size() < kMaxListed)
                        errorResults << QStringLiteral("%1 = %2").arg(label, v.text);
                    ++errorResultCount;
                }
            } else if (v.kind == Value::NotComputed) {
                ++r->uncomputed;
            }
        }
    }
    const QString sep = QStringLiteral("; ");
    if (syntaxCount > 0)
        r->errors << QStringLiteral("Формули с грешка в записа (%1): %2").arg(syntaxCount).arg(syntax.join(sep));
    if (!references.isEmpty())
        r->errors << QStringLiteral("Формули с препратка към лист или клетка, които ги няма: %1").arg(references.join(sep));
    if (!cycles.isEmpty())
        r->errors << QStringLiteral("Кръгови препратки (формулата зависи от себе си): %1")
                         .arg(cycles.join(QStringLiteral(", ")));
    if (errorResultCount > 0)
        r->warnings << QStringLiteral("Формули с резултат грешка (%1): %2 — провери данните им.")
                           .arg(errorResultCount)
                           .arg(errorResults.join(sep));
    if (r->uncomputed > 0) {
        // Sorted, so that the message reads the same on every run.
        QStringList names(calc.unknownFunctions.cbegin(), calc.unknownFunctions.cend());
        std::sort(names.begin(), names.end());
        const QString functions =
            names.isEmpty() ? QString() : QStringLiteral(" (функции: %1)").arg(names.join(QStringLiteral(", ")));
        r->warnings << QStringLiteral("%1 формули програмата не смята%2 — Excel ще ги изчисли при отваряне; в "
                                      "прегледа стойността им е „?“.")
                           .arg(r->uncomputed)
                           .arg(functions);
    }
    if (!calc.skipped.isEmpty())
        r->warnings << QStringLiteral("Сборовете прескачат клетки с ТЕКСТ, който изглежда като число: %1 — ако са "
                                      "числа, подай ги като числа, не като текст.")
                           .arg(calc.skipped.join(QStringLiteral(", ")));
    if (!replaced.isEmpty())
        r->warnings << QStringLiteral("Заменяш формули от основата със стойности: %1.")
                           .arg(replaced.join(QStringLiteral(", ")));
}

} // namespace

CheckResult check(const Workbook &book, const BookData *base, const QString &baseMessage)
{
    CheckResult r;
    r.errors = book.errors;
    // The message about the base counts only when the book names one.
    if (!book.base.isEmpty() && !baseMessage.isEmpty())
        r.errors << baseMessage;
    if (book.sheets.isEmpty()) {
        r.errors << QStringLiteral("Таблицата няма листове.");
        return r;
    }
    const int cells = book.cellCount();
    if (cells > kMaxBookCellsChecked)
        r.errors << QStringLiteral("Таблицата е с %1 клетки — над ограничението от %2.")
                        .arg(cells)
                        .arg(kMaxBookCellsChecked);
    checkStructure(book, base, &r);
    // Errors from reading the book, from its base and from the cell limit stop here too, so an
    // oversized book is never evaluated. Warnings do not stop the check.
    if (!r.errors.isEmpty())
        return r;
    checkFormulas(book, base, &r);
    return r;
}

} // namespace xl
