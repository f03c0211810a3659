#pragma once
// The QML singleton "Updater": one quiet update check 8 s after it is made,
// checks on demand, the offer kept and announced, the installer downloaded,
// checked again and handed to the desktop, then the program quits. Its
// state is "idle", "checking", "available", "downloading" or "error".
#include "services/update.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QJSEngine;
class QQmlEngine;

namespace Update {
class Service;
}

// What the updater takes from outside; tests give their own.
struct UpdaterDeps
{
    std::function<Update::Service *(QObject *parent)> service;
    // Opens a file with the desktop's application for it; false when refused.
    std::function<bool(const QUrl &url)> openUrl;
    // Ends the program through the application's ordinary quit.
    std::function<void()> quit;
    // Calls fn once after ms milliseconds (the 8 s check, the 500 ms quit).
    std::function<void(int ms, QObject *context, std::function<void()> fn)> later;
    // Where the installer is downloaded.
    QString installerFolder;

    // The real service, desktop, application quit and timers; the folder
    // "ZMOffice-update" in the user's cache location.
    static UpdaterDeps system();
};

class Updater : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString currentVersion READ currentVersion CONSTANT)
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString newVersion READ newVersion NOTIFY changed)
    Q_PROPERTY(QString notes READ notes NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY progressChanged)

public:
    explicit Updater(UpdaterDeps deps, QObject *parent = nullptr);

    // The one updater of the program, made with the system's parts on first use.
    static Updater *instance();
    // The QML singleton factory: the same object, owned by native code.
    static Updater *create(QQmlEngine *qml, QJSEngine *js);

    static QString currentVersion();
    QString state() const { return m_state; }
    QString newVersion() const { return m_offer.version; }
    QString notes() const { return m_offer.notes; }
    QString message() const { return m_message; }
    double progress() const { return m_progress; }
    QString progressText() const { return m_progressText; }

    Q_INVOKABLE void check(bool manual);
    Q_INVOKABLE void check() { check(true); }
    Q_INVOKABLE void install();
    Q_INVOKABLE void later();

    // Hands the installer to the desktop once it is the platform's kind and
    // its SHA-256 is still the offer's (checked on a worker thread).
    void launch(const QString &path);

Q_SIGNALS:
    void changed();
    void progressChanged();
    void updateAvailable();
    void checkFinished(const QString &message);

private:
    void setState(const QString &state, const QString &message);
    void setProgress(double progress, const QString &text);
    void onChecked(bool hasUpdate, const Update::Info &info, const QString &error);
    void onProgress(qint64 received, qint64 total);
    void onDownloaded(bool ok, const QString &path, const QString &error);
    void handOver(const QString &path, bool intact);
    // Drops the service's transfer without its reports reaching the updater.
    void dropTransfer();

    UpdaterDeps m_deps;
    Update::Service *m_service = nullptr;
    Update::Info m_offer;
    QString m_state = QStringLiteral("idle");
    QString m_message;
    double m_progress = 0;
    QString m_progressText;
    bool m_manual = false;
    // Counts downloads, so that a hand-over of an earlier one is dropped.
    int m_attempt = 0;
};
