// cost_items, set_cost_materials and check_distribution: the cost
// distribution recomputed from the stored plan, the register and the bill on
// every call.
#include "domains/raz/costtools.h"

#include "agent/tools/tooltable.h"

#include "domains/fak/checks.h"
#include "domains/fak/documents.h"
#include "domains/fak/register.h"
#include "domains/kol/num.h"
#include "domains/kss/billload.h"
#include "domains/raz/compute.h"
#include "domains/raz/document.h"
#include "domains/raz/plantext.h"
#include "domains/raz/report.h"
#include "orders/orderstore.h"

#include <QJsonArray>

#include <cmath>

namespace {

// Page size when the call gives no count, or gives one that is not a whole number.
constexpr int kDefaultCount = 150;
// Both the schema's maximum and the limit run() clamps to, so a larger count is cut down even if
// the schema was not enforced.
constexpr int kMaxCount = 400;
// How many bill positions are written out per material in the answer of set_cost_materials; the
// rest are only counted.
constexpr int kSharesShown = 8;
// Limit on the errors repeated in the answer after a successful write, so a plan with many old
// errors does not flood it.
constexpr int kErrorsBefore = 20;

// Rounds to three decimals, halves away from zero: 2.34567 becomes 2345.67, then 2346, then 2.346.
double round3(double value)
{
    return std::round(value * 1000.0) / 1000.0;
}

// Computed quantities are rounded before formatting, so the leftovers of floating-point division
// and multiplication do not show up in the text.
QString qty3(double value)
{
    return fak::qtyText(round3(value));
}

// Builds the schema of an object that accepts only the listed properties. The "required" entry is
// left out altogether when nothing is required.
QJsonObject objectSchema(const QJsonObject &properties, const QStringList &required = {})
{
    QJsonObject o{{QStringLiteral("type"), QStringLiteral("object")},
                  {QStringLiteral("properties"), properties},
                  {QStringLiteral("additionalProperties"), false}};
    if (!required.isEmpty())
        o.insert(QStringLiteral("required"), QJsonArray::fromStringList(required));
    return o;
}

QJsonObject arrayOf(const QJsonObject &items)
{
    return {{QStringLiteral("type"), QStringLiteral("array")}, {QStringLiteral("items"), items}};
}

// A text property limited to the given values; the description is optional and goes to the shared
// text property as it is.
QJsonObject enumText(const QStringList &values, const QString &description = QString())
{
    QJsonObject p = fak::fakTextProperty(description);
    p.insert(QStringLiteral("enum"), QJsonArray::fromStringList(values));
    return p;
}

// The heading says that nothing was written, so this may only be used on paths that return before
// the store's write. Both uses in SetCostMaterialsTool::run do.
QString joinedMessages(const QStringList &messages)
{
    return QStringLiteral("Нищо не е записано:\n- ") + messages.join(QStringLiteral("\n- "));
}

} // namespace

// --- cost_items ------------------------------------------------------------

QString CostItemsTool::name() const
{
    return QStringLiteral("cost_items");
}

QString CostItemsTool::description() const
{
    return QStringLiteral(
        "Данните за разпределението на разходите: what=kss — позициите на КСС (номер, наименование, мярка, "
        "количество, ед. цена, група и разпределените досега разходи); what=lines — редовете на фактурите БЕЗ "
        "място (all=true — всички, с материала им); what=materials — материалите с фактурираното, позициите и "
        "потребността. На части: from (от 1) и count.");
}

// Only "what" is required; run() supplies the defaults for the rest and clamps the numbers again
// itself.
QJsonObject CostItemsTool::schema() const
{
    return objectSchema(
        {{QStringLiteral("what"),
          enumText({QStringLiteral("kss"), QStringLiteral("lines"), QStringLiteral("materials")})},
         {QStringLiteral("all"),
          QJsonObject{{QStringLiteral("type"), QStringLiteral("boolean")},
                      {QStringLiteral("description"),
                       QStringLiteral("lines: всички редове (по подразбиране — само без място)")}}},
         {QStringLiteral("from"),
          QJsonObject{{QStringLiteral("type"), QStringLiteral("integer")}, {QStringLiteral("minimum"), 1}}},
         {QStringLiteral("count"),
          QJsonObject{{QStringLiteral("type"), QStringLiteral("integer")},
                      {QStringLiteral("minimum"), 1},
                      {QStringLiteral("maximum"), kMaxCount}}}},
        {QStringLiteral("what")});
}

