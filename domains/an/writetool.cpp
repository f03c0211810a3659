/*
 * Implements the tool that changes an order's analyses book. run() loads the book and the bill,
 * merges the input into the copy in memory, checks it, reconciles prices to their targets, and
 * only then stores the rendered text and builds the answer. AnalysesMerge carries the state of one
 * call: the book, counters, errors and notes. Problems are collected and returned together, and
 * any of them stops the call before the store is touched. The second half describes the input as a
 * JSON schema, whose keys must match those the merge reads.
 */
#include "agent/ordertools/ordertools.h"
#include "agent/tools/jsonschema.h"
#include "domains/an/bounds.h"
#include "domains/an/coverage.h"
#include "domains/an/document.h"
#include "domains/an/money.h"
#include "domains/an/pricing.h"
#include "domains/an/tools.h"
#include "domains/kss/billload.h"
#include "orders/orderstore.h"

#include <QJsonArray>
#include <QtNumeric>
#include <QJsonObject>
#include <QHash>
#include <QSet>

// write_analyses: the agent's one way to write the order's analyses book.

namespace {

// Messages of a refusal and notes on the step card, at most.
constexpr int kMaxCheckErrors = 40;
// Limits only the step card; the answer's text carries all the notes.
constexpr int kMaxStepLines = 8;

// Ties an input key to a kind. The same keys name the price lists under "resources" and the line
// arrays inside each analysis, so a renamed key must change in both schemas too.
struct KindKey
{
    const char *key;
    an::Kind kind;
};
// The kinds of the input in the order of every loop over kinds.
constexpr KindKey kKindKeys[] = {
    {"trud", an::Kind::Labour},
    {"materiali", an::Kind::Materials},
    {"mehanizacia", an::Kind::Machinery},
};

// Used only before anything is stored, which is what makes its opening words true.
QString refusal(const QStringList &problems)
{
    return QStringLiteral("Нищо не е записано:\n- ") + problems.join(QStringLiteral("\n- "));
}

// One call: the book and the bill as loaded, the changes merged into the
// book, and what was done, for the answer.
class AnalysesMerge
{
public:
    // Takes over both objects; later steps change the book in place, while the bill is only read.
    AnalysesMerge(an::Book loaded, tp::Kss bill) : book(std::move(loaded)), kss(std::move(bill)) { }

    void applyParams(const QJsonObject &params);
    void applyResources(const QJsonObject &resources);
    void applyRemovals(const QJsonArray &remove);
    void mergeAnalysis(const QJsonObject &element);
    void reconcileTargets();
    [[nodiscard]] QString summary() const;

