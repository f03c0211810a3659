/*
 * Derives the state of the data package from the files on disk each time it is asked, with nothing
 * cached. The functions take the root folder as an argument and build on each other: offerAction
 * compares installedVersion with the offer and then looks for leftovers through unfinishedSize,
 * which filters packageDownloads. Installer holds the root it found at construction and the
 * current phase.
 */
#include "services/datapackage.h"
#include "services/sha256.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

namespace DataPackage {
namespace {

// Replacing works in place, hence the copy of version. "2/1 b" gives "obrazci-2_1_b.zip", so a
// version cannot add a folder level to the path. Different versions can share a name: "2/1" and
// "2_1" do.
QString archiveName(const QString &version)
{
    static const QRegularExpression outside(QStringLiteral("[^0-9A-Za-z._-]"));
    return QStringLiteral("obrazci-%1.zip").arg(QString(version).replace(outside, QStringLiteral("_")));
}

bool isDownloadOf(const QFileInfo &file, const QString &version)
{
    const QString zip = archiveName(version);
    return file.fileName() == zip || file.fileName() == zip + QStringLiteral(".part");
}

} // namespace

bool Offer::isComplete() const
{
    // Accepts either letter case. The size and the notes play no part in completeness.
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    return !version.isEmpty() && hex.match(sha256).hasMatch() && url.isValid()
        && !url.isEmpty();
}

QString root()
{
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
}

QString baseDir(const QString &root)
{
    return QDir::cleanPath(root + QStringLiteral("/obrazci"));
}

QString archivePath(const QString &root, const QString &version)
{
    return QDir::cleanPath(root + QLatin1Char('/') + archiveName(version));
}

QString versionFilePath(const QString &root)
{
    return QDir::cleanPath(root + QStringLiteral("/obrazci.version"));
}

QFileInfoList packageDownloads(const QString &root)
{
    // The hyphen in the patterns keeps "obrazci.version" out of the list, and QDir::Files keeps
    // out the package folder.
    return QDir(root).entryInfoList({QStringLiteral("obrazci-*.zip"),
                                     QStringLiteral("obrazci-*.zip.part")},
                                    QDir::Files | QDir::Hidden);
}

bool isInstalled(const QString &root)
{
    return QFileInfo(baseDir(root) + QStringLiteral("/rabotna-programa-3/reference")).isDir();
}

QString installedVersion(const QString &root)
{
    if (!isInstalled(root))
        return {};
    QFile f(versionFilePath(root));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The read is capped at 4096 bytes, however long the line is. A package without a readable
    // version file counts as installed but has an empty version.
    return QString::fromUtf8(f.readLine(4096)).trimmed();
}

bool needsOffer(const QString &root)
{
    return !isInstalled(root) || !packageDownloads(root).isEmpty();
}

qint64 unfinishedSize(const QString &root, const QString &version)
{
    qint64 largest = 0;
    for (const QFileInfo &f : packageDownloads(root)) {
        // An empty version accepts every leftover, finished archives as well as ".part" files.
        if (version.isEmpty() || isDownloadOf(f, version))
            largest = qMax(largest, f.size());
    }
    return largest;
}

int offerAction(const QString &root, const Offer &offer, bool asked)
{
    if (!offer.isComplete())
        return 0;
    // An installed package of unknown version never counts as the same, because a complete offer
    // has a non-empty version.
    const bool same = offer.version == installedVersion(root);
    if (asked || same)
        return same ? 0 : 2;
    // Any version's leftover counts, but only if it holds at least one byte. With "1" installed
    // and "2" offered unasked, a 500-byte ".part" gives 2, and no leftover or an empty one gives
    // 1.
    return unfinishedSize(root, QString()) >= 1 ? 2 : 1;
}

void removeOtherDownloads(const QString &root, const QString &keepVersion)
{
    // The list is read in full before the loop starts, so deleting files does not disturb the
    // iteration.
    for (const QFileInfo &f : packageDownloads(root)) {
        if (!keepVersion.isEmpty() && isDownloadOf(f, keepVersion))
            continue;
        QFile::remove(f.absoluteFilePath());
    }
}

QString logPath(const QString &root)
{
    return QDir::cleanPath(root + QStringLiteral("/download.log"));
}

FileHash hashFile(const QString &path)
{
    FileHash result;
    QFile f(path);
    if (!f.exists()) {
        result.missing = true;
        return result;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        result.error = f.errorString();
        return result;
    }
    result.size = f.size();
    Sha256 hash;
    QByteArray block(4 * 1024 * 1024, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const qint64 n = f.read(block.data(), block.size());
        if (n < 0) {
            result.error = f.errorString();
            return result;
        }
        if (n == 0)
            break;
        hash.add(block.constData(), n);
        total += n;
    }
    // Catches a file that grew or shrank while it was being read. The digest is filled in only
    // after this check, so every failure leaves sha256 empty.
    if (total != result.size) {
        result.error = QStringLiteral("прочетени са %1 от %2 байта").arg(total).arg(result.size);
        return result;
    }
    result.sha256 = QString::fromLatin1(hash.hex());
    return result;
}

Installer::Installer(QObject *parent)
    : QObject(parent)
    , m_root(DataPackage::root())
{
}

void Installer::install(const Offer &offer)
{
    if (!m_phase.isEmpty() || !offer.isComplete())
        return;
    // The download itself is not part of this build: the front hears so.
    QTimer::singleShot(0, this, [this] {
        emit finished(false, QStringLiteral("Инсталирането на базата още не е налично в програмата."));
    });
}

void Installer::cancel()
{
    // Emits phaseChanged only if a phase was set; when idle this does nothing.
    setPhase(QString());
}

void Installer::setPhase(const QString &phase)
{
    if (phase == m_phase)
        return;
    // Stored before the signal goes out, so a slot that calls phase() sees the new value.
    m_phase = phase;
    emit phaseChanged(phase);
}

} // namespace DataPackage