QString CostItemsTool::icon() const
{
    return QStringLiteral("list");
}

// Any value other than the two tested here, a missing one included, gets the title of the invoice
// lines, matching the final else branch in run().
QString CostItemsTool::title(const QJsonObject &input) const
{
    const QString what = input.value(QStringLiteral("what")).toString();
    if (what == QLatin1String("kss"))
        return QStringLiteral("Позициите на КСС");
    if (what == QLatin1String("materials"))
        return QStringLiteral("Материалите на разпределението");
    return QStringLiteral("Редовете на фактурите");
}

// Loads the register, plan and bill, computes the distribution afresh and prints one page of one
// of three lists. Each branch leaves the full length of its list in n, from which the common end
// works out the detail and the hint for the next page.
ToolResult CostItemsTool::run(const QJsonObject &input, const ToolContext &context)
{
    ToolResult refusal;
    // The guard fills in the refusal when it returns false, so that result is handed back
    // unchanged and nothing is loaded.
    if (!fak::orderGuard(context, &refusal))
        return refusal;
    const QString what = input.value(QStringLiteral("what")).toString();
    // Positions in the list count from 1. A missing or non-integer value gives 1, and zero or a
    // negative number is raised to 1, so from - 1 is a valid start index.
    const int from = std::max(1, input.value(QStringLiteral("from")).toInt(1));
    // Keeps the page between 1 and 400 items: 0 becomes 1, 1000 becomes 400, and no value gives
    // 150.
    const int count = std::max(1, std::min(kMaxCount, input.value(QStringLiteral("count")).toInt(kDefaultCount)));

    // The line items in the result point into this register, so it must be a named local that
    // outlives the result and is not changed after compute().
    const fak::Register reg = fak::load(context.store, context.orderId);
    const raz::Plan plan = raz::load(context.store, context.orderId);
    const tp::Kss kss = tp::loadKss(context.store, context.orderId, true);
    const raz::Result result = raz::compute(plan, reg, kss);

    QStringList out;
    // Total number of items in the chosen list, not the number printed.
    int n = 0;
    if (what == QLatin1String("kss")) {
        // Without positions there is nothing to page through, so the answer tells how to attach
        // the bill instead of showing an empty table.
        if (kss.positions.isEmpty())
            return ToolResult::error(
                QStringLiteral("Няма КСС — прикачете я (Excel) и изберете листовете с update_order_params kss."));
        out << tp::kssSourceText(kss)
            << QStringLiteral("№ | Наименование | Мярка | К-во | Ед. цена | Група | Разпределено");
        n = int(kss.positions.size());
        // The second condition stops after count rows: from 151 with count 150 runs over indices
        // 150 to 299, or to the end of the bill if that comes first.
        for (int i = from - 1; i < n && i - (from - 1) < count; ++i) {
            const tp::KssPosition &p = kss.positions.at(i);
            // The costs run parallel to the bill's positions; the size check turns a missing entry
            // into zero instead of reading past the end.
            const double cost = i < result.positionCost.size() ? result.positionCost.at(i) : 0.0;
            // All seven texts go into a single arg() call, which substitutes them in one pass, so
            // a "%1" inside a position's name is not taken for a placeholder. A missing quantity
            // or price and a zero cost leave their cell empty, so "unknown" is not shown as 0.
            out << QStringLiteral("%1 | %2 | %3 | %4 | %5 | %6 | %7")
                       .arg(raz::positionLabel(kss, i), p.name, p.unit,
                            p.hasQty ? fak::qtyText(p.qty) : QString(),
                            p.hasPrice ? fak::qtyText(p.price) : QString(), p.group,
                            cost == 0 ? QString() : fak::amount(cost));
        }
    } else if (what == QLatin1String("materials")) {
        out << QStringLiteral(
            "М | Материал | Мярка | Ключ | Редове | Фактурирано к-во | Фактурирано | Позиции | Потребност | "
            "Заложена цена");
        n = int(plan.materials.size());
        for (int i = from - 1; i < n && i - (from - 1) < count; ++i) {
            const raz::Material &m = plan.materials.at(i);
            // The same index serves both lists, because compute() keeps its material results
            // parallel to the plan's materials.
            const raz::MaterialResult &mr = result.materials.at(i);
            // Joined, not substituted: a name may hold a placeholder of its own.
            out << QStringList{m.id, m.name, m.unit, raz::keyName(m.key), QString::number(m.lines.size()),
                               qty3(mr.qty), fak::amount(mr.amount), QString::number(mr.shares.size()),
                               qty3(mr.need), m.hasPlannedPrice ? fak::qtyText(m.plannedPrice) : QString()}
                       .join(QStringLiteral(" | "));
        }
    } else {
        // With all=true the table gains a column telling where each line went; otherwise only
        // lines without a place are listed and the column would be empty.
        const bool all = input.value(QStringLiteral("all")).toBool(false);
        out << QStringLiteral("Ред | Наименование | Мярка | К-во | Стойност | Доставчик%1")
                   .arg(all ? QStringLiteral(" | Място") : QString());
        // Rows printed so far, kept apart from n, which goes on counting matching lines after the
        // page is full.
        int made = 0;
        for (const raz::LineItem &item : result.lines) {
            // A line has a place when a material claimed it or when it is marked as unallocated,
            // which shows as a non-empty reason.
            if (!all && (item.material >= 0 || !item.reason.isEmpty()))
                continue;
            // Counted before the page test, so n ends as the number of all matching lines and the
            // closing hint can tell how many remain.
            ++n;
            if (n < from || made >= count)
                continue;
            ++made;
            QString place;
            if (all) {
                // A claiming material is shown first, then the unallocated mark; the dash is left
                // for lines with neither, the ones the default view lists.
                const QString where = item.material >= 0 ? plan.materials.at(item.material).id
                    : !item.reason.isEmpty()              ? QStringLiteral("неразпределен")
                                                          : QStringLiteral("—");
                place = QStringLiteral(" | ") + where;
            }
            // Null for an invoice entered without lines. It still gets a row, with a fixed text as
            // its name and empty unit and quantity.
            const fak::Line *line = item.line;
            // Quantity and amount come from the item, not from the invoice line, because the item
            // carries the sign: a credit note shows as negative.
            out << QStringLiteral("%1 | %2 | %3 | %4 | %5 | %6%7")
                       .arg(item.key, line ? line->name : QStringLiteral("(фактура без редове)"),
                            line ? line->unit : QString(),
                            line && line->hasQty ? fak::qtyText(item.qty) : QString(), fak::amount(item.amount),
                            item.invoice ? item.invoice->supplier : QString(), place);
        }
        if (reg.invoices.isEmpty())
            out << QStringLiteral("(регистърът на фактурите е празен — наберете ги с add_invoices)");
    }

    // Works out the page size without counting rows. With n = 320, from = 151 and count = 150,
    // min(170, 150) gives 150. A start beyond the end, such as 50 of 10, would give -39 and is
    // raised to 0.
    const int shown = std::max(0, std::min(n - from + 1, count));
    const int next = from + shown;
    ToolResult r;
    r.text = out.join(QLatin1Char('\n'));
    // The hint appears only if items remain: for 320 items after a page 151 to 300, next is 301
    // and the text offers 20 more from 301. When the page reaches the end, next is n + 1 and
    // nothing is added.
    if (next <= n)
        r.text += QStringLiteral("\n[Още %1 — from %2.]").arg(n - next + 1).arg(next);
    r.detail = QStringLiteral("%1 от %2").arg(shown).arg(n);
    return r;
}

