#include "services/datapackage.h"
#include "services/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

namespace DataPackage {
namespace {

// The leftover downloads in root: "obrazci-*.zip" and "obrazci-*.zip.part".
QFileInfoList leftovers(const QString &root)
{
    return QDir(root).entryInfoList({QStringLiteral("obrazci-*.zip"),
                                     QStringLiteral("obrazci-*.zip.part")},
                                    QDir::Files | QDir::Hidden);
}

bool isDownloadOf(const QFileInfo &file, const QString &version)
{
    const QString zip = QStringLiteral("obrazci-") + version + QStringLiteral(".zip");
    return file.fileName() == zip || file.fileName() == zip + QStringLiteral(".part");
}

} // namespace

bool Offer::isComplete() const
{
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

QString installedVersion(const QString &root)
{
    QFile f(baseDir(root) + QStringLiteral("/obrazci.version"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readLine(4096)).trimmed();
}

bool needsOffer(const QString &root)
{
    const bool installed =
        QFileInfo(baseDir(root) + QStringLiteral("/rabotna-programa-3/reference")).isDir();
    return !installed || !leftovers(root).isEmpty();
}

qint64 unfinishedSize(const QString &root, const QString &version)
{
    qint64 largest = 0;
    for (const QFileInfo &f : leftovers(root)) {
        if (version.isEmpty() || isDownloadOf(f, version))
            largest = qMax(largest, f.size());
    }
    return largest;
}

int offerAction(const QString &root, const Offer &offer, bool asked)
{
    if (!offer.isComplete() || offer.version == installedVersion(root))
        return 0;
    if (asked)
        return 2;
    return leftovers(root).isEmpty() ? 1 : 2;
}

void removeOtherDownloads(const QString &root, const QString &keepVersion)
{
    for (const QFileInfo &f : leftovers(root)) {
        if (!keepVersion.isEmpty() && isDownloadOf(f, keepVersion))
            continue;
        if (!QFile::remove(f.filePath()))
            qCWarning(lcServices, "Cannot remove %s", qUtf8Printable(f.filePath()));
    }
}

QString logPath(const QString &root)
{
    return QDir::cleanPath(root + QStringLiteral("/download.log"));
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
    setPhase(QString());
}

void Installer::setPhase(const QString &phase)
{
    if (phase == m_phase)
        return;
    m_phase = phase;
    emit phaseChanged(phase);
}

} // namespace DataPackage
