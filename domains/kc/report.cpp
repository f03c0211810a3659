/*
 * Renders a priced bill in two separate forms, a Bulgarian plain text and a nested QVariantMap,
 * without changing the bill. The text is joined from helpers that return whole lines ending in a
 * newline, or an empty string when a section has nothing to show. The card takes its amounts from
 * the bill but its sheet rows and source from the tp::Kss, so both arguments must describe the
 * same bill of quantities. Both forms skip group rows and Source::Event positions when they count.
 * No state is kept between calls.
 */
#include "domains/kc/report.h"
#include "core/bgcount.h"

#include "domains/an/money.h"
#include "domains/kss/bill.h"

#include <array>

namespace kc {

namespace {

// Caps on the report's length: groups past this many, and errors or warnings past the next
// constant, are left out with no mark in the text.
constexpr int kMaxGroups = 40;
constexpr int kMaxListed = 30;

QString countsLine(const Priced &bill)
{
    std::array<int, 7> bySource{};
    int counted = 0;
    for (const Position &p : bill.positions) {
        if (p.isGroup || p.source == Source::Event)
            continue;
        ++counted;
        const int s = int(p.source);
        // A source value outside 0 to 6 gets no bucket, yet the position is already in the total,
        // so the parts need not add up to it.
        if (s >= 0 && s < int(bySource.size()))
            ++bySource[s];
    }
    // No bounds check here, unlike the tally above: each Source passed in must have a value below
    // 7.
    const auto n = [&bySource](Source s) { return QString::number(bySource[size_t(s)]); };
    // One arg() call fills all the places in a single pass, so a percent sign in the file name is
    // not taken for a placeholder.
    return QStringLiteral("Остойностена КСС: %1 (%2) · анализ %3 · сметка %4 · оценка %5 · "
                          "ръчно %6 · разпределение %7 · без цена %8\n")
        .arg(bgnum::counted(counted, QStringLiteral("позиция"), QStringLiteral("позиции")), bill.kssFile, n(Source::Analysis), n(Source::Library),
             n(Source::Estimate), n(Source::Manual), n(Source::Distributed), n(Source::None));
}

QString totalsLine(const Priced &bill)
{
    const double sum = bill.sum();
    const double vat = bill.vatSum();
    // The total with VAT is rounded after the addition, since adding two doubles can leave a
    // remainder below the cent. The target total is appended only when above zero.
    return QStringLiteral("Общо без ДДС: %1 € · ДДС %2 %: %3 € · общо с ДДС: %4 €%5\n")
        .arg(money(sum), num(bill.vatPercent, -1), money(vat), money(an::round2(sum + vat)),
             bill.targetTotal > 0 ? QStringLiteral(" · крайна сума: %1 €").arg(money(bill.targetTotal))
                                  : QString());
}

QString indicatorsLine(const Priced &bill)
{
    return QStringLiteral("Показатели за ценообразуване: часова ставка %1 €/ч.ч. · ДР върху труда %2 % "
                          "· ДСР върху материалите %3 % · ДР върху механизацията %4 % · печалба %5 %\n")
        .arg(num(bill.hourlyRate, 2), num(bill.labourPercent, -1), num(bill.materialsPercent, -1),
             num(bill.machineryPercent, -1), num(bill.profitPercent, -1));
}

QString listed(const QString &heading, const QStringList &items)
{
    if (items.isEmpty())
        return QString();
    // Only the heading goes through arg(); the items are appended afterwards and may hold percent
    // signs. Items "a" and "b" under heading H give a blank line, "H:", "- a" and "- b".
    return QStringLiteral("\n%1:\n- ").arg(heading) + items.mid(0, kMaxListed).join(QStringLiteral("\n- "))
           + QLatin1Char('\n');
}

QString positionsText(int n)
{
    return bgnum::counted(n, QStringLiteral("позиция"), QStringLiteral("позиции"));
}

QVariantMap cardRow(const QString &kind, const QString &text, const QString &note, const QString &value)
{
    return {{QStringLiteral("kind"), kind},
            {QStringLiteral("text"), text},
            {QStringLiteral("note"), note},
            {QStringLiteral("value"), value}};
}

QVariantList sheetRows(const tp::Kss &kss)
{
    QVariantList rows;
    for (const tp::KssSheetReport &r : kss.sheetReports) {
        const QString text = QStringLiteral("„%1“").arg(r.sheet);
        // Membership in kss.sheets decides the row. A sheet left out with 12 positions reads as
        // not included; one with 0 reads as not a bill of quantities at all.
        if (kss.sheets.contains(r.sheet))
            rows << cardRow(QStringLiteral("ok"), text, QString(), positionsText(r.positions));
        else
            rows << cardRow(QStringLiteral("off"), text,
                            r.positions >= 1 ? QStringLiteral("не е включен")
                                             : QStringLiteral("не е КСС, не е включен"),
                            QStringLiteral("—"));
    }
    return rows;
}

} // namespace

QString reportText(const Priced &bill, const Issues &issues)
{
    QString out = countsLine(bill) + totalsLine(bill);
    if (bill.hasIndicators)
        out += indicatorsLine(bill);
    const QList<GroupTotal> groups = bill.groupTotals();
    if (!groups.isEmpty()) {
        out += QStringLiteral("\nПо групи:\n");
        for (const GroupTotal &g : groups.mid(0, kMaxGroups))
            out += QStringLiteral("- %1: %2 €\n").arg(g.name, money(g.total));
    }
    out += listed(QStringLiteral("ГРЕШКИ"), issues.errors);
    out += listed(QStringLiteral("ВНИМАНИЕ"), issues.warnings);
    return out;
}

QVariantList priceSaveActions()
{
    return {QStringLiteral("open-ksc"), QStringLiteral("save-ksc-xlsx"), QStringLiteral("save-ksc-zm7")};
}

QVariantMap priceTotalsCard(const Priced &bill, const tp::Kss &kss)
{
    int unpriced = 0;
    for (const Position &p : bill.positions) {
        // Goes by hasUnitPrice, while countsLine goes by Source::None, so the two figures for
        // unpriced positions are separate tests and can differ.
        if (!p.isGroup && p.source != Source::Event && !p.hasUnitPrice)
            ++unpriced;
    }
    QVariantList rows = sheetRows(kss);
    if (unpriced > 0)
        rows << cardRow(QStringLiteral("warn"), positionsText(unpriced) + QStringLiteral(" без цена"),
                        QStringLiteral("сумата още е непълна"), QString());
    const double sum = bill.sum();
    const QVariantList tiles = {
        QVariantMap{{QStringLiteral("label"), unpriced > 0 ? QStringLiteral("Сума без ДДС (непълна)")
                                                           : QStringLiteral("Крайна сума без ДДС")},
                    {QStringLiteral("value"), money(sum) + QStringLiteral(" €")}},
        QVariantMap{{QStringLiteral("label"), QStringLiteral("Крайна сума с ДДС (%1%)").arg(num(bill.vatPercent, -1))},
                    {QStringLiteral("value"), money(sum + bill.vatSum()) + QStringLiteral(" €")},
                    {QStringLiteral("accent"), true}},
    };
    QString source = kss.file;
    // Counts every sheet reported, also those not included: three reports with one sheet taken
    // still show 3.
    if (kss.sheetReports.size() >= 2)
        source += QStringLiteral(" · %1 листа").arg(kss.sheetReports.size());
    return {{QStringLiteral("rows"), rows}, {QStringLiteral("tiles"), tiles}, {QStringLiteral("source"), source}};
}

} // namespace kc