// --- set_cost_materials ----------------------------------------------------

QString SetCostMaterialsTool::name() const
{
    return QStringLiteral("set_cost_materials");
}

QString SetCostMaterialsTool::description() const
{
    return QStringLiteral(
        "Записва материалите на разпределението (документа raz): materials — нови (без id) или замяна по id "
        "(М1…): name — материалът по проекта; unit — мярката му; key — „норма“ (потребност = норма × к-во на "
        "позицията), „количество“ (по к-вото на позицията, същата мярка) или „стойност“ (по стойността на "
        "позицията по КСС — за общи разходи като транспорт); planned_price — заложената единична цена от "
        "анализите или справката „Материали“ (за заложено срещу фактурирано); source — откъде са нормите; "
        "lines — редовете от регистъра („Ф3.2“, „Ф3“ — цялата фактура; с coef, ако мярката на фактурата е "
        "друга: 1 бр. лист = 3 м2 → 3); positions — позициите на КСС (номер, обхват „2.1–2.9“, подгрупа "
        "„2.1“, група или „всички“) с norm и basis (откъде е нормата: анализът, справката или „оценка: …“). "
        "lines и positions заменят досегашните на материала, ако са подадени. unallocated — редове, които не "
        "са разход по СМР на обекта (с причина); restore — маха ги оттам; delete — маха материали. Всеки ред "
        "от фактура отива на едно място.");
}

