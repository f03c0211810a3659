/*
 * Fetches the signed update manifest, decides whether it offers a newer version, and downloads the
 * installer into a private folder. A check makes two GETs in turn, manifest then signature, and
 * parses the manifest only after the signature verifies. A download passes its bytes through
 * take() into both file and digest, and finishDownload() deletes the file unless transfer, status
 * and hash were all right. Both kinds of transfer share m_reply, so a new one begins with
 * cancel(), and the installer's handlers compare their reply with m_reply to notice that they were
 * dropped.
 */
#include "services/updateservice.h"

#include "core/safepath.h"
#include "services/log.h"
#include "services/serverssl.h"
#include "services/sha256.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace Update {

namespace {

const QString kNotPublished = QStringLiteral("Още няма публикувана версия");
const QString kUnreadable = QStringLiteral("Неразбираем манифест на сървъра");
const QString kBadSignature
    = QStringLiteral("Подписът на манифеста не е валиден — обновлението не се предлага.");
const QString kDownloadFailed = QStringLiteral(
    "Изтеглянето не успя. Проверете връзката с интернет и опитайте отново по-късно.");
const QString kCorrupt = QStringLiteral(
    "Изтегленият файл е повреден и няма да бъде инсталиран. Опитайте отново по-късно.");

// The folder with its parents, the folder itself private to the user. False
// when it is not a folder of this user's (a link, someone else's).
bool makePrivateFolder(const QString &folder)
{
    // Without its trailing slash the path has the right parent ("/a/b/" gives "/a"), and lstat()
    // below looks at a link itself instead of following it.
    const QString path = QDir::cleanPath(folder);
    QDir().mkpath(QFileInfo(path).path());
    const QByteArray native = QFile::encodeName(path);
    // An existing entry is accepted for now, because the lstat() check decides whether it will do.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    // A folder that was there before may be open to others: 0755 & 0077 leaves 0055, so it is
    // narrowed to 0700, and a failed chmod refuses it.
    if ((st.st_mode & 0077) != 0)
        return ::chmod(native.constData(), 0700) == 0;
    return true;
}

// The installer's file name: the last segment of the address's decoded path.
QString installerName(const QUrl &url)
{
    // Decoding comes before the split, so an encoded slash separates too: a path ending in
    // "x%2Fsetup.run" gives "setup.run".
    const QString name = url.path(QUrl::FullyDecoded).section(QLatin1Char('/'), -1);
    return safepath::isSafeRelative(name, 0) ? name : QStringLiteral("ZMOffice-update");
}

} // namespace

QString noConnectionText()
{
    return QStringLiteral("Няма връзка със сървъра за обновления");
}

QString writeErrorText(const QString &path)
{
    return QStringLiteral("Файлът не може да се запише: ") + path;
}

ServiceConfig ServiceConfig::system()
{
    ServiceConfig config;
    config.keys = builtInKeys();
    const QString base = qEnvironmentVariable("ZMO_UPDATE_BASE");
    if (base.isEmpty())
        return config;
    const QUrl url(base, QUrl::StrictMode);
    if (!ServerSsl::allowed(url)) {
        qCWarning(lcServices, "ZMO_UPDATE_BASE is ignored: only https:// or http:// on a loopback host is allowed");
        return config;
    }
    config.base = url;
    // The extra key is read only for an http base that passed allowed(); with an https base or the
    // maker's own the variable has no effect.
    if (url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0
        && qEnvironmentVariableIsSet("ZMO_UPDATE_TEST_KEY")) {
        const QByteArray key = keyFromHex(qgetenv("ZMO_UPDATE_TEST_KEY"));
        if (key.isEmpty())
            qCWarning(lcServices, "ZMO_UPDATE_TEST_KEY is ignored: not 64 hexadecimal digits");
        else
            config.keys.append(key);
    }
    return config;
}

