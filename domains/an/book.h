#pragma once
#include "domains/an/money.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

// The analyses book: the order's pricing parameters, the price list of
// resources and one unit-price analysis per position of the bill of
// quantities; with its text form (the document "ksa").
namespace an {

enum class Kind : std::int32_t { Labour = 0, Materials = 1, Machinery = 2 };

// Every loop over kinds runs in this order.
inline constexpr Kind kKinds[] = {Kind::Labour, Kind::Materials, Kind::Machinery};

struct Params
{
    double labourPercent = 100;
    double materialsPercent = 10;
    double machineryPercent = 20;
    double profitPercent = 10;
    double hourlyRate = 0; // € per man-hour; 0 is not set
    double shiftHours = 8; // hours in one machine shift
};

struct Resource
{
    Kind kind = Kind::Labour;
    QString code;
    QString name;
    QString unit;
    double price = 0; // materials per unit, machinery per shift; labour carries none
};

struct Line
{
    Kind kind = Kind::Labour;
    QString resource;
    double norm = 0;
    double coefficient = 1;
    bool partial = false;
};

struct Analysis
{
    QString code;
    QString name;
    QString unit;
    QString cipher;
    QString group;
    double quantity = 0;
    bool hasQuantity = false;
    double target = 0;
    bool hasTarget = false;
    QList<Line> lines;
    Params params; // the analysis's own block; prices always use the book's
};

struct Book
{
    Params params;
    QList<Resource> resources;
    QList<Analysis> analyses;
    QStringList messages; // parse messages, "ред N: …"

    // The first resource of the kind whose name matches with white space
    // simplified and case ignored; null when none. Valid until the list changes.
    [[nodiscard]] const Resource *resource(Kind kind, const QString &name) const;
    // The first analysis whose code equals the trimmed code; null when none.
    [[nodiscard]] const Analysis *analysis(const QString &code) const;
    [[nodiscard]] int analysisIndex(const QString &code) const;
    // Labour is priced by the hourly rate; the others by their list price, 0 when absent.
    [[nodiscard]] double priceOf(Kind kind, const QString &name) const;
};

// "Труд", "Материали", "Механизация"; empty for any other value.
[[nodiscard]] QString kindName(Kind kind);
// Reads a kind from a word: "Труд", "тр.", "Т", "мех", "Мх", "мат.", "М" …
[[nodiscard]] bool kindFromName(const QString &text, Kind *kind);
// Whether the unit counts whole pieces ("бр", "компл.", "чифт" …).
[[nodiscard]] bool isPieceUnit(const QString &unit);

// The six parameter labels of the text form, in the order of Params.
[[nodiscard]] const QStringList &paramLabels();

// Gives every resource with an empty code the next free code of its kind
// (Т01, М02, Мх03 …).
void assignCodes(Book &book);

// Reads the text form; never fails, unreadable lines become messages.
[[nodiscard]] Book parse(const QString &text);
// Writes the text form, with each analysis's computed unit price.
[[nodiscard]] QString render(const Book &book);

} // namespace an