// Nearly everything is optional, since a replacement by id may carry only the fields that change.
// What a material needs as a whole, such as a name, is checked in run() after merging.
QJsonObject SetCostMaterialsTool::schema() const
{
    // A line is an object or just its reference ("Ф3.2", coefficient 1).
    QJsonObject line = objectSchema(
        {{QStringLiteral("ref"), fak::fakTextProperty(QStringLiteral("Ф3.2 или Ф3"))},
         {QStringLiteral("coef"),
          fak::fakNumberProperty(QStringLiteral("Мярката на фактурата → мярката на материала (по подразбиране 1)"))},
         {QStringLiteral("note"), fak::fakTextProperty()}},
        {QStringLiteral("ref")});
    // Replaces the plain "object" type set by objectSchema(), so the short string form is accepted
    // too; run() tells the two apart by isString().
    line.insert(QStringLiteral("type"), QJsonArray{QStringLiteral("object"), QStringLiteral("string")});
    // A null planned price clears it.
    QJsonObject plannedPrice = fak::fakNumberProperty(QStringLiteral("Заложената единична цена"));
    // Text is allowed beside numbers because run() passes the value through jsonNumber() and also
    // treats a blank string as clearing the price.
    plannedPrice.insert(QStringLiteral("type"),
                        QJsonArray{QStringLiteral("number"), QStringLiteral("string"), QStringLiteral("null")});
    const QJsonObject position = objectSchema(
        {{QStringLiteral("ref"), fak::fakTextProperty(QStringLiteral("Позицията на КСС или избор"))},
         {QStringLiteral("norm"),
          fak::fakNumberProperty(QStringLiteral("К-во материал за единица от позицията (ключ „норма“)"))},
         {QStringLiteral("basis"), fak::fakTextProperty(QStringLiteral("Откъде е нормата"))}},
        {QStringLiteral("ref")});
    const QJsonObject material = objectSchema(
        {{QStringLiteral("id"), fak::fakTextProperty(QStringLiteral("М на съществуващ материал — за замяна"))},
         {QStringLiteral("name"), fak::fakTextProperty()},
         {QStringLiteral("unit"), fak::fakTextProperty()},
         // The key is read by the run, which also takes other letter case
         // and blanks and names a key it does not know.
         {QStringLiteral("key"), fak::fakTextProperty(QStringLiteral("„норма“, „количество“ или „стойност“"))},
         {QStringLiteral("planned_price"), plannedPrice},
         {QStringLiteral("source"), fak::fakTextProperty()},
         {QStringLiteral("note"), fak::fakTextProperty()},
         {QStringLiteral("lines"), arrayOf(line)},
         {QStringLiteral("positions"), arrayOf(position)}});
    // Here the reason is required along with the reference, because the computation tells an
    // unallocated line by its non-empty reason.
    const QJsonObject unallocated = objectSchema(
        {{QStringLiteral("ref"), fak::fakTextProperty(QStringLiteral("Ф3.2 или Ф3"))},
         {QStringLiteral("reason"), fak::fakTextProperty()}},
        {QStringLiteral("ref"), QStringLiteral("reason")});
    const QJsonObject text{{QStringLiteral("type"), QStringLiteral("string")}};
    return objectSchema(
        {{QStringLiteral("currency"),
          enumText({QStringLiteral("EUR"), QStringLiteral("BGN")}, QStringLiteral("Валутата на КСС (по подразбиране EUR)"))},
         {QStringLiteral("materials"), arrayOf(material)},
         {QStringLiteral("unallocated"), arrayOf(unallocated)},
         {QStringLiteral("restore"), arrayOf(text)},
         {QStringLiteral("delete"), arrayOf(text)}});
}

// The input plays no part: whatever the call contains, the one document it writes is the order's
// raz document.
QString SetCostMaterialsTool::writesDocument(const QJsonObject &input, const ToolContext &context) const
{
    Q_UNUSED(input);
    return fak::fakDocumentKey(context, QStringLiteral("raz"));
}

QString SetCostMaterialsTool::icon() const
{
    return QStringLiteral("account_tree");
}

