// price_by_library: prices from the contractor's earlier estimates written
// into the priced bill. The model names library rows; the program computes
// every price. All checks run before the one write at the end.
#include "domains/smetki/libraryprice.h"
#include "core/bgcount.h"
#include "domains/smetki/pricetools.h"
#include "domains/smetki/shelf.h"

#include "agent/ordertools/ordertools.h"
#include "domains/an/book.h"
#include "domains/an/loader.h"
#include "domains/an/money.h"
#include "domains/kc/bill.h"
#include "domains/kc/document.h"
#include "domains/kc/report.h"
#include "domains/kss/billload.h"
#include "orders/orderstore.h"

#include <QJsonArray>

#include <algorithm>
#include <memory>

namespace smetki {
namespace {

// Limits the warnings quoted in the result text; kMaxStepWarnings below does the same for the
// shorter list of step lines. Warnings past the limit are dropped without a remark.
constexpr int kMaxTextWarnings = 30;
constexpr int kMaxStepWarnings = 6;
// The error text in applyItems and the tool's description both spell this threshold out as 60, so
// the three have to change together.
constexpr int kMinCloseness = 60;
// applyClear recognises a basis that came from the library by this prefix. If the wording of the
// written basis and this constant drift apart, clear silently skips the position.
const QString kLibraryBasis = QStringLiteral("По сметки: ");

QString fileNameOf(const QString &path)
{
    // Without a slash lastIndexOf gives -1, so mid(0) returns the whole path.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QJsonObject typedProp(const char *type)
{
    return QJsonObject{{QStringLiteral("type"), QLatin1String(type)}};
}

// The minimum is inclusive, so a 0 passes the schema. That is why factor, coef and norm are each
// tested again for being positive where they are read.
QJsonObject numberProp()
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("number")}, {QStringLiteral("minimum"), 0}};
}

QJsonObject enumProp(const QStringList &values)
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                       {QStringLiteral("enum"), QJsonArray::fromStringList(values)}};
}

QJsonObject arrayProp(const QJsonObject &items, int minItems = 0)
{
    QJsonObject prop{{QStringLiteral("type"), QStringLiteral("array")}, {QStringLiteral("items"), items}};
    // Leaving minItems at 0 omits the key, so an empty array is allowed.
    if (minItems > 0)
        prop.insert(QStringLiteral("minItems"), minItems);
    return prop;
}

// The working state of one call.
struct Call
{
    // Both references are borrowed from the arguments of run(), so a Call must not outlive that
    // function. The fields are filled by position in run(); reordering them means reordering that
    // initialiser too.
    const QJsonObject &input;
    const ToolContext &context;
    tp::Kss kss;
    an::Sourced analyses;
    kc::Priced bill;
    // Shared ownership keeps the rows alive for the whole call: run.library and the Entry pointers
    // collected by the steps point into this object.
    std::shared_ptr<const Library> library;
    PriceRun run;
    // Messages gathered by the checking steps. A single entry is enough to stop the write, but the
    // steps carry on so that one answer can report several problems.
    QStringList errors;
    // Positions priced by applyExact. The result text reports them as a part of run.applied.
    int exactCount = 0;

    [[nodiscard]] const an::Book *book() const
    {
        // Null means that the order has no analyses of its own; applyIndicators relies on this to
        // decide whether the percentages sent with the call may be used. The pointer leads into
        // this Call.
        return analyses.book.analyses.isEmpty() ? nullptr : &analyses.book;
    }
    // The position an element names by its trimmed id; -1 with an error.
    int position(const QString &id)
    {
        const int i = bill.indexOf(id.trimmed());
        if (i < 0)
            errors << QStringLiteral("[%1] го няма в КСС").arg(id);
        return i;
    }
};

// Removes library estimates from the listed positions. It runs before the pricing steps, so one
// call can clear a position and price it afresh. An unknown id is an error, while a position whose
// basis is not from the library is passed over quietly.
void applyClear(Call &call)
{
    for (const QJsonValue &v : call.input.value(QStringLiteral("clear")).toArray()) {
        const int i = call.position(v.toString());
        if (i < 0)
            continue;
        kc::Position &p = call.bill.positions[i];
        if (!p.basis.startsWith(kLibraryBasis))
            continue;
        p.estimate = 0;
        p.hasEstimate = false;
        p.basis.clear();
        // A unit price from another source, such as a manual one, stays even though its library
        // estimate and basis have just been removed. setLibraryPrice can leave a position in that
        // mixed state.
        if (p.source == kc::Source::Library || p.source == kc::Source::Distributed)
            p.dropManual();
    }
}

