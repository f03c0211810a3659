/*
 * Sets up an order in a temporary data root that is ready for the writing tools, and lets tests
 * drive those tools through a ToolExecutor. The constructor goes from the wired store through
 * registry and executor to the order, its parameters, its documents and an approval. The other
 * methods act on that same order, through the store or on files under its tpDir folder.
 */
#include "stylebed.h"

#include "app/wiring.h"
#include "core/fileio.h"
#include "domains/tp/documents/ordertexts.h"
#include "domains/tp/writing/rewritesectiontool.h"
#include "domains/tp/writing/styletool.h"
#include "support/orderedits.h"
#include "support/toolcall.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

StyleBed::StyleBed()
{
    store = std::make_unique<OrderStore>(root.ordersDir());
    wiring::wireOrderStore(*store);
    registry.add(new WriteStyleTool);
    registry.add(new RewriteSectionTool);
    executor = std::make_unique<ToolExecutor>(&registry, &locks);
    order = store->create(QStringLiteral("Тест"));
    setParams({QStringLiteral("Вид на ТП: вариант А"), QStringLiteral("Стил на ТП: единен стил")});
    writeDoc(QStringLiteral("tp/iziskvania"),
             QStringLiteral("# Концепция и подход\nТекст.\n# Земни работи\nТекст.\n"));
    // The map repeats both requirement headings and ties them to requirements 1 and 2. It has to
    // be in the store before the approval below refers to it.
    writeDoc(QStringLiteral("tp/karta"),
             QStringLiteral("## Концепция и подход\nизискване: 1\n- Подход → ново: свой\n"
                            "## Земни работи\nизискване: 2\n- Изкоп → ново: свой\n"));
    QString error;
    QVERIFY2(store->approve(order, QStringLiteral("tp/karta"), 1, QStringLiteral("потребителят"),
                            &error),
             qPrintable(error));
}

ToolResult StyleBed::run(const QString &tool, const QJsonObject &input,
                         const QJsonObject &scope) const
{
    return runToolCall(*executor, store.get(), order, tool, input, scope);
}

void StyleBed::setParams(const QStringList &lines)
{
    orderedits::setParams(store.get(), order, lines);
}

void StyleBed::writeDoc(const QString &docId, const QString &text)
{
    orderedits::writeDoc(store.get(), order, docId, text);
}

QString StyleBed::tpPath(const QString &rel) const
{
    return tp::tpDir(store.get(), order) + QLatin1Char('/') + rel;
}

void StyleBed::writeTpFile(const QString &rel, const QString &text)
{
    const QString path = tpPath(rel);
    // The relative path may name a subfolder, as in stari/baza-412.md, so the parent folder is
    // created first.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QVERIFY(writeFileViaTemp(path, text.toUtf8()));
}

QString StyleBed::tpFile(const QString &rel) const
{
    QFile file(tpPath(rel));
    // A file that cannot be opened gives a null string, which isEmpty() does not tell from an
    // empty file.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}
