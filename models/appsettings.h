#pragma once
// The program's persistent settings (QML singleton "Settings"): the two
// provider settings, the default provider, the number of parallel
// sub-agents, the technical-solutions folder, the Word template, and the
// front of the reference data package, which drives its installer and
// condenses its progress into a state name and a Bulgarian progress line.
#include "llm/keystore.h"
#include "llm/llmprovider.h"
#include "models/providersettings.h"
#include "services/datapackage.h"

#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QJSEngine;
class QQmlEngine;

// What the settings take from the rest of the program; tests give their own.
struct AppSettingsDeps
{
    SecureStore store;
    LlmProvider::Factory providers;
    std::function<DataPackage::Installer *(QObject *parent)> installer;
    // Opens a file with the desktop's default application.
    std::function<bool(const QUrl &url)> openUrl;
    // Asks the offer source for a fresh offer, answered through
    // setDataOffer; false (or empty) when no source can be asked.
    std::function<bool()> requestOffer;

    // The real store, providers, installer and desktop; no offer source.
    static AppSettingsDeps system();
};

class AppSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ProviderSettings *anthropic READ anthropic CONSTANT)
    Q_PROPERTY(ProviderSettings *deepseek READ deepseek CONSTANT)
    Q_PROPERTY(QString defaultProvider READ defaultProvider WRITE setDefaultProvider NOTIFY defaultProviderChanged)
    Q_PROPERTY(ProviderSettings *current READ current NOTIFY defaultProviderChanged)
    Q_PROPERTY(int subagents READ subagents WRITE setSubagents NOTIFY subagentsChanged)
    Q_PROPERTY(QString techDbFolder READ techDbFolder NOTIFY techDbFolderChanged)
    Q_PROPERTY(QString techDbFolderName READ techDbFolderName NOTIFY techDbFolderChanged)
    Q_PROPERTY(bool techDbFolderValid READ techDbFolderValid NOTIFY techDbFolderChanged)
    Q_PROPERTY(bool techDbBundled READ techDbBundled NOTIFY techDbFolderChanged)
    Q_PROPERTY(bool bundledAvailable READ bundledAvailable NOTIFY techDbFolderChanged)
    Q_PROPERTY(QString wordTemplate READ wordTemplate NOTIFY wordTemplateChanged)
    Q_PROPERTY(QString wordTemplateName READ wordTemplateName NOTIFY wordTemplateChanged)
    Q_PROPERTY(bool secureStoreAvailable READ secureStoreAvailable CONSTANT)
    Q_PROPERTY(QString secureStoreName READ secureStoreName CONSTANT)
    Q_PROPERTY(QString dataState READ dataState NOTIFY dataChanged)
    Q_PROPERTY(QString dataInstalledVersion READ dataInstalledVersion NOTIFY dataChanged)
    Q_PROPERTY(QString dataOfferVersion READ dataOfferVersion NOTIFY dataChanged)
    Q_PROPERTY(QString dataOfferSize READ dataOfferSize NOTIFY dataChanged)
    Q_PROPERTY(QString dataUnfinishedSize READ dataUnfinishedSize NOTIFY dataChanged)
    Q_PROPERTY(QString dataMessage READ dataMessage NOTIFY dataChanged)
    Q_PROPERTY(double dataProgress READ dataProgress NOTIFY dataProgressChanged)
    Q_PROPERTY(QString dataProgressText READ dataProgressText NOTIFY dataProgressChanged)

public:
    explicit AppSettings(AppSettingsDeps deps, QObject *parent = nullptr);

    // The one object of the program, made with the system's parts on first use.
    static AppSettings *instance();
    // The QML singleton factory: the same object, owned by native code.
    static AppSettings *create(QQmlEngine *qml, QJSEngine *js);

    ProviderSettings *anthropic() const { return m_anthropic; }
    ProviderSettings *deepseek() const { return m_deepseek; }
    QString defaultProvider() const { return m_defaultProvider; }
    ProviderSettings *current() const { return provider(m_defaultProvider); }
    int subagents() const { return m_subagents; }
    QString techDbFolder() const;
    QString techDbFolderName() const;
    bool techDbFolderValid() const;
    bool techDbBundled() const;
    bool bundledAvailable() const;
    QString wordTemplate() const { return m_wordTemplate; }
    QString wordTemplateName() const;
    bool secureStoreAvailable() const { return SecureStore::isAvailable(); }
    QString secureStoreName() const;
    QString dataState() const;
    QString dataInstalledVersion() const;
    QString dataOfferVersion() const { return m_offer.version; }
    QString dataOfferSize() const;
    QString dataUnfinishedSize() const;
    QString dataMessage() const { return m_dataMessage; }
    double dataProgress() const { return m_dataProgress; }
    QString dataProgressText() const { return m_dataProgressText; }
    DataPackage::Installer *installer() const { return m_installer; }

    void setDefaultProvider(const QString &id);
    void setSubagents(int n);
    // The built-in technical-solutions library, or empty.
    static QString bundledTechDb();
    // The Word template's bytes: the stored file, or the built-in template.
    QByteArray wordTemplateData() const;
    // An offer (or the offer source's error text) reaches the front.
    void setDataOffer(const DataPackage::Offer &offer);
    void setDataOfferError(const QString &error);

    Q_INVOKABLE void setWordTemplateUrl(const QUrl &url);
    Q_INVOKABLE void clearWordTemplate();
    Q_INVOKABLE void installData();
    Q_INVOKABLE void cancelData();
    Q_INVOKABLE bool openDataLog();
    Q_INVOKABLE ProviderSettings *provider(const QString &id) const;
    Q_INVOKABLE void setTechDbFolderUrl(const QUrl &url);
    Q_INVOKABLE void clearTechDbFolder();
    Q_INVOKABLE QUrl techDbFolderUrl() const;

Q_SIGNALS:
    void defaultProviderChanged();
    void subagentsChanged();
    void techDbFolderChanged();
    void wordTemplateChanged();
    void dataChanged();
    void dataProgressChanged();
    void dataNeeded();

private:
    void readSettings();
    void connectInstaller();
    void onProgress(qint64 done, qint64 total);
    void onFinished(bool ok, const QString &message);
    bool offerFresh() const;
    QString noOfferText() const;
    QString dataRoot() const;

    AppSettingsDeps m_deps;
    ProviderSettings *m_anthropic = nullptr;
    ProviderSettings *m_deepseek = nullptr;
    QString m_defaultProvider;
    int m_subagents = 6;
    // The two paths are also read from worker threads (techDbFolder and
    // wordTemplateData, through the proposal tools' hooks); they change on
    // the GUI thread under this mutex.
    mutable QMutex m_pathsMutex;
    QString m_techDbFolder;
    QString m_wordTemplate;
    DataPackage::Installer *m_installer = nullptr;
    DataPackage::Offer m_offer;
    QDateTime m_offerReceived;
    bool m_waiting = false;
    int m_restarts = 0;
    QString m_dataMessage;
    double m_dataProgress = 0;
    QString m_dataProgressText;
};
