#pragma once
#include <QString>
#include <QStringList>

class OrderStore;

// One kind of order document (the parameters, the bill of quantities, a
// proposal chapter …). Stateless; one object per kind, owned by the store.
class DocumentType
{
public:
    virtual ~DocumentType() = default;

    virtual QString id() const = 0;
    virtual QString title() const = 0;
    virtual QString icon() const = 0;
    // Whether the document id belongs to this kind.
    virtual bool owns(const QString &docId) const { return docId == id(); }
    // Path of the document's file relative to the order's documents folder.
    virtual QString fileName(const QString &docId) const { return docId + QStringLiteral(".md"); }
    virtual QString titleFor(const QString &docId) const
    {
        Q_UNUSED(docId);
        return title();
    }
    virtual bool autoCreate() const { return false; }
    virtual QString viewer() const = 0;
    // Ids of the documents this kind is made from.
    virtual QStringList dependsOn() const { return {}; }
    virtual QString initialText(const QString &orderName) const
    {
        Q_UNUSED(orderName);
        return QString();
    }
    // Checks a text before it is written; messages (Bulgarian) say why not.
    virtual bool validate(const QString &text, QStringList *messages) const = 0;
    // Why the document may not be written now; empty when allowed.
    virtual QString writeBlocked(const OrderStore *store, const QString &orderId,
                                 const QString &docId) const
    {
        Q_UNUSED(store);
        Q_UNUSED(orderId);
        Q_UNUSED(docId);
        return QString();
    }
};
