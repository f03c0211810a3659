#include "agent/ordertools/ordertools.h"
#include "core/bgcount.h"
#include "domains/an/bounds.h"
#include "domains/an/document.h"
#include "domains/an/loader.h"
#include "domains/an/pricing.h"
#include "domains/kc/document.h"
#include "domains/kc/report.h"
#include "domains/kc/tools.h"
#include "domains/kss/billload.h"
#include "orders/orderstore.h"

#include <QJsonArray>
#include <QtNumeric>

// price_kss: the agent's way to price the order's bill of quantities.

namespace {

constexpr int kMaxStepLines = 6;
const QString kLibraryPrefix = QStringLiteral("По сметки: ");

// The working state of one call.
struct PricingRun
{
    PricingRun(const QJsonObject &in, const ToolContext &ctx) : input(in), context(ctx) {}

    // The order's analyses book when it holds any.
    [[nodiscard]] const an::Book *book() const
    {
        return analyses.book.analyses.isEmpty() ? nullptr : &analyses.book;
    }
    [[nodiscard]] int baseVersion() const { return input.value(QStringLiteral("base_version")).toInt(0); }

    const QJsonObject &input;
    const ToolContext &context;
    tp::Kss kss;
    an::Sourced analyses;
    kc::Priced bill;
    kc::PositionIndex positions; // of the bill, once rebuilt
    QStringList errors;
    QStringList notes;
};

// The number of `key` in `element`, or `fallback` when it has none; a value
// outside `bound` is an error naming the field, after `where`.
double boundedNumber(PricingRun &run, const QJsonObject &element, const char *key, an::Bound bound,
                     const QString &where, double fallback = 0)
{
    return an::boundedNumber(element, key, bound, where, run.errors, fallback);
}

// The position an element names by its trimmed "id" (a number, or
// "лист › №" for a number that several sheets repeat); -1 with an error.
int namedPosition(PricingRun &run, const QJsonObject &element)
{
    const QString id = element.value(QStringLiteral("id")).toString();
    QString error;
    const int i = run.positions.find(id.trimmed(), &error);
    if (i < 0)
        run.errors << (error.isEmpty() ? QStringLiteral("[%1] го няма в КСС").arg(id) : error);
    return i;
}

void applyEstimates(PricingRun &run)
{
    for (const QJsonValue &v : run.input.value(QStringLiteral("estimates")).toArray()) {
        const QJsonObject element = v.toObject();
        const int i = namedPosition(run, element);
        if (i < 0)
            continue;
        kc::Position &p = run.bill.positions[i];
        if (p.basis.startsWith(kLibraryPrefix)) {
            run.errors << QStringLiteral("[%1] цената е от готови сметки — оценка по знание не я "
                                         "заменя; ако потребителят го иска, първо я махни с "
                                         "price_by_library clear")
                              .arg(p.number);
            continue;
        }
        p.estimate = an::round2(boundedNumber(run, element, "estimate", an::bounds::kUnitPrice,
                                              QStringLiteral("[%1] ").arg(p.number)));
        p.hasEstimate = p.estimate > 0;
        p.basis = element.value(QStringLiteral("basis")).toString().simplified();
        if (p.source == kc::Source::Analysis || p.source == kc::Source::Manual)
            continue; // the estimate is recorded beside the price
        p.unitPrice = p.estimate;
        p.hasUnitPrice = p.hasEstimate;
        p.source = kc::Source::Estimate;
    }
}

void applyManual(PricingRun &run)
{
    for (const QJsonValue &v : run.input.value(QStringLiteral("manual")).toArray()) {
        const QJsonObject element = v.toObject();
        const int i = namedPosition(run, element);
        if (i < 0)
            continue;
        kc::Position &p = run.bill.positions[i];
        p.unitPrice = an::round2(boundedNumber(run, element, "price", an::bounds::kUnitPrice,
                                               QStringLiteral("[%1] ").arg(p.number)));
        p.hasUnitPrice = true;
        p.source = kc::Source::Manual;
    }
    for (const QJsonValue &v : run.input.value(QStringLiteral("clear_manual")).toArray()) {
        QString error;
        const int i = run.positions.find(v.toString(), &error);
        if (!error.isEmpty())
            run.errors << error;
        if (i >= 0 && run.bill.positions.at(i).source == kc::Source::Manual)
            run.bill.positions[i].dropManual();
    }
}

// VAT, indicators and the final total: checked all before anything is
// applied, so that a refused call changes nothing.
void checkParams(PricingRun &run)
{
    boundedNumber(run, run.input, "vat", an::bounds::kVatPercent, QString());
    boundedNumber(run, run.input, "total", an::bounds::kTotal, QString());
    const QJsonObject indicators = run.input.value(QStringLiteral("indicators")).toObject();
    boundedNumber(run, indicators, "rate", an::bounds::kHourlyRate, QStringLiteral("indicators: "));
    for (const char *key : {"dr_trud", "dsr_mat", "dr_meh", "profit"})
        boundedNumber(run, indicators, key, an::bounds::kPercent, QStringLiteral("indicators: "));
}

void applyParams(PricingRun &run)
{
    if (run.input.contains(QStringLiteral("vat")))
        run.bill.vatPercent = run.input.value(QStringLiteral("vat")).toDouble();
    const QJsonObject indicators = run.input.value(QStringLiteral("indicators")).toObject();
    if (indicators.isEmpty() || run.book())
        return;
    run.bill.hasIndicators = true;
    const std::pair<const char *, double kc::Priced::*> fields[] = {
        {"rate", &kc::Priced::hourlyRate},
        {"dr_trud", &kc::Priced::labourPercent},
        {"dsr_mat", &kc::Priced::materialsPercent},
        {"dr_meh", &kc::Priced::machineryPercent},
        {"profit", &kc::Priced::profitPercent},
    };
    for (const auto &[key, field] : fields) {
        const QJsonValue value = indicators.value(QLatin1String(key));
        if (value.isDouble())
            run.bill.*field = value.toDouble();
    }
}

// The store's refusal of a stale priced-bill write, given before the
// analyses are written so that a refused call leaves them as they were.
QString staleBill(const PricingRun &run)
{
    const QString docId = QStringLiteral("ksc");
    const int current = run.context.store->version(run.context.orderId, docId);
    if (run.baseVersion() == current)
        return QString();
    const DocumentType *kind = run.context.store->type(docId);
    return QStringLiteral("Документът „%1“ е променен междувременно (текуща версия %2, прочетена %3). Прочетете го "
                          "отново и повторете промяната.")
        .arg(kind ? kind->titleFor(docId) : docId, QString::number(current),
             QString::number(run.baseVersion()));
}

// A position taken into the distribution with its analysis, and the
// estimate it had before, which it gets back afterwards.
struct Taken
{
    int index = 0;
    double estimate = 0;
    bool hasEstimate = false;
};

QList<Taken> takeAnalysisPositions(kc::Priced &bill)
{
    QList<Taken> taken;
    for (int i = 0; i < bill.positions.size(); ++i) {
        kc::Position &p = bill.positions[i];
        if (p.isGroup || p.source != kc::Source::Analysis)
            continue;
        taken.append({i, p.estimate, p.hasEstimate});
        p.estimate = p.unitPrice;
        p.hasEstimate = true;
        p.source = kc::Source::Distributed;
    }
    return taken;
}

// Brings each taken position's analysis to its distributed price by labour;
// the positions whose analysis could not meet it, with the difference.
QStringList reconcileTaken(an::Book &book, const kc::Priced &bill, const QList<Taken> &taken)
{
    // Every analysis is found before any is changed: a change of the list
    // would have the index read it anew at the next look-up.
    const an::BookIndex index(book);
    QList<int> analyses;
    for (const Taken &t : taken)
        analyses << index.analysisIndex(bill.positions.at(t.index).number);
    QStringList remainders;
    for (qsizetype i = 0; i < taken.size(); ++i) {
        const kc::Position &p = bill.positions.at(taken.at(i).index);
        const int a = analyses.at(i);
        if (a < 0)
            continue;
        an::Analysis &analysis = book.analyses[a];
        analysis.target = p.unitPrice;
        analysis.hasTarget = true;
        const an::Reconciliation r = an::reconcile(index, analysis);
        if (r.difference != 0)
            remainders << QStringLiteral("%1 (%2)").arg(p.number, kc::num(r.difference, 2));
    }
    return remainders;
}

// The total spread over the analysis positions too, their analyses brought
// to the new prices and written; an error text when nothing may be written.
QString adjustAnalyses(PricingRun &run, double total)
{
    int version = 0;
    an::Book book = an::loadBook(run.context.store, run.context.orderId, &version);
    if (version < 1 || book.analyses.isEmpty()) {
        run.notes << QStringLiteral("adjust_analyses: анализите не са в програмата (прикачени са) — "
                                    "остават, разпределя се останалото.");
        kc::distribute(run.bill, total, &run.notes);
        return QString();
    }
    const QString stale = staleBill(run);
    if (!stale.isEmpty())
        return stale;
    const QList<Taken> taken = takeAnalysisPositions(run.bill);
    kc::distribute(run.bill, total, &run.notes);
    const QStringList remainders = reconcileTaken(book, run.bill, taken);
    QString error;
    if (!run.context.store->write(run.context.orderId, QStringLiteral("ksa"), an::render(book),
                                  run.context.by, QStringLiteral("изравнени към крайната сума"),
                                  version, &error))
        return QStringLiteral("Анализите не са записани: ") + error;
    run.notes << QStringLiteral("Анализите са изравнени към разпределените цени само с труда (%1)%2.")
                     .arg(bgnum::counted(taken.size(), QStringLiteral("позиция"), QStringLiteral("позиции")),
                          remainders.isEmpty() ? QString()
                                               : QStringLiteral("; остатък от закръглянето при: ")
                                                     + remainders.join(QStringLiteral(", ")));
    run.analyses = an::loadOrderAnalyses(run.context.store, run.context.orderId);
    for (const Taken &t : taken) {
        kc::Position &p = run.bill.positions[t.index];
        p.source = kc::Source::Analysis;
        p.estimate = t.estimate;
        p.hasEstimate = t.hasEstimate;
    }
    kc::refreshAnalyses(run.bill, run.book());
    if (an::round2(run.bill.sum() - total) != 0)
        kc::distribute(run.bill, total, &run.notes);
    return QString();
}

// The final total, when one above 0 is given; an error text when the call
// must stop.
QString applyTotal(PricingRun &run)
{
    const double total = run.input.value(QStringLiteral("total")).toDouble(0);
    if (!(total > 0))
        return QString();
    if (run.input.value(QStringLiteral("adjust_analyses")).toBool(false))
        return adjustAnalyses(run, total);
    kc::distribute(run.bill, total, &run.notes);
    return QString();
}

ToolResult writtenResult(const PricingRun &run, int version)
{
    const kc::Issues issues = kc::check(run.bill, run.book());
    ToolResult r;
    r.text = QStringLiteral("Записано (версия %1). ").arg(version) + tp::kssSourceText(run.kss);
    if (!run.kss.chosen)
        r.text += QLatin1Char(' ') + tp::kssChoiceHint();
    r.text += QLatin1Char('\n');
    if (!run.notes.isEmpty())
        r.text += run.notes.join(QLatin1Char(' ')) + QLatin1Char('\n');
    r.text += kc::reportText(run.bill, issues);
    if (issues.errors.isEmpty())
        r.text += QStringLiteral(
            "\nВсички позиции са с цена. Кажи на потребителя, че може да изтегли остойностената КСС с "
            "бутоните под този инструмент — „Попълни образеца…“ (прикачената КСС на възложителя, "
            "попълнена на място с цените, стойностите и сумите) и „Запази в Zamrik…“ (.zm7). Ти не "
            "записваш файлове.");
    r.detail = QStringLiteral("%1 € без ДДС%2")
                   .arg(kc::money(run.bill.sum()),
                        issues.errors.isEmpty() ? QString()
                                                : QStringLiteral(" · ") + bgnum::counted(issues.errors.size(), QStringLiteral("грешка"), QStringLiteral("грешки")));
    r.lines = run.notes.mid(0, kMaxStepLines);
    r.ui.insert(QStringLiteral("card"), kc::priceTotalsCard(run.bill, run.kss));
    if (issues.errors.isEmpty())
        r.ui.insert(QStringLiteral("actions"), kc::priceSaveActions());
    return r;
}

// Reads the bill of quantities and rebuilds the bill from it; an error text
// when the order cannot be priced here.
QString rebuild(PricingRun &run)
{
    const OrderStore *store = run.context.store;
    const QString &order = run.context.orderId;
    // The current bill, read once: the engineering check and the prices kept.
    const kc::Priced previous = kc::loadPriced(store, order);
    if (previous.engineering)
        return QStringLiteral("Сметката по тази поръчка е инженерингова — позициите и цените ѝ се "
                              "записват с set_engineering_items.");
    run.kss = tp::loadKss(store, order, true);
    if (run.kss.positions.isEmpty())
        return QStringLiteral("Няма прикачена КСС (таблица с наименование, мярка и количество) — "
                              "помолете потребителя да я прикачи.");
    run.analyses = an::loadOrderAnalyses(store, order);
    run.bill = kc::fromKss(run.kss, run.book(), previous);
    run.positions = kc::PositionIndex(run.bill);
    return QString();
}

} // namespace

ToolResult PriceKssTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!ordertools::hasOrder(context))
        return ordertools::noOrder();
    PricingRun run(input, context);
    QString error = rebuild(run);
    if (!error.isEmpty())
        return ToolResult::error(error);
    checkParams(run);
    applyEstimates(run);
    applyManual(run);
    if (!run.errors.isEmpty())
        return ToolResult::error(QStringLiteral("Нищо не е записано:\n- ") + run.errors.join(QStringLiteral("\n- ")));
    applyParams(run);
    error = applyTotal(run);
    if (!error.isEmpty())
        return ToolResult::error(error);

    const double total = input.value(QStringLiteral("total")).toDouble(0);
    const QString summary = total > 0 ? QStringLiteral("крайна сума %1 €").arg(kc::money(total))
                                      : QStringLiteral("цени");
    if (!context.store->write(context.orderId, QStringLiteral("ksc"), kc::render(run.bill), context.by,
                              summary, run.baseVersion(), &error))
        return ToolResult::error(error);
    return writtenResult(run, context.store->version(context.orderId, QStringLiteral("ksc")));
}
