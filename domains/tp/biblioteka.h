#pragma once
#include "domains/base/scope.h"
#include "folders/registry.h"

#include <QList>
#include <QString>

class OrderStore;

namespace tp::biblioteka {

// Where the ready text of the technical proposal comes from.
enum Iztochnik {
    Shabloni = 0, // the program's templates base only
    Papka = 1,    // the user's own proposals in the attached folders only
    Smeseno = 2,  // both
};

// Recognises a source named in free text ("папката", "шаблоните", "смесено" …).
// True and *out set when one is named; false and *out untouched otherwise.
bool nameriIztochnik(const QString &value, Iztochnik *out);

// The index of the proposal library built from the attached folders:
// "tp-biblioteka.sqlite" in the application's data folder (or in the given
// data folder).
QString indexFile();
QString indexFileIn(const QString &dataFolder);

// The name of an attached folder's subfolder in the proposal library: its id
// when that is 1–40 Latin letters, digits, "_" and "-", otherwise the first 12
// hex digits of the MD5 of the id.
QString rootName(const QString &folderId);

// The library scope of an order: its "Източник на ТП" decides whether the
// program's own library and the proposal library may be read; the roots are
// those of the given attached folders.
base::Scope obhvat(const OrderStore &store, const QString &orderId,
                   const QList<folders::Folder> &folders);

// The scope provider over a store and the folder registry (both outlive it):
// obhvat of the order with the folders the registry gives the order.
base::ScopeProvider scopeProvider(const OrderStore *store, const folders::Registry *registry);

} // namespace tp::biblioteka
