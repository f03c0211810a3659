#pragma once
#include <QString>

// Names from outside (document ids, input names, chat ids …) become parts of
// paths only through these checks: no absolute paths, no "." or ".." parts,
// no hidden parts, no back-slashes or control characters, at most
// maxSeparators "/" separators (-1: any number), and the joined path must stay
// inside its base folder, also with the symbolic links on disk resolved.
namespace safepath {

bool isSafeRelative(const QString &rel, int maxSeparators = -1);

// base + "/" + rel after the checks; an empty text (and *error set) when rel
// is unsafe or leads out of base through a link.
QString join(const QString &base, const QString &rel, QString *error = nullptr,
             int maxSeparators = -1);

// True when path (cleaned) lies inside base (cleaned), not equal to it.
bool isInside(const QString &base, const QString &path);

// The path as the file system resolves it: its deepest part that is on disk
// (a link counts, a broken one too) with every link resolved, followed by the
// parts below it as written. Empty when that part cannot be resolved (a
// broken link, a loop of links).
QString resolved(const QString &path);

// The cleaned path when it is base or lies inside base, both as written and
// with the links on disk resolved. The links are resolved from root down:
// root itself may be reached through links, the folders from root to base
// and below may not lead elsewhere. Otherwise an empty text and a Bulgarian
// sentence in *error. A path with no link below root is answered without
// resolving anything (one look at each of its parts); nothing is kept from
// one call to the next, so a root replaced by a link is seen at once.
QString checked(const QString &root, const QString &base, const QString &path,
                QString *error = nullptr);
inline QString checked(const QString &base, const QString &path, QString *error = nullptr)
{
    return checked(base, base, path, error);
}

} // namespace safepath
