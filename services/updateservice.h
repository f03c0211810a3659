#pragma once
// The network work of an application update: the signed manifest fetched
// and checked, and the installer downloaded into a folder, hashed as it
// arrives, every write checked. One transfer at a time: a check or a
// download first drops whatever was running. GUI thread only.
#include "services/update.h"

#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class Sha256;

namespace Update {

// What the service works with; tests give their own keys, time-outs and base.
struct ServiceConfig
{
    // Raw 32-byte Ed25519 public keys; a manifest signed by any one counts.
    QList<QByteArray> keys;
    int manifestTimeoutMs = 15000;  // manifest and signature
    int installerTimeoutMs = 60000;
    QUrl base; // invalid: the maker's update base

    // The built-in keys and the maker's base; ZMO_UPDATE_BASE replaces the
    // base when it is https or http to a loopback host, and with a loopback
    // base ZMO_UPDATE_TEST_KEY (a public key in hexadecimal) joins the keys.
    static ServiceConfig system();
};

class Service : public QObject
{
    Q_OBJECT
public:
    // The manifest and the signature are cut off past this, the installer
    // past kInstallerLimit.
    static constexpr qint64 kManifestLimit = 64 * 1024;
    static constexpr qint64 kInstallerLimit = qint64(2) * 1024 * 1024 * 1024;

    // network null: the service makes its own.
    Service(ServiceConfig config, QNetworkAccessManager *network, QObject *parent = nullptr);
    ~Service() override;

    // Asks whether a version newer than currentVersion is published; the
    // answer comes as checked().
    void check(const QString &currentVersion);
    // Downloads the offer's installer into folder (made 0700 when missing);
    // the outcome comes as downloaded().
    void download(const Info &info, const QString &folder);
    // Drops the running transfer and any partial installer; a running check
    // reports its failure during the call.
    void cancel();

    // The installer file of the last download.
    QString targetPath() const { return m_target; }

Q_SIGNALS:
    void checked(bool hasUpdate, const Update::Info &info, const QString &error);
    void progress(qint64 received, qint64 total);
    void downloaded(bool ok, const QString &path, const QString &error);

private:
    // GETs a small body (the manifest, the signature) as the current reply.
    void fetchSmall(const QUrl &url,
                    std::function<void(int status, bool failed, const QByteArray &body, bool tooLong)> done);
    void onInstallerFinished(QNetworkReply *reply);
    // Hashes and writes bytes; false (the reply dropped and the download
    // ended) when a write falls short or the installer grows too large.
    bool take(QNetworkReply *reply, const QByteArray &bytes);
    void finishDownload(bool ok, const QString &error);

    ServiceConfig m_config;
    QNetworkAccessManager *m_network;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<Sha256> m_digest;
    qint64 m_written = 0;
    Info m_offer;
    QString m_target;
    QUrl m_manifestUrl;
};

// The texts the service reports.
QString noConnectionText();
QString writeErrorText(const QString &path);

} // namespace Update
