/*
 * Two tools answer from the stored bill and book of analyses, loading both anew on each run. One
 * lists the bill's positions page by page, looking each up in the index by its number and pricing
 * the analysis it finds. The other hands the whole book and the bill to the coverage report and
 * offers the save actions once that report is complete. The list can be read before any analysis
 * is stored, while the report demands a stored version.
 */
#include "agent/ordertools/ordertools.h"
#include "core/bgcount.h"
#include "domains/an/coverage.h"
#include "domains/an/document.h"
#include "domains/an/money.h"
#include "domains/an/pricing.h"
#include "domains/an/tools.h"
#include "domains/kss/billload.h"

#include <QHash>
#include <QJsonObject>

#include <algorithm>
#include <climits>

// The analyses tools that only read: kss_positions and check_analyses.

namespace {

// Rows of kss_positions: by default and at most.
constexpr int kPositionsPage = 80;
// Serves both the schema and the clamp in readPage, which keeps the announced and the enforced
// limit equal.
constexpr int kPositionsMaxPage = 300;

// The analyses tools serve the section of estimates.
const QString kEstimateSection = QStringLiteral("01");

// A maximum of 0 leaves the upper bound out of the schema, as for "from", whose limit depends on
// the bill.
QJsonObject integerProperty(int minimum, int maximum = 0)
{
    QJsonObject p{{QStringLiteral("type"), QStringLiteral("integer")},
                  {QStringLiteral("minimum"), minimum}};
    if (maximum > 0)
        p.insert(QStringLiteral("maximum"), maximum);
    return p;
}

// A unit price of the bill is a target only above 0: a prefilled 0,00 would
// keep the book from ever being complete.
bool isTargetPrice(const tp::KssPosition &p)
{
    // This governs only the count of priced positions; a row still shows a price of 0 when the
    // bill gives one.
    return p.hasPrice && p.price > 0;
}

// The part of the list that one call asks for. The table builder relies on "from" and "count"
// being at least 1, which readPage ensures.
struct PositionsPage
{
    // The filter comes before the paging, so "from" then counts unanalysed positions only. Once
    // the first 80 of them have analyses, the next ones start at 1 again, not at 81.
    bool onlyMissing = false;
    int from = 1;
    int count = kPositionsPage;
};

PositionsPage readPage(const QJsonObject &input)
{
    PositionsPage page;
    page.onlyMissing = input.value(QStringLiteral("only_missing")).toBool(false);
    // A "from" past any bill is taken whole rather than read as the default.
    page.from = int(std::clamp(input.value(QStringLiteral("from")).toDouble(1), 1.0, double(INT_MAX)));
    // A count of 0 becomes 1 and 1000 becomes 300; a missing, textual or fractional count becomes
    // the default page.
    page.count = std::max(1, std::min(kPositionsMaxPage,
                                      input.value(QStringLiteral("count")).toInt(kPositionsPage)));
    return page;
}

QString positionRow(const tp::KssPosition &p, const an::BookIndex &index)
{
    // Null when the position has no analysis; the last column then says so and nothing is
    // computed.
    const an::Analysis *a = index.analysis(p.ref());
    const QString none = QStringLiteral("—");
    // The six texts are filled in by one call, so a "%4" within a position's name stays as it is.
    // The analysis price is computed for the row at hand, so it follows the book's present
    // parameters and prices.
    return QStringLiteral("[%1] | %2 | %3 | %4 | %5 | %6\n")
        .arg(p.ref(), p.name, p.unit, p.hasQty ? an::num(p.qty, -1) : none,
             p.hasPrice ? an::num(p.price, 2) : none,
             a ? QStringLiteral("да (%1)").arg(an::num(an::compute(index, *a).unitPrice, 2))
               : QStringLiteral("няма"));
}

// The table of the listed positions from page.from on, with the group
// headings and the line that continues.
QString positionsTable(const QList<const tp::KssPosition *> &listed, const an::BookIndex &index,
                       const PositionsPage &page)
{
    QString out = QStringLiteral("\n№ по КСС | наименование | мярка | количество | ед. цена | анализ\n");
    // The sum is made in qsizetype because "from" may be INT_MAX, which would overflow an int once
    // the count is added. From 81 with count 80 and 200 listed, the end is 160: indexes 80 to 159
    // are printed and 40 remain from 161.
    const qsizetype last = std::min<qsizetype>(qsizetype(page.from) + page.count - 1, listed.size());
    // Starts empty on every page, so a page that begins in the middle of a group prints that
    // group's heading again.
    QString heading;
    for (qsizetype i = page.from - 1; i < last; ++i) {
        const tp::KssPosition &p = *listed.at(i);
        // A heading appears when the group changes. A position without a group prints none but
        // still resets the remembered one, so the groups A, none, A give the heading A twice.
        if (p.group != heading && !p.group.isEmpty())
            out += QStringLiteral("— %1\n").arg(p.group);
        heading = p.group;
        out += positionRow(p, index);
    }
    // The number given is the next "from" and belongs to the same "only_missing" setting.
    if (last < listed.size())
        out += QStringLiteral("… още %1 — from: %2\n").arg(listed.size() - last).arg(last + 1);
    return out;
}

} // namespace

