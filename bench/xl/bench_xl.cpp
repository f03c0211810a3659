// Recalculation of a generated workbook of 10 000, 100 000 and 500 000
// cells: rows of four cells, two numbers and two formulas (a running total,
// and in turn a product of two cells, a ROUND, an IF and a SUM over the last
// 100 rows). A request builds a new xl::Calc over the in-memory source and
// asks every cell in key order. The baseline is a plain loop computing the
// same values over the same cells. A figure is the median of five runs.
// "read", "lookups" or "export" runs that part alone (exportbench.cpp).
// The peak line gives the memory one request adds, its baseline the resident
// size with the workbook built. Every line: "name value unit baseline ratio".
#include "bench/benchstats.h"
#include "domains/xl/calc.h"
#include "domains/xl/refs.h"

#include <QList>

#include <cmath>
#include <cstdio>

namespace {

constexpr int kCols = 4;

class Sheet : public xl::Source
{
public:
    int rows = 0;
    QList<xl::CellView> cells; // row by row, kCols a row

    int sheetCount() const override { return 1; }
    int sheetIndex(const QString &name) const override { return name == QLatin1String("Лист1") ? 0 : -1; }
    bool cell(int sheet, int row, int col, xl::CellView *out) const override
    {
        if (sheet != 0 || row < 1 || row > rows || col < 0 || col >= kCols)
            return false;
        *out = cells.at(qsizetype(row - 1) * kCols + col);
        return true;
    }
    void extent(int sheet, int *r, int *c) const override
    {
        *r = sheet == 0 ? rows : 0;
        *c = sheet == 0 ? kCols : 0;
    }
};

double numberA(int row)
{
    return double(row % 97) + 0.25;
}

double numberB(int row)
{
    return double(row % 7 + 1);
}

void build(Sheet *s, int rows)
{
    s->rows = rows;
    s->cells.clear();
    s->cells.reserve(qsizetype(rows) * kCols);
    for (int r = 1; r <= rows; ++r) {
        s->cells.append({xl::Value::num(numberA(r)), {}, false});
        s->cells.append({xl::Value::num(numberB(r)), {}, false});
        const QString total = r == 1 ? QStringLiteral("A1") : QStringLiteral("C%1+A%2").arg(r - 1).arg(r);
        s->cells.append({{}, total, false});
        QString f;
        switch (r % 4) {
        case 0:
            f = QStringLiteral("A%1*B%1").arg(r);
            break;
        case 1:
            f = QStringLiteral("ROUND(C%1/B%1, 2)").arg(r);
            break;
        case 2:
            f = QStringLiteral("IF(A%1>B%1, A%1-B%1, 0)").arg(r);
            break;
        default:
            f = QStringLiteral("SUM(A%1:A%2)").arg(std::max(1, r - 99)).arg(r);
            break;
        }
        s->cells.append({{}, f, false});
    }
}

double recalc(Sheet *s)
{
    xl::Calc calc(s);
    double check = 0;
    for (int r = 1; r <= s->rows; ++r) {
        for (int c = 0; c < kCols; ++c)
            check += calc.value(0, r, c).number;
    }
    return check;
}

double plainLoop(const Sheet *s)
{
    const int rows = s->rows;
    QList<double> a(rows + 1), b(rows + 1), total(rows + 1), d(rows + 1);
    double check = 0;
    for (int r = 1; r <= rows; ++r) {
        a[r] = s->cells.at(qsizetype(r - 1) * kCols).value.number;
        b[r] = s->cells.at(qsizetype(r - 1) * kCols + 1).value.number;
        total[r] = total[r - 1] + a[r];
        switch (r % 4) {
        case 0:
            d[r] = a[r] * b[r];
            break;
        case 1:
            d[r] = xl::roundHalfAway(2, total[r] / b[r]);
            break;
        case 2:
            d[r] = a[r] > b[r] ? a[r] - b[r] : 0;
            break;
        default: {
            double sum = 0;
            for (int k = std::max(1, r - 99); k <= r; ++k)
                sum += a[k];
            d[r] = sum;
            break;
        }
        }
        check += a[r] + b[r] + total[r] + d[r];
    }
    return check;
}

} // namespace

void benchRead();
void benchLookups();
void benchExport();

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // "read" or "lookups" runs that part alone.
    const QByteArray only = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (only == "read") {
        benchRead();
        return 0;
    }
    if (only == "lookups") {
        benchLookups();
        return 0;
    }
    if (only == "export") {
        benchExport();
        return 0;
    }
    for (const int cells : {10000, 100000, 500000}) {
        Sheet s;
        build(&s, cells / kCols);
        double got = 0;
        double want = 0;
        const double ms = bench::medianMs(5, [&] { got = recalc(&s); });
        const double baseMs = bench::medianMs(5, [&] { want = plainLoop(&s); });
        if (std::fabs(got - want) > 1e-6 * std::max(1.0, std::fabs(want)))
            std::printf("xl values differ: %.6f against %.6f\n", got, want);
        const QByteArray name = "xl_recalc_" + QByteArray::number(cells / 1000) + "k";
        bench::printMs(name.constData(), ms, baseMs);
        const double before = bench::resetPeak();
        (void)recalc(&s);
        std::printf("%s_peak %.1f MB %.1f %.2f\n", name.constData(), bench::peakMb() - before, before,
                    before > 0 ? (bench::peakMb() - before) / before : 0.0);
    }
    benchLookups();
    benchRead();
    benchExport();
    return 0;
}
