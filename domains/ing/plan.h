#pragma once
#include "orders/documenttype.h"

#include <QList>
#include <QString>
#include <QStringList>

class OrderStore;

// The engineering estimate of a design-and-build order (document "ing"):
// its term and the kind of every priced position it describes.
namespace ing {

// One priced position of the estimate.
struct Item
{
    QString id;   // the "№" of the priced position, e.g. 2.2.1
    QString type; // one of itemTypes(), as read

    friend bool operator==(const Item &, const Item &) = default;
};

struct Plan
{
    QString term;      // the parameter "Срок": the overall term and the terms of the activities
    QList<Item> items; // the rows of "Позиции", in their order

    // Index of the first item with that id, or -1.
    [[nodiscard]] int itemIndex(const QString &id) const;

    friend bool operator==(const Plan &, const Plan &) = default;
};

// The eight kinds of a priced position, in their fixed order.
[[nodiscard]] const QStringList &itemTypes();

// Reads the text form. Never fails: what cannot be read is left out and a
// message ("Ред N: …") is appended to errors when given.
[[nodiscard]] Plan parse(const QString &text, QStringList *errors = nullptr);

// The order's estimate and its version (0 and the empty plan when the order
// has none or no store is given).
[[nodiscard]] Plan load(const OrderStore *store, const QString &orderId, int *version = nullptr);

// The document kind "ing": a text is stored only when it reads without
// messages and names every position once.
class EngineeringDocument : public DocumentType
{
public:
    QString id() const override { return QStringLiteral("ing"); }
    QString title() const override { return QStringLiteral("Инженерингова сметка"); }
    QString icon() const override { return QStringLiteral("engineering"); }
    QString fileName(const QString &docId) const override;
    QString viewer() const override { return QStringLiteral("ksc"); }
    bool validate(const QString &text, QStringList *messages) const override;
};

// Registers the estimate's document kind with the store.
void addDocumentTypes(OrderStore &store);

} // namespace ing
