/*
 * Copies computed rows into a template that carries queries instead of quantities, and measures
 * the designer's bill against those rows. scripted calculates the estimate held in the book that
 * plan() builds, so its figures come from tables, while compare reads Row::quantity directly.
 * compareDelta then turns one compared row into a percentage.
 */
#include "domains/vik/estimate.h"

#include "domains/kol/ks/booktables.h"
#include "domains/kol/ks/calculate.h"
#include "domains/vik/numbers.h"
#include "domains/vik/plantable.h"

#include <cmath>

namespace vik {

kol::ks::Estimate estimate(const Result &result)
{
    kol::ks::Estimate out;
    out.name = QStringLiteral("Външни ВиК мрежи");
    for (const Row &row : result.rows) {
        // Only the last section is looked at, so a group that returns after another opens a new
        // section: rows A, A, B, A give three.
        if (out.sections.isEmpty() || out.sections.last().title != row.group) {
            kol::ks::Section section;
            section.title = row.group;
            out.sections << section;
        }
        kol::ks::TemplateRow t;
        t.code = row.number;
        t.name = row.name;
        t.unit = row.unit;
        t.query = row.query;
        t.note = row.basis;
        // The same counted units as the direct computation, so "Бр." rounds
        // to whole pieces on both sides.
        t.decimals = countedUnit(row.unit) ? 0 : 2;
        out.sections.last().rows << t;
    }
    return out;
}

kol::ks::Result scripted(const Book &book, const Result &result)
{
    const kol::PlainBook table = plan(book, result);
    return kol::ks::calculate(table.estimate, kol::ks::tablesFor(table));
}

QList<CompareRow> compare(const Book &book, const Result &result)
{
    QList<CompareRow> out;
    for (const ReferenceRow &ref : book.reference) {
        CompareRow row;
        row.key = ref.key.simplified();
        row.name = ref.name;
        row.unit = ref.unit;
        row.note = ref.note;
        row.theirs = ref.qty;
        // A blank key is not looked up; like an unmatched one, it leaves found false and ours 0.
        if (!row.key.isEmpty()) {
            if (const Row *ours = result.row(row.key)) {
                row.found = true;
                row.ours = ours->quantity;
                if (row.name.isEmpty())
                    row.name = ours->name;
                if (row.unit.isEmpty())
                    row.unit = ours->unit;
            }
        }
        out << row;
    }
    return out;
}

double compareDelta(const CompareRow &row)
{
    // The negated test also turns NaN away. An unmatched row against 10 gives -100, so only found
    // tells it from a real zero.
    if (!(row.theirs > 0))
        return 0;
    // Rounded to tenths of a percent, so that 95 against 100 is exactly -5.
    return std::round((row.ours - row.theirs) / row.theirs * 1000.0) / 10.0;
}

} // namespace vik