QString KssPositionsTool::name() const
{
    return QStringLiteral("kss_positions");
}

QString KssPositionsTool::sections() const
{
    return kEstimateSection;
}

QString KssPositionsTool::description() const
{
    return QStringLiteral(
        "Позициите на прикачената КСС (количествено-стойностна сметка), за които се правят "
        "анализи: номер по КСС, наименование дословно, мярка, количество, единична цена (ако КСС "
        "я има — тя е целта на анализа) и дали вече има анализ. На части: from (от 1) и count; "
        "only_missing — само позициите без анализ.");
}

QJsonObject KssPositionsTool::schema() const
{
    // Every property may be left out; readPage supplies the defaults.
    return QJsonObject{
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("properties"),
         QJsonObject{
             {QStringLiteral("from"), integerProperty(1)},
             {QStringLiteral("count"), integerProperty(1, kPositionsMaxPage)},
             {QStringLiteral("only_missing"), QJsonObject{{QStringLiteral("type"), QStringLiteral("boolean")}}},
         }},
        {QStringLiteral("additionalProperties"), false},
    };
}

QString KssPositionsTool::icon() const
{
    return QStringLiteral("receipt_long");
}

QString KssPositionsTool::title(const QJsonObject &input) const
{
    Q_UNUSED(input);
    return QStringLiteral("Чете позициите на КСС");
}

ToolResult KssPositionsTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!ordertools::hasOrder(context))
        return ordertools::noOrder();
    const tp::Kss kss = tp::loadKss(context.store, context.orderId, false);
    // A bill without positions ends the run here, before the book is loaded.
    if (kss.positions.isEmpty())
        return ToolResult::error(QStringLiteral("Няма прикачена КСС (таблица с наименование, мярка и "
                                                "количество). Помолете потребителя да я прикачи."));
    // No version is asked for: positions can be listed while no analysis has been written yet.
    const an::Book book = an::loadBook(context.store, context.orderId);
    const an::BookIndex index(book);
    const PositionsPage page = readPage(input);
    // Both counts cover the whole bill, whatever the filter or page. With 10 positions, 4 of them
    // analysed, "only_missing" lists 6 while the summary still says 10 and 4.
    int priced = 0;
    int analysed = 0;
    // Points into the positions of the bill loaded above, which stays unchanged until the run
    // ends.
    QList<const tp::KssPosition *> listed;
    for (const tp::KssPosition &p : kss.positions) {
        const bool has = index.analysis(p.ref()) != nullptr;
        priced += isTargetPrice(p) ? 1 : 0;
        analysed += has ? 1 : 0;
        if (!page.onlyMissing || !has)
            listed << &p;
    }
    QString text = tp::kssSourceText(kss) + QLatin1Char('\n');
    text += QStringLiteral("%1 · с единична цена: %2 · с анализ: %3\n")
                .arg(bgnum::counted(kss.positions.size(), QStringLiteral("позиция"), QStringLiteral("позиции")), QString::number(priced), QString::number(analysed));
    if (!kss.chosen)
        text += tp::kssChoiceHint() + QLatin1Char('\n');
    if (const QString repeated = tp::kssRepeatedNumbersNote(kss); !repeated.isEmpty())
        text += repeated + QLatin1Char('\n');
    // Said only when at least one price is above 0, since a bill of blank or zero prices sets no
    // targets.
    if (priced > 0)
        text += QStringLiteral("Единичните цени от КСС са целите на анализите (write_analyses ги "
                               "взима сам, ако не подадете target).\n");
    // Notes and totals come before the table, so they appear with every page, even one past the
    // end of the list.
    text += positionsTable(listed, index, page);
    ToolResult r;
    r.text = text;
    r.detail = QStringLiteral("%1 · с анализ %2").arg(bgnum::counted(kss.positions.size(), QStringLiteral("позиция"), QStringLiteral("позиции")), QString::number(analysed));
    return r;
}

