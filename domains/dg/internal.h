#pragma once
#include "domains/an/book.h"
#include "domains/dg/diagrams.h"

#include <QRegularExpression>

// Helpers shared by the computation's source files.
namespace dg::detail {

// A pattern searched anywhere in a lower-case name (Unicode word rules).
inline QRegularExpression pattern(const char *text)
{
    return QRegularExpression(QString::fromUtf8(text), QRegularExpression::UseUnicodePropertiesOption);
}

// One item of a "Ресурси и механизация" or "Ключови специалисти" cell.
struct Item
{
    QString text;  // the item as written, trimmed
    QString name;
    int count = -1; // -1: none written
};

// The items of a cell, split at ";", trimmed, empty ones dropped.
[[nodiscard]] QList<Item> items(const QString &cell);

// The analysis of a row, when the book has one for its position.
[[nodiscard]] const an::Analysis *rowAnalysis(const lkg::Row &row, const an::BookIndex *book);

// A value rounded to two decimals in the shortest form with a decimal comma.
[[nodiscard]] QString twoDecimals(double value);

// The working days of the horizon and the days of each row.
struct Calendar
{
    int horizon = 1;
    QList<bool> working; // index 0 unused

    // The working days from the row's start (at least 1) to its end (at most the horizon).
    [[nodiscard]] QList<int> days(const lkg::Row &row) const;
};

// The steps of dg::compute after the machinery, each filling its fields of out.
void materials(const lkg::Plan &plan, const an::BookIndex *book, const Meta &meta, const Calendar &cal,
               Diagrams &out);
void payments(const lkg::Plan &plan, const an::BookIndex *book, const kc::Priced *priced, const Meta &meta,
              const Calendar &cal, Diagrams &out);
void notes(const Meta &meta, Diagrams &out);

} // namespace dg::detail
