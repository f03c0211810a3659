#pragma once
#include "domains/akt/acttext.h"
#include "domains/akt/sitedata.h"
#include "orders/documenttype.h"

#include <QList>
#include <QString>

class OrderStore;

// The acts and the site data as documents of an order: the two document
// kinds the store validates them through, and their loaders.
namespace akt {

struct Form;

struct LoadedAct
{
    QString id; // "akt/7-02"
    Act act;
    const Form *form = nullptr; // null when the catalogue has no such form
    int version = 0;
};

// The order's site and participants data ("akt-danni"); its version (0 when
// there is none) through version. Empty for a missing store or order, version
// then unchanged.
SiteData loadSiteData(const OrderStore *store, const QString &orderId, int *version);

// Every act of the order, by form in catalogue order, then by the number the
// act text gives; acts of unknown forms last.
QList<LoadedAct> loadActs(const OrderStore *store, const QString &orderId);

// The number for a new act of the form (canonical id, "2а"): one above the
// largest in use, or 1.
int nextNumber(const OrderStore *store, const QString &orderId, const QString &form);

// Registers AktDataDocument and AktDocument with the store.
void addDocumentKinds(OrderStore &store);

} // namespace akt

// The site and participants document "akt-danni".
class AktDataDocument : public DocumentType
{
public:
    QString id() const override { return QStringLiteral("akt-danni"); }
    QString title() const override { return QStringLiteral("Строеж и участници (Наредба № 3)"); }
    QString icon() const override { return QStringLiteral("groups"); }
    QString fileName(const QString &docId) const override;
    QString viewer() const override { return QStringLiteral("akt"); }
    bool validate(const QString &text, QStringList *messages) const override;
};

// Every act "akt/ФОРМА-НН". Only the canonical spelling of an id is owned
// (form without leading zeros, number from 1, padded to two digits), so that
// no two ids share one file.
class AktDocument : public DocumentType
{
public:
    QString id() const override { return QStringLiteral("akt"); }
    QString title() const override { return QStringLiteral("Акт по Наредба № 3"); }
    QString icon() const override { return QStringLiteral("gavel"); }
    bool owns(const QString &docId) const override;
    QString fileName(const QString &docId) const override;
    QString titleFor(const QString &docId) const override;
    QString viewer() const override { return QStringLiteral("akt"); }
    bool validate(const QString &text, QStringList *messages) const override;
};
