// zmo-dev chat create [--order ID] | show ID | list | send ID TEXT: the chats
// of the data folder through the real chat engine.
#include "devcommand.h"

#include "agent/tools/documentlocks.h"
#include "agent/tools/toolexecutor.h"
#include "agent/tools/toolregistry.h"
#include "app/wiring.h"
#include "models/appsettings.h"
#include "models/chatengine.h"
#include "models/usagestats.h"
#include "llm/usagelog.h"
#include "orders/orderstore.h"

#include <QJsonDocument>
#include <QEventLoop>
#include <QJsonObject>

#include <memory>

namespace {

// The binding a chat's first task would give it: the default provider with
// the model the settings hold for it and that model's effective effort, as
// the chat window binds.
QJsonObject defaultBinding(const AppSettings &settings)
{
    ProviderSettings *p = settings.current();
    if (!p)
        return {};
    const QString model = p->model();
    return {{QStringLiteral("provider"), p->providerId()},
            {QStringLiteral("model"), model},
            {QStringLiteral("info"), p->findModel(model).toJson()},
            {QStringLiteral("effort"), p->effectiveEffort()}};
}

int chatCreate(DevContext &ctx, ChatEngine &engine)
{
    const QString order = ctx.option(QStringLiteral("order"));
    if (!order.isEmpty() && !ctx.store->hasOrder(order))
        return devcmd::fail(QStringLiteral("Няма такава поръчка."));
    QVariantMap meta;
    if (!order.isEmpty())
        meta.insert(QStringLiteral("orderId"), order);
    const QString id = engine.createSession(meta);
    engine.setBinding(id, defaultBinding(*AppSettings::instance()));
    engine.saveDirty();
    devcmd::out(id);
    return 0;
}

void printItem(const QVariant &item)
{
    devcmd::out(QString::fromUtf8(
        QJsonDocument(QJsonObject::fromVariantMap(item.toMap())).toJson(QJsonDocument::Compact)));
}

int chatShow(DevContext &ctx, ChatEngine &engine)
{
    const QString id = ctx.args.value(1);
    if (!engine.hasSession(id))
        return devcmd::fail(QStringLiteral("Няма такъв чат."));
    for (const QVariant &item : engine.messages(id))
        printItem(item);
    devcmd::out(QStringLiteral("status: ") + engine.status(id));
    return 0;
}

// Sends a task as the chat view does, waits until the chat is no longer
// running, and prints the transcript items added and the final status.
int chatSend(DevContext &ctx, ChatEngine &engine)
{
    const QString id = ctx.args.value(1);
    if (!engine.hasSession(id))
        return devcmd::fail(QStringLiteral("Няма такъв чат."));
    const qsizetype before = engine.messages(id).size();
    const QString result = engine.send(id, ctx.args.mid(2).join(QLatin1Char(' ')));
    if (engine.isBusy(id)) {
        QEventLoop wait;
        QObject::connect(&engine, &ChatEngine::sessionsChanged, &wait, [&] {
            if (!engine.isBusy(id))
                wait.quit();
        });
        wait.exec();
    }
    const QVariantList items = engine.messages(id);
    for (qsizetype i = before; i < items.size(); ++i)
        printItem(items.at(i));
    if (!result.isEmpty())
        devcmd::out(QStringLiteral("result: ") + result);
    devcmd::out(QStringLiteral("status: ") + engine.status(id));
    engine.saveDirty();
    return 0;
}

int chatList(ChatEngine &engine)
{
    for (const QVariant &v : engine.sessions()) {
        const QVariantMap r = v.toMap();
        devcmd::out(QStringList{r.value(QStringLiteral("id")).toString(),
                                r.value(QStringLiteral("group")).toString(),
                                r.value(QStringLiteral("when")).toString(),
                                r.value(QStringLiteral("status")).toString(),
                                r.value(QStringLiteral("title")).toString()}
                        .join(QLatin1Char('\t')));
    }
    return 0;
}

int chatCommand(DevContext &ctx)
{
    ToolRegistry registry;
    wiring::toolTable().registerAll(registry);
    DocumentLocks locks;
    const ToolExecutor executor(&registry, &locks);
    ChatEngine::Deps deps;
    deps.store = ctx.store;
    deps.executor = &executor;
    deps.chatsDir = ctx.dataDir + QStringLiteral("/chats");
    deps.providers = wiring::providerFactory();
    deps.settings = AppSettings::instance();
    ChatEngine engine(deps);
    // Token usage is counted as the window counts it, with the chats'
    // titles, into the data folder's usage log (or ZMO_USAGE_FILE).
    UsageStats usage(UsageLog::instance(),
                     {[&engine](const QString &chat) { return engine.titleOf(chat); }, {}, {}});
    if (qEnvironmentVariableIsEmpty("ZMO_USAGE_FILE"))
        UsageLog::instance()->setPath(ctx.dataDir + QStringLiteral("/usage.json"));

    const QString sub = ctx.args.value(0);
    if (sub == QLatin1String("create"))
        return chatCreate(ctx, engine);
    if (sub == QLatin1String("show") && ctx.args.size() >= 2)
        return chatShow(ctx, engine);
    if (sub == QLatin1String("list"))
        return chatList(engine);
    if (sub == QLatin1String("send") && ctx.args.size() >= 3)
        return chatSend(ctx, engine);
    return devcmd::fail(
        QStringLiteral("chat create [--order ID] | chat show ID | chat list | chat send ID TEXT"));
}

} // namespace

// A GUI command: tools that draw pictures run in a chat's turns.
ZMO_DEV_GUI_COMMAND("chat", "chat create [--order ID] | show ID | list | send ID TEXT", chatCommand)
