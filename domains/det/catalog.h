#pragma once
// The shared base of building materials and ready-made blocks that drawings
// name by id. It is read once, on first use, from the program's resources
// ":/chertezhi/materials.txt", "blocks.txt" and "starter.txt", and stays
// read-only afterwards, so it may be used from any thread.
#include "domains/det/document.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace det {

// Every catalogue material, in file order.
const QList<Material> &catalog();
// The categories in the order of their first material.
QStringList catalogCategories();
// The ids of the most used materials, in file order.
QStringList starterIds();
const QList<Block> &standardBlocks();
// Exact, case-sensitive id lookups; null when there is none.
const Material *catalogMaterial(const QString &id);
const Block *standardBlock(const QString &id);

// The first `limit` materials, in file order, whose name, id and category hold
// every word of the query (ignoring case) and whose category is `category`
// (ignoring case; empty: any). `total` receives the number of all matches.
QList<Material> searchCatalog(const QString &query, const QString &category, int limit, int *total);

// Completes a drawing from the catalogue: materials named only by id take the
// catalogue's values (keeping their own number and legend text), bands
// without a thickness take their material's, and inserts of a standard block
// the drawing lacks add that block. `applied` and `missing` may be null.
void applyCatalog(Document *doc, QStringList *applied, QStringList *missing);

} // namespace det
