#pragma once
// SHA-256 through libcrypto's EVP interface, fed piece by piece, and the
// digest of a whole file read in blocks.
#include <QByteArray>
#include <QString>

#include <memory>

struct evp_md_ctx_st;

class Sha256
{
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    void add(const char *data, qsizetype size);
    void add(const QByteArray &bytes) { add(bytes.constData(), bytes.size()); }
    // The digest of everything added, as 64 lower-case hexadecimal digits.
    // Ends the hash: nothing more is added after it.
    QByteArray hex();

    // The digest of the file's bytes as lower-case hexadecimal; empty when
    // the file cannot be read to its end.
    static QByteArray fileHex(const QString &path);

private:
    std::unique_ptr<evp_md_ctx_st, void (*)(evp_md_ctx_st *)> m_ctx;
};
