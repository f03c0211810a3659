#pragma once
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace an {
struct Params;
}

// Price lines read from the contractor's earlier estimates and offers: what
// a line prices, the line with its analysis, and the composition of a unit
// price. Pure functions; safe to call from any thread.
namespace smetki {

enum class Kind : int {
    Smr = 0, // a whole work item (construction and installation work)
    Material = 1,
    Machinery = 2,
    Labour = 3,
};

// One resource of the analysis of a work item.
struct Component
{
    Kind kind = Kind::Smr;
    QString name;
    QString unit;   // as written
    double amount = 0; // per one unit of the work item (norm × coefficient)
};

// One price line of an earlier estimate.
struct Entry
{
    QString id;      // set by the library; empty when read
    Kind kind = Kind::Smr;
    QString name;    // as written in the file
    QString unit;    // as written, not normalised
    QString group;   // the line's group inside its estimate; may be empty
    QString place;   // where it was read, for the user
    QString label;   // the price column's label when it names a kind, or "труд"
    double price = 0; // as read: the file's currency, with or without VAT
    double priceEur = 0; // set by the library: euros without VAT
    double qty = 0;
    bool hasQty = false;
    int fileIndex = -1; // set by the library
    bool eur = false;   // meaningful only when currencyKnown
    bool currencyKnown = false;
    bool withVat = false;
    QList<Component> analysis;
    QString words;   // set by the library: normName(name)
};

// "СМР", "материал", "механизация", "труд"; empty for any other value.
[[nodiscard]] QString kindName(Kind kind);
// The kind whose name equals the trimmed text, letter case ignored; false
// leaves *kind as it was.
[[nodiscard]] bool kindFromName(const QString &text, Kind *kind);

// The median; 0 for an empty list.
[[nodiscard]] double median(QList<double> values);
// The unit price of a work item from its labour, material and machinery
// costs per unit, with the overheads and profit of the parameters, rounded
// to cents at each step.
[[nodiscard]] double composePrice(double labour, double materials, double machinery,
                                  const an::Params &params);

// The cached form of a line: one-letter keys, optional members only when
// set. The library's own fields (id, priceEur, fileIndex, words) are left out.
[[nodiscard]] QJsonObject entryToJson(const Entry &entry);
[[nodiscard]] Entry entryFromJson(const QJsonObject &json);

// The normal form of a unit of measure ("кв. м" → "м2", "kg" → "кг").
[[nodiscard]] QString normUnit(const QString &unit);
// Whether the units have the same normal form.
[[nodiscard]] bool sameUnit(const QString &a, const QString &b);
// What a price per unit `from` is multiplied by to give the price per unit
// `to`: 1 for the same unit or an empty one, 1000 from "кг" to "т", 0.001
// from "т" to "кг", 0 when the units do not convert.
[[nodiscard]] double unitFactor(const QString &from, const QString &to);

// The distinct significant words of a name, in order: lower case, Latin
// look-alikes made Cyrillic, stop words dropped, words without digits cut to
// their stem.
[[nodiscard]] QStringList words(const QString &text);
// words(text) joined by one blank: the key by which names are compared.
[[nodiscard]] QString normName(const QString &text);

} // namespace smetki
