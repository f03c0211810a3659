// set_engineering_items: the positions of the engineering estimate, each
// written to the priced bill (its price) and to the estimate (its grounds),
// all or nothing.
#include "domains/ing/tools.h"
#include "core/bgcount.h"

#include "agent/ordertools/ordertools.h"
#include "domains/an/money.h"
#include "domains/ing/arrange.h"
#include "domains/ing/plan.h"
#include "domains/kc/document.h"
#include "domains/kc/priced.h"
#include "domains/kol/markdown.h"
#include "orders/orderstore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// Has to equal the word in the schema's list of types, as it is compared with item.type exactly.
const QString kEvent = QStringLiteral("събитие");

// The priced side and the engineering side of one element, checked.
struct Element
{
    // Both halves carry the same id, as position.number and item.id. That equality is the only tie
    // between the two documents, and ing::check reports either half that has lost the other.
    kc::Position position;
    ing::Item item;
};

// Applies the element's properties to the position and the item and
// collects what is wrong with the result; the plan's unreviewed points that
// a position cites become work points.
void applyElement(const QJsonObject &o, ing::Plan &plan, Element &e, QStringList &errors)
{
    kc::Position &pos = e.position;
    ing::Item &item = e.item;
    const QString &id = item.id;
    // Tells an absent property from an empty one: absent keeps the stored value, while an empty
    // text clears it.
    const auto has = [&o](const char *key) { return o.contains(QLatin1String(key)); };
    // Runs of white space, line breaks included, become one space, so these texts stay on one
    // line. A value that is not a string reads as empty.
    const auto text = [&o](const char *key) { return o.value(QLatin1String(key)).toString().simplified(); };

    if (has("group"))
        pos.group = groupPath(o.value(QStringLiteral("group")).toString());
    if (has("name"))
        pos.name = text("name");
    if (has("type"))
        item.type = o.value(QStringLiteral("type")).toString();
    if (has("basis"))
        item.basis = pointIds(o.value(QStringLiteral("basis")));
    if (has("nature"))
        item.nature = o.value(QStringLiteral("nature")).toString();
    // Also catches an empty value sent on purpose. Falling back to „пряко“ is the strict choice,
    // as it demands a point in the basis further down.
    if (item.nature.isEmpty())
        item.nature = ing::kDirect;
    if (has("part"))
        item.part = text("part");
    if (has("qty_basis"))
        item.qtyBasis = text("qty_basis");
    if (has("note"))
        item.note = text("note");
    if (has("unit"))
        pos.unit = text("unit");
    if (has("qty")) {
        double qty = 0;
        // A quantity that cannot be read clears the stored one rather than leaving it in place.
        // Zero is accepted, a negative number is not.
        pos.hasQuantity = jsonNumber(o.value(QStringLiteral("qty")), &qty);
        pos.quantity = pos.hasQuantity ? qty : 0;
        if (!pos.hasQuantity || qty < 0)
            errors << QStringLiteral("[%1] количеството не е число.").arg(id);
    }
    if (has("price_basis"))
        pos.basis = text("price_basis");
    if (has("price")) {
        double price = 0;
        // A price of zero is refused, unlike a quantity of zero. A row without value has to be an
        // event.
        if (jsonNumber(o.value(QStringLiteral("price")), &price) && price > 0) {
            // The estimate is stored even when the position keeps its analysis or manual price;
            // only the unit price in force is left alone.
            pos.estimate = an::round2(price);
            pos.hasEstimate = true;
            // An analysis price and the user's own price stay.
            if (pos.source != kc::Source::Analysis && pos.source != kc::Source::Manual) {
                pos.unitPrice = pos.estimate;
                pos.hasUnitPrice = true;
                pos.source = kc::Source::Estimate;
            }
        } else {
            errors << QStringLiteral("[%1] цената не е положително число.").arg(id);
        }
    }
    // From here on the merged result is checked, not the input, so a replacement that sends only a
    // new price passes when the stored values fill the rest.
    if (!ing::itemTypes().contains(item.type))
        errors << QStringLiteral("[%1] непознат вид „%2“.").arg(id, item.type);
    if (pos.name.isEmpty())
        errors << QStringLiteral("[%1] без наименование.").arg(id);
    if (pos.group.isEmpty())
        errors << QStringLiteral("[%1] без група.").arg(id);

    const bool event = item.type == kEvent;
    for (const QString &pointId : std::as_const(item.basis)) {
        // This tie is checked for events too: an event may have no basis, but a point it cites
        // must exist.
        const int at = plan.pointIndex(pointId);
        if (at < 0) {
            errors << QStringLiteral("[%1] няма точка %2.").arg(id, pointId);
            continue;
        }
        // A reference into the plan, so setting the kind below changes the plan that run() saves.
        ing::Point &point = plan.points[at];
        // A point reviewed as having no work cannot directly require a position. An interpreted
        // item may cite such a point, whose kind then stays as it is.
        if (item.nature == ing::kDirect && !event && point.kind == ing::kPointNoWork)
            errors << QStringLiteral("[%1] е „пряко“, а %2 е „без работа“ — прекласифицирай точката или запиши "
                                     "позицията като тълкуване.")
                          .arg(id, pointId);
        else if (point.kind.isEmpty() && !event)
            point.kind = ing::kPointWork;
    }

    // Clears any price, quantity and unit, whether stored earlier or sent with this element. The
    // early return skips the demands below, so an event needs no basis, unit or price.
    if (event) {
        // A row of the schedule without value.
        pos.source = kc::Source::Event;
        pos.unit.clear();
        pos.basis.clear();
        pos.quantity = pos.estimate = pos.unitPrice = 0;
        pos.hasQuantity = pos.hasEstimate = pos.hasUnitPrice = false;
        return;
    }
    // A former event that becomes an ordinary position must lose this source, or it would still
    // count as a row without value. If a price came with the change, the source is already an
    // estimate.
    if (pos.source == kc::Source::Event)
        pos.source = kc::Source::None;
    // With an analysis or manual price the position needs no estimate, so the check for a missing
    // price lets it through.
    const bool ownPrice = pos.source == kc::Source::Analysis || pos.source == kc::Source::Manual;
    if (item.nature == ing::kDirect && item.basis.isEmpty())
        errors << QStringLiteral("[%1] е „пряко“ без точка от заданието (basis). Ако не е изрично изискване — "
                                 "тълкуване с обяснение или не се включва.")
                      .arg(id);
    if (item.nature == ing::kInterpreted && item.note.isEmpty())
        errors << QStringLiteral("[%1] е тълкуване без обяснение (note).").arg(id);
    if (pos.unit.isEmpty())
        errors << QStringLiteral("[%1] без мярка.").arg(id);
    if (!pos.hasQuantity)
        errors << QStringLiteral("[%1] без количество.").arg(id);
    if (!pos.hasEstimate && !ownPrice)
        errors << QStringLiteral("[%1] без цена.").arg(id);
    if (pos.basis.isEmpty())
        errors << QStringLiteral("[%1] цена без основание (price_basis: какво включва).").arg(id);
    if (item.qtyBasis.isEmpty())
        errors << QStringLiteral("[%1] количество без qty_basis.").arg(id);
}

} // namespace