    an::Book book;
    tp::Kss kss;
    int resourcesCreated = 0;
    int resourcesUpdated = 0;
    // Codes as they stood in the book, not as the input spelled them.
    QStringList removed;
    QStringList created;
    QStringList updated;
    // One entry is enough for run() to refuse the whole call, so the merge methods may go on after
    // adding one in order to report more at once.
    QStringList errors;
    // Codes merged in this call; reconcileTargets() reconciles these even when their price already
    // meets the target.
    QSet<QString> touched;
    // Remarks from reconciling. They reach the user with the answer but don't stop the book from
    // being stored.
    QStringList notes;

private:
    void mergeResource(an::Kind kind, const QJsonObject &element);
    void applyTexts(an::Analysis &a, const QJsonObject &element, const tp::KssPosition *match,
                    bool isNew);
    void applyLines(an::Analysis &a, const QJsonObject &element);
    // The number of `key` in `element`, or `fallback` when it has none; a
    // value outside `bound` is an error naming the field, after `where`.
    double number(const QJsonObject &element, const char *key, an::Bound bound, const QString &where,
                  double fallback = 0);
    void reconcileOne(const an::BookIndex &index, an::Analysis &a);
};

// Passes the shared error list along, so a bad number is recorded and the merge continues to the
// next field.
double AnalysesMerge::number(const QJsonObject &element, const char *key, an::Bound bound,
                             const QString &where, double fallback)
{
    return an::boundedNumber(element, key, bound, where, errors, fallback);
}

// Each field's present value is its own fallback, so a key that isn't sent leaves the parameter
// alone. Sending only pechalba changes the profit and nothing else.
void AnalysesMerge::applyParams(const QJsonObject &params)
{
    struct Field
    {
        const char *key;
        double an::Params::*field;
        an::Bound bound;
    };
    // The hourly rate is missing on purpose from this table: run() takes it from the order and not
    // from the input.
    const Field fields[] = {
        {"dr_trud", &an::Params::labourPercent, an::bounds::kPercent},
        {"dr_materiali", &an::Params::materialsPercent, an::bounds::kPercent},
        {"dr_mehanizacia", &an::Params::machineryPercent, an::bounds::kPercent},
        {"pechalba", &an::Params::profitPercent, an::bounds::kPercent},
        {"msm_hours", &an::Params::shiftHours, an::bounds::kShiftHours},
    };
    for (const Field &f : fields)
        book.params.*f.field = number(params, f.key, f.bound, QStringLiteral("params: "), book.params.*f.field);
}

// A missing list reads as an empty array, so that kind is simply left as it is.
void AnalysesMerge::applyResources(const QJsonObject &resources)
{
    for (const KindKey &k : kKindKeys) {
        for (const QJsonValue &v : resources.value(QLatin1String(k.key)).toArray())
            mergeResource(k.kind, v.toObject());
    }
}

// Updates a resource or creates it. The match is on kind and name, ignoring case and extra white
// space, so the same name may exist once as labour and once as a material. An entry without a name
// is skipped. On an update the stored spelling of the name stays.
void AnalysesMerge::mergeResource(an::Kind kind, const QJsonObject &element)
{
    const QString name = element.value(QStringLiteral("name")).toString().simplified();
    if (name.isEmpty())
        return;
    const QString key = name.toLower();
    qsizetype found = -1;
    for (qsizetype i = 0; i < book.resources.size(); ++i) {
        const an::Resource &r = book.resources.at(i);
        if (r.kind == kind && r.name.simplified().toLower() == key)
            found = i; // the last match wins
    }
    if (found >= 0) {
        ++resourcesUpdated;
    } else {
        an::Resource r;
        r.kind = kind;
        r.name = name;
        // Default units for a new resource; a unit in the input replaces them further down, and a
        // material has no default.
        if (kind == an::Kind::Labour)
            r.unit = QStringLiteral("ч.ч.");
        else if (kind == an::Kind::Machinery)
            r.unit = QStringLiteral("мсм");
        book.resources << r;
        found = book.resources.size() - 1;
        ++resourcesCreated;
    }
    // The reference is taken only after the possible append, which could have moved the elements.
    // From here new and existing resources are treated alike.
    an::Resource &r = book.resources[found];
    // An empty unit is ignored, whereas an empty code below does clear the stored one.
    const QString unit = element.value(QStringLiteral("unit")).toString().trimmed();
    if (!unit.isEmpty())
        r.unit = unit;
    if (element.contains(QStringLiteral("code")))
        r.code = element.value(QStringLiteral("code")).toString().trimmed();
    // The price changes only when it is sent, so an update of the unit or code can't reset it to
    // the fallback of 0.
    if (element.contains(QStringLiteral("price")))
        r.price = an::round2(number(element, "price", an::bounds::kUnitPrice,
                                    QStringLiteral("ресурс „%1“: ").arg(name)));
}

void AnalysesMerge::applyRemovals(const QJsonArray &remove)
{
    for (const QJsonValue &v : remove) {
        // Looked up anew for each entry, because every removal shifts the indexes after it. A code
        // that isn't in the book is passed over without an error.
        const int i = book.analysisIndex(v.toString());
        if (i < 0)
            continue;
        removed << book.analyses.at(i).code;
        book.analyses.removeAt(i);
    }
}

// Merges one analysis into the book. It settles the id against the bill, works on a copy of the
// stored analysis or on an empty one, applies texts and lines to it, and puts it back. What the
// element doesn't mention stays as stored.
void AnalysesMerge::mergeAnalysis(const QJsonObject &element)
{
    // Brackets dropped and white space simplified: a line break in a code
    // would break the heading it is written in.
    QString id = element.value(QStringLiteral("id")).toString();
    id.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    id = id.simplified();
    if (id.isEmpty())
        return;
    // An analysis is keyed by the position's key; a number that several
    // positions carry names none of them.
    QString ambiguous;
    const int at = kss.positionOf(id, &ambiguous);
    if (!ambiguous.isEmpty()) {
        errors << ambiguous;
        return;
    }
    // Points into the bill, which isn't changed during the merge, so it stays valid for the whole
    // method.
    const tp::KssPosition *match = at >= 0 ? &kss.positions.at(at) : nullptr;
    // The position's own key replaces whatever form of the number was sent, so the lookup below
    // finds an analysis stored under that key and doesn't add a second one.
    if (match)
        id = match->ref();
    const int index = book.analysisIndex(id);
    an::Analysis a = index >= 0 ? book.analyses.at(index) : an::Analysis();
    a.code = id;
    // Refuses an unknown number only when the bill has positions, the book has no such analysis
    // and no name is given. An extra analysis already in the book can therefore be changed by id
    // alone, and an order without a bill goes on to the name check below.
    if (!match && index < 0 && !kss.positions.isEmpty()
        && !element.contains(QStringLiteral("name"))) {
        errors << QStringLiteral("[%1] го няма в КСС — номерата са от kss_positions (за "
                                 "допълнителна позиция подайте name и unit).")
                      .arg(id);
        return;
    }
    applyTexts(a, element, match, index < 0);
    applyLines(a, element);
    // No return here: the nameless analysis still enters the copy in memory, but the error keeps
    // that copy from being stored.
    if (a.name.isEmpty())
        errors << QStringLiteral("[%1] няма наименование.").arg(id);
    touched.insert(id);
    // An id sent twice in one call is created by the first element and updated by the second, so
    // it counts in both lists.
    if (index >= 0) {
        book.analyses[index] = a;
        updated << id;
    } else {
        book.analyses << a;
        created << id;
    }
}

// Sets names, quantity and target. For a position of the bill, the bill's texts win and a name,
// unit or group in the input is ignored; for an extra analysis only the keys that were sent are
// changed.
void AnalysesMerge::applyTexts(an::Analysis &a, const QJsonObject &element,
                               const tp::KssPosition *match, bool isNew)
{
    const QString where = QStringLiteral("[%1] ").arg(a.code);
    if (match) {
        a.name = match->name;
        a.unit = match->unit;
        a.group = match->group;
        a.cipher = match->code;
        // Refreshed from the bill at each merge, so an earlier quantity of the analysis is
        // overwritten unless qty is sent again.
        a.quantity = match->qty;
        a.hasQuantity = match->hasQty;
    } else {
        if (element.contains(QStringLiteral("name")))
            a.name = element.value(QStringLiteral("name")).toString().simplified();
        if (element.contains(QStringLiteral("unit")))
            a.unit = element.value(QStringLiteral("unit")).toString().trimmed();
        if (element.contains(QStringLiteral("group")))
            a.group = element.value(QStringLiteral("group")).toString().simplified();
    }
    // Comes after the bill's values so that an explicit quantity overrides them.
    if (element.contains(QStringLiteral("qty"))) {
        a.quantity = number(element, "qty", an::bounds::kQuantity, where);
        a.hasQuantity = true;
    }
    // The order of the branches sets the priority: a target that was sent, then no_target, then
    // the bill's price. The last applies only to a new analysis, so resending the lines of an old
    // one keeps its target, or its lack of one. A sent target of 0 switches the target off, just
    // as no_target does.
    if (element.contains(QStringLiteral("target"))) {
        a.target = number(element, "target", an::bounds::kUnitPrice, where);
        a.hasTarget = a.target > 0;
    } else if (element.value(QStringLiteral("no_target")).toBool(false)) {
        a.hasTarget = false;
    } else if (isNew && match && match->hasPrice && match->price > 0) {
        // Only a price above 0 is a target: a prefilled 0,00 never is.
        a.target = match->price;
        a.hasTarget = true;
    }
}

// Lines are replaced as a whole, not merged. If none of the three keys is sent, the stored lines
// stay; if even one is, all kinds are cleared first. Sending only trud therefore removes the
// materials and machinery lines, and an empty array counts as sent.
void AnalysesMerge::applyLines(an::Analysis &a, const QJsonObject &element)
{
    bool any = false;
    for (const KindKey &k : kKindKeys)
        any = any || element.contains(QLatin1String(k.key));
    if (!any)
        return;
    a.lines.clear();
    for (const KindKey &k : kKindKeys) {
        for (const QJsonValue &v : element.value(QLatin1String(k.key)).toArray()) {
            const QJsonObject o = v.toObject();
            an::Line line;
            line.kind = k.kind;
            line.resource = o.value(QStringLiteral("name")).toString().simplified();
            const QString where = QStringLiteral("[%1] „%2“: ").arg(a.code, line.resource);
            // The norm is rounded to four places, so the check and the price work on the stored
            // value. A missing rn becomes 0.
            line.norm = an::round4(number(o, "rn", an::bounds::kNorm, where));
            const double coefficient = number(o, "k", an::bounds::kCoefficient, where);
            // A missing k arrives as the fallback 0, and 0 would wipe out the cost of the line, so
            // both cases become 1.
            line.coefficient = coefficient > 0 ? an::round2(coefficient) : 1;
            line.partial = o.value(QStringLiteral("partial")).toBool(false);
            a.lines << line;
        }
    }
}

// Goes through the whole book and not just the analyses sent: a new resource price, percentage or
// hourly rate also moves the prices of the others. Analyses without a target keep whatever price
// results.
void AnalysesMerge::reconcileTargets()
{
    // Reconciling changes norms only: the price list stays as indexed.
    const an::BookIndex index(book);
    for (an::Analysis &a : book.analyses) {
        if (!a.hasTarget)
            continue;
        // Rounded so that noise from floating point doesn't count as a difference. With a target
        // of 10.00, a computed 10.0000001 gives 0, and an analysis not touched in this call keeps
        // its norms.
        const double rest = an::round2(an::compute(index, a).unitPrice - a.target);
        if (touched.contains(a.code) || rest != 0)
            reconcileOne(index, a);
    }
}

// Adjusts one analysis in place and notes what the user should hear about it.
void AnalysesMerge::reconcileOne(const an::BookIndex &index, an::Analysis &a)
{
    const an::Reconciliation r = an::reconcile(index, a);
    if (!r.message.isEmpty())
        notes << QStringLiteral("[%1] %2").arg(a.code, r.message);
    // Warns when labour was scaled by more than 2 or by less than 0.5. A factor of 2.5 or 0.4
    // gives a note; 1.8, exactly 2 or exactly 0.5 does not, and neither does 0.
    if (r.factor > 2 || (r.factor > 0 && r.factor < 0.5)) {
        // Computed again after reconciling, so the hours shown are those of the adjusted norms.
        const double manHours = an::round4(an::compute(index, a).manHours);
        notes << QStringLiteral("[%1] трудът е умножен по %2 (%3 ч.ч. за %4) — нереалистично "
                                "спрямо дейността? Предупреди потребителя: цената в КСС или "
                                "ресурсите се разминават с офертата.")
                     .arg(a.code, an::num(r.factor, -1), an::num(manHours, -1), a.unit);
    }
}

// The short text stored with the new version. Three created, two updated and one removed give "+3
// анализа, обновени 2, махнати 1"; without new ones it begins with "анализи".
QString AnalysesMerge::summary() const
{
    QString out = created.isEmpty() ? QStringLiteral("анализи")
                                    : QStringLiteral("+%1 анализа").arg(created.size());
    if (!updated.isEmpty())
        out += QStringLiteral(", обновени %1").arg(updated.size());
    if (!removed.isEmpty())
        out += QStringLiteral(", махнати %1").arg(removed.size());
    return out;
}

// The answer after a stored book: counts, the coverage report, the notes
// and, once the book is complete, the save buttons.
ToolResult writtenResult(const AnalysesMerge &m, int version)
{
    // Uses the book after reconciling, so the report and the total describe what was stored.
    const an::Report report = an::report(m.book, m.kss);
    ToolResult r;
    r.text = QStringLiteral("Записано (версия %1): нови %2, обновени %3, махнати %4; ресурси — нови "
                            "%5, обновени %6.\n\n")
                 .arg(version)
                 .arg(m.created.size())
                 .arg(m.updated.size())
                 .arg(m.removed.size())
                 .arg(m.resourcesCreated)
                 .arg(m.resourcesUpdated);
    r.text += report.text(m.book);
    if (!m.notes.isEmpty())
        r.text += QStringLiteral("\nИЗРАВНЯВАНЕ:\n- ") + m.notes.join(QStringLiteral("\n- ")) + QLatin1Char('\n');
    // The buttons and the text announcing them go together, so the model speaks of saving only
    // when the buttons are there.
    if (report.complete()) {
        r.text += QStringLiteral(
            "\nВсички позиции от КСС имат анализ. Кажи на потребителя, че може да изтегли анализите "
            "с бутоните под този инструмент — „Запази в Excel…“ (.xlsx с формули: КСС, Анализи, "
            "Труд, Материали, Механизация, Параметри) и „Запази в Zamrik…“ (.zm7). Ти не записваш "
            "файлове.");
        r.ui.insert(QStringLiteral("actions"), an::analysesSaveActions());
    }
    // The "от N" part is dropped when the report counts no positions, so an order without a bill
    // shows just the number of analyses.
    r.detail = QStringLiteral("%1 анализа%2 · %3 €")
                   .arg(QString::number(m.book.analyses.size()),
                        report.kssPositions >= 1 ? QStringLiteral(" от %1").arg(report.kssPositions)
                                                 : QString(),
                        an::num(report.total, 2));
    r.lines = m.notes.mid(0, kMaxStepLines);
    return r;
}

} // namespace

