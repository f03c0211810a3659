#pragma once
#include "orders/documenttype.h"

#include <QList>
#include <QString>
#include <QStringList>

class OrderStore;

// The engineering estimate of a design-and-build order (document "ing"): the
// scope conditions, the client's assignment split into points "Т1", "Т2" …
// and the engineering data of every priced position. The priced positions
// themselves live in the order's priced bill ("ksc"); an item belongs to the
// position whose "№" equals the item's id.
namespace ing {

// Vocabulary words; every comparison with them is exact and case-sensitive.
inline const QString kPointWork = QStringLiteral("работа");
inline const QString kPointNoWork = QStringLiteral("без работа");
inline const QString kDirect = QStringLiteral("пряко");
inline const QString kInterpreted = QStringLiteral("тълкуване");
inline const QString kTestsInPrices = QStringLiteral("в единичните цени");
inline const QString kTestsSeparate = QStringLiteral("на отделни редове");

// A maximum amount that the documentation sets for a group.
struct Limit
{
    QString group; // group path, levels joined by " › "
    double max = 0; // € without VAT
    QString quote;  // the verbatim sentence that sets it

    friend bool operator==(const Limit &, const Limit &) = default;
};

// A design part the tender requires.
struct DesignPart
{
    QString name;
    bool conditional = false; // asked for only "при необходимост"
    QStringList basis;        // ids of the points that require it

    friend bool operator==(const DesignPart &, const DesignPart &) = default;
};

// One point of the client's assignment.
struct Point
{
    QString id;      // "Т" followed by a whole number, unique in the plan
    QString file;    // the input the point comes from
    QString section; // the heading it stands under
    QString place;   // where it stands, e.g. "т. 4.2, абз. 3"
    QString kind;    // kPointWork, kPointNoWork or empty (not reviewed)
    QString text;
    QString note;    // the note of the classification

    friend bool operator==(const Point &, const Point &) = default;
};

// The engineering data of one priced position.
struct Item
{
    QString id;        // the "№" of the priced position, e.g. 2.2.1
    QString type;      // one of itemTypes(), as read
    QStringList basis; // ids of the points it rests on
    QString nature;    // kDirect or kInterpreted
    QString part;      // the design part that develops or justifies it
    QString qtyBasis;  // where the quantity comes from
    QString note;

    friend bool operator==(const Item &, const Item &) = default;
};

struct Assumption
{
    QString topic;
    QString text;
    QString basis;

    friend bool operator==(const Assumption &, const Assumption &) = default;
};

struct Exclusion
{
    QString what;
    QString why;
    QString basis;

    friend bool operator==(const Exclusion &, const Exclusion &) = default;
};

// A reference of the tender to a section that is not among the documents.
struct MissingRef
{
    QString ref;   // as the tender writes it
    QString where; // where the tender makes it
    QString note;

    friend bool operator==(const MissingRef &, const MissingRef &) = default;
};

// The whole estimate. The empty plan stands for an order without one.
struct Plan
{
    double estimatedValue = 0; // € without VAT
    bool hasEstimatedValue = false;
    QString estimatedQuote; // the sentence that states the value
    QString estimatedFile;  // the input it stands in
    QString term;           // the overall term and the terms of the activities
    QString criterion;      // the award criterion
    QString structure;      // where the structure of the estimate comes from
    QString tests;          // kTestsInPrices, kTestsSeparate or empty
    QList<Limit> limits;
    QList<DesignPart> designParts;
    QList<Point> points;
    QList<Item> items;
    QList<Assumption> assumptions;
    QList<Exclusion> exclusions;
    QList<MissingRef> missingRefs;

    // Index of the first point / item with exactly that id, or -1.
    [[nodiscard]] int pointIndex(const QString &id) const;
    [[nodiscard]] int itemIndex(const QString &id) const;
    // The id for a new point: one above the largest number in use ("Т1"
    // without points); gaps are not filled.
    [[nodiscard]] QString nextPointId() const;

    friend bool operator==(const Plan &, const Plan &) = default;
};

// The eight kinds of a priced position, in their fixed order.
[[nodiscard]] const QStringList &itemTypes();

// Reads the text form. Never fails: what cannot be read is left out and a
// message ("Ред N: …") is appended to errors when given.
[[nodiscard]] Plan parse(const QString &text, QStringList *errors = nullptr);
// The text form: title, the seven parameter lines, the seven sections.
[[nodiscard]] QString render(const Plan &plan);

// The order's estimate and its version (0 and the empty plan when the order
// has none or no store is given).
[[nodiscard]] Plan load(const OrderStore *store, const QString &orderId, int *version = nullptr);

// The document kind "ing": a text is stored only when it reads without
// messages and names every point and every position once.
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
