#pragma once
// What the structural book adds up and reports: element totals by level and
// kind, bar totals by mark and diameter, the plain-text report for the
// model, and the "## Сметка" section that every quantity book writes.
#include "domains/kol/books.h"
#include "domains/kol/ks/tables.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kol {

// One level and kind of the book.
struct Total
{
    QString level; // trimmed
    Kind kind = Kind::Column;
    int count = 0;       // different element names
    double area = 0;     // m²
    double volume = 0;   // m³
    double formwork = 0; // m²
};

// One bar mark and diameter over all rebar notes.
struct RebarTotal
{
    QString mark;        // "N" or "ф"
    double diameter = 0; // mm
    qint64 bars = 0;
    double length = 0; // m
    double weight = 0; // kg
};

// Levels in the order of first use, kinds in table order; only rows that
// have elements.
QList<Total> totals(const Book &book);
// Every "ф" row before every "N" row, each from the smallest diameter up.
QList<RebarTotal> rebarTotals(const Book &book);
// Counts, one line per total, then the check's errors and warnings.
QString reportText(const Book &book);
// The fenced template and its calculated table; no lines when the estimate
// has no section.
QStringList estimateSection(const ks::Estimate &estimate, const ks::Tables &tables);

} // namespace kol
