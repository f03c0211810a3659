// Exact VLOOKUP and SUMIF over whole columns in 1 000 and 10 000 rows: row r
// holds a key in A (keys repeat every 97 rows), a number in B, and in C
// VLOOKUP(A r, A:B, 2, FALSE) or SUMIF(A:A, A r, B:B). A request asks every
// C cell of a new xl::Calc; the baseline is a plain loop doing the same
// scans over the same values.
#include "bench/benchstats.h"
#include "domains/xl/calc.h"

#include <QList>

#include <cmath>
#include <cstdio>

namespace {

class Column : public xl::Source
{
public:
    int rows = 0;
    QList<xl::CellView> cells; // A, B and C of each row

    int sheetCount() const override { return 1; }
    int sheetIndex(const QString &) const override { return 0; }
    bool cell(int sheet, int row, int col, xl::CellView *out) const override
    {
        if (sheet != 0 || row < 1 || row > rows || col < 0 || col > 2)
            return false;
        *out = cells.at(qsizetype(row - 1) * 3 + col);
        return true;
    }
    void extent(int sheet, int *r, int *c) const override
    {
        *r = sheet == 0 ? rows : 0;
        *c = sheet == 0 ? 3 : 0;
    }
};

double key(int row)
{
    return double(row % 97);
}

double number(int row)
{
    return double(row % 13) + 0.5;
}

void build(Column *s, int rows, bool vlookup)
{
    s->rows = rows;
    s->cells.clear();
    for (int r = 1; r <= rows; ++r) {
        s->cells.append({xl::Value::num(key(r)), {}, false});
        s->cells.append({xl::Value::num(number(r)), {}, false});
        const QString f = vlookup ? QStringLiteral("VLOOKUP(A%1, A:B, 2, FALSE)").arg(r)
                                  : QStringLiteral("SUMIF(A:A, A%1, B:B)").arg(r);
        s->cells.append({{}, f, false});
    }
}

double request(Column *s)
{
    xl::Calc calc(s);
    double check = 0;
    for (int r = 1; r <= s->rows; ++r)
        check += calc.value(0, r, 2).number;
    return check;
}

double plainLoop(const Column *s, bool vlookup)
{
    QList<double> a, b;
    for (int r = 0; r < s->rows; ++r) {
        a.append(s->cells.at(qsizetype(r) * 3).value.number);
        b.append(s->cells.at(qsizetype(r) * 3 + 1).value.number);
    }
    double check = 0;
    for (int r = 0; r < s->rows; ++r) {
        if (vlookup) {
            for (int k = 0; k < s->rows; ++k) {
                if (std::fabs(a.at(k) - a.at(r)) < 1e-9) {
                    check += b.at(k);
                    break;
                }
            }
        } else {
            for (int k = 0; k < s->rows; ++k) {
                if (std::fabs(a.at(k) - a.at(r)) < 1e-9)
                    check += b.at(k);
            }
        }
    }
    return check;
}

} // namespace

void benchLookups()
{
    for (const bool vlookup : {true, false}) {
        for (const int rows : {1000, 10000}) {
            Column s;
            build(&s, rows, vlookup);
            double got = 0;
            double want = 0;
            const int reps = rows >= 10000 ? 3 : 5;
            const double ms = bench::medianMs(reps, [&] { got = request(&s); });
            const double baseMs = bench::medianMs(reps, [&] { want = plainLoop(&s, vlookup); });
            if (std::fabs(got - want) > 1e-6 * std::max(1.0, std::fabs(want)))
                std::printf("xl lookup values differ: %.6f against %.6f\n", got, want);
            const QByteArray name = QByteArray(vlookup ? "xl_vlookup_" : "xl_sumif_") + QByteArray::number(rows / 1000) + "k";
            bench::printMs(name.constData(), ms, baseMs);
        }
    }
}