QString CheckAnalysesTool::name() const
{
    return QStringLiteral("check_analyses");
}

QString CheckAnalysesTool::sections() const
{
    return kEstimateSection;
}

QString CheckAnalysesTool::description() const
{
    return QStringLiteral(
        "Отчетът на анализите спрямо КСС: изчислено / цел / остатък за всеки анализ, позициите без "
        "анализ, грешките и предупрежденията (правило 3 — бройките; механизацията в мсм; машинист "
        "в труда; ставката). Когато анализите са готови, под инструмента се появяват бутоните за "
        "запис в Excel и Zamrik — кажи на потребителя за тях.");
}

QJsonObject CheckAnalysesTool::schema() const
{
    return QJsonObject{
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("properties"), QJsonObject()},
        {QStringLiteral("additionalProperties"), false},
    };
}

QString CheckAnalysesTool::icon() const
{
    return QStringLiteral("fact_check");
}

QString CheckAnalysesTool::title(const QJsonObject &input) const
{
    Q_UNUSED(input);
    return QStringLiteral("Проверява анализите");
}

ToolResult CheckAnalysesTool::run(const QJsonObject &input, const ToolContext &context)
{
    Q_UNUSED(input);
    if (!ordertools::hasOrder(context))
        return ordertools::noOrder();
    // Stays 0 unless the load sets it; anything below 1 is taken as no stored analyses.
    int version = 0;
    const an::Book book = an::loadBook(context.store, context.orderId, &version);
    if (version < 1)
        return ToolResult::error(
            QStringLiteral("Още няма анализи — започнете с kss_positions и write_analyses."));
    // The bill is not tested for positions here, unlike in kss_positions; an empty one goes to the
    // report as it is.
    const an::Report report =
        an::report(book, tp::loadKss(context.store, context.orderId, false));
    ToolResult r;
    r.text = QStringLiteral("КСС с анализи (ksa), версия %1.\n").arg(version) + report.text(book);
    // Completeness decides whether the save actions are offered. The save itself is less strict:
    // it refuses a report with errors, but lets missing analyses and residuals through with a
    // note.
    if (report.complete()) {
        r.text += QStringLiteral("\nАнализите са готови. Кажи на потребителя, че може да ги изтегли с "
                                 "бутоните под този инструмент: „Запази в Excel…“ и „Запази в "
                                 "Zamrik…“.");
        r.ui.insert(QStringLiteral("actions"), an::analysesSaveActions());
        r.detail = QStringLiteral("готови · %1 анализа · %2 €")
                       .arg(QString::number(book.analyses.size()), an::num(report.total, 2));
    } else {
        // An incomplete report is summed up by its three gaps: positions without an analysis,
        // errors and residuals.
        r.detail = QStringLiteral("%1 без анализ · %2 · %3")
                       .arg(QString::number(report.missing.size()), bgnum::counted(report.errors.size(), QStringLiteral("грешка"), QStringLiteral("грешки")),
                            bgnum::counted(report.residuals.size(), QStringLiteral("остатък"), QStringLiteral("остатъка")));
    }
    return r;
}