Service::Service(ServiceConfig config, QNetworkAccessManager *network, QObject *parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_network(network ? network : new QNetworkAccessManager(this))
{
    qRegisterMetaType<Update::Info>();
}

Service::~Service()
{
    // cancel() aborts the reply, and a check's finished handler would then emit checked() from
    // within the destructor; blocked signals keep that from listeners.
    const QSignalBlocker quiet(this);
    cancel();
}

void Service::fetchSmall(const QUrl &url, std::function<void(int status, bool failed, const QByteArray &body, bool tooLong)> done)
{
    QNetworkReply *reply = ServerSsl::get(*m_network, url, m_config.manifestTimeoutMs);
    if (!reply) {
        done(0, true, {}, false);
        return;
    }
    m_reply = reply;
    auto body = std::make_shared<BoundedBody>(kManifestLimit);
    connect(reply, &QNetworkReply::readyRead, this, [reply, body] { body->take(reply); });
    connect(reply, &QNetworkReply::finished, this, [this, reply, body, done] {
        reply->deleteLater();
        if (m_reply == reply)
            m_reply = nullptr;
        // Collects what arrived after the last readyRead, before done() sees the body.
        if (!body->tooLong() && reply->error() == QNetworkReply::NoError)
            body->take(reply);
        done(ServerSsl::status(reply), reply->error() != QNetworkReply::NoError, body->bytes(),
             body->tooLong());
    });
}

void Service::check(const QString &currentVersion)
{
    cancel();
    m_manifestUrl = manifestUrl(m_config.base);
    fetchSmall(m_manifestUrl, [this, currentVersion](int status, bool failed, const QByteArray &manifest, bool tooLong) {
        // Size is judged before failure, so an oversized manifest is called unreadable even when
        // its reply also ended in an error.
        if (tooLong) {
            emit checked(false, {}, kUnreadable);
            return;
        }
        if (failed || status != 200) {
            emit checked(false, {}, status == 404 ? kNotPublished : noConnectionText());
            return;
        }
        // The manifest counts only with a valid signature over its exact
        // bytes, by one of the keys the program knows.
        fetchSmall(signatureUrl(m_manifestUrl),
            [this, currentVersion, manifest](int status, bool failed, const QByteArray &signature, bool tooLong) {
                // A 404 is left to the next test: a manifest without a signature is refused as
                // badly signed, whereas a 500 or a broken transfer reads as no connection.
                if (!tooLong && (failed || status != 200) && status != 404) {
                    emit checked(false, {}, noConnectionText());
                    return;
                }
                if (tooLong || status == 404 || !verifySignature(manifest, signature, m_config.keys)) {
                    qCWarning(lcServices, "The update manifest's signature is missing or not valid");
                    emit checked(false, {}, kBadSignature);
                    return;
                }
                const Info info = parseManifest(manifest, m_manifestUrl);
                if (!info.isUsable()) {
                    emit checked(false, {}, kUnreadable);
                    return;
                }
                // An offer that is not newer still passes its info along, with hasUpdate false and
                // an empty error, which tells it from a failure.
                emit checked(isNewer(info.version, currentVersion), info, QString());
            });
    });
}

void Service::download(const Info &info, const QString &folder)
{
    cancel();
    m_offer = info;
    const bool folderOk = makePrivateFolder(folder);
    m_target = QDir::cleanPath(folder) + QLatin1Char('/') + installerName(info.url);
    // A leftover of the same name has to go first, since O_EXCL refuses an existing entry.
    QFile::remove(m_target);
    // Made afresh and never through a link, readable by the user alone.
    int fd = -1;
    if (folderOk)
        fd = ::open(QFile::encodeName(m_target).constData(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        m_file = std::make_unique<QFile>();
        // Unbuffered, so that write() in take() reports a full disk at once. The QFile takes over
        // fd only when open() succeeds, hence the explicit close on failure.
        if (!m_file->open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            m_file.reset();
            QFile::remove(m_target);
        }
    }
    if (!m_file) {
        finishDownload(false, writeErrorText(m_target));
        return;
    }
    m_digest = std::make_unique<Sha256>();
    m_written = 0;
    QNetworkReply *reply = ServerSsl::get(*m_network, info.url, m_config.installerTimeoutMs);
    if (!reply) {
        finishDownload(false, kDownloadFailed);
        return;
    }
    m_reply = reply;
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (m_reply == reply)
            (void)take(reply, reply->readAll());
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64 total) {
        if (m_reply == reply)
            emit progress(received, total);
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onInstallerFinished(reply); });
}

void Service::onInstallerFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    if (m_reply != reply)
        return; // cancelled, or ended already
    m_reply = nullptr;
    // The last bytes are taken before the status is looked at, so an error page can land in the
    // file too; the test below then has it deleted.
    if (!take(reply, reply->readAll()))
        return;
    if (reply->error() != QNetworkReply::NoError || ServerSsl::status(reply) != 200) {
        qCWarning(lcServices, "The installer's download failed: status %d, %s", ServerSsl::status(reply),
                  qUtf8Printable(reply->errorString()));
        finishDownload(false, kDownloadFailed);
        return;
    }
    const bool same = m_digest->hex() == m_offer.sha256.toLatin1();
    finishDownload(same, same ? QString() : kCorrupt);
}

bool Service::take(QNetworkReply *reply, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return true;
    QString error;
    // Tested before writing, so the file stays within the limit; exactly 2147483648 bytes still
    // pass.
    if (m_written + bytes.size() > kInstallerLimit)
        error = kDownloadFailed;
    else if (m_file->write(bytes) != bytes.size())
        error = writeErrorText(m_target); // a short write would leave a truncated installer
    if (error.isEmpty()) {
        m_digest->add(bytes);
        m_written += bytes.size();
        return true;
    }
    if (m_reply == reply) {
        // Cleared before abort(), which emits finished at once: onInstallerFinished() then returns
        // early and does not end the download a second time.
        m_reply = nullptr;
        reply->abort();
    }
    finishDownload(false, error);
    return false;
}

void Service::finishDownload(bool ok, const QString &error)
{
    if (m_file) {
        m_file->close();
        if (!ok)
            QFile::remove(m_target);
        m_file.reset();
    }
    // File and digest are released before the signal, so a slot may open the installer or start
    // another download straight away.
    m_digest.reset();
    emit downloaded(ok, ok ? m_target : QString(), error);
}

void Service::cancel()
{
    if (QNetworkReply *reply = m_reply) {
        // With m_reply null the installer's handlers ignore what abort() sets off, so a cancelled
        // download emits no downloaded(); a check's handler has no such guard and reports its
        // failure.
        m_reply = nullptr;
        reply->abort();
        reply->deleteLater();
    }
    // m_file exists only while a download runs, so a finished installer is left in place.
    if (m_file) {
        m_file->close();
        QFile::remove(m_target);
        m_file.reset();
    }
    m_digest.reset();
}

} // namespace Update
