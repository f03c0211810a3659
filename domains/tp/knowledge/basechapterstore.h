#pragma once
#include "domains/tp/assembly/decompose.h"

#include <QJsonObject>
#include <QString>

class OrderStore;

// The order's base: a decomposed earlier proposal stored as the documents
// "tp/osnova-NN", its pictures under "snimki/osnova", the composition report,
// the old text, the old object's names and the manifest "osnova/osnova.json",
// all in the proposal folder.
namespace tp {

// The options of a decomposition whose pictures go to "snimki/osnova" and are
// compared with the library under `root` (none for an empty root).
DecomposeOptions decomposeOptions(const QString &root);

// Replaces the order's base with the decomposition. The new chapters are
// checked first: when there is none with text, or none passes, the old base
// stays and nothing is written. New pictures are numbered after the highest "sNNN" already in
// "snimki/osnova"; old pictures that the proposal's chapters still name stay.
// True when every chapter was written; otherwise *error (when given) names
// the chapters refused.
[[nodiscard]] bool storeBase(OrderStore *store, const QString &orderId, const Decomposition &decomposition,
                             const QString &label, const QString &by, QString *error = nullptr);

// Whether the decomposition holds at least one chapter with text. A
// decomposition without one never replaces the base.
bool hasBaseChapter(const Decomposition &decomposition);

// Whether storeBase would write anything: at least one chapter with text
// passes the base chapter kind's check.
bool anyBaseChapterPasses(const OrderStore *store, const Decomposition &decomposition);

// The manifest of the order's base; empty when there is none or it is damaged.
QJsonObject baseManifest(const OrderStore *store, const QString &orderId);

} // namespace tp