QString SetEngineeringItemsTool::name() const
{
    return QStringLiteral("set_engineering_items");
}

QString SetEngineeringItemsTool::description() const
{
    return QStringLiteral(
        "Записва позициите на инженеринговата сметка — те се виждат в изгледа „Остойностена КСС“. items — "
        "нови или замяна по id (№): group — пътят на групата („Дейност 2 – Строителство › Етап 2 – СМР“); "
        "name; type: проектиране, подготовка, смр, изпитване, документация, надзор, събитие (ред от "
        "графика без стойност, без мярка, количество и цена) или друго; unit; qty; price — единична цена "
        "в € без ДДС за завършен резултат; price_basis — какво включва; qty_basis — откъде е количеството "
        "(„т. 4.2“ или „допускане: …“); basis — точките от заданието („Т12, Т13“); nature: „пряко“ (иска "
        "точка) или „тълкуване“ (иска note защо); part — проектната част: при проектиране — коя "
        "разработва, при смр — коя обосновава работата (без част — note: ремонт на съществуващото по "
        "инвентаризацията). При замяна подаденото заменя, останалото стои; ръчната цена на потребителя "
        "не се пипа. delete — маха позиции. replace_priced — само със съгласие на потребителя: заменя "
        "вече остойностена КСС по прикачен файл.");
}

