// Speed of an estimate calculation: 50 template rows over 20 000 generated
// markups, 40 rows summing the area of one subject each and 10 ПО rows that
// split a filtered sum by drawing. The baseline, measured in the same run,
// computes the same sums with a plain loop over the table rows. Prints
// "name value unit baseline-value ratio"; the evaluation steps used are
// printed against the table size.
#include "bench/benchstats.h"
#include "domains/kol/ks/calculator.h"

#include <QHash>

#include <cmath>
#include <cstdio>

using namespace kol::ks;

namespace {

constexpr int Markups = 20000;
constexpr int Subjects = 40;
// Used only in the printed summary. The number of drawings really comes from i / 1000 in
// makeTables: 20 000 markups give Лист 1 to Лист 20, so a change to Markups or to that divisor
// must be carried over here by hand.
constexpr int Drawings = 20;
constexpr int Runs = 7;

// Everything derives from the row index, so each run of the program sees the same table. Each of
// the 40 subjects gets 500 rows, and each drawing 1000 consecutive ones.
Tables makeTables()
{
    Tables t;
    t.markups.rows.reserve(Markups);
    for (int i = 0; i < Markups; ++i) {
        Row row;
        const QString subject = QStringLiteral("Елемент %1").arg(i % Subjects + 1);
        row.values.insert(QStringLiteral("ПРЕДМЕТ"), Value::ofText(subject));
        row.values.insert(QStringLiteral("ЧЕРТЕЖ"), Value::ofText(QStringLiteral("Лист %1").arg(i / 1000 + 1)));
        // Areas run from 1 to 2.5 in quarters, which doubles hold exactly, so the sums do not
        // depend on the order of addition.
        row.values.insert(QStringLiteral("ПЛОЩ"), Value::ofNumber(1 + (i % 7) * 0.25));
        row.values.insert(QStringLiteral("ВИСОЧИНА"), Value::ofNumber((i % 5) * 0.1));
        row.id = QStringLiteral("m%1").arg(i + 1);
        row.label = row.id;
        // The id is stored in the row, in the id list and as the key of the subject map; the three
        // must stay in step.
        t.ids.append(row.id);
        t.subjects.insert(row.id, subject);
        t.markups.rows.append(row);
    }
    return t;
}

Estimate makeEstimate()
{
    Estimate e;
    e.sections.append(Section());
    for (int k = 1; k <= Subjects; ++k) {
        TemplateRow r;
        r.code = QString::number(k);
        r.unit = QStringLiteral("кв.м");
        // The quoted name must match the subject text built in makeTables letter for letter, and
        // plainSums builds it once more for its own comparison.
        r.query = QStringLiteral("СУМА ПЛОЩ ОТ „Елемент %1“").arg(k);
        e.sections[0].rows.append(r);
    }
    // k % 4 gives the limits 0,1, 0,2, 0,3 and 0,0 in turn, written with a decimal comma.
    // plainSums repeats the same cycle with numbers, so the two loops must change together.
    for (int k = 1; k <= 10; ++k) {
        TemplateRow r;
        r.code = QString::number(Subjects + k);
        r.name = QStringLiteral("{}");
        r.unit = QStringLiteral("кв.м");
        r.query = QStringLiteral("СУМА ПЛОЩ ОТ МАРКИРОВКИ КЪДЕТО ВИСОЧИНА > 0,%1 ПО ЧЕРТЕЖ").arg(k % 4);
        e.sections[0].rows.append(r);
    }
    return e;
}

// The same sums, read from the same rows by hand.
double plainSums(const Tables &t)
{
    const QString subjectField = QStringLiteral("ПРЕДМЕТ");
    const QString areaField = QStringLiteral("ПЛОЩ");
    const QString heightField = QStringLiteral("ВИСОЧИНА");
    const QString drawingField = QStringLiteral("ЧЕРТЕЖ");
    double total = 0;
    for (int k = 1; k <= Subjects; ++k) {
        const QString subject = QStringLiteral("Елемент %1").arg(k);
        double sum = 0;
        for (const Row &row : t.markups.rows)
            if (row.values.value(subjectField).text == subject)
                sum += row.values.value(areaField).number;
        // Each row is rounded to two decimals before it joins the total. With areas in quarters
        // this changes nothing; it would matter for finer values.
        total += std::round(sum * 100) / 100;
    }
    for (int k = 1; k <= 10; ++k) {
        // The comparison is strict, and the 1e-9 margin keeps out a height equal to the limit
        // despite binary rounding. For k = 3 the limit is 0.3, so only rows of height 0.4 pass,
        // 200 on each drawing.
        const double least = (k % 4) * 0.1;
        QHash<QString, double> groups;
        for (const Row &row : t.markups.rows)
            if (row.values.value(heightField).number > least + 1e-9)
                groups[row.values.value(drawingField).text] += row.values.value(areaField).number;
        // Rounding is done per drawing and not on the whole sum, so the order of these two steps
        // is part of the result being compared.
        double sum = 0;
        for (double g : std::as_const(groups))
            sum += std::round(g * 100) / 100;
        total += sum;
    }
    return total;
}

// Reads only the first section, the single one makeEstimate creates; at(0) requires that it
// exists.
double calculated(const Result &r)
{
    double total = 0;
    for (const RowResult &row : r.sections.at(0).rows)
        total += row.quantity;
    return total;
}

} // namespace

int main()
{
    const Tables tables = makeTables();
    const Estimate estimate = makeEstimate();
    qint64 steps = 0;
    double total = 0;
    // A new Calculator in each run keeps earlier results out of the timing. The rows are evaluated
    // before assemble collects them, and steps and total keep the values of the last run.
    const double ms = bench::medianMs(Runs, [&] {
        Calculator c;
        c.prepare(estimate, tables);
        c.evaluateAll();
        const Result r = c.assemble();
        steps = c.context.steps;
        total = calculated(r);
    });
    double plain = 0;
    const double baseMs = bench::medianMs(Runs, [&] { plain = plainSums(tables); });
    // The tolerance is relative, with an absolute floor of 1e-6 for totals below one. Here the
    // total is near 210 000, so about 0.21 may differ; beyond that the program exits with 1 and
    // prints no timings.
    if (std::abs(total - plain) > 1e-6 * std::max(1.0, std::abs(plain))) {
        std::fprintf(stderr, "the calculation gives %.4f, the plain loop %.4f\n", total, plain);
        return 1;
    }
    std::printf("# %d markups, 50 rows (10 with ПО over %d drawings), total %.2f\n", Markups, Drawings, total);
    std::printf("calculate_ms %.2f ms %.2f %.2f\n", ms, baseMs, baseMs > 0 ? ms / baseMs : 0.0);
    std::printf("# the step limit of one calculation is 5 000 000\n");
    // In this line the baseline column is the number of markups and the ratio is steps per markup,
    // not a ratio of times.
    std::printf("steps_used %lld steps %d %.2f\n", static_cast<long long>(steps), Markups,
                double(steps) / double(Markups));
    return 0;
}