// Names the materials unless the call brings only unallocated lines: 0 materials and 3 lines gives
// the second title, while 2 materials and 3 lines gives the first. A call that only deletes or
// restores shows 0 materials.
QString SetCostMaterialsTool::title(const QJsonObject &input) const
{
    const qsizetype n = input.value(QStringLiteral("materials")).toArray().size();
    const qsizetype u = input.value(QStringLiteral("unallocated")).toArray().size();
    if (n > 0 || u <= 0)
        return QStringLiteral("Разпределя %1 материала").arg(n);
    return QStringLiteral("Неразпределени редове: %1").arg(u);
}

// Applies the whole call to a local copy of the plan and writes it once, or not at all. Input
// problems are gathered first, then the edited plan is computed and compared with the state before
// the call; only if neither finds anything new is the document stored.
ToolResult SetCostMaterialsTool::run(const QJsonObject &input, const ToolContext &context)
{
    ToolResult refusal;
    if (!fak::orderGuard(context, &refusal))
        return refusal;
    // Filled in by load() and handed back to write() at the end, so the write states which version
    // of the plan the edits started from.
    int version = 0;
    raz::Plan plan = raz::load(context.store, context.orderId, &version);
    const fak::Register reg = fak::load(context.store, context.orderId);
    const QJsonArray materials = input.value(QStringLiteral("materials")).toArray();
    const QJsonArray unallocated = input.value(QStringLiteral("unallocated")).toArray();
    const QJsonArray deletes = input.value(QStringLiteral("delete")).toArray();
    const QJsonArray restores = input.value(QStringLiteral("restore")).toArray();
    // With every invoice gone the distribution can still be cleaned: a call
    // that only deletes materials or restores lines goes through.
    const bool onlyCleaning = materials.isEmpty() && unallocated.isEmpty() && (!deletes.isEmpty() || !restores.isEmpty());
    // New materials and marks refer to invoice lines, so they make no sense against an empty
    // register.
    if (reg.invoices.isEmpty() && !onlyCleaning)
        return ToolResult::error(
            QStringLiteral("Регистърът на фактурите е празен — първо наберете фактурите (add_invoices)."));

    // Loaded once and used for both computations below. With the same bill and register, a
    // difference in errors can only come from the edits of this call.
    const tp::Kss kss = tp::loadKss(context.store, context.orderId, true);
    QStringList errorsBefore;
    {
        // The baseline must be computed before the first change to the plan. Only its errors are
        // kept; the rest of the result is dropped at the end of the block.
        const raz::Result before = raz::compute(plan, reg, kss);
        errorsBefore = before.errors;
    }

    // Problems are collected instead of returned one by one, so a single answer lists them all;
    // setIds keeps the changed materials in input order for the report.
    QStringList messages, setIds;
    if (input.contains(QStringLiteral("currency")))
        plan.currency = fak::normalizeCurrency(input.value(QStringLiteral("currency")).toString());

    // Deletions come before the materials, so an id deleted here can no longer be replaced in the
    // same call and is reported as unknown.
    for (const QJsonValue &v : deletes) {
        const QString text = v.toString();
        // Looked up anew for each id, since every removal shifts the indices after it.
        const int at = plan.indexOf(text);
        if (at < 0)
            messages << QStringLiteral("няма материал %1").arg(text);
        else
            plan.materials.removeAt(at);
    }

    for (const QJsonValue &v : materials) {
        const QJsonObject o = v.toObject();
        const QString id = o.value(QStringLiteral("id")).toString().trimmed();
        // Stays -1 for a new material; otherwise it is the index to overwrite.
        int place = -1;
        raz::Material m;
        if (!id.isEmpty()) {
            place = plan.indexOf(id);
            if (place < 0) {
                messages << QStringLiteral("няма материал %1").arg(id);
                // Skips only this material; the rest are still examined, so their problems get
                // into the same answer.
                continue;
            }
            // Starts from a copy of the stored material, so each field the input leaves out keeps
            // its old value. The plan itself is not touched until all fields have been read.
            m = plan.materials.at(place);
        } else {
            // New materials are appended at the end of each pass, so the next call of nextId()
            // already sees those added before it.
            m.id = plan.nextId();
        }
        if (o.contains(QStringLiteral("name")))
            m.name = o.value(QStringLiteral("name")).toString().simplified();
        if (o.contains(QStringLiteral("unit")))
            m.unit = o.value(QStringLiteral("unit")).toString().simplified();
        if (o.contains(QStringLiteral("key"))) {
            const QString keyText = o.value(QStringLiteral("key")).toString();
            // An unknown key stops this material, and the message quotes the text as given so it
            // can be corrected.
            if (!raz::parseKey(keyText, &m.key)) {
                messages << QStringLiteral("%1: непознат ключ „%2“").arg(m.id, keyText);
                continue;
            }
        }
        if (o.contains(QStringLiteral("planned_price"))) {
            const QJsonValue price = o.value(QStringLiteral("planned_price"));
            double number = 0;
            // An explicit null or a blank string removes the planned price, whereas leaving the
            // property out keeps it.
            if (price.isNull() || (price.isString() && price.toString().trimmed().isEmpty())) {
                m.hasPlannedPrice = false;
            } else {
                m.hasPlannedPrice = fak::jsonNumber(price, &number);
                m.plannedPrice = m.hasPlannedPrice ? number : 0;
            }
        }
        if (o.contains(QStringLiteral("source")))
            m.source = o.value(QStringLiteral("source")).toString().simplified();
        if (o.contains(QStringLiteral("note")))
            m.note = o.value(QStringLiteral("note")).toString().simplified();
        // The list is replaced as a whole, not merged: an empty array drops all lines, and a
        // missing property leaves them as they were.
        if (o.contains(QStringLiteral("lines"))) {
            m.lines.clear();
            for (const QJsonValue &lv : o.value(QStringLiteral("lines")).toArray()) {
                raz::LineRef ref;
                if (lv.isString()) {
                    // The short form brings only the reference; coefficient and note keep their
                    // defaults.
                    ref.ref = lv.toString().trimmed();
                } else {
                    const QJsonObject lo = lv.toObject();
                    ref.ref = lo.value(QStringLiteral("ref")).toString().trimmed();
                    ref.note = lo.value(QStringLiteral("note")).toString().simplified();
                    // A missing coefficient is fine and keeps the default. One that is present but
                    // not a number is reported, as it would otherwise distort the quantity
                    // converted to the material's unit.
                    if (lo.contains(QStringLiteral("coef"))
                        && !fak::jsonNumber(lo.value(QStringLiteral("coef")), &ref.coef))
                        messages << QStringLiteral("%1, %2: коефициентът не е число").arg(m.id, ref.ref);
                }
                m.lines.append(ref);
            }
        }
        // Follows the same rule as the lines: given means replaced in full, absent means kept.
        if (o.contains(QStringLiteral("positions"))) {
            m.positions.clear();
            for (const QJsonValue &pv : o.value(QStringLiteral("positions")).toArray()) {
                const QJsonObject po = pv.toObject();
                raz::PositionRef ref;
                ref.ref = po.value(QStringLiteral("ref")).toString().trimmed();
                ref.basis = po.value(QStringLiteral("basis")).toString().simplified();
                // hasNorm tells a norm of zero from no norm at all, since both have the value 0 in
                // norm.
                if (po.contains(QStringLiteral("norm"))) {
                    double number = 0;
                    ref.hasNorm = fak::jsonNumber(po.value(QStringLiteral("norm")), &number);
                    ref.norm = ref.hasNorm ? number : 0;
                }
                m.positions.append(ref);
            }
        }
        // Checked after merging, so a replacement without a name passes with its old one, while a
        // new material, or one whose name is blanked, does not.
        if (m.name.isEmpty()) {
            messages << QStringLiteral("%1: без наименование").arg(m.id);
            continue;
        }
        // Overwriting in place keeps the order of the materials; only new ones go to the end.
        if (place >= 0)
            plan.materials[place] = m;
        else
            plan.materials.append(m);
        setIds << m.id;
    }

    // References are matched without regard to letter case, and one that is not on the list is
    // silently ignored. Because this runs before the new marks, a reference given in both lists
    // ends up unallocated.
    for (const QJsonValue &v : restores) {
        const QString ref = v.toString().trimmed();
        plan.unallocated.removeIf(
            [&](const raz::Unallocated &u) { return u.ref.compare(ref, Qt::CaseInsensitive) == 0; });
    }
    for (const QJsonValue &v : unallocated) {
        const QJsonObject o = v.toObject();
        const QString ref = o.value(QStringLiteral("ref")).toString().trimmed();
        // Any earlier entry goes first, so a reference appears once and carries the latest reason.
        plan.unallocated.removeIf(
            [&](const raz::Unallocated &u) { return u.ref.compare(ref, Qt::CaseInsensitive) == 0; });
        plan.unallocated.append({ref, o.value(QStringLiteral("reason")).toString().simplified()});
    }

    // Returning here discards the local plan with all its edits; the stored document is as it was.
    if (!messages.isEmpty())
        return ToolResult::error(joinedMessages(messages));

    // Computed on the edited plan and used twice: to look for new errors, and then for the figures
    // in the answer.
    const raz::Result result = raz::compute(plan, reg, kss);
    QStringList fresh;
    // Only errors absent from the baseline block the write, so a plan that already has faults can
    // be repaired step by step. The comparison is by text: an old error whose wording changes, say
    // through a different number in it, counts as new.
    for (const QString &e : result.errors)
        if (!errorsBefore.contains(e))
            fresh << e;
    if (!fresh.isEmpty())
        return ToolResult::error(joinedMessages(fresh));

    QString error;
    // The summary gives the materials set in this call, but the total of unallocated entries in
    // the plan. If the write fails, its own error text is returned and no figures are reported.
    if (!context.store->write(context.orderId, QStringLiteral("raz"), raz::render(plan), context.by,
                              QStringLiteral("%1 материала, %2 неразпределени")
                                  .arg(setIds.size())
                                  .arg(plan.unallocated.size()),
                              version, &error))
        return ToolResult::error(error);

    const QString sign = raz::currencySign(plan.currency);
    QStringList text, stepLines;
    for (const QString &id : std::as_const(setIds)) {
        // One index serves plan and result, because the result was computed after the last edit.
        // The lookup finds each id, as every one in setIds was put into the plan and nothing has
        // been removed since.
        const int at = plan.indexOf(id);
        const raz::Material &m = plan.materials.at(at);
        const raz::MaterialResult &mr = result.materials.at(at);
        QString line = QStringLiteral("%1 %2 — %3, %4 %5, %6 %7")
                           .arg(m.id, m.name, QString::number(m.lines.size()), qty3(mr.qty), m.unit,
                                fak::money(mr.amount), sign);
        if (!mr.shares.isEmpty()) {
            QStringList shares;
            for (int i = 0; i < mr.shares.size() && i < kSharesShown; ++i) {
                // A material's shares are indices into the common list in the result, so this
                // takes two steps: from the material to the index, then to the share.
                const raz::Share &s = result.shares.at(mr.shares.at(i));
                // The fraction is shown as a percentage with one decimal, 0.125 as 12.5. The last
                // "%" has no digit after it, so arg() leaves it as a plain percent sign.
                shares << QStringLiteral("%1 %2 %").arg(raz::positionLabel(kss, s.position),
                                                       kol::num(s.fraction * 100.0, 1));
            }
            // With 11 shares the first 8 are listed and this adds that 3 more follow.
            if (mr.shares.size() > kSharesShown)
                shares << QStringLiteral("… още %1").arg(mr.shares.size() - kSharesShown);
            // The count is filled in first and the joined shares last, so the percent signs within
            // them are not searched for placeholders.
            line += QStringLiteral(" → %1 поз. (%2)").arg(mr.shares.size()).arg(shares.join(QStringLiteral(", ")));
        } else {
            line += QStringLiteral(" → без позиции");
        }
        // The deviation is invoiced minus planned: 1200 against 1000 gives 200, an overspend, and
        // a negative figure is a saving. The currency sign stands twice in the text through the
        // repeated %4.
        if (mr.hasPlannedCost)
            line += QStringLiteral("; заложено %1 %2 / %3 %4 — отклонение %5 %4")
                        .arg(qty3(mr.plannedQty), m.unit, fak::money(mr.plannedCost), sign,
                             fak::money(mr.amount - mr.plannedCost));
        text << line;
        // Kept apart from the text, so the step's lines hold just the materials without the totals
        // and old errors added below.
        stepLines << line;
    }
    const int unmapped = int(result.unmappedLines.size());
    // These totals cover the whole distribution, not only the materials of this call, and point to
    // cost_items while some lines still have no place.
    text << QStringLiteral("Общо: фактурирано %1 %2 · разпределено по позиции %3 · неразпределени %4 · без място %5 (%6)%7")
                .arg(fak::money(result.invoiced), sign, fak::money(result.allocated),
                     fak::money(result.unallocated), fak::money(result.unmapped), fak::rows(unmapped),
                     unmapped > 0 ? QStringLiteral(" — cost_items what=lines дава редовете без място") : QString());
    // Any error still here was in the baseline too, as a new one would have returned before the
    // write. They are repeated as a reminder, not as a failure.
    if (!result.errors.isEmpty())
        text << QStringLiteral("Грешки отпреди:\n- ") + result.errors.mid(0, kErrorsBefore).join(QStringLiteral("\n- "));

    ToolResult r;
    r.text = text.join(QLatin1Char('\n'));
    r.detail = QStringLiteral("%1 материала · по позиции %2 %3").arg(setIds.size()).arg(fak::money(result.allocated), sign);
    r.lines = stepLines;
    return r;
}

