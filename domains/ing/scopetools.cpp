// set_engineering_scope: the estimate's scope conditions, every quote and
// number verified against the order's inputs, all or nothing.
#include "domains/ing/tools.h"

#include "agent/ordertools/ordertools.h"
#include "domains/an/money.h"
#include "domains/ing/plan.h"
#include "domains/ing/points.h"
#include "domains/kc/document.h"
#include "domains/kc/priced.h"
#include "orders/orderstore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The largest amount the scope holds (€): beyond it a number is a misreading,
// and its text would not read back.
constexpr double kMaxEstimatedValue = 1e12;

// Turns every run of white space, line breaks included, into one space, because a parameter or a
// table row of the stored text takes a single line. " 30 дни\nпроект" becomes "30 дни проект"; a
// missing key or a value that is not a string gives an empty string.
QString text(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString().simplified();
}

} // namespace

QString SetEngineeringScopeTool::name() const
{
    return QStringLiteral("set_engineering_scope");
}

QString SetEngineeringScopeTool::description() const
{
    return QStringLiteral(
        "Записва условията на инженеринговата сметка; подадените полета заменят досегашните. "
        "estimated_value с estimated_quote — прогнозната стойност без ДДС и дословният текст от "
        "документите (програмата го търси в прикачените файлове и търси числото в него; без цитат — "
        "само стойност, дадена от потребителя); vat — ставката на ДДС; term — общият срок и сроковете "
        "по дейности; criterion — критерият за възлагане; structure — откъде е структурата (ЛКГ, КСС "
        "на потребителя); tests — изпитванията „в единичните цени“ или „на отделни редове“ (едното от "
        "двете); limits — максимум по група, ако документацията го дава; design_parts — проектните "
        "части точно от списъка на заданието, conditional при „при необходимост“; assumptions — "
        "допускания (тема, текст, основание); not_included — какво не е включено и защо; missing_refs — "
        "препратки на заданието към липсващ раздел.");
}

QJsonObject SetEngineeringScopeTool::schema() const
{
    // No top-level field is required, which lets a call change a single condition. Amounts may
    // come as a number or as a string; jsonNumber reads both in run. A limit needs its quote,
    // while the estimated value may come without one.
    static const QJsonObject kSchema = QJsonDocument::fromJson(R"json({
  "type": "object",
  "properties": {
    "estimated_value": {"type": ["number", "string"], "description": "Прогнозната стойност, € без ДДС"},
    "estimated_quote": {"type": "string", "description": "Дословно от документите, с числото"},
    "vat": {"type": ["number", "string"], "description": "ДДС, %"},
    "term": {"type": "string"},
    "criterion": {"type": "string"},
    "structure": {"type": "string"},
    "tests": {"type": "string", "enum": ["в единичните цени", "на отделни редове"]},
    "limits": {
      "type": "array",
      "items": {
        "type": "object",
        "properties": {
          "group": {"type": "string", "description": "Пътят на групата: „Дейност 1 – Проектиране“"},
          "max": {"type": ["number", "string"], "description": "€ без ДДС"},
          "quote": {"type": "string", "description": "Дословно от документите"}
        },
        "required": ["group", "max", "quote"],
        "additionalProperties": false
      }
    },
    "design_parts": {
      "type": "array",
      "items": {
        "type": "object",
        "properties": {
          "name": {"type": "string"},
          "conditional": {"type": "boolean"},
          "basis": {"type": "string", "description": "Т12, Т13"}
        },
        "required": ["name"],
        "additionalProperties": false
      }
    },
    "assumptions": {
      "type": "array",
      "items": {
        "type": "object",
        "properties": {
          "topic": {"type": "string", "enum": ["обхват", "количества", "цени", "местоположение", "друго"]},
          "text": {"type": "string"},
          "basis": {"type": "string"}
        },
        "required": ["topic", "text"],
        "additionalProperties": false
      }
    },
    "not_included": {
      "type": "array",
      "items": {
        "type": "object",
        "properties": {
          "what": {"type": "string"},
          "why": {"type": "string"},
          "basis": {"type": "string"}
        },
        "required": ["what", "why"],
        "additionalProperties": false
      }
    },
    "missing_refs": {
      "type": "array",
      "items": {
        "type": "object",
        "properties": {
          "ref": {"type": "string"},
          "where": {"type": "string"},
          "note": {"type": "string"}
        },
        "required": ["ref", "where"],
        "additionalProperties": false
      }
    }
  },
  "additionalProperties": false
})json").object();
    return kSchema;
}

QString SetEngineeringScopeTool::writesDocument(const QJsonObject &input, const ToolContext &context) const
{
    Q_UNUSED(input);
    // This must stay the same string as lockKey gives in the point tools, since they write the
    // same document.
    return context.orderId + QStringLiteral("/ing");
}

