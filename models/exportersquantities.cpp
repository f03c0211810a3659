// The save of a take-off part's quantities as Zamrik's quantities file: the
// part's book is loaded and refused while it holds nothing to export, the
// order's inputs give the drawings, and the book's writer streams the file
// into a save file that replaces the target only once it is whole.
#include "models/exporters.h"

#include "core/bgcount.h"
#include "core/safepath.h"
#include "domains/an/export.h"
#include "domains/kol/documents.h"
#include "domains/kol/layers.h"
#include "domains/kol/zmq.h"
#include "orders/orderstore.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>
#include <memory>

namespace {
namespace quantitysaves {

QVariantMap refusal(const QString &message)
{
    return {{QStringLiteral("error"), message}};
}

// Input name → stored file, from the order's input records; a later record
// of the same name replaces an earlier one, and a record whose file would
// lie outside the order's folder is left out.
QHash<QString, QString> inputPaths(const OrderStore &store, const QString &orderId)
{
    QHash<QString, QString> paths;
    const QString dir = store.orderDir(orderId);
    for (const QJsonValue &v : store.inputs(orderId)) {
        const QJsonObject input = v.toObject();
        const QString path = safepath::join(dir, input.value(QLatin1String("file")).toString());
        if (!path.isEmpty())
            paths.insert(input.value(QLatin1String("name")).toString(), path);
    }
    return paths;
}

QString pagesNote(qsizetype pages)
{
    return QStringLiteral("Чертежите с маркировките: %1.")
        .arg(bgnum::counted(qint64(pages), QStringLiteral("страница"), QStringLiteral("страници")));
}

// Writes the loaded book to a path: (input paths, title, path, note out,
// error out) -> true when the file was written.
using Write = std::function<bool(const QHash<QString, QString> &, const QString &, const QString &, QString *,
                                 QString *)>;

// A part's book ready to write, or the answer that refuses it.
struct Zmq
{
    QVariantMap refused;
    Write write;
};

// One dispatch by part id, compared exactly; any other text is the
// structural book.
Zmq zmqOf(const OrderStore *store, const QString &orderId, const QString &part)
{
    int version = 0;
    if (part == u"vik")
        return {ResultExporters::notAvailable(), {}};
    if (part == u"kolm") {
        auto book = std::make_shared<const kol::SteelBook>(kol::loadSteel(store, orderId, &version));
        if (version < 1 || book->items.isEmpty())
            return {refusal(QStringLiteral("Още няма маркировки на металните конструкции.")), {}};
        return {{}, [book](const auto &files, const auto &title, const auto &path, QString *note, QString *error) {
                    *note = pagesNote(kol::steelPages(*book).size());
                    return kol::writeZmqSteel(*book, files, title, path, error);
                }};
    }
    if (part == u"kold") {
        auto book = std::make_shared<const kol::WoodBook>(kol::loadWood(store, orderId, &version));
        if (version < 1 || book->items.isEmpty())
            return {refusal(QStringLiteral("Още няма маркировки на дървените конструкции.")), {}};
        return {{}, [book](const auto &files, const auto &title, const auto &path, QString *note, QString *error) {
                    *note = pagesNote(kol::woodPages(*book).size());
                    return kol::writeZmqWood(*book, files, title, path, error);
                }};
    }
    if (part == u"kola") {
        auto book = std::make_shared<const kol::ArhBook>(kol::loadArh(store, orderId, &version));
        if (version < 1 || book->items.isEmpty())
            return {refusal(QStringLiteral("Още няма маркировки на архитектурата.")), {}};
        return {{}, [book](const auto &files, const auto &title, const auto &path, QString *note, QString *error) {
                    *note = pagesNote(kol::arhPages(*book).size());
                    return kol::writeZmqArh(*book, files, title, path, error);
                }};
    }
    auto book = std::make_shared<const kol::Book>(kol::loadBook(store, orderId, &version));
    if (version < 1 || (book->elements.isEmpty() && book->rebars.isEmpty()))
        return {refusal(QStringLiteral("Още няма очертани елементи и армировка.")), {}};
    return {{}, [book](const auto &files, const auto &title, const auto &path, QString *note, QString *error) {
                *note = pagesNote(kol::zmqPages(*book).size());
                return kol::writeZmq(*book, files, title, path, error);
            }};
}

} // namespace quantitysaves
} // namespace

QVariantMap ResultExporters::saveQuantities(const QString &orderId, const QUrl &url, const QString &part)
{
    if (!store() || !store()->hasOrder(orderId))
        return forOrder(orderId);
    const quantitysaves::Zmq zmq = quantitysaves::zmqOf(store(), orderId, part);
    if (!zmq.write)
        return zmq.refused;
    QString error;
    const QString path = savePath(url, QStringLiteral(".zmq"), &error);
    if (path.isEmpty())
        return quantitysaves::refusal(error);
    QString note;
    if (!zmq.write(quantitysaves::inputPaths(*store(), orderId), header(*store(), orderId).object, path, &note,
                   &error))
        return quantitysaves::refusal(error);
    return {{QStringLiteral("ok"), true}, {QStringLiteral("path"), path}, {QStringLiteral("note"), note}};
}