// The best score of the row's own name in a search for the position's name.
int closeness(const Library &library, const kc::Position &p, const Entry &row)
{
    // Names are compared in normalised form because the search may return a different row with the
    // same name; its score counts for this row too. If neither turns up the result stays 0, which
    // makes applyItems demand a note.
    const QString key = normName(row.name);
    int best = 0;
    for (const Hit &hit : library.find(p.name, QString(), {row.kind}, 60, 1)) {
        if (hit.entry == &row || normName(hit.entry->name) == key)
            best = std::max(best, hit.score);
    }
    return best;
}

// Turns each item's refs into distinct library rows, checks units, factor, notes and closeness,
// and hands the rows to priceFromRows. Prices go into the bill in memory, so an error found in a
// later item still keeps all of them from being stored.
void applyItems(Call &call, const QString &rule, const QString &decision)
{
    const Library &library = *call.library;
    for (const QJsonValue &v : call.input.value(QStringLiteral("items")).toArray()) {
        const QJsonObject item = v.toObject();
        const int i = call.position(item.value(QStringLiteral("id")).toString());
        if (i < 0)
            continue;
        kc::Position &p = call.bill.positions[i];
        // A missing or non-numeric factor counts as 1, meaning the same unit.
        const double factor = item.value(QStringLiteral("factor")).toDouble(1);
        const QString note = item.value(QStringLiteral("note")).toString().simplified();
        // Testing for the key rather than for a non-empty value lets an item override the call's
        // decision, even with an empty one.
        const QString itemDecision = item.contains(QStringLiteral("decision"))
                                         ? item.value(QStringLiteral("decision")).toString()
                                         : decision;
        // The decision may be inherited from the call, so a common "reviewed" obliges every item
        // without its own decision to carry a note. The item's refs are not examined until the
        // note is there.
        if (!itemDecision.isEmpty() && note.isEmpty()) {
            call.errors << QStringLiteral("[%1] decision иска note — какво е изключено и защо, или какво е "
                                          "избрал потребителят")
                               .arg(p.number);
            continue;
        }
        bool faulty = false;
        // Holds the lowest closeness among the rows, so the weakest one decides: rows scoring 85
        // and 52 leave 52, which is below 60 and calls for a note.
        int itemCloseness = 100;
        QList<const Entry *> taken;
        for (const QJsonValue &r : item.value(QStringLiteral("refs")).toArray()) {
            const QString ref = r.toString();
            const Entry *row = library.entry(ref);
            if (!row) {
                call.errors << QStringLiteral("[%1] няма ред с код %2 в сметките").arg(p.number, ref);
                faulty = true;
                continue;
            }
            // priceFromRows expects each row once; a repeated ref would otherwise give its price
            // extra weight.
            if (taken.contains(row))
                continue;
            // A zero from unitFactor marks units that cannot be matched, which is accepted only
            // with an explicit factor. For a row priced per 100 m2 and a position in m2 that
            // factor is 0.01, so 250 € becomes 2.50 €. Writing factor 1 is the same as leaving it
            // out.
            if (unitFactor(row->unit, p.unit) == 0 && factor == 1) {
                call.errors << QStringLiteral("[%1] мярката „%2“ ≠ мярката на реда %3 „%4“ — друг ред или factor "
                                              "с note")
                                   .arg(p.number, p.unit, row->id, row->unit);
                faulty = true;
            }
            // A row with the wrong unit is still collected, because the faulty flag already blocks
            // pricing and the remaining refs should be checked as well.
            taken.append(row);
            itemCloseness = std::min(itemCloseness, closeness(library, p, *row));
        }
        if (factor <= 0) {
            call.errors << QStringLiteral("[%1] factor е положително число").arg(p.number);
            faulty = true;
        }
        // A factor of 0 without a note yields two messages, this one and the one above. The
        // closeness message is reached only when the factor is 1 or has a note.
        if (factor != 1 && note.isEmpty()) {
            call.errors << QStringLiteral("[%1] factor иска note — защо").arg(p.number);
        } else if (itemCloseness >= kMinCloseness || faulty || !note.isEmpty()) {
            // Faulty items come through this branch as well, so that they do not receive a
            // closeness message on top of the errors already recorded.
            if (!faulty && !taken.isEmpty()) {
                // As with the decision, the item's own rule wins over the call's. The result of
                // priceFromRows is ignored on purpose: a position held back by the spread guard is
                // not an error, since it is recorded in call.run and described by writtenResult
                // while the other prices are written.
                const QString itemRule = item.contains(QStringLiteral("rule"))
                                             ? item.value(QStringLiteral("rule")).toString()
                                             : rule;
                (void)priceFromRows(call.run, p, taken, itemRule, itemDecision, note, factor);
            }
        } else {
            call.errors << QStringLiteral("[%1] близостта на реда е под 60 — обясни в note защо е същата работа "
                                          "или го остави без цена")
                               .arg(p.number);
        }
    }
}

