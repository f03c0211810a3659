#pragma once
#include "orders/documenttype.h"

class OrderStore;

namespace seq {

// The document kind "ptg": the report of the sequence check of the schedule.
// Every text is accepted; what the reader does not understand it skips.
class SequenceCheckDocument : public DocumentType
{
public:
    QString id() const override { return QStringLiteral("ptg"); }
    QString title() const override { return QStringLiteral("Проверка на графика"); }
    QString icon() const override { return QStringLiteral("checklist"); }
    QString fileName(const QString &docId) const override;
    QString viewer() const override { return QStringLiteral("ptg"); }
    QStringList dependsOn() const override { return {QStringLiteral("lkg")}; }
    // Messages are replaced by the reader's messages (there are none).
    bool validate(const QString &text, QStringList *messages) const override;
};

// Registers the check's document kind with the store.
void addDocumentKinds(OrderStore &store);

} // namespace seq