// --- check_distribution ----------------------------------------------------

QString CheckDistributionTool::name() const
{
    return QStringLiteral("check_distribution");
}

QString CheckDistributionTool::description() const
{
    return QStringLiteral(
        "Проверява разпределението на разходите върху СМР: фактурираното, разпределеното по позициите на КСС, "
        "неразпределеното и редовете без място, най-големите разходи по СМР, заложено срещу фактурирано "
        "(икономии и преразходи), грешките. Под него са бутоните „Отвори разпределението“ и „Запази в Excel…“.");
}

// Without properties and with additional ones forbidden, the only matching input is an empty
// object.
QJsonObject CheckDistributionTool::schema() const
{
    return objectSchema(QJsonObject());
}

QString CheckDistributionTool::icon() const
{
    return QStringLiteral("fact_check");
}

QString CheckDistributionTool::title(const QJsonObject &input) const
{
    Q_UNUSED(input);
    return QStringLiteral("Проверява разпределението на разходите");
}

// Computes and reports without writing anything. The report on the distribution comes first,
// followed by the source of the bill, invoices still missing from the register and the store's
// stale notes, each only if there is something to say.
ToolResult CheckDistributionTool::run(const QJsonObject &input, const ToolContext &context)
{
    Q_UNUSED(input);
    ToolResult refusal;
    if (!fak::orderGuard(context, &refusal))
        return refusal;
    int version = 0;
    const raz::Plan plan = raz::load(context.store, context.orderId, &version);
    // A version below 1 means no plan has been stored yet. Stopping here avoids a report full of
    // zeros that would look like a real distribution.
    if (version < 1)
        return ToolResult::error(
            QStringLiteral("Още няма разпределение — запишете материалите с set_cost_materials."));
    const fak::Register reg = fak::load(context.store, context.orderId);
    const tp::Kss kss = tp::loadKss(context.store, context.orderId, true);
    const raz::Result result = raz::compute(plan, reg, kss);

    QString text = raz::reportText(plan, reg, kss, result);
    if (!kss.positions.isEmpty())
        text += QLatin1Char('\n') + tp::kssSourceText(kss);
    // Invoices not yet entered make the totals incomplete even when the plan has no errors, so
    // they are named in the report.
    const QList<fak::Pending> pend = fak::pendingFor(context.store, context.orderId, reg);
    if (!pend.isEmpty())
        text += QStringLiteral("\nВ регистъра още липсват фактури от: ") + fak::pendingText(pend);
    const QStringList stale = context.store->staleNotes(context.orderId);
    if (!stale.isEmpty())
        text += QStringLiteral("\nПредупреждения:\n- ") + stale.join(QStringLiteral("\n- "));

    ToolResult r;
    r.text = text;
    // The three texts are filled in by one call and the error count by a second, because the
    // overload with several arguments takes only strings.
    r.detail = QStringLiteral("по позиции %1 · неразпределени %2 · без място %3 · %4 грешки")
                   .arg(fak::money(result.allocated), fak::money(result.unallocated),
                        fak::rows(int(result.unmappedLines.size())))
                   .arg(result.errors.size());
    // Errors come before warnings, so the more serious messages head the list.
    r.lines = result.errors + result.warnings;
    // Identifiers of the two buttons under the report that the tool's description promises:
    // opening the distribution and saving it to Excel.
    r.ui.insert(QStringLiteral("actions"), QStringList{QStringLiteral("open-raz"), QStringLiteral("save-raz-xlsx")});
    return r;
}

namespace raz {

// Each row pairs a number with a function that creates a new tool object whenever it is called;
// registering the rows constructs no tool.
void addToolRows(ToolTable &table)
{
    table.add({
        {133, [] { return new CostItemsTool; }},
        {134, [] { return new SetCostMaterialsTool; }},
        {135, [] { return new CheckDistributionTool; }},
    });
}

} // namespace raz
