// The data-package front of the settings: offers, installation, progress
// and the state the settings dialog shows.
#include "models/appsettings.h"

#include "core/clock.h"

#include <QFileInfo>
#include <QTimer>

namespace {

constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;
// An offer older than this is not installed; installData() asks the source for a new one instead.
constexpr qint64 kOfferLifeSecs = 39600; // 11 h

// Divides by 2^30 although the label says GB: 1610612736 bytes with one decimal give "1.5 GB".
QString gigabytes(double bytes, int decimals)
{
    return QStringLiteral("%1 GB").arg(QString::number(bytes / kGiB, 'f', decimals));
}

} // namespace

QString AppSettings::dataRoot() const
{
    return m_installer->dataRoot();
}

QString AppSettings::noOfferText() const
{
    return QStringLiteral("В момента няма предложен пакет с базата.");
}

bool AppSettings::offerFresh() const
{
    return m_offer.isComplete() && m_offerReceived.isValid()
        && m_offerReceived.secsTo(zclock::now()) < kOfferLifeSecs;
}

// Starts the installer with a fresh offer, or else asks for one and waits; setDataOffer() or
// setDataOfferError() ends the wait. Does nothing while a phase is running or an answer is
// awaited.
void AppSettings::installData()
{
    if (!m_installer->phase().isEmpty() || m_waiting)
        return;
    if (offerFresh()) {
        m_dataMessage.clear();
        m_dataProgress = 0;
        m_dataProgressText = QStringLiteral("Свързване…");
        emit dataProgressChanged();
        m_installer->install(m_offer);
        emit dataChanged();
        return;
    }
    // Set before the request, so that an answer arriving during the call already counts as asked
    // for. The progress of -1 means that no share is known, as in onProgress().
    m_waiting = true;
    m_dataMessage.clear();
    m_dataProgress = -1;
    emit dataProgressChanged();
    emit dataChanged();
    if (!m_deps.requestOffer || !m_deps.requestOffer()) {
        m_waiting = false;
        m_dataMessage = noOfferText();
        emit dataChanged();
    }
}

void AppSettings::setDataOfferError(const QString &error)
{
    // An error that nobody waits for, such as one arriving after cancelData(), leaves the message
    // as it is.
    if (!m_waiting)
        return;
    m_waiting = false;
    m_dataMessage = QStringLiteral("Адресът за сваляне не е получен: ") + error;
    emit dataChanged();
}

void AppSettings::setDataOffer(const DataPackage::Offer &offer)
{
    // A running installation keeps the offer it was started with.
    if (!m_installer->phase().isEmpty())
        return;
    m_offer = offer;
    m_offerReceived = zclock::now().toUTC();
    const bool asked = m_waiting;
    // Must be cleared before installData() below, which returns at once while m_waiting is set.
    // The time of receipt is already stored, so a complete offer passes offerFresh() there and
    // does not cause another request.
    m_waiting = false;
    const int action = DataPackage::offerAction(dataRoot(), m_offer, asked);
    if (action != 0) {
        m_dataMessage.clear();
        if (action == 2)
            installData();
    } else {
        if (m_offer.isComplete())
            DataPackage::removeOtherDownloads(dataRoot(), QString());
        if (asked)
            m_dataMessage = m_offer.isComplete() ? QStringLiteral("Базата е с последната версия.")
                                                 : noOfferText();
    }
    emit dataChanged();
    if (action != 0)
        emit dataNeeded();
}

void AppSettings::cancelData()
{
    m_installer->cancel();
    // Clearing the wait makes a late error be ignored and a late offer count as unasked. The
    // message is set after cancel(), so it replaces one that a finished signal during that call
    // may have left.
    m_waiting = false;
    m_dataMessage = QStringLiteral("Свалянето е спряно — свалената част се пази и продължава "
                                   "оттам с „Продължи“ или при следващото пускане.");
    emit dataChanged();
}

bool AppSettings::openDataLog()
{
    const QString path = DataPackage::logPath(dataRoot());
    if (!QFileInfo::exists(path) || !m_deps.openUrl)
        return false;
    return m_deps.openUrl(QUrl::fromLocalFile(path));
}

