#pragma once
// The drawings of an order: the document kind that the order store keeps them
// under ("chertezh/NAME", files "чертежи/NAME.md", in the drawing text form),
// their names and ids, and the loading of the stored texts into drawing
// records with what makes them unusable and what deserves a look.
#include "domains/det/document.h"
#include "domains/det/executive.h"
#include "orders/documenttype.h"

#include <QList>
#include <QString>
#include <QStringList>

class OrderStore;

namespace det {

// One drawing of an order as loaded.
struct StoredDrawing
{
    QString id;   // "chertezh/" and the name
    QString name;
    // Completed from the catalogue; an as-built drawing's sheet is its
    // project page.
    Document document;
    int version = 0;
    // Every reason the drawing is not usable; empty when it is.
    QStringList errors;
    QStringList warnings;
};

// The text after "chertezh/"; empty for any other id.
QString drawingName(const QString &docId);
// "chertezh/" and the name, unchecked.
QString drawingDocId(const QString &name);
// 1 to 40 lower-case Latin letters, digits and "-", not beginning with "-".
bool validDrawingName(const QString &name);

// Parses a drawing text, completes it from the catalogue and, when it parsed
// cleanly, checks it; the messages are appended to `errors` (may be null).
Document loadText(const QString &text, QStringList *errors);

// Every drawing of the order, in name order; empty without a store or order.
QList<StoredDrawing> loadDrawings(const OrderStore *store, const QString &orderId);
// The drawing of exactly that name; false (and `out` untouched) when none.
[[nodiscard]] bool loadDrawing(const OrderStore *store, const QString &orderId, const QString &name,
                               StoredDrawing *out);

class ChertezhDocument : public DocumentType
{
public:
    QString id() const override { return QStringLiteral("chertezh"); }
    QString title() const override { return QStringLiteral("Чертеж"); }
    QString icon() const override { return QStringLiteral("architecture"); }
    bool owns(const QString &docId) const override;
    QString fileName(const QString &docId) const override;
    QString titleFor(const QString &docId) const override;
    QString viewer() const override { return QStringLiteral("chertezh"); }
    // Valid when the text parses and checks without an error.
    bool validate(const QString &text, QStringList *errors) const override;
};

// Registers the drawings' document kind with the store.
void addDocumentKinds(OrderStore &store);

} // namespace det
