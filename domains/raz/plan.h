#pragma once
// The cost distribution plan of an order: the materials of the works with the
// invoice lines that make them up, the key by which each is spread over the
// bill positions, and the invoice lines left out of the works' costs.
#include <QList>
#include <QString>

namespace raz {

// How a material's need in a bill position is worked out.
enum class Key : int {
    Norm = 0, // norm × position quantity
    Quantity = 1, // position quantity
    Value = 2, // position quantity × position unit price
};

// "норма", "количество", "стойност"; empty for any other value.
QString keyName(Key key);
// Reads a key, trimmed and case ignored (an empty text is норма); *key is
// written only on success.
[[nodiscard]] bool parseKey(const QString &text, Key *key);

// Invoice lines of a material: "Ф3.2" one line, "Ф3" every line of Ф3.
struct LineRef
{
    QString ref {};
    double coef = 1; // invoice unit → material unit
    QString note {};

    bool operator==(const LineRef &) const = default;
};

// Bill positions of a material: a number, a range, a list or "всички".
struct PositionRef
{
    QString ref {};
    double norm = 0; // material per unit of the position
    bool hasNorm = false;
    QString basis {};

    bool operator==(const PositionRef &) const = default;
};

// Invoice lines that are no cost of the works, with the reason.
struct Unallocated
{
    QString ref {};
    QString reason {};

    bool operator==(const Unallocated &) const = default;
};

struct Material
{
    QString id {}; // "М1", "М2"…
    QString name {};
    QString unit {};
    Key key = Key::Norm;
    double plannedPrice = 0; // in the plan's currency
    bool hasPlannedPrice = false;
    QString source {};
    QString note {};
    QList<LineRef> lines {};
    QList<PositionRef> positions {};

    bool operator==(const Material &) const = default;
};

struct Plan
{
    QString currency = QStringLiteral("EUR"); // "EUR" or "BGN"
    QList<Material> materials {};
    QList<Unallocated> unallocated {};

    // The first material whose id equals the trimmed text, case ignored; -1.
    [[nodiscard]] int indexOf(const QString &id) const;
    [[nodiscard]] const Material *find(const QString &id) const;
    // "М" and one more than the highest number after the ids' first character.
    [[nodiscard]] QString nextId() const;

    bool operator==(const Plan &) const = default;
};

// The sign written after amounts: "лв" for "BGN", "€" for anything else.
QString currencySign(const QString &currency);

} // namespace raz
