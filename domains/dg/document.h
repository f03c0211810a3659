#pragma once
#include "orders/documenttype.h"

class OrderStore;

namespace dg {

// The document kind "lkd": the diagram settings of the schedule. A text
// with parse messages is never stored.
class DiagramsDocument : public DocumentType
{
public:
    QString id() const override { return QStringLiteral("lkd"); }
    QString title() const override { return QStringLiteral("Диаграми към графика"); }
    QString icon() const override { return QStringLiteral("stacked_bar_chart"); }
    QString fileName(const QString &docId) const override;
    QString viewer() const override { return QStringLiteral("lkd"); }
    QStringList dependsOn() const override { return {QStringLiteral("lkg")}; }
    // Messages are replaced by the parse messages.
    bool validate(const QString &text, QStringList *messages) const override;
};

// Registers the diagram settings' document kind with the store.
void addDocumentKinds(OrderStore &store);

} // namespace dg
