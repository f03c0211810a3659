/*
 * Walks a folder tree and provides the shared wording of sizes and the cutting of long texts. The
 * walk keeps its own stack instead of recursing, and remembers the device and inode of each folder
 * entered, so a tree that contains itself through a mount still ends. Nothing is kept between
 * calls.
 */
#include "folders/files.h"

#include "core/safepath.h"
#include "folders/datafence.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <algorithm>
#include <sys/stat.h>

namespace folders {

namespace {

constexpr int kPartSize = 12000;
constexpr int kPartMinimum = 6000;

// A folder's identity on disk: the same folder seen through a bind mount
// has the same one.
struct DirId
{
    dev_t dev;
    ino_t ino;
    bool operator==(const DirId &o) const { return dev == o.dev && ino == o.ino; }
};

// QSet needs this, and it must use the same two fields as operator==.
size_t qHash(const DirId &id, size_t seed = 0)
{
    return qHashMulti(seed, quint64(id.dev), quint64(id.ino));
}

bool dirId(const QString &path, DirId *out)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    *out = DirId{st.st_dev, st.st_ino};
    return true;
}

// Whether the walk may enter the folder: not seen before in this walk and
// not the program's data folder. Records it as seen.
bool mayEnter(const QString &path, const DataFence &fence, QSet<DirId> *seen)
{
    DirId id{};
    // A folder that can't be examined is treated as one not to enter.
    if (!dirId(path, &id) || seen->contains(id) || fence.isDataFolder(path))
        return false;
    seen->insert(id);
    return true;
}

} // namespace

bool isLink(const QFileInfo &entry)
{
    return entry.isSymLink() || entry.isJunction();
}

bool hiddenName(const QString &name)
{
    return name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1String("~$"));
}

bool walkFiles(const QString &root, const std::function<bool(const QFileInfo &)> &visitor)
{
    const DataFence fence;
    // The resolved path is tested, so a root reached through a link is judged by where it really
    // lies.
    if (fence.holds(safepath::resolved(root)))
        return true; // an attached folder inside the data folder shows nothing
    QSet<DirId> seen;
    QStringList stack{root};
    while (!stack.isEmpty()) {
        const QString dir = stack.takeLast();
        // Checked when the folder is taken from the stack, so of two routes to one folder the one
        // walked first counts.
        if (!mayEnter(dir, fence, &seen))
            continue;
        const QFileInfoList list = QDir(dir).entryInfoList(
            QDir::Dirs | QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot,
            QDir::Name | QDir::IgnoreCase);
        QStringList later;
        for (const QFileInfo &fi : list) {
            if (isLink(fi) || hiddenName(fi.fileName()))
                continue;
            // Files are visited at once and subfolders wait, which puts a folder's own files
            // before everything below it.
            if (fi.isDir())
                later.append(fi.filePath());
            else if (!visitor(fi))
                return false;
        }
        // The stack gives back its last item first: a, b, c are pushed as c, b, a, so a and all
        // below it are done before b.
        std::reverse(later.begin(), later.end());
        stack.append(later);
    }
    return true;
}

// Kilobytes are rounded down but never to zero: 500 bytes give 1 KB, 1048575 give 1023 KB and
// 1572864 give 1.5 MB.
QString sizeText(qint64 bytes)
{
    if (bytes < 1048576)
        return QStringLiteral("%1 KB").arg(std::max<qint64>(1, bytes / 1024));
    return QStringLiteral("%1 MB").arg(QString::number(double(bytes) / 1048576.0, 'f', 1));
}

QList<QString> textParts(const QString &text)
{
    QList<QString> parts;
    const qsizetype n = text.size();
    qsizetype s = 0;
    while (s < n) {
        qsizetype e = std::min<qsizetype>(s + kPartSize, n);
        if (e < n) {
            // The search includes position e itself, so a part can have 12001 characters. In a
            // text of 20000 with its last suitable line feed at 11500, the first part takes 11501
            // and the second 8499. The line feed stays with the earlier part, so the parts joined
            // give the text again.
            const qsizetype i = text.lastIndexOf(QLatin1Char('\n'), e);
            if (i > s + kPartMinimum)
                e = i + 1;
        }
        parts.append(text.mid(s, e - s));
        s = e;
    }
    return parts;
}

} // namespace folders
