// glib's headers name struct members "signals", which Qt defines as a macro:
// libsecret comes first, and this file stays out of unity builds.
#include <libsecret/secret.h>

#include "llm/keystore.h"
#include "llm/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QPasswordDigestor>
#include <QRandomGenerator64>
#include <QSettings>
#include <QSysInfo>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace keystore {
namespace {

// Seals secrets with AES-256-CBC plus an HMAC-SHA-256 tag and keeps the records in QSettings. The
// functions in the keystore namespace hold no state; SecureStore derives the key material anew for
// each seal and open, so a different machine id, user id, service name or salt makes earlier
// records unreadable. Loading tries the stored record first, then the per-name mark, and only a
// name with neither reaches the keychain. Every write starts with privateSettings() and ends with
// syncPrivate(), which guard the file's mode before and after.
constexpr int kBlock = 16;
constexpr int kTag = 32;
// One cipher block is the least a record can hold, because padding turns even an empty secret into
// 16 bytes.
constexpr int kMinRecord = 2 + kBlock + kBlock + kTag; // 66
// Records do not store this count: with another value the derived keys differ and existing records
// fail their tag check.
constexpr int kIterations = 20000;

QByteArray aesCbc(const QByteArray &key, const QByteArray &iv, const QByteArray &data,
                  bool encrypt)
{
    // OpenSSL reads 32 key bytes and 16 IV bytes whatever the arrays hold, so the sizes are
    // checked before the pointers are passed on.
    if (key.size() != 32 || iv.size() != kBlock || data.isEmpty() || data.size() % kBlock != 0)
        return {};
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                       &EVP_CIPHER_CTX_free);
    if (!ctx)
        return {};
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *v = reinterpret_cast<const unsigned char *>(iv.constData());
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, k, v, encrypt ? 1 : 0) != 1)
        return {};
    // seal() adds the padding and open() checks it. With OpenSSL's own padding left on, encryption
    // would append a further block and decryption would strip the bytes that open() looks at.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    QByteArray out(data.size() + kBlock, Qt::Uninitialized);
    int len = 0;
    int tail = 0;
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    if (EVP_CipherUpdate(ctx.get(), o, &len, reinterpret_cast<const unsigned char *>(data.constData()),
                         int(data.size())) != 1
        || EVP_CipherFinal_ex(ctx.get(), o + len, &tail) != 1)
        return {};
    out.truncate(len + tail);
    return out;
}

} // namespace

QByteArray aes256CbcEncrypt(const QByteArray &key, const QByteArray &iv, const QByteArray &data)
{
    return aesCbc(key, iv, data, true);
}

QByteArray aes256CbcDecrypt(const QByteArray &key, const QByteArray &iv, const QByteArray &data)
{
    return aesCbc(key, iv, data, false);
}

QByteArray hmacSha256(const QByteArray &key, const QByteArray &data)
{
    return QMessageAuthenticationCode::hash(data, key, QCryptographicHash::Sha256);
}

QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations,
                        int length)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password, salt,
                                              iterations, quint64(length));
}

QByteArray deriveKeyMaterial(const QByteArray &password, const QByteArray &salt)
{
    return pbkdf2Sha256(password, salt, kIterations, 64);
}

QByteArray defaultSalt()
{
    return QByteArrayLiteral("zmo.secure-store.v1!");
}

QByteArray seal(const QByteArray &secret, const QByteArray &keyMaterial)
{
    QByteArray iv(kBlock, Qt::Uninitialized);
    // fillRange counts 32-bit words, so 16 / 4 = 4 words fill the IV. A fresh IV keeps equal
    // secrets from giving equal ciphertext.
    QRandomGenerator64::system()->fillRange(reinterpret_cast<quint32 *>(iv.data()), kBlock / 4);
    // The pad is 1 to 16, never 0, and each pad byte holds the count. A 20-byte secret gets 12
    // bytes of value 12 (32 in all); a 16-byte one gets a whole block of 16s, so the last byte can
    // always be read as the count.
    const int pad = kBlock - int(secret.size() % kBlock);
    const QByteArray padded = secret + QByteArray(pad, char(pad));
    const QByteArray cipher = aes256CbcEncrypt(keyMaterial.left(32), iv, padded);
    // The tag covers the IV and the ciphertext rather than the plain text, so open() can reject a
    // record before decrypting it.
    const QByteArray tag = hmacSha256(keyMaterial.mid(32, 32), iv + cipher);
    return QByteArrayLiteral("v1") + iv + cipher + tag;
}

