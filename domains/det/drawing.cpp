/*
 * Turns the stored texts of an order into checked drawing records and tells the order store which
 * ids are drawings. Each text goes through loadText, which parses it, completes it from the
 * catalogue and validates it; loadDrawings then adds the page size for as-built drawings and the
 * warnings. The id prefix is the shared rule that ties names, ids and ownership together.
 */
#include "domains/det/drawing.h"

#include "domains/det/catalog.h"
#include "domains/det/checks.h"
#include "domains/det/textform.h"
#include "orders/orderstore.h"

#include <QRegularExpression>

#include <algorithm>

namespace det {

namespace {
const QString kPrefix = QStringLiteral("chertezh/");
} // namespace

QString drawingName(const QString &docId)
{
    return docId.startsWith(kPrefix) ? docId.mid(kPrefix.size()) : QString();
}

QString drawingDocId(const QString &name)
{
    return kPrefix + name;
}

bool validDrawingName(const QString &name)
{
    // One leading character and up to 39 more make the limit of 40.
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9][a-z0-9-]{0,39}$"));
    return pattern.match(name).hasMatch();
}

Document loadText(const QString &text, QStringList *errors)
{
    // Messages are collected apart from the caller's list, so earlier entries there cannot
    // suppress the validation below.
    QList<QString> found;
    Document doc = parseDocument(text, &found);
    // The catalogue comes first because validation has to see the completed materials.
    applyCatalog(&doc, nullptr, nullptr);
    if (found.isEmpty())
        found << validate(doc);
    if (errors)
        errors->append(found);
    return doc;
}

QList<StoredDrawing> loadDrawings(const OrderStore *store, const QString &orderId)
{
    QList<StoredDrawing> out;
    if (!store || !store->hasOrder(orderId))
        return out;
    QStringList ids = store->documentIds(orderId);
    // The ids kept below share one prefix, so sorting ids also sorts names.
    std::sort(ids.begin(), ids.end());
    for (const QString &id : std::as_const(ids)) {
        const QString name = drawingName(id);
        if (name.isEmpty())
            continue;
        StoredDrawing d;
        d.id = id;
        d.name = name;
        const QString text = store->document(orderId, id, &d.version);
        d.document = loadText(text, &d.errors);
        if (d.version <= 0)
            continue;
        // An as-built drawing takes its sheet from the underlay page. If the size cannot be had,
        // the reason becomes an error and the drawing stays in the list as unusable.
        if (d.document.kind == QStringLiteral("екзекутив")) {
            QSizeF size(-1, -1);
            QString why;
            if (underlaySize(store, orderId, d.document, &size, &why)) {
                d.document.sheetFormat = QStringLiteral("Custom");
                d.document.sheetWidth = size.width();
                d.document.sheetHeight = size.height();
            } else {
                d.errors << why;
            }
        }
        // Computed last, so that the checks see the final sheet size.
        d.warnings = warnings(d.document);
        out.append(d);
    }
    return out;
}

bool loadDrawing(const OrderStore *store, const QString &orderId, const QString &name, StoredDrawing *out)
{
    // Loads and checks every drawing of the order to find one, so avoid calling it in a loop.
    const QList<StoredDrawing> all = loadDrawings(store, orderId);
    for (const StoredDrawing &d : all) {
        if (d.name == name) {
            if (out)
                *out = d;
            return true;
        }
    }
    return false;
}

bool ChertezhDocument::owns(const QString &docId) const
{
    return docId.startsWith(kPrefix);
}

QString ChertezhDocument::fileName(const QString &docId) const
{
    return QStringLiteral("чертежи/%1.md").arg(drawingName(docId));
}

QString ChertezhDocument::titleFor(const QString &docId) const
{
    return QStringLiteral("Чертеж „%1“").arg(drawingName(docId));
}

bool ChertezhDocument::validate(const QString &text, QStringList *errors) const
{
    QStringList found;
    (void)loadText(text, &found);
    if (errors)
        errors->append(found);
    return found.isEmpty();
}

void addDocumentKinds(OrderStore &store)
{
    store.addType(new ChertezhDocument);
}

} // namespace det
