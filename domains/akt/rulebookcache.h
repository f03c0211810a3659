#pragma once
#include "domains/akt/rulebooks.h"

#include <QHash>
#include <QMutex>

// The caches of the rule books, shared by the books and their search. Each
// entry is filled once under the mutex and not changed afterwards; only a new
// root drops them all.
namespace pipsmr::detail {

// A book's units as the search sees them, with the folded text of each (its
// lines joined by blanks), in the order of units(book).
struct FoldedUnits
{
    QList<Unit> units;
    QList<QString> texts;
};

struct Store
{
    QMutex booksMutex; // held while the list of books is built
    QMutex mutex;      // guards everything below
    QString root;
    bool booksBuilt = false;
    QList<Book> books;
    QHash<QString, QString> texts;           // path → text
    QHash<QString, QList<Section>> sections; // code → sections
    QHash<QString, FoldedUnits> folded;      // code → units and their folded texts
};

Store &store();

// A file of the books' folder (the resources or the root set for tests).
QString resourcePath(const QString &name);

} // namespace pipsmr::detail
