/*
 * Hands one export a function that turns an input's name into an opened PDF. The function
 * remembers its results in a table held by shared pointer, so its copies use the same opened
 * documents. It holds the store as a plain pointer, which must outlive the function and its
 * copies.
 */
#include "domains/akt/drawings.h"

#include "core/safepath.h"
#include "domains/akt/log.h"
#include "orders/orderstore.h"

#include <QHash>
#include <QJsonObject>

namespace akt {

DrawingSource orderDrawings(const OrderStore *store, const QString &orderId)
{
    auto opened = std::make_shared<QHash<QString, std::shared_ptr<kol::PdfDocument>>>();
    return [store, orderId, opened](const QString &file) -> std::shared_ptr<kol::PdfDocument> {
        // Checked before the table, so an order that is gone gives null even for a drawing opened
        // earlier.
        if (!store || !store->hasOrder(orderId))
            return nullptr;
        auto it = opened->find(file);
        if (it == opened->end()) {
            std::shared_ptr<kol::PdfDocument> doc;
            const QJsonObject input = store->findInput(orderId, file);
            if (!input.isEmpty() && input.value(QStringLiteral("format")).toString() == u"pdf") {
                QString error;
                const QString path = safepath::join(store->orderDir(orderId),
                                                    input.value(QStringLiteral("file")).toString(), &error);
                auto candidate = std::make_shared<kol::PdfDocument>();
                if (!path.isEmpty() && candidate->open(path, &error))
                    doc = candidate;
                else
                    qCInfo(lcAkt).noquote() << "drawing not opened for the acts export:" << file << error;
            }
            // A null document is stored as well, which is what stops a second attempt.
            it = opened->insert(file, doc);
        }
        return it.value();
    };
}

} // namespace akt
