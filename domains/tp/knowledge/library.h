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

// The order parameter that names the source: "Източник на ТП".
QString parametar();
// "шаблоните на програмата", "папката" or "смесено"; any other value reads as
// the first.
QString iztochnikIme(Iztochnik source);

// Recognises a source named in free text ("папката", "шаблоните", "смесено" …).
// True and *out set when one is named; false and *out untouched otherwise.
bool nameriIztochnik(const QString &value, Iztochnik *out);

// The source an order chose; Shabloni without a store, for an order the
// store does not know, and without a recognised "Източник на ТП".
Iztochnik iztochnikNa(const OrderStore *store, const QString &orderId);

// The proposal library built from the attached folders: "tp-biblioteka" in
// the application's data folder (or in the given data folder).
QString root();
QString rootIn(const QString &dataFolder);

// The index of the proposal library built from the attached folders:
// "tp-biblioteka.sqlite" in the application's data folder (or in the given
// data folder).
QString indexFile();
QString indexFileIn(const QString &dataFolder);

// The name of an attached folder's subfolder in the proposal library: its id
// when that is 1–40 Latin letters, digits, "_" and "-", otherwise the first 12
// hex digits of the MD5 of the id.
QString klyuchNaPapka(const QString &folderId);

// The library scope of an order: its "Източник на ТП" decides whether the
// program's own library and the proposal library may be read; the roots are
// those of the given attached folders.
base::Scope obhvat(const OrderStore *store, const QString &orderId,
                   const QList<folders::Folder> &folders);
base::Scope obhvat(const OrderStore &store, const QString &orderId,
                   const QList<folders::Folder> &folders);

// The folders variants are selected from under a scope: the library folders
// of its folder keys that exist (when the library may be read), then the
// content folders of the technical-solutions root (when it may be read).
QStringList baziZaIzbor(const QString &baseRoot, const QString &libraryRoot, const base::Scope &scope);

// The scope provider over a store and the folder registry (both outlive it):
// obhvat of the order with the folders the registry gives the order.
base::ScopeProvider scopeProvider(const OrderStore *store, const folders::Registry *registry);

} // namespace tp::biblioteka