// Copies the percentages sent with the call into the bill. It has to run before applyCompose,
// which takes them from there.
void applyIndicators(Call &call)
{
    const QJsonObject indicators = call.input.value(QStringLiteral("indicators")).toObject();
    // When the order has its own analyses, the percentages already in the bill stand and those in
    // the call are ignored.
    if (indicators.isEmpty() || call.book())
        return;
    call.bill.hasIndicators = true;
    // Pairs each JSON key with the bill field it sets. A key that is absent or not a number leaves
    // its field as it was.
    const std::pair<const char *, double kc::Priced::*> fields[] = {
        {"dr_trud", &kc::Priced::labourPercent},
        {"dsr_mat", &kc::Priced::materialsPercent},
        {"dr_meh", &kc::Priced::machineryPercent},
        {"profit", &kc::Priced::profitPercent},
    };
    for (const auto &[key, field] : fields) {
        const QJsonValue value = indicators.value(QLatin1String(key));
        if (value.isDouble())
            call.bill.*field = value.toDouble();
    }
}

// Builds a unit price out of resource rows: the cost of each line goes into a labour, materials or
// machinery sum, composePrice adds the percentages, and setLibraryPrice writes the price with a
// basis listing the lines and the source of the norms.
void applyCompose(Call &call)
{
    const Library &library = *call.library;
    for (const QJsonValue &v : call.input.value(QStringLiteral("compose")).toArray()) {
        const QJsonObject element = v.toObject();
        const int i = call.position(element.value(QStringLiteral("id")).toString());
        if (i < 0)
            continue;
        kc::Position &p = call.bill.positions[i];
        const QString note = element.value(QStringLiteral("note")).toString().simplified();
        // The note becomes the last part of the basis, so without it the written price would not
        // say where its norms come from.
        if (note.isEmpty()) {
            call.errors << QStringLiteral("[%1] compose иска note — откъде са нормите").arg(p.number);
            continue;
        }
        double labour = 0;
        double materials = 0;
        double machinery = 0;
        QStringList parts;
        bool faulty = false;
        for (const QJsonValue &l : element.value(QStringLiteral("lines")).toArray()) {
            const QJsonObject line = l.toObject();
            const QString ref = line.value(QStringLiteral("ref")).toString();
            const Entry *row = library.entry(ref);
            // Smr rows are refused because they price finished work, while the sums below are
            // meant for resources. The message tells this case apart from an unknown code.
            if (!row || row->kind == Kind::Smr) {
                call.errors << QStringLiteral("[%1] %2 %3")
                                   .arg(p.number, ref,
                                        row ? QStringLiteral("е СМР, не ресурс — за compose са материал, "
                                                             "механизация и труд")
                                            : QStringLiteral("го няма в сметките"));
                faulty = true;
                continue;
            }
            // A missing or non-numeric norm reads as 0 and is refused along with negative ones.
            const double norm = line.value(QStringLiteral("norm")).toDouble(0);
            if (norm <= 0) {
                call.errors << QStringLiteral("[%1] нормата на %2 е 0").arg(p.number, row->id);
                faulty = true;
                continue;
            }
            const double cost = an::lineTotal(norm, 1, row->priceEur);
            // With Smr excluded above, whatever is neither material nor machinery counts as
            // labour. A new Kind would land there too unless it gets its own branch.
            if (row->kind == Kind::Material)
                materials += cost;
            else if (row->kind == Kind::Machinery)
                machinery += cost;
            else
                labour += cost;
            // Keeps the norm, unit, price and source file of the line for the basis text; the
            // row's name is cut to 60 characters.
            parts << QStringLiteral("%1 %2 %3 × %4 € (%5)")
                         .arg(row->name.left(60), kc::num(norm, -1), row->unit, kc::num(row->priceEur, 2),
                              fileNameOf(library.files.at(row->fileIndex).path));
        }
        // Missing indicators add no message here because run() has already recorded one for the
        // whole call. The lines are checked first all the same, so their errors appear in the same
        // answer.
        if (faulty || !call.bill.hasIndicators)
            continue;
        // The percentages and the hourly rate come from the bill, so a composed price follows the
        // same indicators as the bill it enters.
        an::Params params;
        params.labourPercent = call.bill.labourPercent;
        params.materialsPercent = call.bill.materialsPercent;
        params.machineryPercent = call.bill.machineryPercent;
        params.profitPercent = call.bill.profitPercent;
        params.hourlyRate = call.bill.hourlyRate;
        const double price = composePrice(labour, materials, machinery, params);
        // The price is passed without the call's coef, because setLibraryPrice takes it before the
        // multiplier; applying coef here would count it twice.
        setLibraryPrice(call.run, p,
                        QStringLiteral("сглобена — ") + parts.join(QStringLiteral("; ")) + QStringLiteral("; норми: ")
                            + note,
                        price);
    }
}