ToolResult WriteAnalysesTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!ordertools::hasOrder(context))
        return ordertools::noOrder();
    // The positions come from the order's own bill, never from the book
    // being written.
    AnalysesMerge m(an::loadBook(context.store, context.orderId),
                    tp::loadKss(context.store, context.orderId, false));
    // The steps up to the error check only change the copy in memory, so returning early leaves
    // the stored book as it was.
    m.applyParams(input.value(QStringLiteral("params")).toObject());
    const double rate = an::orderHourlyRate(context.store, context.orderId);
    // The order's rate replaces the one in the book. A rate of 0 or less leaves the book's value,
    // and one outside the bound refuses the call.
    if (rate > 0 && an::within(rate, an::bounds::kHourlyRate))
        m.book.params.hourlyRate = rate;
    else if (rate > 0)
        m.errors << an::boundProblem(QStringLiteral("hourly_rate"), rate, an::bounds::kHourlyRate);
    m.applyResources(input.value(QStringLiteral("resources")).toObject());
    // Removals come before the analyses, so an id in both lists starts afresh, without its old
    // lines and target.
    m.applyRemovals(input.value(QStringLiteral("remove")).toArray());
    for (const QJsonValue &v : input.value(QStringLiteral("analyses")).toArray())
        m.mergeAnalysis(v.toObject());
    if (!m.errors.isEmpty())
        return ToolResult::error(refusal(m.errors));

    an::assignCodes(m.book);
    an::sortByKss(m.book, m.kss);
    // The check sees the norms as they were sent; reconciling follows only for a book that passes.
    const an::Issues issues = an::check(m.book);
    if (!issues.errors.isEmpty())
        return ToolResult::error(refusal(issues.errors.mid(0, kMaxCheckErrors)));
    // Must come after all changes to prices and parameters and before rendering, or the stored
    // norms wouldn't match the targets.
    m.reconcileTargets();

    QString error;
    // Passes on the version the caller says it has read, with 0 when none is given. A failed write
    // returns the store's own message.
    if (!context.store->write(context.orderId, QStringLiteral("ksa"), an::render(m.book), context.by,
                              m.summary(), input.value(QStringLiteral("base_version")).toInt(0),
                              &error))
        return ToolResult::error(error);
    return writtenResult(m, context.store->version(context.orderId, QStringLiteral("ksa")));
}

