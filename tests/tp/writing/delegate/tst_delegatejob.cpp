// delegate_tp end to end: the chat engine wired as in the program runs the
// job of a real call on the scripted model; the sub-agent is held to its
// scope's open items by the job's continuation and remaining hooks.
#include "agent/tools/documentlocks.h"
#include "agent/tools/toolexecutor.h"
#include "agent/tools/toolregistry.h"
#include "app/wiring.h"
#include "models/appsettings.h"
#include "models/chatengine.h"
#include "orders/orderstore.h"
#include "settings/settingsfixture.h"
#include "support/fakeprovider.h"
#include "support/orderedits.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTest>

#include <memory>

namespace {

QString userText(const llm::Request &request)
{
    for (const llm::ContentBlock &b : request.messages.last().blocks)
        if (b.kind == llm::ContentBlock::Text || b.kind == llm::ContentBlock::ToolReply)
            return b.text;
    return {};
}

QString firstUserText(const llm::Request &request)
{
    for (const llm::ContentBlock &b : request.messages.first().blocks)
        if (b.kind == llm::ContentBlock::Text)
            return b.text;
    return {};
}

} // namespace

class TestDelegateJob : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void subAgentIsPromptedAtMostThreeTimes()
    {
        TempDataRoot root;
        OrderStore store(root.ordersDir());
        wiring::wireOrderStore(store);
        ToolRegistry registry;
        wiring::toolTable().registerAll(registry);
        DocumentLocks locks;
        ToolExecutor executor(&registry, &locks);
        const QString order = store.create(QStringLiteral("Тест"));
        orderedits::setParams(&store, order,
                              {QStringLiteral("Вид на ТП: вариант А"), QStringLiteral("Стил на ТП: както е в източника")});
        orderedits::writeDoc(&store, order, "tp/iziskvania", QStringLiteral("# Концепция и подход\nТекст.\n"));
        orderedits::writeDoc(&store, order, "tp/karta", QStringLiteral("## Концепция и подход\nизискване: 1\n"));
        QString error;
        QVERIFY2(store.approve(order, "tp/karta", 1, QStringLiteral("потребителят"), &error), qPrintable(error));
        orderedits::writeDoc(&store, order, "tp/glava-01", QStringLiteral("# Концепция и подход\n\n⟦ПРОВЕРИ⟧\n"));

        clearSettings();
        QVERIFY(SecureStore(testPlatform()).save(ProviderSettings::secretName("anthropic"), "sk-ant-test-0123456789abcdef"));
        QSettings().setValue("anthropic/hasKey", true);
        AppSettingsDeps settingsDeps = AppSettingsDeps::system();
        settingsDeps.store = SecureStore(testPlatform());
        AppSettings settings(std::move(settingsDeps));
        FakeScript script;
        script.calls({{"delegate_tp",
                       QJsonObject{{"tasks", QJsonArray{QJsonObject{{"chapter", "1"},
                                                                    {"whole", true},
                                                                    {"brief", "Провери маркерите в главата."}}}}}}});
        for (int i = 0; i < 4; ++i)
            script.reply(QStringLiteral("Не мога да го реша по документите."));
        // The main agent's last turn, then the goal guard's three prompts on
        // an order that does not change, after which it stops the work.
        for (int i = 0; i < 4; ++i)
            script.reply(QStringLiteral("Край."));
        ChatEngine::Deps deps;
        deps.store = &store;
        deps.executor = &executor;
        deps.chatsDir = root.chatsDir();
        deps.providers = script.factory(QStringLiteral("anthropic"));
        deps.settings = &settings;
        ChatEngine engine(deps);

        const QString chat = engine.createSession({{"orderId", order}});
        QCOMPARE(engine.send(chat, QStringLiteral("Раздели главите.")), QString());
        QTRY_COMPARE_WITH_TIMEOUT(engine.status(chat), QString("idle"), 20000);

        // Main call, the sub-agent's task and its three prompts, the main
        // agent's last turn and the goal guard's three prompts.
        QCOMPARE(script.requests.size(), 9);
        QVERIFY2(userText(script.requests.at(6)).contains(
                     QStringLiteral("Техническото предложение още не е готово — продължи работата сам")),
                 qPrintable(userText(script.requests.at(6))));
        QVERIFY(firstUserText(script.requests.at(1)).startsWith(
            QStringLiteral("Подагент 1 от 1. Задачата от главния агент:\nПровери маркерите в главата.")));
        const QString open = QStringLiteral("1 маркер ⟦…⟧ (ред 3: ⟦ПРОВЕРИ⟧)");
        for (int i = 2; i <= 4; ++i)
            QVERIFY2(userText(script.requests.at(i)).contains(QStringLiteral("Обхватът ти още не е готов:\n- ") + open),
                     qPrintable(userText(script.requests.at(i))));
        const QString report = userText(script.requests.at(5));
        QVERIFY2(report.contains(QStringLiteral("В обхвата остава:\n- ") + open), qPrintable(report));

        const QDir logs(store.orderDir(order) + QStringLiteral("/история/podagenti"));
        const QStringList files = logs.entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QFile log(logs.filePath(files.first()));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(log.readAll()).count(QStringLiteral("Подагентът продължава: ") + open), 3);
    }
};

ZMO_TEST(TestDelegateJob)
#include "tst_delegatejob.moc"