// Prices the positions still without a unit price from rows with the same name and unit. It runs
// after the error check and adds no errors: a position with no matching row simply stays unpriced.
void applyExact(Call &call, const QString &rule, const QString &decision)
{
    // Only "user" carries over. "reviewed" vouches for rows the model named in refs, whereas these
    // rows are found by the program.
    const QString exactDecision = decision == u"user" ? decision : QString();
    for (kc::Position &p : call.bill.positions) {
        // Groups and event positions take no library price, and an existing unit price is never
        // replaced here. missingPrices uses the same three conditions, so keep them in step.
        if (p.isGroup || p.source == kc::Source::Event || p.hasUnitPrice)
            continue;
        const QList<const Entry *> rows = call.library->exact(p.name, p.unit, kindsForUnit(p.unit));
        // priceFromRows needs at least one row, hence the check for an empty list. A position held
        // back by the spread guard returns false and is not counted as an exact match.
        if (!rows.isEmpty() && priceFromRows(call.run, p, rows, rule, exactDecision, QString(), 1))
            ++call.exactCount;
    }
}

int missingPrices(const kc::Priced &bill)
{
    return int(std::count_if(bill.positions.cbegin(), bill.positions.cend(), [](const kc::Position &p) {
        return !p.isGroup && p.source != kc::Source::Event && !p.hasUnitPrice;
    }));
}