namespace {

using JsonSchema::arrayOf;
using JsonSchema::objectSchema;

// Builds the schema of one simple value. The default minimum of -1 means that none is written, so
// a lower limit of 0 has to be passed explicitly and a negative one can't be expressed.
QJsonObject typed(const char *type, const QString &description = QString(), double minimum = -1)
{
    QJsonObject o{{QStringLiteral("type"), QLatin1String(type)}};
    if (minimum >= 0)
        o.insert(QStringLiteral("minimum"), minimum);
    if (!description.isEmpty())
        o.insert(QStringLiteral("description"), description);
    return o;
}

// The defaults in these texts are only information for the model; applyParams() falls back on the
// book's values. A new key needs a row there as well.
QJsonObject paramsSchema()
{
    return objectSchema({
        {QStringLiteral("dr_trud"), typed("number", QStringLiteral("ДР върху труда, % (по подразбиране 100)"), 0)},
        {QStringLiteral("dr_materiali"), typed("number", QStringLiteral("ДР върху материалите, % (10)"), 0)},
        {QStringLiteral("dr_mehanizacia"), typed("number", QStringLiteral("ДР върху механизацията, % (20)"), 0)},
        {QStringLiteral("pechalba"), typed("number", QStringLiteral("Печалба, % (10)"), 0)},
        {QStringLiteral("msm_hours"), typed("number", QStringLiteral("Работни часа в 1 мсм (8)"), 1)},
    });
}

// A labour resource carries no price; materials and machinery must.
QJsonObject resourceSchema(bool priced)
{
    QJsonObject properties{
        {QStringLiteral("name"), typed("string")},
        {QStringLiteral("unit"), typed("string")},
        {QStringLiteral("code"), typed("string", QStringLiteral("По избор — иначе Т01/М01/Мх01…"))},
    };
    if (!priced)
        return objectSchema(properties, {QStringLiteral("name")});
    properties.insert(QStringLiteral("price"),
                      typed("number",
                            QStringLiteral("€ за мярка; механизацията — € за цяла машиносмяна с машинист"), 0));
    // The schema asks for the price every time, although mergeResource() would keep the old one if
    // it were missing.
    return objectSchema(properties, {QStringLiteral("name"), QStringLiteral("price")});
}

// Only a material line may be partial.
QJsonObject lineSchema(bool material)
{
    QJsonObject properties{
        {QStringLiteral("name"), typed("string", QStringLiteral("Ресурсът — точно както в списъка"))},
        {QStringLiteral("rn"), typed("number", QStringLiteral("Разходна норма за единица от анализа"), 0)},
        {QStringLiteral("k"), typed("number", QStringLiteral("Коефициент (по подразбиране 1)"), 0)},
    };
    // applyLines() reads this flag for every kind; only the schema limits it to materials.
    if (material)
        properties.insert(QStringLiteral("partial"),
                          typed("boolean", QStringLiteral("Дробна бройка при частична употреба (консуматив)")));
    // The coefficient is optional because applyLines() puts 1 in its place.
    return objectSchema(properties, {QStringLiteral("name"), QStringLiteral("rn")});
}

// Only the id is required, since mergeAnalysis() keeps or looks up the rest. The line arrays are
// optional for the same reason: leaving out all three keeps the stored lines.
QJsonObject analysisSchema()
{
    return objectSchema(
        {
            {QStringLiteral("id"), typed("string", QStringLiteral("Номерът по КСС (както в kss_positions)"))},
            {QStringLiteral("name"), typed("string", QStringLiteral("Само за позиция, която я няма в КСС"))},
            {QStringLiteral("unit"), typed("string")},
            {QStringLiteral("qty"), typed("number", QString(), 0)},
            {QStringLiteral("group"), typed("string")},
            {QStringLiteral("target"), typed("number", QStringLiteral("Крайна единична цена, € (иначе — от КСС)"), 0)},
            {QStringLiteral("no_target"), typed("boolean")},
            {QStringLiteral("trud"), arrayOf(lineSchema(false))},
            {QStringLiteral("materiali"), arrayOf(lineSchema(true))},
            {QStringLiteral("mehanizacia"), arrayOf(lineSchema(false))},
        },
        {QStringLiteral("id")});
}

} // namespace

