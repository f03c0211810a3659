// zmo-dev: application updates. "check" asks the update server as the
// settings' manual check does and prints its answer; "keygen" and "sign"
// make the release key and the manifest's signature for whoever publishes
// a release (the private key never leaves that person's machine).
#include "devcommand.h"

#include "models/updater.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace {

using PKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// Turns the updater's signals into a command that waits: either signal prints its answer and ends
// the local event loop.
int devUpdateCheck(DevContext &)
{
    // A version that is already set is kept; otherwise the one from the build is filled in before
    // the updater is created.
    if (QCoreApplication::applicationVersion().isEmpty())
        QCoreApplication::setApplicationVersion(QStringLiteral(ZMO_APP_VERSION));
    QEventLoop loop;
    UpdaterDeps deps = UpdaterDeps::system();
    deps.later = [](int, QObject *, std::function<void()>) {}; // no quiet check, no quit
    Updater updater(std::move(deps));
    int rc = 0;
    QObject::connect(&updater, &Updater::checkFinished, &loop, [&](const QString &message) {
        devcmd::out(message);
        loop.quit();
    });
    QObject::connect(&updater, &Updater::updateAvailable, &loop, [&] {
        devcmd::out(QStringLiteral("Нова версия на ZM Office: ") + updater.newVersion());
        if (!updater.notes().isEmpty())
            devcmd::out(updater.notes());
        loop.quit();
    });
    updater.check(true);
    // The check may finish inside the call above. Its quit() then comes before exec() and has no
    // effect, so entering the loop anyway would wait for a signal that has already passed. The
    // loop is entered only while an answer is still due.
    if (updater.state() == QLatin1String("checking"))
        loop.exec();
    return rc;
}
ZMO_DEV_SUBCOMMAND("update", "check", "update check", devUpdateCheck)

int devUpdateKeygen(DevContext &ctx)
{
    // value() gives an empty string for a missing argument, so the test below covers both a
    // missing and an empty path.
    const QString path = ctx.args.value(0);
    if (path.isEmpty())
        return devcmd::fail(QStringLiteral("update keygen PRIVATE.pem"));
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> kctx(
        EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), &EVP_PKEY_CTX_free);
    EVP_PKEY *raw = nullptr;
    // These OpenSSL calls report failure with zero or a negative number, so only 1 counts as
    // success.
    if (!kctx || EVP_PKEY_keygen_init(kctx.get()) != 1 || EVP_PKEY_keygen(kctx.get(), &raw) != 1)
        return devcmd::fail(QStringLiteral("Ключът не може да се създаде."));
    // From here the unique_ptr owns the key and frees it on every return below.
    PKey key(raw, &EVP_PKEY_free);
    // A new file readable by its owner alone; an existing key is never replaced.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // This is also the path taken when the file already exists or is a symbolic link, because of
    // O_EXCL and O_NOFOLLOW.
    if (fd < 0)
        return devcmd::fail(QStringLiteral("Файлът не може да се запише: ") + path);
    FILE *out = ::fdopen(fd, "w");
    // No cipher or passphrase is passed, so the PEM holds the key unencrypted and update sign can
    // read it without a password.
    const bool written = out && PEM_write_PrivateKey(out, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // A successful fdopen takes over the descriptor and fclose closes both; the bare descriptor is
    // closed only if fdopen failed. The result matters because buffered data may reach the disk
    // only now, so a full disk can show up here.
    const bool closed = out ? std::fclose(out) == 0 : ::close(fd) == 0;
    if (!written || !closed) {
        // O_EXCL ensured that this run created the file, so no earlier key is removed. A partial
        // file left behind would make the next keygen with this path fail.
        QFile::remove(path);
        return devcmd::fail(QStringLiteral("Файлът не може да се запише: ") + path);
    }
    // A raw Ed25519 public key is 32 bytes, printed as 64 hex digits.
    QByteArray pub(32, '\0');
    size_t length = size_t(pub.size());
    EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char *>(pub.data()), &length);
    devcmd::out(QString::fromLatin1(pub.toHex()));
    return 0;
}
ZMO_DEV_SUBCOMMAND("update", "keygen", "update keygen PRIVATE.pem", devUpdateKeygen)

int devUpdateSign(DevContext &ctx)
{
    const QString keyPath = ctx.args.value(0);
    const QString filePath = ctx.args.value(1);
    if (keyPath.isEmpty() || filePath.isEmpty())
        return devcmd::fail(QStringLiteral("update sign PRIVATE.pem FILE"));
    FILE *in = std::fopen(QFile::encodeName(keyPath).constData(), "r");
    if (!in)
        return devcmd::fail(QStringLiteral("Ключът не може да се прочете: ") + keyPath);
    PKey key(PEM_read_PrivateKey(in, nullptr, nullptr, nullptr), &EVP_PKEY_free);
    std::fclose(in);
    // The null test comes first, so the type is asked only of a key that was read. Another kind of
    // key, such as RSA, is refused, since the signing below relies on Ed25519's fixed signature
    // size.
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        return devcmd::fail(QStringLiteral("Ключът не е Ed25519: ") + keyPath);
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return devcmd::fail(QStringLiteral("Файлът не може да се прочете: ") + filePath);
    // Ed25519 signs the message in one call and has no incremental update, so the whole file is
    // held in memory.
    const QByteArray data = file.readAll();
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> mctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // An Ed25519 signature is 64 bytes; length passes the buffer's capacity in and receives the
    // size written.
    QByteArray signature(64, '\0');
    size_t length = size_t(signature.size());
    // The digest argument has to be null, because Ed25519 does its own hashing and OpenSSL rejects
    // an explicit digest for it.
    if (!mctx || EVP_DigestSignInit(mctx.get(), nullptr, nullptr, nullptr, key.get()) != 1
        || EVP_DigestSign(mctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                          reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size())) != 1)
        return devcmd::fail(QStringLiteral("Подписът не може да се създаде."));
    // The suffix is added to the full name, so "a.json" gets "a.json.sig" beside it. An earlier
    // signature is overwritten.
    QFile sig(filePath + QStringLiteral(".sig"));
    // The 64 bytes become 88 Base64 characters and a newline. The flush brings out errors of
    // buffered writing while they can still be reported.
    if (!sig.open(QIODevice::WriteOnly | QIODevice::Truncate) || sig.write(signature.toBase64() + '\n') < 0
        || !sig.flush())
        return devcmd::fail(QStringLiteral("Файлът не може да се запише: ") + sig.fileName());
    return 0;
}
ZMO_DEV_SUBCOMMAND("update", "sign", "update sign PRIVATE.pem FILE", devUpdateSign)

int devUpdate(DevContext &)
{
    // Does no work of its own: it answers with the usage of the three subcommands, which are
    // registered separately.
    return devcmd::fail(QStringLiteral("update check | update keygen PRIVATE.pem | update sign PRIVATE.pem FILE"));
}
ZMO_DEV_COMMAND("update", "update check | keygen PRIVATE.pem | sign PRIVATE.pem FILE", devUpdate)

} // namespace
