/*
 * Sets up a temporary orders folder with a wired store and a tool executor, so that tests can call
 * the analysis tools and look at the document they leave. Tool calls go from run through
 * runToolCall to the executor, against the one order made at construction. Reading and writeDoc go
 * straight to the store under the same document id.
 */
#include "analizbed.h"

#include "app/wiring.h"
#include "domains/tp/assembly/bidanalysis.h"
#include "domains/tp/assembly/bidanalysistools.h"
#include "support/orderedits.h"
#include "support/toolcall.h"

#include <QJsonDocument>
#include <QTest>

// The executor keeps pointers to the registry and the locks, which are declared before it and so
// outlive it.
AnalizBed::AnalizBed()
{
    store = std::make_unique<OrderStore>(root.ordersDir());
    wiring::wireOrderStore(*store);
    registry.add(new ClassifyTpFilesTool);
    registry.add(new WriteTpAnalysisTool);
    executor = std::make_unique<ToolExecutor>(&registry, &locks);
    order = store->create(QStringLiteral("Тест"));
}

ToolResult AnalizBed::run(const QString &tool, const QJsonObject &input) const
{
    return runToolCall(*executor, store.get(), order, tool, input);
}

ToolResult AnalizBed::run(const QString &tool, const char *text) const
{
    return run(tool, json(text));
}

QString AnalizBed::attach(const QString &fileName, const QByteArray &bytes)
{
    const QString source = root.writeFile(QStringLiteral("src/") + fileName, bytes);
    QString error;
    const QString id = store->addInput(order, source, &error);
    // A refused file only warns; the caller gets the empty id.
    if (id.isEmpty())
        qWarning("attach %s: %s", qPrintable(fileName), qPrintable(error));
    store->waitForExtractions();
    return id;
}

QString AnalizBed::doc() const
{
    return store->document(order, tp::analiz::docId());
}

int AnalizBed::version() const
{
    return store->version(order, tp::analiz::docId());
}

void AnalizBed::writeDoc(const QString &text)
{
    orderedits::writeDoc(store.get(), order, tp::analiz::docId(), text);
}

// Broken JSON gives an empty object and a warning, so the test goes on with no input fields.
QJsonObject json(const char *text)
{
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(QByteArray(text), &error).object();
    if (error.error != QJsonParseError::NoError)
        qWarning("bad JSON in a test: %s", qPrintable(error.errorString()));
    return o;
}