std::optional<QByteArray> open(const QByteArray &record, const QByteArray &keyMaterial)
{
    // IV, ciphertext and tag are all multiples of 16, so the size less the 2-byte prefix must be
    // one too: a 20-byte secret gives 2 + 16 + 32 + 32 = 82, and 80 divides evenly. The minimum
    // size keeps the slices below in range.
    if (record.size() < kMinRecord || !record.startsWith("v1")
        || (record.size() - 2) % kBlock != 0)
        return std::nullopt;
    const QByteArray iv = record.mid(2, kBlock);
    const QByteArray cipher = record.mid(2 + kBlock, record.size() - 2 - kBlock - kTag);
    const QByteArray tag = record.right(kTag);
    const QByteArray expected = hmacSha256(keyMaterial.mid(32, 32), iv + cipher);
    // The size test comes first because CRYPTO_memcmp reads kTag bytes from both sides.
    if (expected.size() != kTag || CRYPTO_memcmp(expected.constData(), tag.constData(), kTag) != 0)
        return std::nullopt;
    QByteArray plain = aes256CbcDecrypt(keyMaterial.left(32), iv, cipher);
    if (plain.isEmpty())
        return std::nullopt;
    const int pad = quint8(plain.back());
    if (pad < 1 || pad > kBlock || pad > plain.size())
        return std::nullopt;
    // A sealed empty secret ends here as a present but empty value, distinct from nullopt.
    plain.chop(pad);
    return plain;
}

} // namespace keystore

