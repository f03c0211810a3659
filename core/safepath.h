#pragma once
#include <QString>

// Names from outside (document ids, input names, chat ids …) become parts of
// paths only through these checks: no absolute paths, no "." or ".." parts,
// no hidden parts, no back-slashes or control characters, at most
// maxSeparators "/" separators (-1: any number), and the joined path must stay
// inside its base folder.
namespace safepath {

bool isSafeRelative(const QString &rel, int maxSeparators = -1);

// base + "/" + rel after the checks; an empty text (and *error set) when rel is unsafe.
QString join(const QString &base, const QString &rel, QString *error = nullptr,
             int maxSeparators = -1);

// True when path (cleaned) lies inside base (cleaned), not equal to it.
bool isInside(const QString &base, const QString &path);

} // namespace safepath
