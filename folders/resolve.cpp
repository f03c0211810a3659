#include "folders/resolve.h"

#include "core/safepath.h"
#include "folders/datafence.h"
#include "folders/files.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace folders {

namespace {

QString nfc(const QString &s)
{
    return s.normalized(QString::NormalizationForm_C);
}

bool sameName(const QString &a, const QString &b)
{
    return nfc(a).compare(nfc(b), Qt::CaseInsensitive) == 0;
}

QString noFoldersMessage()
{
    return QStringLiteral(
        "Няма закачени папки. Потребителят ги закача от „+“ → „Папка“ в полето за задача.");
}

QString notFoundMessage(const QString &folderPath)
{
    return QStringLiteral("В закачените папки няма „%1“ — виж съдържанието с list_folder.")
        .arg(folderPath);
}

// The folder whose name begins the path; the longest name wins, the first
// in list order among equals. Null when none.
const Folder *chooseFolder(const QList<Folder> &folders, const QString &p)
{
    const Folder *best = nullptr;
    for (const Folder &f : folders) {
        const bool match = p.compare(f.name, Qt::CaseInsensitive) == 0
                           || p.startsWith(f.name + QLatin1Char('/'), Qt::CaseInsensitive);
        if (match && (!best || f.name.size() > best->name.size()))
            best = &f;
    }
    return best;
}

QString folderNamesMessage(const QList<Folder> &folders)
{
    QStringList names;
    for (const Folder &f : folders)
        names.append(QStringLiteral("„%1“").arg(f.name));
    return QStringLiteral("Пътят започва с името на закачена папка: %1.")
        .arg(names.join(QStringLiteral(", ")));
}

// Whether the entry at path, reached from the folder by one more piece,
// keeps inside the folder: no link, not out of it once links are resolved,
// not into the program's data folder.
bool staysInside(const QString &canonicalFolder, const QString &path, const DataFence &fence)
{
    if (isLink(QFileInfo(path)))
        return false;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonicalFolder.isEmpty() || canonical.isEmpty())
        return false;
    if (canonical != canonicalFolder) {
        const QString prefix = canonicalFolder.endsWith(QLatin1Char('/'))
                                   ? canonicalFolder
                                   : canonicalFolder + QLatin1Char('/');
        if (!canonical.startsWith(prefix))
            return false;
    }
    return !fence.holds(canonical) && !fence.isDataFolder(path);
}

// Walks the pieces below the folder's path; empty when one fails.
QString walkPieces(const Folder &folder, const QStringList &pieces)
{
    const DataFence fence;
    const QString canonicalFolder = QFileInfo(folder.path).canonicalFilePath();
    if (fence.holds(canonicalFolder) || fence.isDataFolder(folder.path))
        return QString();
    QString current = folder.path;
    for (const QString &piece : pieces) {
        if (piece == QLatin1String(".") || piece == QLatin1String("..") || hiddenName(piece))
            return QString();
        current = childPath(current, piece);
        if (current.isEmpty() || !staysInside(canonicalFolder, current, fence))
            return QString();
    }
    return current;
}

} // namespace

QString childPath(const QString &dir, const QString &name)
{
    const QString candidate = dir + QLatin1Char('/') + name;
    if (QFileInfo::exists(candidate))
        return candidate;
    const QFileInfoList list =
        QDir(dir).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &fi : list) {
        if (sameName(fi.fileName(), name))
            return dir + QLatin1Char('/') + fi.fileName();
    }
    return QString();
}

QString resolve(const QList<Folder> &folders, const QString &folderPath, QString *error)
{
    const QString p = nfc(folderPath).trimmed();
    if (folders.isEmpty()) {
        *error = noFoldersMessage();
        return QString();
    }
    const Folder *folder = chooseFolder(folders, p);
    if (!folder) {
        *error = folderNamesMessage(folders);
        return QString();
    }
    if (!folder->available()) {
        *error = QStringLiteral("Папката „%1“ не е достъпна.").arg(folder->name);
        return QString();
    }
    const QStringList pieces = p.mid(folder->name.size()).split(QLatin1Char('/'),
                                                                 Qt::SkipEmptyParts);
    const QString found = walkPieces(*folder, pieces);
    if (found.isEmpty())
        *error = notFoundMessage(folderPath);
    return found;
}

} // namespace folders

