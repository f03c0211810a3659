// The workbook engine's formula parser and evaluator on any formula text:
// its syntax check, its value over a small workbook, and the same formula in
// a cell that others refer to (chains, cycles, ranges over its own sheet).
#include "domains/xl/calc.h"
#include "domains/xl/computed.h"
#include "domains/xl/workbook.h"
#include "fuzzinput.h"

#include <cstddef>
#include <cstdint>

namespace {

const xl::Workbook &book()
{
    static const xl::Workbook b = xl::parse(QStringLiteral(
        "# Таблица: Смета\n"
        "## Лист: Смета\n"
        "A1 | Изкоп | 12,5 | 3 | =B1*C1\n"
        "A2 | Насип | 1 234,5 | 'текст | =SUM(B1:B3)\n"
        "A3 | =Данни!A1 | =B5 | =D1/0 | =IF(B1>10;\"да\";\"не\")\n"
        "A4 | =A4+1 | =VLOOKUP(\"Насип\";A1:D3;2;0) | =ROUND(B2;1)\n"
        "## Лист: Данни\n"
        "A1 | 10 | =A1*2 | =SUMIF(Смета!A1:A3;\"Изкоп\";Смета!B1:B3)\n"));
    return b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString formula = fuzzText(data, size);
    if (formula.startsWith(QLatin1Char('=')))
        formula.remove(0, 1);
    (void)xl::Calc::syntaxError(formula);

    xl::Computed source(&book(), nullptr);
    xl::Calc calc(&source);
    (void)calc.evaluate(formula, 0);

    // B5 holds the formula; A3's neighbour refers to it.
    xl::Workbook withCell = book();
    xl::TCell cell;
    cell.kind = xl::TCell::Formula;
    cell.text = formula;
    withCell.sheets[0].cells.insert(xl::cellKey(5, 1), cell);
    xl::Computed source2(&withCell, nullptr);
    xl::Calc calc2(&source2);
    (void)calc2.value(0, 3, 2);
    (void)calc2.value(0, 5, 1);
    return 0;
}