// Builds the answer for the model and the card, detail and step lines for the interface. It must
// be called after a successful write, since it reports the stored version and describes the bill
// as written.
ToolResult writtenResult(const Call &call)
{
    const kc::Issues issues = kc::check(call.bill, call.book());
    const PriceRun &run = call.run;
    const int version = call.context.store->version(call.context.orderId, QStringLiteral("ksc"));
    QString text = QStringLiteral("Записано (версия %1): %2 с цена от сметките%3. ")
                       .arg(version)
                       .arg(bgnum::counted(run.applied, QStringLiteral("позиция"), QStringLiteral("позиции")))
                       .arg(call.exactCount >= 1
                                ? QStringLiteral(", от тях %1 с точно съвпадение").arg(call.exactCount)
                                : QString())
                   + tp::kssSourceText(call.kss);
    if (!call.kss.chosen)
        text += QLatin1Char(' ') + tp::kssChoiceHint();
    text += QLatin1Char('\n');
    if (!run.kept.isEmpty())
        text += QStringLiteral("Цената остава каквато е (ръчна или от анализ на поръчката): %1.\n")
                    .arg(run.kept.join(QStringLiteral(", ")));
    // The model sees up to 30 warnings here, while the step lines at the end show up to 6.
    if (!run.warnings.isEmpty())
        text += QStringLiteral("ПРОВЕРИ:\n- ") + run.warnings.mid(0, kMaxTextWarnings).join(QStringLiteral("\n- "))
                + QLatin1Char('\n');
    if (run.notWritten > 0) {
        text += QStringLiteral("\nНЕ СА ЗАПИСАНИ — цените за същото наименование се различават с над 40 % (%1 "
                               "позиции):\n")
                    .arg(run.notWritten)
                + run.spreadBlocks.join(QLatin1Char('\n'));
        // The blocks stop at 25 while the counter goes on: with 30 positions held back, 25 are
        // described and this line says that the rest follow in the next call.
        if (run.spreadBlocks.size() < run.notWritten)
            text += QStringLiteral("\n… останалите — при следващото извикване");
        text += QStringLiteral(
            "\nПрегледай редовете: обхват, размери, раздел, с или без материал. Личи ли кои не са същата работа — "
            "items само с верните refs, decision „reviewed“ и note какво е изключено и защо. Не личи ли — питай "
            "потребителя с ask_user: наименованието и вариантите с цената, обекта и датата; после decision "
            "„user“. Събери близките случаи в малко въпроси. Не избирай сам средна цена.\n");
    }
    text += kc::reportText(call.bill, issues);
    // A held-back position is counted here as well if it had no unit price before, because the
    // guard leaves it unchanged.
    const int missing = missingPrices(call.bill);
    if (missing > 0)
        text += QStringLiteral("\n%1 без цена — продължи с match_prices. За тези, за които в "
                               "сметките наистина няма нищо, НЕ давай цена по знание: питай потребителя "
                               "(ask_user) — ръчни цени, пазарна оценка или без цена.")
                    .arg(bgnum::noun(missing, QStringLiteral("Остава "), QStringLiteral("Остават "))
                         + bgnum::counted(missing, QStringLiteral("позиция"), QStringLiteral("позиции")));

    ToolResult r;
    // The save buttons and the text that mentions them appear together, and only when the check of
    // the bill reports no errors.
    if (issues.errors.isEmpty()) {
        text += QStringLiteral("\nВсички позиции са с цена. Кажи на потребителя за бутоните под този инструмент "
                               "— „Попълни образеца…“ и „Запази в Zamrik…“. Ти не записваш файлове.");
        r.ui.insert(QStringLiteral("actions"), kc::priceSaveActions());
    }
    r.text = text;
    r.ui.insert(QStringLiteral("card"), kc::priceTotalsCard(call.bill, call.kss));
    r.detail = QStringLiteral("%1 € без ДДС%2")
                   .arg(kc::money(call.bill.sum()),
                        missing > 0 ? QStringLiteral(" · %1 без цена").arg(missing) : QString());
    // Puts the held-back count ahead of the warnings, so that the cap on warnings cannot push it
    // out.
    if (run.notWritten > 0)
        r.lines << QStringLiteral("%1 с разлика над 40 % — %2").arg(bgnum::counted(run.notWritten, QStringLiteral("позиция"), QStringLiteral("позиции")), bgnum::noun(run.notWritten, QStringLiteral("не е записана"), QStringLiteral("не са записани")));
    r.lines << run.warnings.mid(0, kMaxStepWarnings);
    return r;
}

} // namespace

PriceByLibraryTool::PriceByLibraryTool(Shelf *shelf)
    : m_shelf(shelf)
{
}

QString PriceByLibraryTool::name() const
{
    return QStringLiteral("price_by_library");
}

