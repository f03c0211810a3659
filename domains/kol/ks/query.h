#pragma once
// A row query parsed: how the row is quantified, its expression tree and its
// flags (rounding, grouping).
#include "domains/kol/kstypes.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace kol::ks {

enum class NodeKind : qint32 {
    Literal = 0,     // value
    Field = 1,       // an upper-case word; text
    Column = 2,      // [name]; text
    Variable = 3,    // a word with a lower-case letter; text
    Negate = 4,      // - x; children: x
    Not = 5,         // НЕ x; children: x
    Infix = 6,       // a op b; op, children: a, b
    Call = 7,        // NAME(args); text, children
    ListLiteral = 8, // [a; b]; children
    From = 9,        // aggregate, expr, text (table), subjects, bySubject, where
    Net = 10,        // НЕТО „subject“; text
    RowRef = 11,     // РЕД code; text
    Between = 12,    // x МЕЖДУ a И b; children: x, a, b
    Group = 13,      // ( x ); children: x
};

enum class InfixOp : qint32 {
    Add = 0, Subtract = 1, Multiply = 2, Divide = 3, Modulo = 4, Power = 5, Concat = 6,
    Equal = 7, NotEqual = 8, Less = 9, LessEqual = 10, Greater = 11, GreaterEqual = 12,
    In = 13, Contains = 14, StartsWith = 15, And = 16, Or = 17,
};

enum class Aggregate : qint32 { Sum = 0, Count = 1, Average = 2, Min = 3, Max = 4 };

enum class QueryMode : qint32 {
    Expression = 0,
    Manual = 1, // РЪЧНО n
    ByBill = 2, // ПО ВП
};

struct Node;
using NodePtr = std::shared_ptr<Node>;

// A node of the expression tree, shared between the tree and whatever
// evaluates it. pos and len are those of the token it was made from (an
// Infix node: the position of its left operand and the length of the
// operator; a From: those of the expression it aggregates).
struct Node
{
    NodeKind kind = NodeKind::Literal;
    int pos = 0;
    int len = 0;
    Value value;
    QString text;
    InfixOp op = InfixOp::Add;
    QList<NodePtr> children;
    Aggregate aggregate = Aggregate::Sum;
    NodePtr expr;
    NodePtr where;
    QList<NodePtr> subjects;
    bool bySubject = false;

    Node() = default;
    Node(const Node &) = delete;
    Node &operator=(const Node &) = delete;
    // Frees the subtree with a work list, so that a deep tree does not
    // recurse once per level.
    ~Node();
};

// Adds the node's subtrees (children, subjects, the aggregated expression
// and its condition) to a work list, for walks that must not recurse.
void pushSubtrees(const Node *n, std::vector<const Node *> &work);

struct ParsedQuery
{
    QueryMode mode = QueryMode::Expression;
    NodePtr expr;      // null for Manual and ByBill
    NodePtr group;     // the ПО field or column; null without ПО
    int decimals = -1; // ЗАКРЪГЛИ n; -1 without
    bool up = false;   // НАГОРЕ after ЗАКРЪГЛИ n
    double manualValue = 0;
    QString manualNote;
};

// Bounds of a query, each refused with a message at the token at fault.
constexpr int MaxQueryNesting = 200;  // brackets, calls, aggregates, prefixes, powers
constexpr int MaxQueryTreeDepth = 2000;

// True with *out filled when the query parses; otherwise false with the
// message and the 0-based position of the token at fault (either pointer may
// be null) and *out untouched.
[[nodiscard]] bool parseQuery(const QString &text, ParsedQuery *out, QString *error, int *errorPos);

} // namespace kol::ks
