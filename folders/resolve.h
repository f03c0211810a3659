#pragma once
#include "folders/registry.h"

#include <QList>
#include <QString>

// The agent names an entry of an attached folder by a folder path: the
// folder's name, then subfolders and the entry's name, joined by "/". These
// functions turn such a path into an absolute path on disk and refuse every
// path that would leave the folder (through "..", a link, a hidden name or
// into the program's data folder). Failures are one Bulgarian sentence for
// the model in *error.
namespace folders {

// The absolute path of an existing entry; empty with *error set on failure.
[[nodiscard]] QString resolve(const QList<Folder> &folders, const QString &folderPath,
                              QString *error);

// The absolute path at which a new file is to be written. *exists (when
// given) tells whether a file stands there already; *missing (when given)
// receives the subfolders, top down, that must be made first. Empty with
// *error set on failure.
[[nodiscard]] QString resolveNew(const QList<Folder> &folders, const QString &folderPath,
                                 QString *error, bool *exists = nullptr,
                                 QList<QString> *missing = nullptr);

// The entry of dir named name: the exact path when it exists, else the
// first listed entry whose name matches ignoring case and Unicode
// composition (hidden entries are never matched); empty when none.
QString childPath(const QString &dir, const QString &name);

} // namespace folders
