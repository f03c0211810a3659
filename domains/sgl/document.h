#pragma once
// The montage documents of an order: ids "sglobka/NAME", files
// "сглобки/NAME.md", in the text form, valid when reading and the check
// find nothing.
#include "orders/documenttype.h"

#include <QString>

class OrderStore;

namespace sgl {

// "sglobka/" and the name, unchanged.
[[nodiscard]] QString docId(const QString &name);
// The text after "sglobka/"; empty for any other id.
[[nodiscard]] QString nameOf(const QString &documentId);
// 1 to 40 lower-case Latin letters, digits and "-", not beginning with "-".
[[nodiscard]] bool validName(const QString &name);

class SglobkaDocument : public DocumentType
{
public:
    QString id() const override { return QStringLiteral("sglobka"); }
    QString title() const override { return QStringLiteral("Сглобка от чертежи"); }
    QString icon() const override { return QStringLiteral("view_quilt"); }
    bool owns(const QString &docId) const override;
    QString fileName(const QString &docId) const override;
    QString titleFor(const QString &docId) const override;
    QString viewer() const override { return QStringLiteral("sglobka"); }
    // The reading messages followed by the check's findings; valid when none.
    bool validate(const QString &text, QStringList *problems) const override;
};

// Registers the montages' document kind with the store.
void addDocumentKinds(OrderStore &store);

} // namespace sgl
