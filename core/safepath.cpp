#include "core/safepath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>

#include <sys/stat.h>

namespace safepath {

namespace {

// Whether path (cleaned, inside root) is inside root on disk without
// resolving anything: root leads to a folder (through links or not) and no
// part of path below root is a link, each part looked at as it stands now
// (lstat), down to the first one that is not on disk. False where a part is
// a link or cannot be looked at: the full resolution decides those. Nothing
// is kept between calls, so a root replaced meanwhile, by a link elsewhere
// too, is seen at the next call.
bool plainBelowRoot(const QString &root, const QString &path)
{
    const QByteArray r = QFile::encodeName(root);
    QByteArray p = QFile::encodeName(path);
    struct stat st;
    // Asked only where the path does not reach it: a part found below root
    // tells that root leads to a folder.
    const auto rootIsFolder = [&r, &st] {
        return ::stat(r.constData(), &st) == 0 && S_ISDIR(st.st_mode);
    };
    bool reached = false; // a part below root was found
    for (qsizetype end = r.size() + 1; end <= p.size(); ++end) {
        if (end < p.size() && p.at(end) != '/')
            continue;
        // The part ending at end: the path cut there for the call.
        const bool whole = end == p.size();
        if (!whole)
            p[end] = '\0';
        const int rc = ::lstat(p.constData(), &st);
        const int code = errno;
        if (!whole)
            p[end] = '/';
        if (rc != 0) // the rest is not on disk
            return (code == ENOENT || code == ENOTDIR) && (reached || rootIsFolder());
        if (S_ISLNK(st.st_mode))
            return false;
        reached = true;
    }
    return reached || rootIsFolder();
}

} // namespace

bool isSafeRelative(const QString &rel, int maxSeparators)
{
    if (rel.isEmpty() || rel.startsWith(QLatin1Char('/')) || rel.contains(QLatin1Char('\\')))
        return false;
    if (rel.size() >= 2 && rel.at(1) == QLatin1Char(':'))
        return false; // a drive letter
    for (const QChar c : rel) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    const QStringList parts = rel.split(QLatin1Char('/'));
    if (maxSeparators >= 0 && parts.size() - 1 > maxSeparators)
        return false;
    for (const QString &p : parts) {
        if (p.isEmpty() || p.startsWith(QLatin1Char('.')) || p.trimmed().isEmpty())
            return false;
    }
    return true;
}

bool isInside(const QString &base, const QString &path)
{
    const QString b = QDir::cleanPath(base);
    const QString p = QDir::cleanPath(path);
    return p.size() > b.size() && p.startsWith(b) && p.at(b.size()) == QLatin1Char('/');
}

QString join(const QString &base, const QString &rel, QString *error, int maxSeparators)
{
    const QString joined = isSafeRelative(rel, maxSeparators)
                               ? QDir::cleanPath(base + QLatin1Char('/') + rel)
                               : QString();
    if (joined.isEmpty() || !isInside(base, joined)) {
        if (error)
            *error = QStringLiteral("Недопустимо име „%1“.").arg(rel);
        return QString();
    }
    return checked(base, joined, error);
}

QString resolved(const QString &path)
{
    QString head = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList below; // the parts not on disk, deepest last
    for (;;) {
        const QFileInfo fi(head);
        // A broken link is on disk too: what is written through it lands
        // where it points.
        if (fi.exists() || fi.isSymLink()) {
            const QString real = fi.canonicalFilePath();
            if (real.isEmpty())
                return QString();
            below.prepend(real);
            return QDir::cleanPath(below.join(QLatin1Char('/')));
        }
        const QString parent = fi.path();
        if (parent == head)
            return QString();
        below.prepend(fi.fileName());
        head = parent;
    }
}

QString checked(const QString &root, const QString &base, const QString &path, QString *error)
{
    const QString r = QDir::cleanPath(root);
    const QString b = QDir::cleanPath(base);
    const QString p = QDir::cleanPath(path);
    const auto within = [](const QString &outer, const QString &inner) {
        return inner == outer || isInside(outer, inner);
    };
    if (!within(r, b) || !within(b, p)) {
        if (error)
            *error = QStringLiteral("Недопустим път „%1“.").arg(p);
        return QString();
    }
    // The usual case, answered without resolving: nothing below root is a link.
    if (plainBelowRoot(r, p))
        return p;
    // The place base must have on disk: root resolved, the rest as written.
    const QString realRoot = resolved(r);
    const QString anchor = realRoot + b.mid(r.size());
    const QString real = resolved(p);
    if (realRoot.isEmpty() || real.isEmpty() || !within(anchor, real)) {
        if (error)
            *error = QStringLiteral("„%1“ сочи извън папката с данни (символна връзка) — такива "
                                    "връзки не се следват.")
                         .arg(p == b ? QFileInfo(p).fileName() : p.mid(b.size() + 1));
        return QString();
    }
    return p;
}

} // namespace safepath
