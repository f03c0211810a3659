/*
 * Runs one estimate over the tables of a book: prepare builds an entry per template row and
 * indexes codes and subjects, evaluateAll computes the entries, and assemble copies their results
 * into sections with totals. The steps must run in that order, once per calculator, because
 * prepare appends to its lists without clearing them. Entries and context keep pointers into the
 * estimate and the tables, so both must outlive the calculator.
 */
#include "domains/kol/ks/calculate.h"

#include "domains/kol/ks/calculator.h"
#include "domains/kol/ks/numbers.h"
#include "domains/kol/ks/references.h"

namespace kol::ks {

void Calculator::prepare(const Estimate &estimate, const Tables &source)
{
    tables = &source;
    context.tables = &source;
    QSet<QString> subjectKeys;
    const QString subjectField = QStringLiteral("ПРЕДМЕТ");
    for (const Row &row : source.markups.rows) {
        const QString s = toText(row.values.value(subjectField)).trimmed();
        if (s.isEmpty())
            continue;
        // Subjects that differ only in case are listed once, in the spelling met first.
        const QString k = s.toUpper();
        if (subjectKeys.contains(k))
            continue;
        subjectKeys.insert(k);
        subjectsSeen.append(s);
    }
    for (const Section &section : estimate.sections) {
        SectionEntries se;
        se.title = section.title;
        for (const TemplateRow &row : section.rows) {
            // Sections refer to entries by index, since the list may move its elements while it
            // grows.
            const int index = int(entries.size());
            entries.append(entryFor(&row));
            se.entries.append(index);
            if (!entries.last().code.isEmpty())
                codeIndex[normalizeCode(entries.last().code)].append(index);
        }
        sections.append(se);
    }
}

void Calculator::evaluateAll()
{
    for (int i = 0; i < entries.size(); ++i)
        evaluate(i);
}

Result Calculator::assemble()
{
    Result result;
    for (const SectionEntries &se : std::as_const(sections)) {
        SectionResult section;
        section.title = se.title;
        for (int i : se.entries) {
            const RowResult &r = entries.at(i).result;
            section.rows.append(r);
            // A row with an error or without a quantity is still listed but adds nothing to the
            // totals.
            if (!r.error.isEmpty() || !r.hasQuantity)
                continue;
            UnitTotal *total = nullptr;
            for (UnitTotal &t : section.totals)
                if (t.unit.compare(r.unit, Qt::CaseInsensitive) == 0) {
                    total = &t;
                    break;
                }
            if (!total) {
                section.totals.append(UnitTotal{r.unit, 0, r.decimals});
                total = &section.totals.last();
            }
            total->quantity += r.quantity;
            total->decimals = std::max(total->decimals, r.decimals);
        }
        // Rounding the finished sum drops binary residue: 0.1 + 0.2 at one decimal gives 0.3, not
        // 0.30000000000000004.
        for (UnitTotal &t : section.totals)
            t.quantity = excelRound(t.quantity, t.decimals);
        result.sections.append(section);
    }
    diagnose(&result);
    return result;
}

Result calculate(const Estimate &estimate, const Tables &tables)
{
    Calculator calculator;
    calculator.prepare(estimate, tables);
    calculator.evaluateAll();
    return calculator.assemble();
}

} // namespace kol::ks
