#pragma once
#include <QFileInfo>
#include <QList>
#include <QString>
#include <functional>

// Small helpers that every reader of the attached folders shares, so that all
// of them walk the folders in the same order, skip the same entries, show
// sizes in the same words and cut long texts into the same parts.
namespace folders {

// A symbolic link (or a junction): never followed below an attached folder.
bool isLink(const QFileInfo &entry);

// A name that begins with "." or "~$" (an Office lock file): never shown,
// walked or resolved.
bool hiddenName(const QString &name);

// Visits every file below root, depth first: each folder's own files in name
// order (ignoring case), then each subfolder in the same order. Links, hidden
// names, special files and the program's own data folder are skipped; a
// folder met a second time (a bind mount of a folder above it) is not walked
// again. Returns false when the visitor stopped the walk by returning false.
bool walkFiles(const QString &root, const std::function<bool(const QFileInfo &)> &visitor);

// "%1 KB" below 1 MiB (at least 1), else "%1 MB" with one decimal.
QString sizeText(qint64 bytes);

// Cuts a long text into parts of about 12000 characters, at a line feed when
// one lies more than 6000 characters into the part.
QList<QString> textParts(const QString &text);

} // namespace folders
