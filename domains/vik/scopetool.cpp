// set_vik_scope: the scope of the take-off (the set of sheets and networks,
// what is missing, what is outside the estimate, the assumptions), replaced
// as a whole at each call.
#include "agent/tools/jsonschema.h"
#include "domains/vik/toolframe.h"
#include "domains/vik/tools.h"

#include <QJsonArray>

namespace {

// Stores the scope of the take-off as one flat list of entries, each marked with its kind. run()
// opens the book, builds the list anew from the input, saves the book and answers with the lines
// read back from it. Nothing of the previous scope is merged in, so a list left out of the call is
// emptied.
class SetVikScopeTool : public VikTool
{
public:
    QString name() const override { return QStringLiteral("set_vik_scope"); }
    QString description() const override
    {
        return QStringLiteral(
            "Обхватът на количествата за външните ВиК мрежи — ПЪРВАТА стъпка, след като си "
            "прегледал списъка на чертежите.\n"
            "- set: кои листове са в комплекта (по списъка на чертежите) и кои мрежи обхваща;\n"
            "- missing: какво липсва (лист от списъка, профил на клон, детайл);\n"
            "- excluded: какво е извън сметката и защо (сградни инсталации, друга част);\n"
            "- assumptions: допусканията (дебелина на пътната конструкция по записката, "
            "дълбочина на клонове без профил, очевидна грешка на чертежа, която е поправена).\n"
            "Замества предишния обхват — подавай го целия. Влиза в документа и в Excel.");
    }
    QJsonObject schema() const override
    {
        using namespace vik;
        // Only the set is required. The three lists may be missing, which run() treats like empty
        // ones.
        return JsonSchema::objectSchema(
            {{QStringLiteral("set"),
              textField("Комплектът: листовете и мрежите, напр. „33 листа по описа; площадков "
                        "водопровод (ПБН и ПП), битова и дъждовна канализация, дренаж“")},
             {QStringLiteral("missing"), textsField("Какво липсва")},
             {QStringLiteral("excluded"), textsField("Какво е извън сметката и защо")},
             {QStringLiteral("assumptions"), textsField("Допусканията, всяко с основанието си")}},
            {QStringLiteral("set")});
    }
    QString icon() const override { return QStringLiteral("rule"); }
    QString title(const QJsonObject &) const override
    {
        return QStringLiteral("Обхват на количествата");
    }
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

ToolResult SetVikScopeTool::run(const QJsonObject &input, const ToolContext &context)
{
    vik::Book book;
    int version = 0;
    ToolResult refusal;
    if (!vik::openForWriting(context, false, &book, &version, &refusal))
        return refusal;
    // Only the ends are trimmed here, so line breaks inside the text survive; the entries of the
    // lists below are folded to a single line.
    const QString set = input.value(QStringLiteral("set")).toString().trimmed();
    if (set.isEmpty())
        return ToolResult::error(
            QStringLiteral("set — кои листове са в комплекта и кои мрежи обхваща."));
    // The set goes in first, so the stored scope has at least one entry.
    QList<vik::ScopeEntry> scope{{vik::ScopeKind::Set, set}};
    // Ties each input key to the kind it is stored as; the order of the rows is the order of the
    // entries in the scope. A new list needs a row here and a field in schema().
    const std::pair<const char *, vik::ScopeKind> lists[] = {
        {"missing", vik::ScopeKind::Missing},
        {"excluded", vik::ScopeKind::Outside},
        {"assumptions", vik::ScopeKind::Assumption},
    };
    for (const auto &[key, kind] : lists) {
        // A missing key gives an empty array and the loop is skipped. Blank texts and elements
        // that are not strings come out empty and are left out.
        for (const QJsonValue &v : input.value(QLatin1String(key)).toArray()) {
            const QString text = v.toString().simplified();
            if (!text.isEmpty())
                scope << vik::ScopeEntry{kind, text};
        }
    }
    book.scope = scope;
    // The count includes the set itself: a set, two missing items and one assumption are 4
    // entries.
    const ToolResult saved = saveVikBook(
        context, book, version, QStringLiteral("обхват: %1 бележки").arg(scope.size()));
    if (saved.isError)
        return saved;
    ToolResult result;
    result.lines = vik::scopeLines(book);
    result.text = QStringLiteral("Обхватът е записан:\n- ") + result.lines.join(QStringLiteral("\n- "));
    result.detail = QStringLiteral("%1 бележки").arg(scope.size());
    return result;
}

} // namespace

namespace vik {

// Gives other code access to the class, which is local to this source file; the caller receives a
// plain new object.
Tool *newSetVikScopeTool()
{
    return new SetVikScopeTool;
}

} // namespace vik
