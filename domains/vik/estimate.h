#pragma once
// The bill of a computed water and sewer book as an estimate template, its
// calculation over the plan table, and the comparison with the designer's
// bill.
#include "domains/kol/ks/results.h"
#include "domains/kol/kstypes.h"
#include "domains/vik/book.h"
#include "domains/vik/compute.h"

#include <QList>
#include <QString>

namespace vik {

// One row of the designer's bill against our rows.
struct CompareRow
{
    QString key; // simplified
    QString name;
    QString unit;
    QString note;
    bool found = false;
    double ours = 0;
    double theirs = 0;
};

// One section per run of rows of one group; each row with its number as
// code, its basis as note, whole pieces for counted units.
kol::ks::Estimate estimate(const Result &result);
// The estimate calculated over the tables of the plan: the bill as the
// markings give it.
kol::ks::Result scripted(const Book &book, const Result &result);
// One row per row of the designer's bill, in book order.
QList<CompareRow> compare(const Book &book, const Result &result);
// The difference of ours against theirs in percent, to 0.1 %; 0 when the
// designer's quantity is not above 0.
double compareDelta(const CompareRow &row);

} // namespace vik