QJsonObject SetEngineeringItemsTool::schema() const
{
    // Parsed on the first call and kept. Only id is required, because a replacement may send just
    // what changes; what a new position must have is enforced in applyElement.
    static const QJsonObject kSchema = QJsonDocument::fromJson(R"json({
  "type": "object",
  "properties": {
    "items": {
      "type": "array",
      "items": {
        "type": "object",
        "properties": {
          "id": {"type": "string", "description": "№: „2.2.1“"},
          "group": {"type": "string"},
          "name": {"type": "string"},
          "type": {"type": "string", "enum": ["проектиране", "подготовка", "смр", "изпитване", "документация", "надзор", "събитие", "друго"]},
          "unit": {"type": "string"},
          "qty": {"type": ["number", "string"], "description": "Количество"},
          "price": {"type": ["number", "string"], "description": "€ за мярка, без ДДС"},
          "price_basis": {"type": "string"},
          "qty_basis": {"type": "string"},
          "basis": {"type": ["string", "array"], "items": {"type": "string"}, "description": "Т12, Т13"},
          "nature": {"type": "string", "enum": ["пряко", "тълкуване"]},
          "part": {"type": "string"},
          "note": {"type": "string"}
        },
        "required": ["id"],
        "additionalProperties": false
      }
    },
    "delete": {"type": "array", "items": {"type": "string"}},
    "replace_priced": {"type": "boolean"}
  },
  "additionalProperties": false
})json").object();
    return kSchema;
}

QString SetEngineeringItemsTool::writesDocument(const QJsonObject &input, const ToolContext &context) const
{
    Q_UNUSED(input);
    // Depends on the order alone, so calls for the same order give the same key whatever they
    // contain.
    return context.orderId + QStringLiteral("/ing");
}

QString SetEngineeringItemsTool::icon() const
{
    return QStringLiteral("request_quote");
}

QString SetEngineeringItemsTool::title(const QJsonObject &input) const
{
    // Counts the elements sent, before any is checked; deletions are not included, and a missing
    // list gives 0.
    return QStringLiteral("Записва %1 позиции на сметката").arg(input.value(QStringLiteral("items")).toArray().size());
}

