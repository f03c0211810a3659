#pragma once
#include "domains/lkg/plan.h"

#include <QHash>

namespace an {
struct Book;
class BookIndex;
}
namespace tp {
struct Kss;
}

// Building a schedule from the bill of quantities: the frame rows, the
// bill's positions one to one in its order and grouping, filled from their
// unit-price analyses when there are any, and planned to the term.
namespace lkg {

// What a position of the bill is.
enum Phase : int { ConstructionPhase = 0, DesignPhase = 1, SupervisionPhase = 2 };

// The phase of a position from the engineering estimate's kind word ("проектиране",
// "надзор", any other word is construction), or from its name and group path
// when the kind is empty.
[[nodiscard]] int phaseOf(const QString &name, const QString &groupPath, const QString &kind);

// Fills the row's norm (the sum of the labour lines' norm × coefficient),
// trades, machinery, materials and occupation codes from the analysis coded
// with the row's bill position. False, with the row unchanged, when the book
// has no such analysis. A pass over many rows gives the book's index, made
// once for it.
bool applyAnalysis(Row &row, const an::BookIndex &book);
bool applyAnalysis(Row &row, const an::Book &book);

// The whole schedule for the parameters, planned to the term. The book and
// the kinds (position number → the engineering estimate's kind word) may be
// absent; crew is the number of workers put on every construction position.
// Without a valid start date the plan starts on the first Monday after today.
[[nodiscard]] Plan buildPlan(const Params &params, const tp::Kss &bill, const an::Book *book,
    int crew, const QHash<QString, QString> *kinds);

} // namespace lkg
