// check_vik: computes the water and sewer book and answers with the check
// report and the estimate rows. Writes nothing.
#include "domains/vik/compute.h"
#include "domains/vik/document.h"
#include "domains/vik/numbers.h"
#include "domains/vik/report.h"
#include "domains/vik/toolframe.h"
#include "domains/vik/tools.h"

#include <QJsonArray>

namespace {

// The viewed pieces, the reference rows and the pagesListed flag do not count: a book holding
// nothing else is still treated as not begun.
bool emptyVikBook(const vik::Book &book)
{
    return book.scope.isEmpty() && book.pages.isEmpty() && book.sheets.isEmpty()
        && book.trenches.isEmpty() && book.routes.isEmpty() && book.stubs.isEmpty()
        && book.items.isEmpty();
}

// Has no fields, so nothing carries over between runs: each call opens the stored book, computes
// it afresh and turns the one result into the report text, the summary, the row lines and the
// actions offered.
class CheckVikTool final : public VikTool
{
public:
    QString name() const override { return QStringLiteral("check_vik"); }
    QString icon() const override { return QStringLiteral("fact_check"); }
    QString title(const QJsonObject &) const override
    {
        return QStringLiteral("Проверка на количествата и сметката");
    }
    // Reads only: no document lock.
    QString writesDocument(const QJsonObject &, const ToolContext &) const override { return {}; }

    // The closing condition stated in this text goes with the test in run() that offers the save
    // actions, so the two should be changed together.
    QString description() const override
    {
        return QStringLiteral(
            "Проверка и количествена сметка на външните ВиК мрежи: дължините по мрежи, какво е "
            "върху ситуацията, шахтите по вид и дълбочина, количествената сметка с ключовете на "
            "редовете, сравнението с проектанта, грешките, незавършеното и предупрежденията. "
            "Сметката се смята от маркировките върху ситуацията (заявки в ЗМ Скрипт) и се сверява "
            "с прякото смятане по профилите. Пускай го след всяка част и накрая. Работата е "
            "готова, когато няма грешки и незавършено, а всяко предупреждение е проверено на "
            "чертежа или обяснено в обхвата.");
    }

    QJsonObject schema() const override
    {
        // The tool takes no arguments: the schema admits no properties, and run() ignores the
        // object it is passed. The order comes from the context.
        return QJsonObject {
            {QStringLiteral("type"), QStringLiteral("object")},
            {QStringLiteral("properties"), QJsonObject {}},
            {QStringLiteral("additionalProperties"), false},
        };
    }

    ToolResult run(const QJsonObject &, const ToolContext &context) override
    {
        // Comes before open(), which is given the store and order id of this same context.
        if (!vik::hasOrder(context))
            return ToolResult::error(vik::noOrderMessage());
        int version = 0;
        const vik::Book book = vik::open(context.store, context.orderId, &version);
        // The version stays 0 unless open() sets it. A missing book and an empty one get the same
        // answer, which names the tools to start with.
        if (version <= 0 || emptyVikBook(book))
            return ToolResult::error(QStringLiteral(
                "Още няма количества за външните ВиК мрежи — започни с описа на страниците "
                "(set_vik_pages), обхвата (set_vik_scope) и траншеите (set_vik_trenches)."));

        const vik::Result result = vik::compute(book);
        ToolResult r;
        r.text = vik::reportText(book, result);
        // The last placeholder receives an empty text when nothing is unfinished, so that part of
        // the summary disappears.
        r.detail = QStringLiteral("%1 реда в сметката · %2 грешки · %3 предупреждения%4")
                       .arg(QString::number(result.rows.size()), QString::number(result.errors.size()),
                            QString::number(result.warnings.size()),
                            result.unfinished.isEmpty()
                                ? QString()
                                : QStringLiteral(" · %1 незавършени").arg(result.unfinished.size()));
        // All four texts go into a single arg() call, which fills the placeholders in one pass; a
        // row name that itself contains "%1" is left as it is.
        for (const vik::Row &row : result.rows)
            r.lines << QStringLiteral("%1 %2 — %3 %4")
                           .arg(row.number, row.name, vik::num(row.quantity, 2), row.unit);
        QStringList actions {QStringLiteral("open-vik")};
        // Saving is offered only for a result with rows and with no errors or unfinished work.
        // Warnings do not block it; they only show in the summary count and are left to the user
        // to judge.
        if (result.errors.isEmpty() && result.unfinished.isEmpty() && !result.rows.isEmpty())
            actions << QStringLiteral("save-vik-xlsx") << QStringLiteral("save-vik-zmq");
        r.ui.insert(QStringLiteral("actions"), actions);
        return r;
    }
};

} // namespace

namespace vik {

// Returns a new heap object that nothing here deletes; it passes to the caller.
Tool *newCheckVikTool()
{
    return new CheckVikTool;
}

} // namespace vik
