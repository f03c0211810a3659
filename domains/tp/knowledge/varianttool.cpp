/*
 * Turns the choice between two proposal variants into a question to the user and a stored order
 * parameter. run() answers at once when the parameters already name a variant; otherwise it
 * returns a result flagged asksUser, with the question and two labels in its ui map. onAnswer()
 * then takes the reply, has variantOfAnswer() read a variant from it and storeVariant() write it
 * under the same key that run() checks. The order's "params" document is the state the two share;
 * the class itself keeps none.
 */
#include "domains/tp/knowledge/varianttool.h"

#include "domains/tp/documents/modes.h"
#include "orders/orderstore.h"
#include "orders/paramsdocument.h"

#include <QJsonArray>

namespace {

const QString kVariantParams = QStringLiteral("params");

QString variantQuestion()
{
    return QStringLiteral(
        "По кой вариант да направя техническото предложение? И при двата текстът се взима от "
        "базата, преразказва се в един стил и не пада под 200 страници. Вариант А — обемът е "
        "според материала по картата. Вариант Б — всяка тема се пише в пълния обем на материала "
        "ѝ и поправките вървят по глави едновременно; излиза по-обемно.");
}

// The variant an answer names. An answer that ends as a question binds
// nothing: "Кой е по-бърз?" asks about the variants, it does not choose one.
bool variantOfAnswer(const QString &answer, bool *variantB)
{
    // The trim makes "Вариант Б? " with a trailing blank count as a question too, although it
    // names a variant. On this path *variantB stays as the caller set it.
    if (answer.trimmed().endsWith(QLatin1Char('?')))
        return false;
    return tp::nameriVid(answer, variantB);
}

// Stores the variant as "Вид на ТП", keeping every other value; on failure
// the store's message in *error.
bool storeVariant(OrderStore &store, const QString &orderId, bool variantB, QString *error)
{
    // The whole document is parsed and rendered back with one key changed, because write() is
    // handed the full text and not a single parameter.
    QMap<QString, QString> params = ParamsDocument::parse(store.document(orderId, kVariantParams));
    const QString value = tp::variantIme(variantB);
    params.insert(tp::vidParametar(), value);
    const int expected = store.version(orderId, kVariantParams);
    // The version read above goes along as the expected one. The result is passed on so that
    // onAnswer() can tell the agent when the choice was not saved.
    return store.write(orderId, kVariantParams, ParamsDocument::render(params),
                       QStringLiteral("потребителят"), tp::vidParametar() + QStringLiteral(": ") + value,
                       expected, error);
}

} // namespace

QString ChooseTpVariantTool::optionA()
{
    return QStringLiteral("Вариант А");
}

QString ChooseTpVariantTool::optionB()
{
    return QStringLiteral("Вариант Б");
}

QString ChooseTpVariantTool::name() const
{
    return QStringLiteral("choose_tp_variant");
}

QString ChooseTpVariantTool::sections() const
{
    return QStringLiteral("03");
}

QString ChooseTpVariantTool::description() const
{
    return QStringLiteral(
        "Пита потребителя по кой вариант да се направи техническото предложение — Вариант А или "
        "Вариант Б — и записва избора му в параметрите на поръчката („Вид на ТП“). Това е ПЪРВОТО "
        "действие, когато потребителят поиска техническо предложение, а вариантът не е избран: "
        "нито е в параметрите, нито потребителят го е казал с думи („по вариант Б“) или с избора "
        "на умението от менюто. Въпроса го задава програмата — ти не го преразказваш и не избираш "
        "вместо потребителя. Без вход.");
}

QJsonObject ChooseTpVariantTool::schema() const
{
    // Empty properties with additionalProperties false admit only {} as input, in line with run()
    // and onAnswer(), which ignore theirs.
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("object")},
                       {QStringLiteral("properties"), QJsonObject()},
                       {QStringLiteral("additionalProperties"), false}};
}