QString WriteAnalysesTool::name() const
{
    return QStringLiteral("write_analyses");
}

QString WriteAnalysesTool::sections() const
{
    return QStringLiteral("01");
}

// Instructions for the model, which repeat rules that the merge applies, such as replacing by
// number and labour norms with four places. Change this text together with that behaviour.
QString WriteAnalysesTool::description() const
{
    return QStringLiteral(
        "Записва анализни цени (документът ksa — „КСС с анализи“) по умението analizes. Подават се "
        "само промените: params (проценти), resources (труд — без цена; материали и механизация — "
        "с цена в €; всеки ресурс веднъж, обновява се по наименование), analyses (по номер по КСС: "
        "заменя анализа; наименованието, мярката, количеството и групата се взимат от КСС) и "
        "remove (номера за махане). Програмата смята като формулите в Excel (ROUND(РН×К×Цена;2), "
        "ДР върху всеки раздел, печалба), изравнява към целта САМО с РН за труд (4 знака) и "
        "проверява бройките. Целта е target, иначе единичната цена от КСС (no_target: true — "
        "свободна цена). ПРАВИЛА: (1) една часова ставка за всички работници — тя е в параметрите "
        "на поръчката (hourly_rate); ако я няма — ask_user и update_order_params; специалностите в "
        "труда са само за човекочасовете. (2) Механизацията е в мсм (машиносмени), цената е за "
        "цяла машиносмяна С ВКЛЮЧЕН машинист — машинистът НЕ се добавя в труда; машиночасове ÷ 8 "
        "= мсм. (3) Цели изделия (бр., компл., к-т) — цели числа за единица от анализа (1 LED "
        "панел за „бр“; реалният брой апарати в „к-т“); дробно само при частична употреба → "
        "partial: true; бройките не се мащабират, за да се стигне цена. Остатък ±0,01 (недостижимо "
        "само с труд) — кажи на потребителя и питай дали да се изравни с 0,0001 мсм механизация. "
        "Нормите — по СЕК/ТНС/УСН и опит, цените — текущи пазарни за България. base_version — "
        "прочетената версия (0 за нов документ). Големите КСС — на порции по 10–30 анализа.");
}

