/*
 * Sets up a temporary data folder with a wired order store, a tool registry and an executor, then
 * creates one order for the helpers to work on. Tool calls go through the executor, while the
 * other helpers change the order through the store or write JSON files directly. After a direct
 * write the store or the folders registry is loaded again, so that later calls work from the new
 * content.
 */
#include "fixture.h"

#include "app/wiring.h"
#include "core/fileio.h"
#include "folders/registry.h"
#include "support/toolcall.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

OrderToolsFixture::OrderToolsFixture()
{
    // Done before the store and the tools are set up, so the shared registry already points at the
    // temporary folder when a tool first asks for it.
    folders::Registry::useDataFolder(root.path());
    store = std::make_unique<OrderStore>(root.ordersDir());
    wiring::wireOrderStore(*store);
    store->addType(new TestChapterKind);
    wiring::toolTable().registerAll(registry);
    executor = std::make_unique<ToolExecutor>(&registry, &locks);
    QString error;
    order = store->create(QStringLiteral("Тест"), &error);
    if (order.isEmpty())
        qWarning("OrderToolsFixture: the order was not made: %s", qPrintable(error));
}

OrderToolsFixture::~OrderToolsFixture() = default;

ToolResult OrderToolsFixture::run(const QString &tool, const QJsonObject &input) const
{
    return runIn(order, tool, input);
}

ToolResult OrderToolsFixture::runIn(const QString &orderId, const QString &tool,
                                    const QJsonObject &input) const
{
    return runToolCall(*executor, store.get(), orderId, tool, input);
}

QString OrderToolsFixture::attach(const QString &fileName, const QByteArray &bytes)
{
    const QString source = root.writeFile(QStringLiteral("src/") + fileName, bytes);
    QString error;
    const QString id = store->addInput(order, source, &error);
    if (id.isEmpty())
        qWarning("OrderToolsFixture: %s not attached: %s", qPrintable(fileName), qPrintable(error));
    // The text is read on the thread pool; wait for its report (the bound
    // only guards against a hang).
    (void)QTest::qWaitFor([&] {
        // Any status but "extracting" ends the wait, so a file that could not be read does not
        // hold the test up.
        QString status;
        store->inputText(order, id, &status);
        return status != QLatin1String("extracting");
    }, 600000);
    return id;
}

void OrderToolsFixture::setInputRecords(const QJsonArray &inputs)
{
    QJsonObject rec = store->orderRecord(order);
    rec.insert(QStringLiteral("inputs"), inputs);
    saveRecord(rec);
}

void OrderToolsFixture::saveRecord(const QJsonObject &record)
{
    // A failed QVERIFY returns from this helper only: the reload is skipped, and the calling test
    // is marked failed but runs on.
    QVERIFY(writeFileViaTemp(store->orderDir(order) + QLatin1Char('/') + OrderStore::RecordFile,
                             QJsonDocument(record).toJson()));
    store->reload();
}

void OrderToolsFixture::setFolders(const QJsonArray &folders)
{
    root.writeFile(QStringLiteral("folders.json"),
                   QJsonDocument(QJsonObject{{QStringLiteral("folders"), folders}}).toJson());
    folders::Registry::useDataFolder(root.path());
}

// Puts a document in place as an import does: past the chapter write guard
// (no map is needed), still validated.
bool OrderToolsFixture::write(const QString &docId, const QString &text)
{
    return store->writeUnblocked(order, docId, text, QStringLiteral("тест"), QStringLiteral("тест"), -1);
}

QJsonObject jsonObject(const char *json)
{
    // Malformed JSON gives an empty object here, so a typo in a literal shows up as a call without
    // arguments.
    return QJsonDocument::fromJson(QByteArray(json)).object();
}