QString ChooseTpVariantTool::icon() const
{
    return QStringLiteral("alt_route");
}

QString ChooseTpVariantTool::title(const QJsonObject &input) const
{
    Q_UNUSED(input);
    return QStringLiteral("Вариант на техническото предложение");
}

ToolResult ChooseTpVariantTool::run(const QJsonObject &input, const ToolContext &context)
{
    Q_UNUSED(input);
    // The pointer is tested before hasOrder() is called on it, and the order before its parameters
    // are read below.
    if (!context.store || !context.store->hasOrder(context.orderId))
        return ToolResult::error(QStringLiteral("Този чат не е свързан с поръчка."));
    // A non-empty scope marks a subagent, as the refusal says. It is checked before the lookup, so
    // a subagent is refused even when a variant is already stored.
    if (!context.scope.isEmpty()) {
        return ToolResult::error(QStringLiteral(
            "Варианта го избира потребителят при главния агент — подагентът работи по вече избрания."));
    }
    const QMap<QString, QString> params =
        ParamsDocument::parse(context.store->document(context.orderId, kVariantParams));
    // Has a meaning only once nameriVid() returns true; the false here is not a default choice of
    // Вариант А.
    bool variantB = false;
    ToolResult r;
    // An existing choice ends the call without asksUser, so a repeated call neither asks twice nor
    // overwrites the value.
    if (tp::nameriVid(params.value(tp::vidParametar()), &variantB)) {
        const QString chosen = tp::variantIme(variantB);
        r.text = QStringLiteral("Вариантът вече е избран — %1 („Вид на ТП“ в параметрите на "
                                "поръчката). Работи по него; друг вариант избира само потребителят, "
                                "в „Параметри на поръчката“.")
                     .arg(chosen);
        r.detail = chosen;
        return r;
    }
    // Nothing is stored here: the call ends with the question open, and the choice is written in
    // onAnswer().
    r.asksUser = true;
    r.text = QStringLiteral("Чака избора на потребителя.");
    r.ui.insert(QStringLiteral("question"), variantQuestion());
    r.ui.insert(QStringLiteral("options"), QVariantList{optionA(), optionB()});
    r.ui.insert(QStringLiteral("fields"), QVariantList());
    return r;
}

QString ChooseTpVariantTool::onAnswer(const QJsonObject &input, const QString &answer,
                                      const ToolContext &context)
{
    Q_UNUSED(input);
    bool variantB = false;
    // The store is tested again before storeVariant() gets a reference to it. An answer without a
    // variant leaves the parameters untouched, and the returned text sends the agent back to the
    // question.
    if (!context.store || !variantOfAnswer(answer, &variantB)) {
        return QStringLiteral(
            "Отговорът не назовава вариант — „Вид на ТП“ НЕ е записан. Ако потребителят е "
            "отговорил с друго (въпрос, уточнение), отговори му и попитай пак с choose_tp_variant; "
            "сам вариант не избираш.");
    }
    QString error;
    if (!storeVariant(*context.store, context.orderId, variantB, &error)) {
        // The two-argument arg() fills both places in one pass, so a "%2" inside the store's
        // message is not taken for a placeholder.
        return QStringLiteral("Изборът НЕ е записан: %1 — запиши го с update_order_params („Вид на "
                              "ТП: %2“).")
            .arg(error, tp::variantIme(variantB));
    }
    if (variantB) {
        return QStringLiteral(
            "Потребителят избра Вариант Б — записано е в параметрите на поръчката („Вид на ТП: "
            "вариант Б“). Работи по реда на вариант Б; попълни и „Участник“ и „Обект“ "
            "(update_order_params), щом ги знаеш.");
    }
    return QStringLiteral("Потребителят избра Вариант А — записано е в параметрите на поръчката "
                          "(„Вид на ТП: вариант А“). Работи по реда на вариант А.");
}