namespace {

QString recordKey(const QString &name)
{
    return QStringLiteral("secrets/") + name;
}

// The mark lives in a group of its own, so removing the record leaves it in place.
QString markKey(const QString &name)
{
    return QStringLiteral("secrets-keychain-done/") + name;
}

// The settings file is created readable by its owner only before the first
// record goes into it; QSettings replaces it atomically and keeps its mode.
bool ensurePrivateFile(const QString &path)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    const QByteArray native = QFile::encodeName(path);
    // Without O_TRUNC an existing file keeps its content. The mode given here applies only on
    // creation; an existing file gets its mode from syncPrivate().
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// Writes the pending changes and makes sure the file is mode 0600.
bool syncPrivate(QSettings &settings, QString *error)
{
    // Write errors show in status() only after the sync, and chmod comes last because the sync may
    // have replaced the file.
    settings.sync();
    const bool written = settings.status() == QSettings::NoError
        && ::chmod(QFile::encodeName(settings.fileName()).constData(), 0600) == 0;
    if (!written && error)
        *error = QStringLiteral("Настройките на програмата не могат да се запишат.");
    return written;
}

// One settings object for a change: the file exists with mode 0600 first.
std::unique_ptr<QSettings> privateSettings()
{
    ensurePrivateFile(QSettings().fileName());
    return std::make_unique<QSettings>();
}

std::optional<QByteArray> secretServiceLookup(const QString &service, const QString &account)
{
    // Without a session bus there is no Secret Service to ask.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return std::nullopt;
    // DONT_MATCH_NAME makes the lookup go by the two attributes alone, so an item stored under
    // another schema name is found too.
    static const SecretSchema schema = {
        "org.zmoffice.ApiKey", SECRET_SCHEMA_DONT_MATCH_NAME,
        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
         {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    GError *error = nullptr;
    const QByteArray s = service.toUtf8();
    const QByteArray a = account.toUtf8();
    // Blocks the calling thread until the service answers. The attribute pairs must end with
    // nullptr.
    gchar *found = secret_password_lookup_sync(&schema, nullptr, &error, "service", s.constData(),
                                               "account", a.constData(), nullptr);
    if (error) {
        qCInfo(lcLlm, "Secret Service: %s", error->message);
        g_error_free(error);
    }
    if (!found)
        return std::nullopt;
    // Copied first, because secret_password_free wipes and releases libsecret's buffer.
    QByteArray secret(found);
    secret_password_free(found);
    return secret;
}

} // namespace

KeyStorePlatform KeyStorePlatform::system()
{
    KeyStorePlatform p;
    p.machineId = [] { return QSysInfo::machineUniqueId(); };
    p.userId = [] { return QByteArray::number(qulonglong(::getuid())); };
    p.keychain = secretServiceLookup;
    return p;
}

SecureStore::SecureStore(KeyStorePlatform platform, const QString &serviceName)
    : m_platform(std::move(platform))
    , m_service(serviceName)
{
}

QString SecureStore::saltKey()
{
    return QStringLiteral("secrets-salt");
}

QString SecureStore::unreadableText()
{
    return QStringLiteral(
        "записаният ключ не може да се прочете на този компютър — въведете го наново");
}

QByteArray SecureStore::keyMaterial() const
{
    // The separator keeps field borders distinct: machine "a1" with user "23" and machine "a12"
    // with user "3" would otherwise give the same password.
    const char sep = '\x1f';
    const QByteArray password = m_platform.machineId() + sep + m_platform.userId() + sep
        + m_service.toUtf8();
    const QByteArray salt =
        QSettings().value(saltKey(), keystore::defaultSalt()).toByteArray();
    return keystore::deriveKeyMaterial(password, salt);
}

bool SecureStore::storeRecord(const QString &name, const QByteArray &secret, QString *error) const
{
    const QByteArray record = keystore::seal(secret, keyMaterial());
    auto settings = privateSettings();
    settings->setValue(recordKey(name), record.toBase64());
    settings->setValue(markKey(name), true);
    return syncPrivate(*settings, error);
}

bool SecureStore::save(const QString &name, const QByteArray &secret, QString *error) const
{
    return storeRecord(name, secret, error);
}

QByteArray SecureStore::load(const QString &name, QString *error) const
{
    QSettings settings;
    const QByteArray record =
        QByteArray::fromBase64(settings.value(recordKey(name)).toByteArray());
    // A record that exists but cannot be opened ends the search here, without asking the keychain.
    // *error is written only in this case and never cleared, so callers should pass an empty
    // string to tell "unreadable" from "none".
    if (!record.isEmpty()) {
        const std::optional<QByteArray> secret = keystore::open(record, keyMaterial());
        if (secret)
            return *secret;
        if (error)
            *error = unreadableText();
        return {};
    }
    if (settings.value(markKey(name)).toBool())
        return {};
    return migrateFromKeychain(name);
}

QByteArray SecureStore::migrateFromKeychain(const QString &name) const
{
    {
        // The mark is written before the keychain is asked, so a lookup that fails or is
        // interrupted is not repeated at the next load. If the mark cannot be written, the lookup
        // still goes ahead.
        auto settings = privateSettings();
        settings->setValue(markKey(name), true);
        if (!syncPrivate(*settings, nullptr))
            qCWarning(lcLlm, "The keychain mark of %s could not be written", qUtf8Printable(name));
    }
    const std::optional<QByteArray> found =
        m_platform.keychain ? m_platform.keychain(m_service, name) : std::nullopt;
    const QByteArray secret = found.value_or(QByteArray());
    // A failed store is only logged; the caller still gets the secret from this call.
    if (!secret.isEmpty() && !storeRecord(name, secret, nullptr))
        qCWarning(lcLlm, "The secret %s taken from the keychain could not be stored",
                  qUtf8Printable(name));
    return secret;
}

bool SecureStore::remove(const QString &name, QString *error) const
{
    auto settings = privateSettings();
    settings->remove(recordKey(name));
    // Set even if the name was never loaded, since load() would otherwise fetch the secret back
    // from the keychain.
    settings->setValue(markKey(name), true);
    return syncPrivate(*settings, error);
}