void AppSettings::onProgress(qint64 done, qint64 total)
{
    // An unknown total gives -1, and the texts with a percentage are used just for a total of at
    // least 1. With 1.5 of 4 GiB done the share is 0.375, cut to 37, and the line reads
    // "Изтегляне: 37% (1.50 от 4.00 GB)".
    m_dataProgress = total < 1 ? -1.0 : double(done) / double(total);
    const QString phase = m_installer->phase();
    const int percent = int(m_dataProgress * 100);
    if (phase == QLatin1String("verify")) {
        m_dataProgressText = QStringLiteral("Проверка на файла…");
    } else if (phase == QLatin1String("extract")) {
        m_dataProgressText = total < 1 ? QStringLiteral("Разархивиране…")
                                       : QStringLiteral("Разархивиране: %1%").arg(percent);
    } else if (total < 1) {
        m_dataProgressText = QStringLiteral("Изтегляне…");
    } else {
        const QString what = m_installer->isRetryingDownload()
            ? QStringLiteral("Повторно изтегляне (първото беше повредено)")
            : QStringLiteral("Изтегляне");
        m_dataProgressText = QStringLiteral("%1: %2% (%3 от %4 GB)")
                                 .arg(what)
                                 .arg(percent)
                                 .arg(QString::number(double(done) / kGiB, 'f', 2),
                                      QString::number(double(total) / kGiB, 'f', 2));
    }
    emit dataProgressChanged();
}

void AppSettings::onFinished(bool ok, const QString &message)
{
    if (ok) {
        m_restarts = 0;
        m_dataMessage = QStringLiteral("Базата е изтеглена и поставена.");
        emit dataChanged();
        // The built-in library may now be found in the installed package, so readers of the folder
        // must look again; BaseModel rebuilds its index on this signal.
        emit techDbFolderChanged();
        return;
    }
    // Without a time of receipt the offer is no longer fresh, so the next installData() asks for a
    // new one.
    m_offerReceived = QDateTime();
    // Counts of 0, 1 and 2 allow a restart, so the fourth refusal shows the message. Success sets
    // the count back to 0.
    if (m_installer->addressRefused() && m_restarts <= 2) {
        ++m_restarts;
        // Deferred to the event loop so that the installer can leave its finished signal first;
        // installData() does nothing while a phase is still set.
        QTimer::singleShot(0, this, &AppSettings::installData);
        return;
    }
    m_dataMessage = message;
    emit dataChanged();
}

QString AppSettings::dataInstalledVersion() const
{
    return DataPackage::installedVersion(dataRoot());
}

// The order decides: a running phase, then the wait for an offer, then a differing version, and
// last what is on disk.
QString AppSettings::dataState() const
{
    if (!m_installer->phase().isEmpty())
        return m_installer->phase();
    if (m_waiting)
        return QStringLiteral("checking");
    const QString installed = dataInstalledVersion();
    if (m_offer.isComplete() && m_offer.version != installed) {
        // These prefixes match the texts set in onFinished(), setDataOffer() and cancelData().
        // Rewording one of them there without changing it here would turn "available" into
        // "error".
        const bool quiet = m_dataMessage.isEmpty()
            || m_dataMessage.startsWith(QStringLiteral("Базата е"))
            || m_dataMessage.startsWith(QStringLiteral("Свалянето е спряно"));
        return quiet ? QStringLiteral("available") : QStringLiteral("error");
    }
    if (m_offer.isComplete())
        return QStringLiteral("installed");
    if (DataPackage::needsOffer(dataRoot()))
        return QStringLiteral("missing");
    return installed.isEmpty() ? QStringLiteral("none") : QStringLiteral("installed");
}

QString AppSettings::dataOfferSize() const
{
    return m_offer.size < 1 ? QString() : gigabytes(double(m_offer.size), 1);
}

QString AppSettings::dataUnfinishedSize() const
{
    // Without a complete offer the version is passed empty.
    const qint64 size = DataPackage::unfinishedSize(
        dataRoot(), m_offer.isComplete() ? m_offer.version : QString());
    return size < 1 ? QString() : gigabytes(double(size), 2);
}