// This text tells the model the rules that the steps above enforce. The 60 closeness limit, the 40
// % spread and the need for notes are repeated in it by hand, so a changed rule must be changed
// here too.
QString PriceByLibraryTool::description() const
{
    return QStringLiteral(
        "Записва цените от готовите сметки в „Остойностена КСС“ (документът ksc). "
        "Цената я смята програмата — ти сочиш редовете по код и не даваш числа: "
        "items — за позиция id един или няколко реда (refs), които са същата работа. "
        "Всеки обект дава една цена — от последната ревизия на сметката му; между обектите rule решава: "
        "median (по подразбиране), latest — от най-новата сметка, min, max (rule извън items е за всички, само по искане на потребителя). "
        "Разлика над 40 % между цените не се записва: "
        "decision „reviewed“ — прегледал си ги и refs са само същата работа (без изключените), „user“ — потребителят е избрал; "
        "и двете с note; factor — само при друга мярка (напр. цена за 100 м2 → 0.01) със note защо; "
        "note — защо редът отговаря, задължително при близост под 60. compose — когато няма сходна СМР: "
        "цената се сглобява от материали, механизация и труд от сметките (lines: "
        "ref и norm — разходът за единица от позицията) с процентите indicators; "
        "нормите са от анализ в сметките (search_prices analysis) или по СЕК/УСН, а note казва откъде са. "
        "exact: true — всички позиции без цена, за които има ред със същото наименование и мярка. "
        "coef — общ множител към цените от това извикване (напр. "
        "1.05 за поскъпване), само ако потребителят го е поискал. clear — маха цените от сметки. "
        "Ръчните цени и цените от анализите на поръчката не се пипат.");
}

QJsonObject PriceByLibraryTool::schema() const
{
    // Built once on the first call and reused. Conditions between fields, such as a decision
    // needing a note, are not expressed here; applyItems and applyCompose check them.
    static const QJsonObject schema = [] {
        const QJsonObject rule = enumProp({QStringLiteral("median"), QStringLiteral("latest"), QStringLiteral("min"),
                                           QStringLiteral("max")});
        const QJsonObject decision = enumProp({QStringLiteral("reviewed"), QStringLiteral("user")});
        const QJsonObject item = priceObjectSchema(
            QJsonObject{{QStringLiteral("id"), priceStringProp(QString())},
                        {QStringLiteral("refs"), arrayProp(priceStringProp(QString()), 1)},
                        {QStringLiteral("rule"), rule},
                        {QStringLiteral("decision"), decision},
                        {QStringLiteral("factor"), numberProp()},
                        {QStringLiteral("note"), priceStringProp(QString())}},
            QJsonArray{QStringLiteral("id"), QStringLiteral("refs")});
        const QJsonObject line = priceObjectSchema(
            QJsonObject{{QStringLiteral("ref"), priceStringProp(QString())}, {QStringLiteral("norm"), numberProp()}},
            QJsonArray{QStringLiteral("ref"), QStringLiteral("norm")});
        const QJsonObject compose = priceObjectSchema(
            QJsonObject{{QStringLiteral("id"), priceStringProp(QString())},
                        {QStringLiteral("lines"), arrayProp(line, 1)},
                        {QStringLiteral("note"), priceStringProp(QString())}},
            QJsonArray{QStringLiteral("id"), QStringLiteral("lines"), QStringLiteral("note")});
        const QJsonObject indicators = priceObjectSchema(
            QJsonObject{{QStringLiteral("dr_trud"), numberProp()},
                        {QStringLiteral("dsr_mat"), numberProp()},
                        {QStringLiteral("dr_meh"), numberProp()},
                        {QStringLiteral("profit"), numberProp()}},
            QJsonArray());
        // Only base_version is required, because items, compose, exact and clear can each be used
        // alone.
        return priceObjectSchema(
            QJsonObject{{QStringLiteral("items"), arrayProp(item)},
                        {QStringLiteral("compose"), arrayProp(compose)},
                        {QStringLiteral("exact"), typedProp("boolean")},
                        {QStringLiteral("rule"), rule},
                        {QStringLiteral("decision"), decision},
                        {QStringLiteral("coef"), numberProp()},
                        {QStringLiteral("clear"),
                         priceStringListProp(QStringLiteral("Номерата на позициите, чиято цена от сметки се маха"))},
                        {QStringLiteral("indicators"), indicators},
                        {QStringLiteral("base_version"),
                         QJsonObject{{QStringLiteral("type"), QStringLiteral("integer")}, {QStringLiteral("minimum"), 0}}}},
            QJsonArray{QStringLiteral("base_version")});
    }();
    return schema;
}

