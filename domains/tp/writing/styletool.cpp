/*
 * Stores the writing style of an order's technical proposal as one file, and does so only when
 * asked by the main agent in an order that may still take a style. The run goes through its
 * refusals first (no order, order begun before the style rule, sub-agent, unsuitable text), so
 * nothing is written until all of them have passed. Then the helpers write the file, listeners of
 * the order store are told of the change, and the reply is built from the stored text and the
 * order's style setting. The length bounds are shared by the schema given to the model and by the
 * check made at run time.
 */
#include "domains/tp/writing/styletool.h"
#include "core/bgcount.h"

#include "core/fileio.h"
#include "domains/tp/chapters/log.h"
#include "domains/tp/knowledge/designations.h"
#include "domains/tp/documents/proposalmodes.h"
#include "orders/orderstore.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

namespace tp_styletool_detail {

// The two bounds are used by both the schema and textRefusal; the refusal message there spells 400
// and 8000 out in words, so all places have to change together.
constexpr int kLeastChars = 400;
constexpr int kMostChars = 8000;
constexpr int kCardLines = 12;

const QString kHeading = QStringLiteral("# Стилът на техническото предложение");

// Writes the style file; false when its folder or the file cannot be written.
bool writeStyleFile(const QString &path, const QString &text)
{
    // An empty path is refused before QFileInfo sees it, because it would otherwise resolve to the
    // working directory. mkpath creates missing parent folders and also succeeds when the folder
    // already exists.
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // The heading is added only here, after the length check, so it does not count towards the 400
    // to 8000 characters.
    const QString content = kHeading + QStringLiteral("\n\n") + text + QLatin1Char('\n');
    return writeFileViaTemp(path, content.toUtf8());
}

// Why the text cannot be stored; empty when it can.
QString textRefusal(const QString &text)
{
    // Both bounds are inclusive: 400 and 8000 characters pass, 399 and 8001 are refused with the
    // actual count in the message.
    if (text.size() < kLeastChars || text.size() > kMostChars)
        return QStringLiteral("Стилът е %1 — трябва да е от 400 до 8000.").arg(bgnum::counted(text.size(), QStringLiteral("знак"), QStringLiteral("знака")));
    // The opening bracket ⟦ alone is enough for a refusal, so an unclosed marker is caught too.
    if (text.contains(QChar(0x27E6)) || !tp::oboznachenia(text).isEmpty())
        return QStringLiteral("В стила има маркер ⟦…⟧ или обозначение от базата — стилът е правила "
                              "и образцов абзац за тази поръчка.");
    return QString();
}

QStringList cardLines(const QString &text)
{
    QStringList out;
    // Blank lines are dropped and do not use up the limit, so the card shows up to twelve lines
    // that carry text.
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty() && out.size() < kCardLines)
            out << line;
    return out;
}

} // namespace tp_styletool_detail

using namespace tp_styletool_detail;

QString WriteStyleTool::name() const
{
    return QStringLiteral("write_style");
}

QString WriteStyleTool::sections() const
{
    return QStringLiteral("03");
}

QString WriteStyleTool::description() const
{
    return QStringLiteral(
        "Записва стила на ТП (документи/тп/stil.md) — един път, преди главите; и при "
        "вариант А, и при вариант Б. По него пишеш ти и всички подагенти и в него се "
        "преразказва намереният текст веднага след намирането му (източникът заедно с "
        "text или rewrite_section), за да звучи документът от начало до край с един тон "
        "— като писан от един човек. text — кратък и конкретен: 1) от чие име се пише и "
        "как се назовават страните (напр. „Участникът“ в трето лице; „Възложителят“; "
        "„Изпълнителят“ — само в цитати от договора) — както ги нарича документацията; "
        "2) време и залог (бъдеще време, деятелен залог: „ще изпълним“ / „Участникът ще "
        "изпълни“); 3) изреченията — дължина, без канцеларски вериги; 4) как се въвеждат "
        "списъци, стъпки и таблици; 5) термините — кои се ползват и кои не (едно "
        "наименование за едно нещо); 6) какво не се пише (обещания без мярка, общи "
        "фрази, думи като „максимално“, „най-високо качество“); 7) един образцов абзац "
        "от 3–5 изречения в този стил, за работа от КСС на поръчката. Ако потребителят е "
        "казал как иска да звучи текстът — това е стилът.");
}

