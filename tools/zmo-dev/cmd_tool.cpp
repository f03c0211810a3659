// zmo-dev tool NAME JSON [--order ID] [--chat ID] [--scope JSON] [--answer TEXT]:
// runs a registered tool through the real executor and prints what the agent
// loop would receive; --scope gives the call a sub-agent's scope object. A call that becomes a background job runs to its end in an
// agent loop, the way the chat engine starts it; with --answer a question
// of the tool is answered through the loop (and the tool's onAnswer).
#include "devcommand.h"

#include "agent/loop/agentloop.h"
#include "agent/loop/onecallprovider.h"
#include "agent/tools/documentlocks.h"
#include "agent/tools/toolexecutor.h"
#include "agent/tools/toolregistry.h"
#include "agent/tools/tooltable.h"
#include "app/wiring.h"

#include <QEventLoop>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

namespace {

// Stands for the real tool inside the loop: its run answers with the result
// the real run already gave, so that the tool does not run twice; the job
// and the answer go to the real tool.
class ReplayTool : public Tool
{
public:
    ReplayTool(Tool *real, ToolResult first) : m_real(real), m_first(std::move(first)) {}
    QString name() const override { return m_real->name(); }
    QString sections() const override { return m_real->sections(); }
    QString description() const override { return m_real->description(); }
    QJsonObject schema() const override { return m_real->schema(); }
    QString icon() const override { return m_real->icon(); }
    QString title(const QJsonObject &input) const override { return m_real->title(input); }
    ToolResult run(const QJsonObject &, const ToolContext &) override { return m_first; }
    QString onAnswer(const QJsonObject &input, const QString &answer,
                     const ToolContext &context) override
    {
        return m_real->onAnswer(input, answer, context);
    }

private:
    Tool *m_real;
    ToolResult m_first;
};

QString toolResultText(const ToolResult &r)
{
    QString out = QStringLiteral("text:\n") + r.text + QLatin1Char('\n');
    out += QStringLiteral("error: ") + (r.isError ? QStringLiteral("true") : QStringLiteral("false"))
           + QLatin1Char('\n');
    out += QStringLiteral("detail: ") + r.detail + QLatin1Char('\n');
    out += QStringLiteral("ui: ")
           + QString::fromUtf8(
               QJsonDocument(QJsonObject::fromVariantMap(r.ui)).toJson(QJsonDocument::Compact))
           + QLatin1Char('\n');
    if (!r.lines.isEmpty())
        out += QStringLiteral("lines:\n  ") + r.lines.join(QStringLiteral("\n  ")) + QLatin1Char('\n');
    if (r.asksUser)
        out += QStringLiteral("asksUser: true\n");
    if (!r.job.isEmpty())
        out += QStringLiteral("job: ")
               + QString::fromUtf8(QJsonDocument(r.job).toJson(QJsonDocument::Compact))
               + QLatin1Char('\n');
    if (!r.images.isEmpty())
        out += QStringLiteral("images: %1\n").arg(r.images.size());
    // The size of each picture, so a script can check what the model sees.
    for (int i = 0; i < r.images.size(); ++i) {
        const QImage img = QImage::fromData(r.images.at(i));
        out += QStringLiteral("image %1: %2 x %3\n").arg(i + 1).arg(img.width()).arg(img.height());
    }
    return out;
}

// What the loop gave the model as the call's result, with the step card's
// final detail and lines.
ToolResult callResult(const AgentLoop &loop, const QString &toolId, const QVariantMap &card)
{
    ToolResult r;
    for (const llm::Message &m : loop.history())
        for (const llm::ContentBlock &b : m.blocks)
            if (b.kind == llm::ContentBlock::ToolReply && b.toolId == toolId) {
                r.text = b.text;
                r.isError = b.isError;
            }
    r.detail = card.value(QStringLiteral("detail")).toString();
    r.lines = card.value(QStringLiteral("lines")).toStringList();
    return r;
}

// Plays the call in an agent loop: a job is started as the chat engine
// starts it (the tool's runJob with the loop and the pending input) and
// waited for; a question is answered with the given text.
ToolResult playInLoop(Tool *real, const ToolResult &first, const llm::ContentBlock &call,
                      const ToolContext &context, const QString &answerText)
{
    ToolRegistry replay;
    replay.add(new ReplayTool(real, first));
    DocumentLocks locks;
    const ToolExecutor executor(&replay, &locks);
    AgentLoop::Config config;
    config.provider = QStringLiteral("zmo-dev");
    config.model = QStringLiteral("zmo-dev");
    config.orderId = context.orderId;
    config.store = context.store;
    config.by = context.by;
    config.scope = context.scope;
    config.providers = [call](const QString &, QObject *parent) { return new OneCallProvider(call, parent); };
    AgentLoop loop(context.chatId, config, &executor, [&replay] { return replay.specs(); },
                   [] { return QStringLiteral("zmo-dev"); }, &locks);
    QVariantMap card;
    QObject::connect(&loop, &AgentLoop::updateUi, &loop, [&card](const QString &, const QVariantMap &ch) {
        for (auto it = ch.cbegin(); it != ch.cend(); ++it)
            card.insert(it.key(), it.value());
    });
    QObject::connect(&loop, &AgentLoop::jobStarted, &loop, [&](const QString &toolId, const QString &, const QJsonObject &) {
        if (!loop.hasJob() || loop.jobToolId() != toolId)
            return;
        if (!real->runJob(&loop, toolId, loop.jobInput(), context))
            loop.finishJob(toolId, ToolResult::error(QStringLiteral("zmo-dev не пуска подагенти.")));
    }, Qt::QueuedConnection);
    QEventLoop wait;
    QObject::connect(&loop, &AgentLoop::statusChanged, &wait, [&] {
        if (loop.status() == AgentLoop::Awaiting)
            QTimer::singleShot(0, &loop, [&] { loop.answer(answerText); });
        else if (loop.status() == AgentLoop::Idle)
            wait.quit();
    }, Qt::QueuedConnection);
    loop.send(QStringLiteral("zmo-dev"));
    wait.exec();
    return callResult(loop, call.toolId, card);
}

int toolCommand(DevContext &ctx)
{
    if (ctx.args.size() < 2) {
        devcmd::err(QStringLiteral("Употреба: zmo-dev --data DIR tool ИМЕ JSON [--order ID] "
                                   "[--chat ID] [--scope JSON] [--answer ТЕКСТ]"));
        return 2;
    }

    ToolRegistry registry;
    wiring::toolTable().registerAll(registry);
    DocumentLocks locks;
    const ToolExecutor executor(&registry, &locks);

    llm::ContentBlock call;
    call.kind = llm::ContentBlock::ToolUse;
    call.toolId = QStringLiteral("zmo-dev-1");
    call.toolName = ctx.args.at(0);
    // Input that is not a JSON object goes to the executor marked as such,
    // the way a provider marks arguments cut off in the middle.
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(ctx.args.at(1).toUtf8(), &parseError);
    if (parseError.error == QJsonParseError::NoError && doc.isObject())
        call.input = doc.object();
    else
        call.inputValid = false;

    ToolContext context;
    context.chatId = ctx.hasOption(QStringLiteral("chat")) ? ctx.option(QStringLiteral("chat"))
                                                           : QStringLiteral("zmo-dev");
    context.orderId = ctx.option(QStringLiteral("order"));
    context.store = ctx.store;
    context.by = QStringLiteral("zmo-dev");
    if (ctx.hasOption(QStringLiteral("scope"))) {
        const QJsonDocument scope = QJsonDocument::fromJson(ctx.option(QStringLiteral("scope")).toUtf8());
        if (!scope.isObject())
            return devcmd::fail(QStringLiteral("--scope иска JSON обект, напр. '{\"chapter\":\"tp/glava-01\"}'."));
        context.scope = scope.object();
    }

    devcmd::readPriceFolders(context.orderId);
    ToolResult r = executor.run(call, context);
    const bool job = !r.isError && !r.job.isEmpty();
    const bool answered = !r.isError && r.asksUser && ctx.hasOption(QStringLiteral("answer"));
    if (job || answered)
        r = playInLoop(registry.find(call.toolName), r, call, context,
                       ctx.option(QStringLiteral("answer")));
    devcmd::out(toolResultText(r));
    return r.isError ? 1 : 0;
}

} // namespace

ZMO_DEV_GUI_COMMAND("tool", "tool NAME JSON [--order ID] [--chat ID] [--scope JSON] [--answer TEXT]",
                    toolCommand)