ToolResult SetEngineeringItemsTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!ordertools::hasOrder(context))
        return ordertools::noOrder();
    OrderStore *store = context.store;
    int version = 0;
    ing::Plan plan = ing::load(store, context.orderId, &version);
    // Without points no basis could be resolved, so nothing is attempted.
    if (plan.points.isEmpty())
        return ToolResult::error(
            QStringLiteral("Заданието още не е разделено на точки — първо engineering_spec с файла."));
    int pricedVersion = 0;
    kc::Priced priced = kc::loadPriced(store, context.orderId, &pricedVersion);

    // A bill priced otherwise is replaced only with the user's consent; of
    // it only the VAT rate stays.
    if (pricedVersion >= 1 && !priced.engineering) {
        // A bill with nothing but group rows holds no priced work and is replaced without asking.
        const bool positions = std::any_of(priced.positions.cbegin(), priced.positions.cend(),
                                           [](const kc::Position &p) { return !p.isGroup; });
        if (positions && !input.value(QStringLiteral("replace_priced")).toBool(false))
            return ToolResult::error(QStringLiteral("По поръчката вече има остойностена КСС (%1). Питай "
                                                    "потребителя дали да се замени; после replace_priced: true.")
                                         .arg(priced.kssFile));
        kc::Priced fresh;
        fresh.vatPercent = priced.vatPercent;
        priced = fresh;
    }
    // Marks the bill as belonging to the estimate, so the next call edits it instead of asking for
    // consent again.
    priced.engineering = true;
    QStringList errors;
    QStringList notes;

    // Deletions come first, so an id that is both deleted and sent again starts empty instead of
    // inheriting its old values.
    for (const QJsonValue &v : input.value(QStringLiteral("delete")).toArray()) {
        const QString id = v.toString().trimmed();
        const int pos = priced.indexOf(id);
        const int item = plan.itemIndex(id);
        // Being known to one side is enough, which lets a position or item that has lost its
        // counterpart be removed.
        if (pos < 0 && item < 0) {
            errors << QStringLiteral("няма позиция %1").arg(id);
            continue;
        }
        if (pos >= 0)
            priced.positions.removeAt(pos);
        if (item >= 0)
            plan.items.removeAt(item);
    }

    for (const QJsonValue &v : input.value(QStringLiteral("items")).toArray()) {
        const QJsonObject o = v.toObject();
        const QString id = o.value(QStringLiteral("id")).toString().trimmed();
        if (id.isEmpty()) {
            errors << QStringLiteral("позиция без id");
            continue;
        }
        // The item list's text form writes ids cleaned; an id it would change
        // would name the position differently in the priced bill and the plan.
        if (kol::md::clean(id) != id) {
            errors << QStringLiteral("id „%1“ не става за позиция — без „|“ и нов ред").arg(id);
            continue;
        }
        const int pos = priced.indexOf(id);
        const int item = plan.itemIndex(id);
        // Starts from the stored halves, or from defaults for a half that does not exist. If an id
        // is sent twice in one call, the second element builds on the result of the first.
        Element e;
        if (pos >= 0)
            e.position = priced.positions.at(pos);
        if (item >= 0)
            e.item = plan.items.at(item);
        e.position.number = id;
        e.item.id = id;
        applyElement(o, plan, e, errors);
        // Stored even if the element had errors. These are copies in memory, and the error return
        // after the loop drops them.
        if (pos >= 0)
            priced.positions[pos] = e.position;
        else
            priced.positions << e.position;
        if (item >= 0)
            plan.items[item] = e.item;
        else
            plan.items << e.item;
        notes << QStringLiteral("[%1] %2 — %3")
                     .arg(id, e.position.name.left(70),
                          e.position.source == kc::Source::Event
                              ? QStringLiteral("събитие")
                              : kc::money(e.position.value()) + QStringLiteral(" €"));
    }
    // One faulty element rejects the whole call, deletions included. All the errors are listed
    // together, so they can be corrected in one go.
    if (!errors.isEmpty())
        return ToolResult::error(QStringLiteral("Нищо не е записано:\n- ") + errors.join(QStringLiteral("\n- ")));

    // Has to precede rendering: new positions were appended at the end, and the group rows still
    // reflect the bill as it was before the changes.
    ing::arrange(priced);
    // The number of elements processed, without deletions; an id sent twice counts twice.
    const qsizetype count = notes.size();
    QString error;
    // Both documents go in one call, each with the version loaded at the start. Saving only one
    // would leave positions without grounds or items without positions, which ing::check reports
    // as errors.
    if (!ing::writeDocuments(
            context,
            {{QStringLiteral("ksc"), kc::render(priced),
              QStringLiteral("инженерингова сметка: %1 позиции").arg(count), pricedVersion},
             {QStringLiteral("ing"), ing::render(plan), QStringLiteral("%1 позиции").arg(count), version}},
            &error))
        return ToolResult::error(error);

    ToolResult r;
    r.text = QStringLiteral("%1 %2. ").arg(bgnum::noun(count, QStringLiteral("Записана"), QStringLiteral("Записани")), bgnum::counted(count, QStringLiteral("позиция"), QStringLiteral("позиции"))) + engineeringSummary(plan, priced);
    r.detail = QStringLiteral("%1 позиции · %2 € без ДДС").arg(count).arg(kc::money(priced.sum()));
    // Only the list of lines is cut to 40; the count in the text and the detail stays complete.
    r.lines = notes.mid(0, 40);
    return r;
}
