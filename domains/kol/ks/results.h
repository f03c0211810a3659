#pragma once
// A calculated estimate: its sections with row results and unit totals, its
// messages, and the texts it is shown in (a Markdown table for the books,
// plain lines for the tools).
#include <QList>
#include <QString>
#include <QStringList>

namespace kol::ks {

enum class RowKind : qint32 {
    None = 0,       // no query, or the query did not parse
    Expression = 1, // computed by its query
    Manual = 2,     // РЪЧНО
    ByBill = 3,     // ПО ВП
};

struct RowResult
{
    RowKind kind = RowKind::None;
    QString code;       // trimmed
    QString name;       // trimmed
    QString unit;       // trimmed
    QString query;      // trimmed
    QString note;
    QString manualNote; // the literal after РЪЧНО n
    double unrounded = 0;
    bool hasQuantity = false;
    double quantity = 0; // rounded
    int decimals = 2;
    bool up = false;
    bool grouped = false;  // the query has ПО; groups hold the expansion
    bool usesRows = false; // the query refers to other rows (РЕД)
    QString groupValue;    // of a row made by ПО
    QString error;         // why there is no quantity; empty when none
    QList<QString> matched;   // ids of the markups the query caught
    QList<QString> breakdown; // explanatory lines of the evaluation
    QList<RowResult> groups;  // the rows made by ПО
};

struct UnitTotal
{
    QString unit; // as the first row with that unit writes it
    double quantity = 0;
    int decimals = 2;
};

struct SectionResult
{
    QString title;
    QList<RowResult> rows;
    QList<UnitTotal> totals; // in order of first appearance
};

// An error or a warning of the whole estimate.
struct ResultMessage
{
    bool error = false;
    QString text;
    QString code;           // the row it concerns, when one
    QList<QString> markups; // ids of the markups it concerns
};

struct Result
{
    QList<SectionResult> sections;
    QList<ResultMessage> messages;

    int errors() const;
    int warnings() const;
};

// Decimal comma, thousands grouped by no-break spaces, the minus sign U+2212
// (none for a value that rounds to zero); negative decimals count as 0.
QString quantityText(double value, int decimals);
// The result as the lines of a Markdown table; a row expanded by ПО shows
// its groups in its place.
QStringList resultLines(const Result &result);
// The result as plain lines joined by "\n", at most 400 row lines.
QString resultText(const Result &result);

} // namespace kol::ks
