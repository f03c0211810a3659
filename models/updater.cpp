/*
 * The update runs as a small state machine whose state string decides which calls and answers
 * count. A check leads from "checking" to "available" or back to "idle"; install moves on to
 * "downloading", which lasts through the transfer, the hashing and the hand-over to the desktop.
 * The service does the transfers and answers through signals. Both install and later raise
 * m_attempt, so a hash still being computed for an abandoned attempt is ignored when it arrives.
 */
#include "models/updater.h"

#include "services/sha256.h"
#include "services/updateservice.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QJSEngine>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The installer kinds that the desktop is given on this platform.
bool isPlatformInstaller(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
#if defined(Q_OS_MACOS)
    return suffix == QLatin1String("dmg") || suffix == QLatin1String("pkg");
#else
    return suffix == QLatin1String("deb");
#endif
}

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / 1048576.0, 'f', 1);
}

} // namespace

UpdaterDeps UpdaterDeps::system()
{
    UpdaterDeps d;
    d.service = [](QObject *parent) {
        return new Update::Service(Update::ServiceConfig::system(), nullptr, parent);
    };
    d.openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    d.quit = [] { QCoreApplication::quit(); };
    d.later = [](int ms, QObject *context, std::function<void()> fn) {
        QTimer::singleShot(ms, Qt::CoarseTimer, context, std::move(fn));
    };
    d.installerFolder = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                                        + QStringLiteral("/ZMOffice-update"));
    return d;
}

Updater::Updater(UpdaterDeps deps, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(deps))
{
    m_service = m_deps.service(this);
    Q_ASSERT_X(m_service, "Updater", "no update service");
    connect(m_service, &Update::Service::checked, this, &Updater::onChecked);
    connect(m_service, &Update::Service::progress, this, &Updater::onProgress);
    connect(m_service, &Update::Service::downloaded, this, &Updater::onDownloaded);
    // This first check is not manual, so it reports nothing through checkFinished.
    m_deps.later(8000, this, [this] { check(false); });
}

Updater *Updater::instance()
{
    // Built on the first call and not deleted. The cache path in the defaults depends on the
    // application name, so that must be set before.
    static Updater *updater = new Updater(UpdaterDeps::system());
    return updater;
}

Updater *Updater::create(QQmlEngine *, QJSEngine *)
{
    Updater *updater = instance();
    // Without this the QML engine could take ownership and delete the object that instance() goes
    // on handing out.
    QJSEngine::setObjectOwnership(updater, QJSEngine::CppOwnership);
    return updater;
}

QString Updater::currentVersion()
{
    return QCoreApplication::applicationVersion();
}

void Updater::setState(const QString &state, const QString &message)
{
    m_state = state;
    m_message = message;
    emit changed();
}

void Updater::setProgress(double progress, const QString &text)
{
    m_progress = progress;
    m_progressText = text;
    emit progressChanged();
}

void Updater::dropTransfer()
{
    // Signals that cancel() emits at once are swallowed here; otherwise the slots could take a
    // deliberate stop for a result.
    const QSignalBlocker quiet(m_service);
    m_service->cancel();
}

void Updater::check(bool manual)
{
    if (m_state == QLatin1String("checking") || m_state == QLatin1String("downloading"))
        return;
    // The flag and the state are set before the service is asked, since onChecked reads both and
    // drops an answer that comes outside "checking".
    m_manual = manual;
    setState(QStringLiteral("checking"), QString());
    m_service->check(currentVersion());
}

void Updater::onChecked(bool hasUpdate, const Update::Info &info, const QString &error)
{
    // A check dropped by a download or a postponement reports nothing.
    if (m_state != QLatin1String("checking"))
        return;
    if (hasUpdate) {
        m_offer = info;
        setState(QStringLiteral("available"), QString());
        emit updateAvailable();
        return;
    }
    setState(QStringLiteral("idle"), QString());
    if (m_manual)
        emit checkFinished(error.isEmpty()
                               ? QStringLiteral("Използвате най-новата версия (%1).").arg(currentVersion())
                               : error);
}

void Updater::install()
{
    // Hashing still counts as "downloading", so a second call during it has no effect. From
    // "checking" or "error" the call goes ahead.
    if (!m_offer.isUsable() || m_state == QLatin1String("downloading"))
        return;
    dropTransfer();
    ++m_attempt;
    setProgress(0, QStringLiteral("Свързване…"));
    setState(QStringLiteral("downloading"), QString());
    m_service->download(m_offer, m_deps.installerFolder);
}

void Updater::later()
{
    dropTransfer();
    ++m_attempt;
    if (m_offer.isUsable())
        setState(QStringLiteral("available"), QString());
    else
        setState(QStringLiteral("idle"), QString());
}

void Updater::onProgress(qint64 received, qint64 total)
{
    if (total <= 0) {
        setProgress(0, QStringLiteral("Изтегляне…"));
        return;
    }
    // 5242880 of 20971520 bytes is a share of 0.25 and reads as 25%, 5.0 MB of 20.0 MB. The cast
    // truncates, so 99.9 shows as 99%.
    const double share = double(received) / double(total);
    setProgress(share, QStringLiteral("Изтегляне: %1% (%2 MB от %3 MB)")
                           .arg(qint64(share * 100))
                           .arg(megabytes(received), megabytes(total)));
}

void Updater::onDownloaded(bool ok, const QString &path, const QString &error)
{
    if (m_state != QLatin1String("downloading"))
        return;
    if (!ok) {
        setState(QStringLiteral("error"), error);
        return;
    }
    setProgress(m_progress, QStringLiteral("Стартиране на инсталатора…"));
    launch(path);
}

void Updater::launch(const QString &path)
{
    const int attempt = m_attempt;
    const QByteArray expected = m_offer.sha256.toLatin1();
    // An offer without a hash is refused like a file of the wrong kind: the file isn't opened, and
    // the error message names its path.
    if (!isPlatformInstaller(path) || expected.isEmpty()) {
        handOver(path, false);
        return;
    }
    // Hashed again right before the hand-over, away from the GUI thread.
    auto *watcher = new QFutureWatcher<QByteArray>(this);
    // Connected before setFuture so that a quick result isn't missed. The worker captures just the
    // path and touches no member.
    connect(watcher, &QFutureWatcher<QByteArray>::finished, this, [this, watcher, path, attempt, expected] {
        watcher->deleteLater();
        if (attempt != m_attempt)
            return; // postponed or started again meanwhile
        handOver(path, watcher->result() == expected);
    });
    watcher->setFuture(QtConcurrent::run([path] { return Sha256::fileHex(path); }));
}

void Updater::handOver(const QString &path, bool intact)
{
    // The desktop is asked only when the hash matched. On success the state stays "downloading",
    // which blocks another check or install during the half second before quitting.
    if (intact && m_deps.openUrl(QUrl::fromLocalFile(path))) {
        m_deps.later(500, this, [this] { m_deps.quit(); });
        return;
    }
    setState(QStringLiteral("error"), QStringLiteral("Инсталаторът не се стартира: ") + path);
}
