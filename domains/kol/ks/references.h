#pragma once
// Rows computed on demand and once, references between rows by code, and
// the expansion of a ПО row into its groups.
#include "domains/kol/ks/calculator.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

namespace kol::ks {

// Rows referred to at once before a reference is refused.
constexpr int MaxRowChain = 200;

// The code trimmed, commas as points: the form of the code index.
QString normalizeCode(const QString &code);
// The key of a ПО value: "" for nothing and blank texts, "ч:" + the number,
// "т:" + the folded text otherwise.
QString groupKey(const Value &v);
// Whether the tree holds a РЕД anywhere.
bool holdsRowRef(const NodePtr &node);

// The keys of one ПО row's table rows, shared by all its groups. Rows of
// the two tables are kept by their position, any other row by address.
struct GroupKeys
{
    struct Known
    {
        bool seen = false;
        QString key;
        int group = 0; // 0: in no group
    };
    explicit GroupKeys(const Tables *tables);
    // The entry of the row, made unseen when new.
    Known &of(const Row *row);

    const Tables *tables = nullptr;
    QList<Known> markups;
    QList<Known> rebar;
    QHash<const Row *, Known> other;
    QHash<QString, int> groups; // key → group number, from 1
};

// Whether a table row falls into group k of a ПО row: its key, from the
// cache or by evaluating the ПО node on it (a failure counts as nothing).
std::function<bool(const Row &)> groupMember(int k, const std::shared_ptr<GroupKeys> &keys, EvalContext *context,
                                              const NodePtr &group);

} // namespace kol::ks
