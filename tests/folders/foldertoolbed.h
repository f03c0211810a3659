#pragma once
// A bed for the folder tools: a real order store with one order, a folder
// registry of its own with the folders "Оферти" and "Проект" attached to
// that order, the four tools in a registry behind the real executor, and a
// scripted model for calls that go through an agent loop.
#include "agent/loop/agentloop.h"
#include "agent/tools/documentlocks.h"
#include "agent/tools/toolexecutor.h"
#include "agent/tools/toolregistry.h"
#include "agent/tools/tooltable.h"
#include "folders/foldertools.h"
#include "formats/orderreader.h"
#include "foldertree.h"
#include "orders/orderstore.h"
#include "support/fakeprovider.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QThreadPool>

#include <functional>
#include <memory>

struct FolderToolBed
{
    TempDataRoot root;
    FolderTree tree;
    OrderStore store{root.ordersDir()};
    folders::Registry registry{root.path() + QStringLiteral("/folders.json")};
    ToolRegistry tools;
    DocumentLocks locks;
    ToolExecutor executor{&tools, &locks};
    QString order;
    // What save_file's exporter does; set by each test.
    folders::SaveFileTool::Exporter exporter;

    FolderToolBed()
    {
        store.setInputReader(formats::orderInputReader());
        order = store.create(QStringLiteral("Тест"));
        (void)registry.add(tree.dir(QStringLiteral("Оферти")), order);
        (void)registry.add(tree.dir(QStringLiteral("Проект")), order);
        tools.add(new folders::ListFolderTool(&registry));
        tools.add(new folders::ReadFolderFileTool(&registry));
        tools.add(new folders::AttachFromFolderTool(&registry));
        tools.add(new folders::SaveFileTool(
            &registry, [this](const OrderStore *s, const QString &o, const QString &w,
                              const QString &f, const QString &p) {
                return exporter ? exporter(s, o, w, f, p) : QVariantMap();
            }));
    }

    ~FolderToolBed() { store.waitForExtractions(); }

    ToolContext context(const QString &orderId) const
    {
        ToolContext c;
        c.chatId = QStringLiteral("c1");
        c.orderId = orderId;
        c.store = const_cast<OrderStore *>(&store);
        c.by = QStringLiteral("агент");
        return c;
    }

    ToolResult run(const QString &tool, const QJsonObject &input) const
    {
        return runIn(order, tool, input);
    }
    ToolResult runIn(const QString &orderId, const QString &tool, const QJsonObject &input) const
    {
        llm::ContentBlock call;
        call.kind = llm::ContentBlock::ToolUse;
        call.toolId = QStringLiteral("t1");
        call.toolName = tool;
        call.input = input;
        return executor.run(call, context(orderId));
    }

    // A loop over the bed's tools and store whose model plays the script;
    // every job it starts goes to the tool's runJob, as the chat engine does.
    std::unique_ptr<AgentLoop> loop(FakeScript &script)
    {
        AgentLoop::Config config;
        config.provider = QStringLiteral("fake");
        config.providers = script.factory();
        config.model = QStringLiteral("m");
        config.orderId = order;
        config.store = &store;
        config.by = QStringLiteral("агент");
        auto made = std::make_unique<AgentLoop>(
            QStringLiteral("c1"), config, &executor, [this] { return tools.specs(); },
            [] { return QStringLiteral("k"); }, &locks);
        return made;
    }

    void startJobs(AgentLoop *l, const std::function<void()> &afterStart = {})
    {
        QObject::connect(l, &AgentLoop::jobStarted, l,
                         [this, l, afterStart](const QString &id, const QString &name, const QJsonObject &) {
                             if (!l->hasJob() || l->jobToolId() != id)
                                 return;
                             (void)tools.find(name)->runJob(l, id, l->jobInput(), context(order));
                             if (afterStart)
                                 afterStart();
                         },
                         Qt::QueuedConnection);
    }

    // Runs the event loop until the condition holds (bounded; no sleeping).
    static bool spin(const std::function<bool()> &cond) { return testmain::waitFor(cond); }

    // The result text the model received for the call.
    static QString replyTo(const AgentLoop &l, const QString &toolId, bool *isError = nullptr)
    {
        for (const llm::Message &m : l.history())
            for (const llm::ContentBlock &b : m.blocks)
                if (b.kind == llm::ContentBlock::ToolReply && b.toolId == toolId) {
                    if (isError)
                        *isError = b.isError;
                    return b.text;
                }
        return QString();
    }
};

inline QJsonObject obj(std::initializer_list<QPair<QString, QJsonValue>> pairs)
{
    QJsonObject o;
    for (const auto &p : pairs)
        o.insert(p.first, p.second);
    return o;
}
