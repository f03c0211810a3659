#pragma once
// The evaluation of a parsed query over the tables of one book: operators,
// functions, aggregates, comparisons, the step limit and the nearest name
// offered with an unknown one.
#include "domains/kol/ks/calculator.h"

#include <QList>
#include <QString>

namespace kol::ks {

// A failed evaluation; caught by the calculation, never passed on further.
struct EvalError
{
    QString message;
};

// Evaluation steps of one calculation; the next one fails.
constexpr qint64 MaxEvalSteps = 5000000;
// Nested evaluations at once, across row references too.
constexpr int MaxEvalDepth = 2000;
// Words longer than this get no suggestion.
constexpr int MaxSuggestLength = 200;

// The value of a node in the context; throws EvalError.
Value evalNode(EvalContext &context, const NodePtr &node);
bool truthy(const Value &v);
// A number for arithmetic; the node names the value in messages. Throws.
double toNumber(const Value &v, const Node *node);
// The order of two values (−1, 0, 1), or false with the message.
[[nodiscard]] bool compareValues(const Value &a, const Value &b, int *order, QString *error);
// Equality of the language; with patterns, wildcards of b match.
bool valuesEqual(const Value &a, const Value &b, bool patterns);
// The candidate at the least edit distance (letter case ignored, the earlier
// of equals), when within max(1, length / 3) edits; else empty.
QString closestName(const QString &word, const QList<QString> &candidates);
inline QString closestMatch(const QString &text, const QList<QString> &candidates)
{
    return closestName(text, candidates);
}
// Adds the row to the context's caught rows, once.
void markMatched(EvalContext &context, const Row *row);
// The ids of the rows, each once, empty ones left out.
QList<QString> matchedNames(const QList<const Row *> &rows);

} // namespace kol::ks
