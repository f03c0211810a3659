// The text form of an own workbook on any text: read, written and read
// again, and every formula it holds evaluated over the book.
#include "domains/xl/calc.h"
#include "domains/xl/computed.h"
#include "domains/xl/workbook.h"
#include "fuzzinput.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const xl::Workbook book = xl::parse(fuzzText(data, size));
    const xl::Workbook again = xl::parse(xl::render(book));
    (void)xl::render(again);

    xl::Computed source(&book, nullptr);
    xl::Calc calc(&source);
    int evaluated = 0;
    for (int s = 0; s < book.sheets.size(); ++s) {
        const xl::Sheet &sheet = book.sheets.at(s);
        for (auto it = sheet.cells.cbegin(); it != sheet.cells.cend() && evaluated < 200; ++it) {
            if (it->kind != xl::TCell::Formula)
                continue;
            (void)calc.value(source.sheetIndex(sheet.name), xl::keyRow(it.key()), xl::keyCol(it.key()));
            ++evaluated;
        }
    }
    return 0;
}
