/*
 * Turns a template row into an entry with its parsed query, and settles what can be known before
 * evaluation: rounding, and the finished result of a manual row. The text fields of the result
 * have to be filled before the settings are applied, because the default number of decimals
 * depends on the unit.
 */
#include "domains/kol/ks/calculator.h"

#include "domains/kol/ks/numbers.h"

namespace kol::ks {

Calculator::Entry Calculator::entryFor(const TemplateRow *row)
{
    Entry e;
    e.row = row;
    e.code = row->code.trimmed();
    e.query = row->query.trimmed();
    if (!e.query.isEmpty())
        e.parsedOk = parseQuery(e.query, &e.parsed, &e.parseError, &e.parseErrorPos);
    return e;
}

RowResult Calculator::startResult(const Entry &entry)
{
    RowResult r;
    r.code = entry.code;
    r.query = entry.query;
    if (entry.row) {
        r.name = entry.row->name.trimmed();
        r.unit = entry.row->unit.trimmed();
        r.note = entry.row->note;
    }
    return r;
}

bool Calculator::applyRowSettings(const Entry &entry, RowResult *result)
{
    if (!entry.parsedOk) {
        result->kind = RowKind::None;
        if (!entry.query.isEmpty())
            result->error = entry.parseError;
        return false;
    }
    const ParsedQuery &q = entry.parsed;
    const bool rowUp = entry.row && entry.row->up;
    // A negative number of decimals means not set. Decimals and direction come from the same
    // source: a query asking for 1 decimal without rounding up overrides a row with 2 decimals and
    // up, and 12.31 becomes 12.3.
    if (q.decimals >= 0) {
        result->decimals = q.decimals;
        result->up = q.up;
    } else if (entry.row && entry.row->decimals >= 0) {
        result->decimals = entry.row->decimals;
        result->up = rowUp;
    } else {
        result->decimals = defaultDecimals(result->unit);
        result->up = rowUp;
    }
    switch (q.mode) {
    case QueryMode::Manual:
        result->kind = RowKind::Manual;
        result->unrounded = q.manualValue;
        // Needs the decimals chosen above; the exact number stays in unrounded.
        result->quantity = roundQuantity(q.manualValue, result->decimals, result->up);
        result->hasQuantity = true;
        result->manualNote = q.manualNote;
        return false;
    case QueryMode::ByBill:
        result->kind = RowKind::ByBill;
        return false;
    case QueryMode::Expression:
        break;
    }
    result->kind = RowKind::Expression;
    return true;
}

double Calculator::roundQuantity(double value, int decimals, bool up)
{
    return up ? excelRoundUp(value, decimals) : excelRound(value, decimals);
}

} // namespace kol::ks
