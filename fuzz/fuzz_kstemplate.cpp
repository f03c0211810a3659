// The estimate language on any text: as a template (read, written, read
// again, each row's query checked) calculated over two small tables, and as
// one row query.
#include "domains/kol/ks/calculate.h"
#include "domains/kol/ks/query.h"
#include "domains/kol/ks/template.h"
#include "fuzzinput.h"

#include <cstddef>
#include <cstdint>

namespace {

// Built on the first call and shared by later ones, so each input is calculated over the same
// rows.
const kol::ks::Tables &tables()
{
    static const kol::ks::Tables t = [] {
        using kol::ks::Value;
        kol::ks::Tables made;
        // The values differ on purpose in scale: a zero length in row 2, 0.125 beside 1e6 in row
        // 3. Rows 1 and 3 share subject and unit but not kind, so a condition on "Стена" has two
        // candidates and one on "Мазилка" has one.
        const struct
        {
            const char16_t *id, *subject, *kind, *unit;
            double area, length, count;
        } rows[] = {
            {u"1", u"Стена", u"Зидария", u"м2", 12.5, 4, 1},
            {u"2", u"Плоча", u"Бетон", u"м3", 30, 0, 2},
            {u"3", u"Стена", u"Мазилка", u"м2", 0.125, 1e6, 3},
        };
        for (const auto &r : rows) {
            kol::ks::Row row;
            row.id = QString::fromUtf16(r.id);
            row.label = QStringLiteral("стр. 1 — ") + QString::fromUtf16(r.subject);
            row.values.insert(QStringLiteral("ПРЕДМЕТ"), Value::ofText(QString::fromUtf16(r.subject)));
            row.values.insert(QStringLiteral("ВИД"), Value::ofText(QString::fromUtf16(r.kind)));
            row.values.insert(QStringLiteral("МЯРКА"), Value::ofText(QString::fromUtf16(r.unit)));
            row.values.insert(QStringLiteral("ПЛОЩ"), Value::ofNumber(r.area));
            row.values.insert(QStringLiteral("ДЪЛЖИНА"), Value::ofNumber(r.length));
            row.values.insert(QStringLiteral("БРОЙ"), Value::ofNumber(r.count));
            // The level goes into columns as text, apart from the named values above.
            row.columns.append({QStringLiteral("Ниво"), Value::ofText(QStringLiteral("+3,00"))});
            made.addMarkup(row);
        }
        // Appended straight to the rebar rows, not through addMarkup(); it has only a diameter and
        // a weight, and its id repeats that of the first markup row.
        kol::ks::Row bar;
        bar.id = QStringLiteral("1");
        bar.values.insert(QStringLiteral("ДИАМЕТЪР"), Value::ofNumber(12));
        bar.values.insert(QStringLiteral("ТЕГЛО"), Value::ofNumber(88.8));
        made.rebar.rows.append(bar);
        return made;
    }();
    return t;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzzText(data, size);
    kol::ks::ParsedQuery query;
    QString error;
    int errorPos = 0;
    (void)kol::ks::parseQuery(text, &query, &error, &errorPos);
    (void)kol::ks::checkQuery(text);

    kol::ks::Estimate estimate;
    QList<QString> errors;
    (void)kol::ks::parseTemplate(text, &estimate, &errors);
    // A separate target keeps the first reading in estimate, which the checks and the calculation
    // below use.
    kol::ks::Estimate again;
    (void)kol::ks::parseTemplate(kol::ks::formatTemplate(estimate), &again, &errors);
    // as_const keeps the range-for from detaching the Qt list. The rows are visited whatever
    // errors the reading reported, since its result is ignored.
    for (const kol::ks::Section &section : std::as_const(estimate.sections)) {
        for (const kol::ks::TemplateRow &row : section.rows)
            (void)kol::ks::checkQuery(row.query);
    }
    (void)kol::ks::calculate(estimate, tables());
    return 0;
}
