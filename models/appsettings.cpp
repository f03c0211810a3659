/*
 * Loads the persistent settings from QSettings once, in the constructor, and then serves them from
 * members. A setter drops a value that changes nothing, updates the member, writes the key and
 * then emits its change signal. An empty folder or template path stands for the built-in one,
 * which is looked up anew at each read. Both paths change under m_pathsMutex because worker
 * threads read them, and the signals go out after the unlock. The installer made here reports
 * through signals that feed the data-package part of the same object.
 */
#include "models/appsettings.h"
#include "models/providersettings.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJSEngine>
#include <QSettings>

namespace {

// These ids are also the values stored under "providers/default"; with another spelling, a choice
// stored earlier would no longer be recognised and would read as the default.
const QString kAnthropic = QStringLiteral("anthropic");
const QString kDeepseek = QStringLiteral("deepseek");

// Limits both stored and newly set numbers to 1..6: 0 becomes 1 and 9 becomes 6.
int clampAgents(int n)
{
    return qBound(1, n, 6);
}

} // namespace

AppSettingsDeps AppSettingsDeps::system()
{
    AppSettingsDeps d;
    d.providers = &LlmProvider::create;
    d.installer = [](QObject *parent) { return new DataPackage::Installer(parent); };
    d.openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return d;
}

AppSettings::AppSettings(AppSettingsDeps deps, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(deps))
{
    // Both provider objects must exist before readSettings(), which checks the stored id by asking
    // provider() for its object.
    m_anthropic = new ProviderSettings(kAnthropic, m_deps.store, m_deps.providers, this);
    m_deepseek = new ProviderSettings(kDeepseek, m_deps.store, m_deps.providers, this);
    m_installer = m_deps.installer(this);
    Q_ASSERT_X(m_installer, "AppSettings", "no data-package installer");
    readSettings();
    connectInstaller();
}

AppSettings *AppSettings::instance()
{
    static AppSettings *settings = new AppSettings(AppSettingsDeps::system());
    return settings;
}

// The QML engine deletes a singleton it got from a factory unless C++ ownership is set; native
// code keeps using this pointer through instance().
AppSettings *AppSettings::create(QQmlEngine *, QJSEngine *)
{
    AppSettings *settings = instance();
    QJSEngine::setObjectOwnership(settings, QJSEngine::CppOwnership);
    return settings;
}

void AppSettings::readSettings()
{
    QSettings s;
    m_defaultProvider = s.value(QStringLiteral("providers/default"), kAnthropic).toString();
    m_subagents = clampAgents(s.value(QStringLiteral("agents/parallel"), 6).toInt());
    // An unknown stored id reads as the default without being written back.
    if (!provider(m_defaultProvider))
        m_defaultProvider = kAnthropic;
    m_techDbFolder = s.value(QStringLiteral("techDb/folder")).toString();
    // The flag is written on the first run whether or not a built-in library is found, so a folder
    // chosen later is not cleared again at the next start.
    if (!s.value(QStringLiteral("techDb/bundledV5")).toBool()) {
        s.setValue(QStringLiteral("techDb/bundledV5"), true);
        // Once, the built-in library takes the place of a folder chosen before.
        if (!m_techDbFolder.isEmpty() && !bundledTechDb().isEmpty()) {
            m_techDbFolder.clear();
            s.remove(QStringLiteral("techDb/folder"));
        }
    }
    m_wordTemplate = s.value(QStringLiteral("tp/wordTemplate")).toString();
}

void AppSettings::connectInstaller()
{
    // dataState() reads the installer's phase live, so a phase change needs no copy here, just the
    // signal.
    connect(m_installer, &DataPackage::Installer::phaseChanged, this, &AppSettings::dataChanged);
    connect(m_installer, &DataPackage::Installer::progress, this, &AppSettings::onProgress);
    connect(m_installer, &DataPackage::Installer::notice, this, [this](const QString &text) {
        m_dataProgressText = text;
        emit dataProgressChanged();
    });
    connect(m_installer, &DataPackage::Installer::finished, this, &AppSettings::onFinished);
}

// Gives nullptr for an unknown id; readSettings() and setDefaultProvider() use that as their
// validity test, which keeps current() from being null.
ProviderSettings *AppSettings::provider(const QString &id) const
{
    if (id == kAnthropic)
        return m_anthropic;
    if (id == kDeepseek)
        return m_deepseek;
    return nullptr;
}

void AppSettings::setDefaultProvider(const QString &id)
{
    if (id == m_defaultProvider || !provider(id))
        return;
    m_defaultProvider = id;
    QSettings().setValue(QStringLiteral("providers/default"), id);
    emit defaultProviderChanged();
}

