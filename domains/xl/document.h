#pragma once
// The document kind of an order's own workbooks: "tablica/<name>", stored as
// таблици/<name>.md in the workbook text form.
#include "orders/documenttype.h"

class OrderStore;

namespace xl {

class TablicaDocument : public DocumentType
{
public:
    QString id() const override { return QStringLiteral("tablica"); }
    QString title() const override { return QStringLiteral("Таблица"); }
    QString icon() const override { return QStringLiteral("table_view"); }
    // Only ids whose name is a valid workbook name, so that no id reaches a
    // path outside the workbooks' folder.
    bool owns(const QString &docId) const override;
    QString fileName(const QString &docId) const override;
    QString titleFor(const QString &docId) const override;
    QString viewer() const override { return QStringLiteral("tablica"); }
    // The text form's own messages; the rest is the workbook check's.
    bool validate(const QString &text, QStringList *messages) const override;
};

// Registers the workbooks' document kind with the store.
void addDocumentKinds(OrderStore &store);

} // namespace xl
