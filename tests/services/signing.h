#pragma once
// Ed25519 key pairs made in the test with libcrypto, and signatures written
// as the publisher writes "manifest.txt.sig" (Base64 of the 64 bytes).
#include <QByteArray>

#include <openssl/evp.h>

#include <memory>

class TestKey
{
public:
    TestKey()
        : m_key(nullptr, &EVP_PKEY_free)
    {
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
            EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), &EVP_PKEY_CTX_free);
        EVP_PKEY *key = nullptr;
        if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &key) != 1)
            qFatal("no Ed25519 key");
        m_key.reset(key);
    }

    // The raw 32-byte public key.
    QByteArray publicKey() const
    {
        QByteArray raw(32, '\0');
        size_t length = size_t(raw.size());
        EVP_PKEY_get_raw_public_key(m_key.get(), reinterpret_cast<unsigned char *>(raw.data()), &length);
        return raw;
    }

    // The Base64 text of the signature over data.
    QByteArray sign(const QByteArray &data) const
    {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        QByteArray signature(64, '\0');
        size_t length = size_t(signature.size());
        if (EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, m_key.get()) != 1
            || EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                              reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()))
                   != 1)
            qFatal("no signature");
        return signature.toBase64();
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> m_key;
};