void AppSettings::setSubagents(int n)
{
    // The comparison uses the clamped number: with 6 set, asking for 9 writes nothing and emits
    // nothing.
    const int clamped = clampAgents(n);
    if (clamped == m_subagents)
        return;
    m_subagents = clamped;
    QSettings().setValue(QStringLiteral("agents/parallel"), clamped);
    emit subagentsChanged();
}

QString AppSettings::secureStoreName() const
{
    return QStringLiteral("настройките на програмата, шифрирани за този компютър и потребител");
}

// ---- Technical-solutions library and Word template ----

QString AppSettings::bundledTechDb()
{
    const QString app = QCoreApplication::applicationDirPath();
    const QStringList candidates = {app + QStringLiteral("/../Resources/obrazci"),
                                    app + QStringLiteral("/obrazci"),
                                    DataPackage::baseDir(DataPackage::root())};
    // The first candidate that holds the reference subfolder wins, so an "obrazci" folder without
    // it does not count. The last candidate is the installed data package, which is why the answer
    // can change while the program runs.
    for (const QString &c : candidates) {
        if (QFileInfo(c + QStringLiteral("/rabotna-programa-3/reference")).isDir())
            return QDir::cleanPath(c);
    }
    return {};
}

QString AppSettings::techDbFolder() const
{
    const QMutexLocker guard(&m_pathsMutex);
    return m_techDbFolder.isEmpty() ? bundledTechDb() : m_techDbFolder;
}

QString AppSettings::techDbFolderName() const
{
    if (!m_techDbFolder.isEmpty())
        return QFileInfo(m_techDbFolder).fileName();
    return bundledAvailable() ? QStringLiteral("Вградената база") : QString();
}

// A chosen folder that has disappeared gives false; techDbFolder() falls back to the built-in
// library just for an empty path.
bool AppSettings::techDbFolderValid() const
{
    const QString folder = techDbFolder();
    return !folder.isEmpty() && QFileInfo(folder).isDir();
}

bool AppSettings::techDbBundled() const
{
    return m_techDbFolder.isEmpty() && bundledAvailable();
}

bool AppSettings::bundledAvailable() const
{
    return !bundledTechDb().isEmpty();
}

QUrl AppSettings::techDbFolderUrl() const
{
    return QUrl::fromLocalFile(techDbFolder());
}

void AppSettings::setTechDbFolderUrl(const QUrl &url)
{
    // A URL that is not a local file gives an empty path and is ignored. cleanPath also drops a
    // trailing slash, so techDbFolderName() gets "obrazci" from "/data/obrazci/" and not an empty
    // name.
    const QString path = QDir::cleanPath(url.toLocalFile());
    if (path.isEmpty() || path == m_techDbFolder)
        return;
    {
        // The lock ends before the signal: receivers call techDbFolder(), which takes the same
        // non-recursive mutex and would deadlock.
        const QMutexLocker guard(&m_pathsMutex);
        m_techDbFolder = path;
    }
    QSettings().setValue(QStringLiteral("techDb/folder"), path);
    emit techDbFolderChanged();
}

void AppSettings::clearTechDbFolder()
{
    if (m_techDbFolder.isEmpty())
        return;
    {
        const QMutexLocker guard(&m_pathsMutex);
        m_techDbFolder.clear();
    }
    QSettings().remove(QStringLiteral("techDb/folder"));
    emit techDbFolderChanged();
}

QString AppSettings::wordTemplateName() const
{
    if (m_wordTemplate.isEmpty())
        return QStringLiteral("shablon-v4 на умението (вграден)");
    return QFileInfo(m_wordTemplate).fileName();
}

QByteArray AppSettings::wordTemplateData() const
{
    // Held until the file is read, so the path cannot change between the check and the opening. A
    // stored template that is no longer a file gives way to the built-in one; a failed opening
    // gives empty bytes.
    const QMutexLocker guard(&m_pathsMutex);
    const bool stored = !m_wordTemplate.isEmpty() && QFileInfo(m_wordTemplate).isFile();
    QFile f(stored ? m_wordTemplate
                   : QStringLiteral(":/qt/qml/ZMOffice/data/shabloni/shablon-v4.docx"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void AppSettings::setWordTemplateUrl(const QUrl &url)
{
    const QString path = QDir::cleanPath(url.toLocalFile());
    if (path.isEmpty() || path == m_wordTemplate)
        return;
    {
        const QMutexLocker guard(&m_pathsMutex);
        m_wordTemplate = path;
    }
    QSettings().setValue(QStringLiteral("tp/wordTemplate"), path);
    emit wordTemplateChanged();
}

void AppSettings::clearWordTemplate()
{
    if (m_wordTemplate.isEmpty())
        return;
    {
        const QMutexLocker guard(&m_pathsMutex);
        m_wordTemplate.clear();
    }
    QSettings().remove(QStringLiteral("tp/wordTemplate"));
    emit wordTemplateChanged();
}