namespace folders {

namespace {

bool validName(const QString &piece)
{
    // The marks that turn the direction of the text would show a name other
    // than the real one (U+202E before "fdp.exe" shows it as "exe.pdf").
    static const QRegularExpression bad(QStringLiteral(
        "[\\\\:*?\"<>|\\x00-\\x1f\\x{061C}\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    return !piece.isEmpty() && piece != QLatin1String(".") && piece != QLatin1String("..")
           && !hiddenName(piece) && !piece.contains(bad) && !piece.endsWith(QLatin1Char('.'))
           && piece.size() <= 150;
}

// The entry of dir of any kind (a broken link too) named name ignoring case
// and composition; false when there is none.
bool entryNamed(const QString &dir, const QString &name, QFileInfo *found = nullptr)
{
    const QFileInfoList list = QDir(dir).entryInfoList(
        QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &fi : list) {
        if (sameName(fi.fileName(), name)) {
            if (found)
                *found = fi;
            return true;
        }
    }
    return false;
}

// The deepest existing folder: the number k of leading pieces that resolve,
// with their path in *dir; 0 (and the reason for the first piece alone in
// *error) when none does.
int deepestExisting(const QList<Folder> &folders, const QStringList &pieces, QString *dir,
                    QString *error)
{
    for (int k = pieces.size() - 1; k >= 1; --k) {
        QString why;
        *dir = resolve(folders, pieces.mid(0, k).join(QLatin1Char('/')), &why);
        if (!dir->isEmpty())
            return k;
        if (k == 1)
            *error = why;
    }
    return 0;
}

// The target in d for the file name when no subfolder is missing.
QString fileIn(const QString &d, const QString &fileName, QString *error, bool *exists)
{
    QFileInfo named;
    const bool link = entryNamed(d, fileName, &named) && isLink(named);
    const QString found = childPath(d, fileName);
    if (link || (!found.isEmpty() && QFileInfo(found).isDir())) {
        *error = QStringLiteral("„%1“ е папка или пряк път — изберете друго име.").arg(fileName);
        return QString();
    }
    if (found.isEmpty())
        return d + QLatin1Char('/') + fileName;
    if (exists)
        *exists = true;
    return found;
}

} // namespace

QString resolveNew(const QList<Folder> &folders, const QString &folderPath, QString *error,
                   bool *exists, QList<QString> *missing)
{
    if (exists)
        *exists = false;
    QStringList pieces = nfc(folderPath).trimmed().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (QString &piece : pieces) {
        piece = piece.trimmed();
        if (!validName(piece)) {
            *error = QStringLiteral("„%1“ не става за име на файл или папка.").arg(piece);
            return QString();
        }
    }
    if (pieces.size() < 2) {
        *error = folders.isEmpty() ? noFoldersMessage()
                                   : QStringLiteral("Пътят е „Име на закачена папка/…/файл“.");
        return QString();
    }
    QString d;
    const int k = deepestExisting(folders, pieces, &d, error);
    if (k == 0)
        return QString();
    if (!QFileInfo(d).isDir()) {
        *error = QStringLiteral("„%1“ е файл, не папка.").arg(pieces.mid(0, k).join(QLatin1Char('/')));
        return QString();
    }
    const QStringList below = pieces.mid(k, pieces.size() - 1 - k);
    // A subfolder to be made must not stand there as a link or as an entry
    // that leads out of the folder.
    if (!below.isEmpty() && entryNamed(d, below.first())) {
        *error = notFoundMessage(pieces.mid(0, k + 1).join(QLatin1Char('/')));
        return QString();
    }
    if (missing)
        *missing = below;
    if (!below.isEmpty())
        return d + QLatin1Char('/') + below.join(QLatin1Char('/')) + QLatin1Char('/')
               + pieces.last();
    return fileIn(d, pieces.last(), error, exists);
}

} // namespace folders