QJsonObject WriteStyleTool::schema() const
{
    const QJsonObject text{{QStringLiteral("type"), QStringLiteral("string")},
                           {QStringLiteral("minLength"), kLeastChars},
                           {QStringLiteral("maxLength"), kMostChars},
                           {QStringLiteral("description"),
                            QStringLiteral("Стилът: правилата по точки и образцов абзац")}};
    return {{QStringLiteral("type"), QStringLiteral("object")},
            {QStringLiteral("properties"), QJsonObject{{QStringLiteral("text"), text}}},
            {QStringLiteral("required"), QJsonArray{QStringLiteral("text")}},
            {QStringLiteral("additionalProperties"), false}};
}

QString WriteStyleTool::icon() const
{
    return QStringLiteral("format_paint");
}

QString WriteStyleTool::title(const QJsonObject &input) const
{
    Q_UNUSED(input);
    return QStringLiteral("Стилът на ТП");
}

ToolResult WriteStyleTool::run(const QJsonObject &input, const ToolContext &context)
{
    OrderStore *store = context.store;
    // The null test has to stay first, since everything below relies on the store.
    if (!store || !store->hasOrder(context.orderId))
        return ToolResult::error(QStringLiteral("Този чат не е свързан с поръчка."));
    // Tested before the scope, so a sub-agent in such an order gets this explanation and not the
    // one about the main agent.
    if (tp::zapochnataPrediStila(store, context.orderId))
        return ToolResult::error(QStringLiteral(
            "Поръчката е започната преди правилото за единен стил (има написани глави, а стил не е "
            "записван) — главите ѝ остават, както са, и материалът се редактира на място с "
            "edit_chapter. Преразказ в един стил и за нея включва само потребителят — „Стил на ТП: "
            "единен стил“ в „Параметри на поръчката“."));
    // A non-empty scope marks the caller as a sub-agent, which may follow the style but not set
    // it.
    if (!context.scope.isEmpty())
        return ToolResult::error(
            QStringLiteral("Стилът го записва главният агент — подагентът пише по него."));
    // The executor checks no maxLength, and the schema's bounds count blanks.
    const QString text = input.value(QStringLiteral("text")).toString().trimmed();
    const QString refused = textRefusal(text);
    if (!refused.isEmpty())
        return ToolResult::error(refused);
    // Has to be asked before the write: the reply mentions a replaced style only if one was there
    // earlier, and after the write the new text would itself count as one.
    const bool replaces = !tp::stilNaPoruchkata(store, context.orderId).isEmpty();
    if (!writeStyleFile(tp::stilFail(store, context.orderId), text)) {
        qCWarning(lcTp) << "style file not written for order" << context.orderId;
        return ToolResult::error(
            QStringLiteral("Стилът не е записан (файлът не може да се запише)."));
    }
    // Sent only after a successful write; a failed one returns above, and listeners hear nothing.
    Q_EMIT store->orderChanged(context.orderId);
    ToolResult r;
    // The style is 400 to 8000 characters here (checked above), so the count is never 1.
    r.text = QStringLiteral("Стилът на ТП е записан (документи/тп/stil.md, %1 знака)%2. По него "
                            "пиши новия текст и преразказвай намерения веднага след намирането му "
                            "(източникът заедно с text или rewrite_section); подагентите го "
                            "получават в брийфа си.%3")
                 .arg(QString::number(text.size()),
                      replaces ? QStringLiteral(" — заменя предишния") : QString(),
                      tp::edinenStil(store, context.orderId)
                          ? QString()
                          : QStringLiteral(" „Стил на ТП“ е „както е в източника“ — намереният "
                                           "текст не се пренаписва."));
    // Counts the trimmed text without the added heading, the same number the reply gives the
    // model.
    r.detail = QStringLiteral("%1 знака").arg(text.size());
    r.lines = cardLines(text);
    return r;
}
