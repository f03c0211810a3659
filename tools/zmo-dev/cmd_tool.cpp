// zmo-dev tool NAME JSON [--order ID] [--chat ID]: runs a registered tool
// through the real executor and prints what the agent loop would receive.
#include "devcommand.h"

#include "agent/tools/documentlocks.h"
#include "agent/tools/toolexecutor.h"
#include "agent/tools/toolregistry.h"
#include "agent/tools/tooltable.h"
#include "app/wiring.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

static int toolCommand(DevContext &ctx)
{
    if (ctx.args.size() < 2) {
        devcmd::err(QStringLiteral("Употреба: zmo-dev --data DIR tool ИМЕ JSON [--order ID] "
                                   "[--chat ID]"));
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

    const ToolResult r = executor.run(call, context);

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
    devcmd::out(out);
    return r.isError ? 1 : 0;
}

ZMO_DEV_COMMAND("tool", "tool NAME JSON [--order ID] [--chat ID]", toolCommand)
