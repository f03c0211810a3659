// The view of one whole order behind the order hub: its record, parameters,
// inputs, documents and stale marks, read from the store on every call.
#include "models/ordersmodel.h"

#include "core/fileio.h"
#include "orders/paramsdocument.h"

#include <QJsonArray>

namespace {

// Documents the hub shows through their own panels, not in the list: the
// proposal schedule and the chapters of the proposal base.
bool shownElsewhere(const QString &docId)
{
    return docId == QLatin1String("tp/grafik") || docId.startsWith(QLatin1String("tp/osnova-"));
}

} // namespace

QVariantList OrdersModel::paramEntries(const QString &orderId, int *version) const
{
    // A document whose file is gone counts as none: no values, version 0.
    const QString docId = QStringLiteral("params");
    const QString path = m_store.docPath(orderId, docId);
    bool read = false;
    const QString text = path.isEmpty() ? QString() : readTextFile(path, &read);
    *version = read ? m_store.version(orderId, docId) : 0;
    const QMap<QString, QString> values = ParamsDocument::parse(text);
    QVariantList list;
    for (const ParamsDocument::Field &f : ParamsDocument::fields()) {
        list.append(QVariantMap{{QStringLiteral("label"), f.label},
                                {QStringLiteral("value"), values.value(f.label)},
                                {QStringLiteral("hint"), f.hint},
                                {QStringLiteral("kind"), f.kind}});
    }
    return list;
}

QVariantMap OrdersModel::documentEntry(const QString &docId, const QJsonObject &docs) const
{
    const DocumentType *kind = m_store.type(docId);
    const QJsonObject doc = docs.value(docId).toObject();
    return QVariantMap{
        {QStringLiteral("id"), docId},
        {QStringLiteral("title"), kind ? kind->titleFor(docId) : docId},
        {QStringLiteral("icon"), kind ? kind->icon() : QString()},
        {QStringLiteral("viewer"), kind ? kind->viewer() : QString()},
        {QStringLiteral("version"), doc.value(QStringLiteral("version")).toInt()},
        {QStringLiteral("updated"), doc.value(QStringLiteral("updated")).toString()},
        {QStringLiteral("by"), doc.value(QStringLiteral("by")).toString()},
        {QStringLiteral("summary"), doc.value(QStringLiteral("summary")).toString()},
    };
}

QVariantMap OrdersModel::info(const QString &orderId, int revision) const
{
    Q_UNUSED(revision);
    if (!m_store.hasOrder(orderId))
        return {};
    const QJsonObject rec = m_store.orderRecord(orderId);
    int paramsVersion = 0;
    const QVariantList params = paramEntries(orderId, &paramsVersion);

    const QJsonObject docs = rec.value(QStringLiteral("documents")).toObject();
    QVariantList documents;
    for (const QString &docId : m_store.documentIds(orderId)) {
        if (!shownElsewhere(docId))
            documents.append(documentEntry(docId, docs));
    }

    return QVariantMap{
        {QStringLiteral("id"), orderId},
        {QStringLiteral("name"), rec.value(QStringLiteral("name")).toString()},
        {QStringLiteral("created"), rec.value(QStringLiteral("created")).toString()},
        {QStringLiteral("updated"), rec.value(QStringLiteral("updated")).toString()},
        {QStringLiteral("osnova"), QVariantMap()},
        {QStringLiteral("grafik"), QVariantMap()},
        {QStringLiteral("params"), params},
        {QStringLiteral("paramsVersion"), paramsVersion},
        {QStringLiteral("inputs"), rec.value(QStringLiteral("inputs")).toArray().toVariantList()},
        {QStringLiteral("documents"), documents},
        {QStringLiteral("stale"), m_store.staleNotes(orderId)},
        {QStringLiteral("staleItems"), m_store.staleItems(orderId).toVariantList()},
        {QStringLiteral("dir"), m_store.orderDir(orderId)},
    };
}
