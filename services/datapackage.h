#pragma once
// The reference data package ("obrazci"): where it lies, what is installed,
// what leftover downloads lie beside it, and the installer that the settings
// drive. The package folder is "obrazci" in the application's local data
// folder; downloads are "obrazci-<version>.zip" (".part" while incomplete).
#include <QFileInfo>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

namespace DataPackage {

struct Offer
{
    QString version;
    QString sha256;     // 64 hexadecimal characters when complete
    qint64 size = 0;    // bytes
    QString notes;
    QUrl url;

    // A version, a SHA-256 of 64 characters and a valid address.
    bool isComplete() const;
};

// The result of hashing a file.
struct FileHash
{
    QString sha256; // lower-case hexadecimal; empty unless the hash succeeded
    QString error;  // why the file could not be read; empty on success
    bool missing = false; // the file does not exist
    qint64 size = 0;      // the size when opened; 0 when not opened
};

// The application's local data folder as a clean path.
QString root();
// The package folder "obrazci" under root.
QString baseDir(const QString &root);
// The package folder holds the directory "rabotna-programa-3/reference".
bool isInstalled(const QString &root);
// The first line, trimmed, of "obrazci.version" in root when the package is
// installed; empty otherwise.
QString installedVersion(const QString &root);
// No package installed, or leftover downloads lie in root.
bool needsOffer(const QString &root);
// The largest leftover download (only that version's, when given); 0 when none.
qint64 unfinishedSize(const QString &root, const QString &version);
// 0: nothing to do (incomplete offer, or the installed version); 2: install
// now (asked, or a leftover download lies in root); 1: offer it to the user.
int offerAction(const QString &root, const Offer &offer, bool asked);
// Deletes the leftover downloads except keepVersion's (all for an empty one).
void removeOtherDownloads(const QString &root, const QString &keepVersion);
// "download.log" in root.
QString logPath(const QString &root);
// The SHA-256 of a file read in 4 MiB blocks.
FileHash hashFile(const QString &path);

// The archive of a version in root: "obrazci-<version>.zip" with every
// character outside [0-9A-Za-z._-] of the version replaced by "_".
QString archivePath(const QString &root, const QString &version);
// "obrazci.version" in root.
QString versionFilePath(const QString &root);
// The regular files of root named "obrazci-*.zip" or "obrazci-*.zip.part".
QFileInfoList packageDownloads(const QString &root);

// Downloads, checks and unpacks an offer into the package folder. Its phase
// is "download", "verify" or "extract" while it works and empty when idle.
class Installer : public QObject
{
    Q_OBJECT
public:
    explicit Installer(QObject *parent);

    QString dataRoot() const { return m_root; }
    QString phase() const { return m_phase; }
    // Downloading a second time after the first download failed its check.
    bool isRetryingDownload() const { return m_retrying; }
    // The last failure came from a refused or expired download address.
    bool addressRefused() const { return m_addressRefused; }

    // Starts installing a complete offer when idle.
    virtual void install(const Offer &offer);
    // Stops the work; a partial download is kept.
    virtual void cancel();

Q_SIGNALS:
    void phaseChanged(const QString &phase);
    void progress(qint64 done, qint64 total);
    void notice(const QString &text);
    void finished(bool ok, const QString &message);

protected:
    void setPhase(const QString &phase);
    void setRetrying(bool on) { m_retrying = on; }
    void setAddressRefused(bool on) { m_addressRefused = on; }

private:
    QString m_root;
    QString m_phase;
    bool m_retrying = false;
    bool m_addressRefused = false;
};

} // namespace DataPackage
