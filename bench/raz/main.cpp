// bench_raz [REPS]: raz::compute over a generated order, then render and
// writeXlsx of the same plan; the baseline adds the computed share amounts to
// their positions through a prepared index. Prints
// "name value unit baseline ratio" with medians, and the peak memory.
#include "../benchstats.h"

#include "domains/fak/register.h"
#include "domains/kss/bill.h"
#include "domains/raz/compute.h"
#include "domains/raz/plantext.h"
#include "domains/raz/workbook.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Builds a bill, a register and a plan by arithmetic alone, so each run measures the same input.
// The three are tied together only by text: the plan names invoice lines by invoice id and line
// number, and positions by number or group name, so the formats in the three makers must stay in
// step. main times the computation first, because its last result feeds both the baseline index
// and the workbook.
constexpr int kGroups = 20;
constexpr int kPerGroup = 100; // 2 000 positions
constexpr int kInvoices = 500;
constexpr int kLinesPerInvoice = 10; // 5 000 lines
constexpr int kMaterials = 200;

tp::Kss makeBill()
{
    tp::Kss kss;
    for (int g = 1; g <= kGroups; ++g) {
        for (int i = 1; i <= kPerGroup; ++i) {
            tp::KssPosition p;
            p.number = QStringLiteral("%1.%2").arg(g).arg(i);
            p.id = p.number;
            p.name = QStringLiteral("Позиция %1").arg(p.number);
            p.unit = QStringLiteral("м2");
            p.qty = 10 + (g * 7 + i) % 90;
            p.hasQty = true;
            p.price = 5 + i % 40;
            p.hasPrice = true;
            // Padded to two digits, as in "Група 07". makePlan builds its group references with
            // the same padding, and a change on one side alone would stop them matching.
            p.group = QStringLiteral("Група %1").arg(g, 2, 10, QLatin1Char('0'));
            kss.positions.append(p);
        }
    }
    return kss;
}

fak::Register makeRegister()
{
    fak::Register reg;
    for (int n = 1; n <= kInvoices; ++n) {
        fak::Invoice inv;
        inv.id = QStringLiteral("Ф%1").arg(n);
        inv.number = QString::number(1000 + n);
        inv.supplier = QStringLiteral("Доставчик %1").arg(n % 37);
        inv.currency = n % 5 == 0 ? QStringLiteral("BGN") : QStringLiteral("EUR");
        inv.date = QDate(2025, 1, 1).addDays(n % 300);
        for (int l = 1; l <= kLinesPerInvoice; ++l) {
            fak::Line line;
            line.no = l;
            line.name = QStringLiteral("Материал %1").arg(l);
            line.unit = QStringLiteral("м2");
            line.qty = 1 + l;
            line.hasQty = true;
            line.value = 10.0 * l + n % 13;
            inv.lines.append(line);
        }
        reg.invoices.append(inv);
    }
    return reg;
}

// Each material takes 25 lines (every line of two and a half invoices) and
// a range, a group or single positions, the three keys in turn.
raz::Plan makePlan()
{
    raz::Plan plan;
    int line = 0;
    for (int m = 0; m < kMaterials; ++m) {
        raz::Material mat;
        mat.id = QStringLiteral("М%1").arg(m + 1);
        mat.name = QStringLiteral("Материал %1").arg(m + 1);
        mat.unit = QStringLiteral("м2");
        // The cast relies on the enumerators covering 0 to 2, and the switch below picks the form
        // of the reference from the same remainder.
        mat.key = raz::Key(m % 3);
        mat.plannedPrice = 4 + m % 7;
        mat.hasPlannedPrice = m % 2 == 0;
        for (int k = 0; k < 25; ++k, ++line) {
            const int inv = line / kLinesPerInvoice + 1;
            const int no = line % kLinesPerInvoice + 1;
            mat.lines.append({QStringLiteral("Ф%1.%2").arg(inv).arg(no), 1, {}});
        }
        const int g = m % kGroups + 1;
        raz::PositionRef ref;
        ref.norm = 0.2 + (m % 5) * 0.1;
        ref.hasNorm = mat.key == raz::Key::Norm;
        switch (m % 3) {
        case 0:
            // For m = 63 this is "4.14–4.64". The upper end is at most 51 + 49 = 100, the last
            // position of a group.
            ref.ref = QStringLiteral("%1.%2–%1.%3").arg(g).arg(1 + m % 50).arg(51 + m % 50);
            mat.positions.append(ref);
            break;
        case 1:
            ref.ref = QStringLiteral("Група %1").arg(g, 2, 10, QLatin1Char('0'));
            mat.positions.append(ref);
            break;
        default:
            // Steps of 17 modulo 100 give five different positions: m = 98 yields 99, 16, 33, 50
            // and 67 in group 19.
            for (int i = 0; i < 5; ++i) {
                ref.ref = QStringLiteral("%1.%2").arg(g).arg(1 + (m + i * 17) % kPerGroup);
                mat.positions.append(ref);
            }
        }
        plan.materials.append(mat);
    }
    return plan;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A missing argument means 9 repetitions; zero, a negative number or text that is not a number
    // becomes 1.
    const int reps = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    const tp::Kss kss = makeBill();
    const fak::Register reg = makeRegister();
    const raz::Plan plan = makePlan();

    raz::Result result;
    const double computeMs = bench::medianMs(reps, [&] { result = raz::compute(plan, reg, kss); });
    // The same amounts to the same positions through an index made beforehand.
    QList<QPair<int, double>> index;
    // Shares already carry the position's index, so the baseline does no parsing or lookup, just
    // the additions.
    for (const raz::Share &s : std::as_const(result.shares))
        index.append({s.position, s.amount});
    QList<double> sums(kss.positions.size(), 0.0);
    const double baseMs = bench::medianMs(reps, [&] {
        // Cleared in every repetition, or the sums would grow from one run to the next.
        sums.fill(0.0);
        for (const auto &[position, amount] : std::as_const(index))
            sums[position] += amount;
    });
    bench::printMs("raz_compute", computeMs, baseMs);
    std::printf("# %lld shares, %lld errors, %lld warnings, allocated %.2f of %.2f\n",
                static_cast<long long>(result.shares.size()), static_cast<long long>(result.errors.size()),
                static_cast<long long>(result.warnings.size()), result.allocated, result.invoiced);

    QString text;
    const double renderMs = bench::medianMs(reps, [&] { text = raz::render(plan); });
    // Rendering and the workbook are set against the same addition loop, so their ratios are
    // multiples of that loop and not of a comparable export.
    bench::printMs("raz_render", renderMs, baseMs);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("raz.xlsx"));
    bool ok = true;
    const double xlsxMs = bench::medianMs(std::max(1, reps / 3), [&] {
        QString error;
        // The call stands left of the &&, so the file is written in every repetition even after a
        // failure, and one failure keeps ok false for the exit code.
        ok = raz::writeXlsx(plan, reg, kss, result, QStringLiteral("Обект"), path, &error) && ok;
    });
    bench::printMs("raz_write_xlsx", xlsxMs, baseMs);
    // Read last, after all the measured work; the two zeros fill the baseline and ratio columns.
    std::printf("raz_peak_memory %.1f MB 0 0\n", bench::peakMb());
    return ok ? 0 : 1;
}
