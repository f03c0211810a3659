#pragma once
// A base workbook built in code, as the reader gives the fixture base.xlsx:
// "Лист1" (a title, a number and a function the program does not compute
// with its stored result 42) and "Данни" (a shared formula B2:B4 = A2*2
// over the numbers 1, 2, 3 in A2:A4, 10 in C2 and a text in C3).
#include "domains/xl/book.h"
#include "domains/xl/workbook.h"

namespace xltest {

inline xl::BookData baseBook()
{
    using namespace xl;
    auto put = [](BookSheet &s, int row, int col, const Value &v, const QString &formula = {}) {
        Cell c;
        c.value = v;
        c.formula = formula;
        s.cells.insert(cellKey(row, col), c);
        s.rows = std::max(s.rows, qint32(row));
        s.cols = std::max(s.cols, qint32(col + 1));
        if (!formula.isEmpty())
            ++s.formulas;
    };
    BookData b;
    b.ok = true;
    BookSheet first;
    first.name = QStringLiteral("Лист1");
    put(first, 1, 0, Value::str(QStringLiteral("Заглавие")));
    put(first, 2, 0, Value::num(5));
    put(first, 2, 1, Value::num(42), QStringLiteral("XYZ(A2)"));
    BookSheet data;
    data.name = QStringLiteral("Данни");
    put(data, 1, 0, Value::str(QStringLiteral("Вид")));
    put(data, 1, 1, Value::str(QStringLiteral("Кол.")));
    for (int r = 2; r <= 4; ++r) {
        put(data, r, 0, Value::num(r - 1));
        put(data, r, 1, Value::num(2 * (r - 1)), QStringLiteral("A%1*2").arg(r));
        data.sharedGroup.insert(cellKey(r, 1), QStringLiteral("0"));
    }
    data.sharedAnchor.insert(QStringLiteral("0"), cellKey(2, 1));
    put(data, 2, 2, Value::num(10));
    put(data, 3, 2, Value::str(QStringLiteral("бележка")));
    b.sheets << first << data;
    return b;
}

} // namespace xltest
