/*
 * Wraps one OpenSSL digest context per object: the constructor starts it, add feeds it and hex
 * finishes it. fileHex runs that sequence over a file.
 */
#include "services/sha256.h"

#include <QFile>

#include <openssl/evp.h>

Sha256::Sha256()
    : m_ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free)
{
    // qFatal ends the program, so the other methods can rely on an initialised context.
    if (!m_ctx || EVP_DigestInit_ex(m_ctx.get(), EVP_sha256(), nullptr) != 1)
        qFatal("SHA-256 is not available from libcrypto");
}

Sha256::~Sha256() = default;

void Sha256::add(const char *data, qsizetype size)
{
    if (size > 0)
        EVP_DigestUpdate(m_ctx.get(), data, size_t(size));
}

QByteArray Sha256::hex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_ctx.get(), digest, &length);
    return QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex();
}

QByteArray Sha256::fileHex(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    Sha256 sha;
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(block.data(), block.size());
        // A read error returns empty, not the digest of the part read so far.
        if (n < 0)
            return {};
        if (n == 0)
            break;
        sha.add(block.constData(), n);
    }
    return sha.hex();
}
