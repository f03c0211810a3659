#pragma once
// A bridge over an orders folder wired as the program wires it, with one
// order, a picture folder of its own standing for the technical-solutions
// library, and helpers that write the order's documents and files.
#include "app/wiring.h"
#include "models/tpbridge.h"
#include "orders/orderstore.h"
#include "support/tempdataroot.h"

#include <QSet>
#include <QTest>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

struct BridgeBed
{
    TempDataRoot root;
    std::unique_ptr<OrderStore> store;
    QString order;
    QSet<qint64> baseRecords;
    std::unique_ptr<TpBridge> bridge;

    BridgeBed()
        : store(std::make_unique<OrderStore>(root.ordersDir()))
    {
        wiring::wireOrderStore(*store);
        order = store->create(QStringLiteral("Ремонт на ул. Тестова"));
        TpBridgeDeps deps;
        deps.store = store.get();
        deps.imageRoots = [this] { return QStringList{libraryDir()}; };
        deps.baseRecordExists = [this](qint64 id) { return baseRecords.contains(id); };
        bridge = std::make_unique<TpBridge>(std::move(deps));
    }
    ~BridgeBed() { store->waitForExtractions(); }

    QString libraryDir() const { return root.path() + QStringLiteral("/baza-snimki"); }
    QString tpDir() const { return root.ordersDir() + QLatin1Char('/') + order + QStringLiteral("/документи/тп"); }

    // Writes a file below the order's proposal folder "документи/тп".
    QString putProposalFile(const QString &rel, const QByteArray &bytes) const
    {
        return root.writeFile(QStringLiteral("orders/%1/документи/тп/%2").arg(order, rel), bytes);
    }

    // Writes a document past the proposal's guards (map before chapters …).
    void writeDoc(const QString &docId, const QString &text) const
    {
        QString error;
        if (!store->writeUnblocked(order, docId, text, QStringLiteral("тест"), QString(),
                                   store->version(order, docId), &error))
            qFatal("%s not written: %s", qPrintable(docId), qPrintable(error));
    }

    // Attaches a file whose extracted text is `text`.
    void addInput(const QString &name, const QString &text) const
    {
        const QString path = root.writeFile(QStringLiteral("src/") + name, "x");
        QString error;
        const QString id = store->addInput(order, path, &error);
        if (id.isEmpty())
            qFatal("input not attached: %s", qPrintable(error));
        store->waitForExtractions();
        store->finishExtraction(order, id, text, true, QString(), 0, QString(), {});
    }

    QVariantMap chapter(const QString &text) const { return bridge->chapter(text, order); }
};

// The records of a list whose key `k` is the kind, in order.
inline QVariantList ofKind(const QVariantList &records, const QString &kind)
{
    QVariantList out;
    for (const QVariant &r : records) {
        if (r.toMap().value(QStringLiteral("k")).toString() == kind)
            out << r;
    }
    return out;
}

// "code@line" of each issue map, in the list's order.
inline QStringList issueCodes(const QVariantList &issues)
{
    QStringList out;
    for (const QVariant &v : issues) {
        const QVariantMap i = v.toMap();
        out << QStringLiteral("%1@%2").arg(i.value(QStringLiteral("code")).toString())
                   .arg(i.value(QStringLiteral("line")).toInt());
    }
    return out;
}

// The issue maps with one code.
inline QVariantList issuesWithCode(const QVariantList &issues, const QString &code)
{
    QVariantList out;
    for (const QVariant &v : issues) {
        if (v.toMap().value(QStringLiteral("code")).toString() == code)
            out << v;
    }
    return out;
}