QString PriceByLibraryTool::writesDocument(const QJsonObject &, const ToolContext &context) const
{
    // Names the same "ksc" document of the order that run() writes, so the two must stay in
    // agreement.
    return context.orderId + QStringLiteral("/ksc");
}

QString PriceByLibraryTool::icon() const
{
    return QStringLiteral("price_check");
}

QString PriceByLibraryTool::title(const QJsonObject &input) const
{
    // Positions handled by exact or clear are not included, so a call with just those gets the
    // title without a number.
    const qsizetype n = input.value(QStringLiteral("items")).toArray().size()
                        + input.value(QStringLiteral("compose")).toArray().size();
    return n > 0 ? QStringLiteral("Остойностява %1 позиции по готови сметки").arg(n)
                 : QStringLiteral("Остойностява по готови сметки");
}

// Loads the bill, applies the requested changes to a copy in memory, and stores it with one write
// at the end. Every return before that write leaves the stored document as it was.
ToolResult PriceByLibraryTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!ordertools::hasOrder(context))
        return ordertools::noOrder();
    const QString problem = libraryProblem(m_shelf, context.orderId);
    if (!problem.isEmpty())
        return ToolResult::error(problem);
    OrderStore *store = context.store;
    const QString &order = context.orderId;
    // The stored bill serves twice: it shows whether the order is an engineering one, which this
    // tool refuses, and it is passed to fromKss when the working bill is built.
    const kc::Priced stored = kc::loadPriced(store, order);
    if (stored.engineering)
        return ToolResult::error(QStringLiteral("Сметката по тази поръчка е инженерингова — позициите и цените ѝ се "
                                                "записват с set_engineering_items."));
    Call call{input, context, tp::loadKss(store, order, false), {}, {}, {}, {}, {}, 0};
    if (call.kss.positions.isEmpty())
        return ToolResult::error(QStringLiteral(
            "Няма прикачена КСС (таблица с наименование, мярка и количество) — помолете потребителя да я прикачи."));
    call.library = m_shelf->library(order);
    // Has to come before fromKss, because call.book() reads these analyses and would give null for
    // an order that has them.
    call.analyses = an::loadOrderAnalyses(store, order);
    call.bill = kc::fromKss(call.kss, call.book(), stored);
    call.run.library = call.library.get();

    // Set before any pricing step, since the multiplier is read from the run when a price is
    // written: with 1.05 a library price of 100 € becomes 105 €.
    call.run.coef = input.value(QStringLiteral("coef")).toDouble(1);
    if (call.run.coef <= 0)
        call.errors << QStringLiteral("coef е положително число");
    applyClear(call);
    const QString rule = input.value(QStringLiteral("rule")).toString();
    const QString decision = input.value(QStringLiteral("decision")).toString();
    applyItems(call, rule, decision);
    applyIndicators(call);
    // Checked after applyIndicators, which may have just supplied the percentages, and once for
    // the call rather than for each composed position.
    if (!input.value(QStringLiteral("compose")).toArray().isEmpty() && !call.bill.hasIndicators)
        call.errors << QStringLiteral("За compose трябват indicators (ДР върху труда, ДСР върху материалите, ДР "
                                      "върху механизацията, печалба) — от сметките или от потребителя (ask_user)");
    applyCompose(call);
    // The last point at which errors are looked at. The prices set so far exist only in call.bill
    // and disappear with it.
    if (!call.errors.isEmpty())
        return ToolResult::error(QStringLiteral("Нищо не е записано:\n- ") + call.errors.join(QStringLiteral("\n- ")));

    if (input.value(QStringLiteral("exact")).toBool(false))
        applyExact(call, rule, decision);
    QString error;
    // base_version tells the store which version the caller worked from; a missing one is passed
    // as 0. If the write fails, the store's message is returned instead of a summary.
    if (!store->write(order, QStringLiteral("ksc"), kc::render(call.bill), context.by,
                      QStringLiteral("цени по готови сметки"), input.value(QStringLiteral("base_version")).toInt(0),
                      &error))
        return ToolResult::error(error);
    return writtenResult(call);
}

} // namespace smetki