QString SetEngineeringScopeTool::icon() const
{
    return QStringLiteral("tune");
}

QString SetEngineeringScopeTool::title(const QJsonObject &input) const
{
    Q_UNUSED(input);
    return QStringLiteral("Записва условията на инженеринговата сметка");
}

// Each block below puts its fields into a local copy of the plan and adds what is wrong to errors.
// One test after the last block decides whether the copy is stored, so a single bad quote also
// holds back the fields that were fine.
ToolResult SetEngineeringScopeTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!ordertools::hasOrder(context))
        return ordertools::noOrder();
    OrderStore *store = context.store;
    int version = 0;
    ing::Plan plan = ing::load(store, context.orderId, &version);
    QStringList errors;
    // Presence of the key decides, not its content: an omitted field keeps its value, and an empty
    // string that is given clears a text field.
    const auto has = [&input](const char *key) { return input.contains(QLatin1String(key)); };

    if (has("estimated_value")) {
        double value = 0;
        // Written as !(value > 0) so that a NaN fails as well, which value <= 0 would let through.
        // The upper bound below is tested in the same manner; exactly 1e12 is still accepted.
        if (!jsonNumber(input.value(QStringLiteral("estimated_value")), &value) || !(value > 0)) {
            errors << QStringLiteral("Прогнозната стойност не е положително число.");
        } else if (!(value <= kMaxEstimatedValue)) {
            errors << QStringLiteral("estimated_value: прогнозната стойност е извън допустимото (до %1 €).")
                          .arg(kc::money(kMaxEstimatedValue));
        } else {
            // Rounded before it is kept, so the number compared with the quote below is the same
            // one that goes into the document.
            plan.estimatedValue = an::round2(value);
            plan.hasEstimatedValue = true;
        }
    }
    // The file name belonged to the earlier quote, so it goes with it, and the check below fills
    // it in again. An empty quote leaves both blank, which is the form of a value given by the
    // user.
    if (has("estimated_quote")) {
        plan.estimatedQuote = text(input, "estimated_quote");
        plan.estimatedFile.clear();
    }
    // Either half of the pair can break the match, so both cases lead here. A new value sent alone
    // is compared with the stored quote and is refused if the quote has another number; to replace
    // it with the user's own value, an empty estimated_quote must be sent along. When neither is
    // sent, the stored pair is not searched for again.
    if (!plan.estimatedQuote.isEmpty() && (has("estimated_quote") || has("estimated_value"))) {
        QString file;
        if (!ing::quoteInInputs(*store, context.orderId, plan.estimatedQuote, &file)) {
            errors << QStringLiteral("Цитатът „%1“ го няма в прикачените файлове — копирай го дословно.")
                          .arg(plan.estimatedQuote.left(120));
        } else {
            plan.estimatedFile = file;
            // A quote may arrive before there is a value. It is then only located, and the numbers
            // are compared once a later call brings the value.
            if (plan.hasEstimatedValue && !ing::numberInQuote(plan.estimatedValue, plan.estimatedQuote))
                errors << QStringLiteral("Числото %1 го няма в цитата за прогнозната стойност.")
                              .arg(kc::money(plan.estimatedValue));
        }
    }
    if (has("term"))
        plan.term = text(input, "term");
    if (has("criterion"))
        plan.criterion = text(input, "criterion");
    if (has("structure"))
        plan.structure = text(input, "structure");
    // Taken as it stands, without simplifying: the reader of the stored text compares it exactly
    // with the two allowed wordings.
    if (has("tests"))
        plan.tests = input.value(QStringLiteral("tests")).toString();

    if (has("limits")) {
        // A list that is given replaces the old one as a whole, so an empty array removes every
        // limit and a single new limit must be sent together with those to keep. The lists below
        // work in the same way.
        plan.limits.clear();
        for (const QJsonValue &v : input.value(QStringLiteral("limits")).toArray()) {
            const QJsonObject o = v.toObject();
            ing::Limit limit;
            limit.group = groupPath(o.value(QStringLiteral("group")).toString());
            limit.quote = text(o, "quote");
            // The tests run from the number to its source and stop at the first that fails, so
            // each limit gives at most one message. The quote is looked up before the number in
            // it, as a number proves nothing in a text that the inputs do not contain.
            const bool reads = jsonNumber(o.value(QStringLiteral("max")), &limit.max);
            if (!reads || limit.max <= 0) {
                errors << QStringLiteral("„%1“: максимумът не е положително число.").arg(limit.group);
            } else if (!(limit.max <= kMaxEstimatedValue)) {
                errors << QStringLiteral("„%1“: max е извън допустимото (до %2 €).")
                              .arg(limit.group, kc::money(kMaxEstimatedValue));
            } else if (!ing::quoteInInputs(*store, context.orderId, limit.quote)) {
                errors << QStringLiteral("„%1“: цитатът го няма в прикачените файлове.").arg(limit.group);
            } else if (!ing::numberInQuote(limit.max, limit.quote)) {
                errors << QStringLiteral("„%1“: числото го няма в цитата.").arg(limit.group);
            }
            // Also reached after an error. That does no harm, since one message is enough to keep
            // the whole plan from being stored.
            plan.limits << limit;
        }
    }
    if (has("design_parts")) {
        plan.designParts.clear();
        for (const QJsonValue &v : input.value(QStringLiteral("design_parts")).toArray()) {
            const QJsonObject o = v.toObject();
            ing::DesignPart part;
            part.name = text(o, "name");
            part.conditional = o.value(QStringLiteral("conditional")).toBool(false);
            part.basis = pointIds(o.value(QStringLiteral("basis")));
            // Every unknown id gets its own message, unlike the limits, so a basis with two wrong
            // points is reported in full. The ids must come from a plan that is already split into
            // points.
            for (const QString &id : std::as_const(part.basis))
                if (plan.pointIndex(id) < 0)
                    errors << QStringLiteral("Част „%1“: няма точка %2.").arg(part.name, id);
            if (part.name.isEmpty())
                errors << QStringLiteral("Проектна част без име.");
            plan.designParts << part;
        }
    }
    if (has("assumptions")) {
        plan.assumptions.clear();
        for (const QJsonValue &v : input.value(QStringLiteral("assumptions")).toArray()) {
            const QJsonObject o = v.toObject();
            // The basis stays free text here and in the exclusions: it is not split into ids or
            // looked up among the points as the basis of a design part is.
            plan.assumptions << ing::Assumption{o.value(QStringLiteral("topic")).toString(), text(o, "text"),
                                                text(o, "basis")};
        }
    }
    if (has("not_included")) {
        plan.exclusions.clear();
        for (const QJsonValue &v : input.value(QStringLiteral("not_included")).toArray()) {
            const QJsonObject o = v.toObject();
            plan.exclusions << ing::Exclusion{text(o, "what"), text(o, "why"), text(o, "basis")};
        }
    }
    if (has("missing_refs")) {
        // engineering_spec only suggests candidates; this list is what the plan keeps, in the
        // words of the caller.
        plan.missingRefs.clear();
        for (const QJsonValue &v : input.value(QStringLiteral("missing_refs")).toArray()) {
            const QJsonObject o = v.toObject();
            plan.missingRefs << ing::MissingRef{text(o, "ref"), text(o, "where"), text(o, "note")};
        }
    }
    // The last exit before anything is stored. It has to stay below every block that adds to
    // errors.
    if (!errors.isEmpty())
        return ToolResult::error(QStringLiteral("Нищо не е записано:\n- ") + errors.join(QStringLiteral("\n- ")));

    // Each entry carries the version its document was loaded with. The plan's comes from the load
    // at the start, and the bill below brings its own.
    QList<ing::DocWrite> writes{{QStringLiteral("ing"), ing::render(plan), QStringLiteral("условия"), version}};
    // The VAT rate belongs to the priced bill: set in an engineering bill,
    // or in a new one marked as such; another bill is left alone.
    double vat = 0;
    if (has("vat") && jsonNumber(input.value(QStringLiteral("vat")), &vat)) {
        int pricedVersion = 0;
        kc::Priced bill = kc::loadPriced(store, context.orderId, &pricedVersion);
        // A version below 1 means that the order has no stored bill yet, so one is started here
        // with the rate and the engineering mark.
        if (pricedVersion < 1 || bill.engineering) {
            bill.vatPercent = vat;
            bill.engineering = true;
            writes.append({QStringLiteral("ksc"), kc::render(bill), QStringLiteral("ДДС"), pricedVersion});
        }
    }
    QString error;
    // The plan and, when the rate changes, the bill go in one call, so a failure gives one error
    // for both.
    if (!ing::writeDocuments(context, writes, &error))
        return ToolResult::error(error);

    ToolResult r;
    // The bill is loaded again after the write, so the summary reckons with a rate that was set in
    // this very call.
    r.text = QStringLiteral("Записано. ") + engineeringSummary(plan, kc::loadPriced(store, context.orderId));
    r.detail = plan.hasEstimatedValue
        ? QStringLiteral("прогнозна стойност %1 €").arg(kc::money(plan.estimatedValue))
        : QStringLiteral("условия");
    return r;
}
