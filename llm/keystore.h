#pragma once
// The secure store of the user's secrets (the providers' API keys): each
// secret is sealed ("v1" record: IV, AES-256-CBC ciphertext, HMAC-SHA-256
// tag) with keys derived from this computer, this user account and the
// service name, and kept as Base64 text in the application's settings under
// "secrets/<name>". A secret the store has never seen is looked for once in
// the desktop's keychain and taken over. The settings file is kept readable
// by its owner only.
#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace keystore {

// The crypto steps, exposed so that they can be checked against published
// test vectors. The cipher works on whole 16-byte blocks and adds no padding;
// a key that is not 32 bytes, an IV that is not 16 bytes or data that is not
// whole blocks gives an empty result.
QByteArray aes256CbcEncrypt(const QByteArray &key, const QByteArray &iv, const QByteArray &data);
QByteArray aes256CbcDecrypt(const QByteArray &key, const QByteArray &iv, const QByteArray &data);
QByteArray hmacSha256(const QByteArray &key, const QByteArray &data);
QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations,
                        int length);

// The 64 bytes of key material (AES key, then HMAC key) for a password.
QByteArray deriveKeyMaterial(const QByteArray &password, const QByteArray &salt);
// A sealed record of the secret with a fresh random IV.
QByteArray seal(const QByteArray &secret, const QByteArray &keyMaterial);
// The secret of a record, or nothing when the record is malformed, its tag
// does not match (compared in constant time) or its padding is invalid.
std::optional<QByteArray> open(const QByteArray &record, const QByteArray &keyMaterial);

// The fixed salt used when the settings name none.
QByteArray defaultSalt();

} // namespace keystore

// What the store takes from the system; tests give their own.
struct KeyStorePlatform
{
    // The machine's unique id and the numeric user id as decimal text.
    std::function<QByteArray()> machineId;
    std::function<QByteArray()> userId;
    // The keychain's secret for (service, account), or nothing. Asked at most
    // once per name.
    std::function<std::optional<QByteArray>(const QString &service, const QString &account)>
        keychain;

    // QSysInfo's machine id, getuid(), and the Secret Service through
    // libsecret when a session bus is there (nothing otherwise).
    static KeyStorePlatform system();
};

class SecureStore
{
public:
    explicit SecureStore(KeyStorePlatform platform = KeyStorePlatform::system(),
                         const QString &serviceName = QStringLiteral("ZM Office"));

    // The store needs nothing that could be missing.
    static bool isAvailable() { return true; }
    QString serviceName() const { return m_service; }

    // Seals the secret under the name, replacing an earlier record. False with
    // *error when the settings file could not be written.
    [[nodiscard]] bool save(const QString &name, const QByteArray &secret,
                            QString *error = nullptr) const;
    // The secret; empty when there is none or it cannot be opened here (then
    // *error, when given, gets the reason).
    QByteArray load(const QString &name, QString *error = nullptr) const;
    // Forgets the secret for good: the keychain is not asked about it again.
    [[nodiscard]] bool remove(const QString &name, QString *error = nullptr) const;

    // The settings key of the salt; absent means keystore::defaultSalt().
    static QString saltKey();
    // The text set when a stored record cannot be opened.
    static QString unreadableText();

private:
    QByteArray keyMaterial() const;
    QByteArray migrateFromKeychain(const QString &name) const;
    [[nodiscard]] bool storeRecord(const QString &name, const QByteArray &secret,
                                   QString *error) const;

    KeyStorePlatform m_platform;
    QString m_service;
};
