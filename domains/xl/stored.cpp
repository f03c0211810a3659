/*
 * Finds an order's own workbooks among its documents by a fixed id prefix and loads them from the
 * store. loadBooks filters the ids through bookName and hands each name to loadBook, which parses
 * the text and asks basePathFor for the base file. Nothing is cached, so each load reads the store
 * again.
 */
#include "domains/xl/stored.h"

#include "orders/orderstore.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace xl {

namespace {

QString prefix()
{
    return QString::fromUtf16(kBookIdPrefix);
}

} // namespace

QString bookDocId(const QString &name)
{
    return prefix() + name;
}

QString bookName(const QString &docId)
{
    const QString p = prefix();
    return docId.startsWith(p) ? docId.mid(p.size()) : QString();
}

// Neither store nor error may be null. The first input with a matching name settles the result,
// even when its type is unusable.
QString basePathFor(const OrderStore *store, const QString &orderId, const QString &baseName, QString *error)
{
    const QString wanted = baseName.trimmed();
    const QJsonArray inputs = store->inputs(orderId);
    for (const QJsonValue &v : inputs) {
        const QJsonObject input = v.toObject();
        if (input.value(QStringLiteral("name")).toString().compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        // The type is judged by the name asked for, while the path is built from the input's
        // "file" value.
        const QString suffix = QFileInfo(wanted).suffix().toLower();
        if (suffix == QLatin1String("xlsx") || suffix == QLatin1String("xlsm"))
            return store->orderDir(orderId) + QLatin1Char('/') + input.value(QStringLiteral("file")).toString();
        *error = QStringLiteral("Основата „%1“ е .%2 — върху копие се пише само в .xlsx и .xlsm. Направи нова "
                                "таблица по данните ѝ (read_excel).")
                     .arg(baseName, suffix);
        return {};
    }
    *error = QStringLiteral("Основата „%1“ не е сред входящите документи на обекта.").arg(baseName);
    return {};
}

bool loadBook(const OrderStore *store, const QString &orderId, const QString &name, Stored *out)
{
    if (!store || !validBookName(name))
        return false;
    const QString id = bookDocId(name);
    int version = 0;
    const QString text = store->document(orderId, id, &version);
    // Tested before out is touched, which keeps the caller's record intact on failure.
    if (version <= 0)
        return false;
    out->name = name;
    out->id = id;
    out->version = version;
    out->book = parse(text);
    // Cleared because out may hold an earlier load, and basePathFor sets no error on success.
    out->basePath.clear();
    out->baseError.clear();
    if (!out->book.base.isEmpty())
        out->basePath = basePathFor(store, orderId, out->book.base, &out->baseError);
    return true;
}

QList<Stored> loadBooks(const OrderStore *store, const QString &orderId)
{
    QList<Stored> out;
    if (!store)
        return out;
    const QStringList ids = store->documentIds(orderId);
    for (const QString &id : ids) {
        const QString name = bookName(id);
        if (name.isEmpty())
            continue;
        // A fresh record for each id; a book that fails to load is left out without a report.
        Stored s;
        if (loadBook(store, orderId, name, &s))
            out << s;
    }
    return out;
}

QString exportExtension(const Stored &stored)
{
    // Goes by the base name as written, so the answer holds even when that base was not found.
    return stored.book.base.trimmed().endsWith(QLatin1String(".xlsm"), Qt::CaseInsensitive) ? QStringLiteral("xlsm")
                                                                                            : QStringLiteral("xlsx");
}

} // namespace xl
