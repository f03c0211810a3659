#pragma once
#include "domains/lkg/plan.h"
#include "orders/documenttype.h"

class OrderStore;

namespace lkg {

// The order's schedule ("lkg"); the default plan and version 0 when the
// order has none or no store is given.
[[nodiscard]] Plan loadPlan(const OrderStore *store, const QString &orderId, int *version = nullptr);

// The document kind "lkg": a schedule is stored only when its check finds no errors.
class ScheduleDocument : public DocumentType
{
public:
    QString id() const override { return QStringLiteral("lkg"); }
    QString title() const override { return QStringLiteral("Линеен календарен график"); }
    QString icon() const override { return QStringLiteral("view_timeline"); }
    QString fileName(const QString &docId) const override;
    QString viewer() const override { return QStringLiteral("lkg"); }
    QStringList dependsOn() const override { return {QStringLiteral("ksa")}; }
    bool validate(const QString &text, QStringList *messages) const override;
};

// Registers the schedule's document kinds with the store.
void addDocumentTypes(OrderStore &store);

} // namespace lkg