// The top-level keys are the ones run() reads. base_version is required, so that a caller has to
// state which version its changes are based on.
QJsonObject WriteAnalysesTool::schema() const
{
    return objectSchema(
        {
            {QStringLiteral("params"), paramsSchema()},
            {QStringLiteral("resources"),
             objectSchema({
                 {QStringLiteral("trud"), arrayOf(resourceSchema(false))},
                 {QStringLiteral("materiali"), arrayOf(resourceSchema(true))},
                 {QStringLiteral("mehanizacia"), arrayOf(resourceSchema(true))},
             })},
            {QStringLiteral("analyses"), arrayOf(analysisSchema())},
            {QStringLiteral("remove"), arrayOf(typed("string"))},
            {QStringLiteral("base_version"), typed("integer", QString(), 0)},
        },
        {QStringLiteral("base_version")});
}

// Names the same document that run() stores, whatever the input, so the "ksa" part must stay equal
// in both places.
QString WriteAnalysesTool::writesDocument(const QJsonObject &input, const ToolContext &context) const
{
    Q_UNUSED(input);
    return context.orderId + QStringLiteral("/ksa");
}

QString WriteAnalysesTool::icon() const
{
    return QStringLiteral("calculate");
}

// Counts the elements sent, before any are skipped or refused; a call that changes only parameters
// or resources gets the general title.
QString WriteAnalysesTool::title(const QJsonObject &input) const
{
    const qsizetype n = input.value(QStringLiteral("analyses")).toArray().size();
    return n >= 1 ? QStringLiteral("Записва %1 анализа").arg(n) : QStringLiteral("Записва анализите");
}
