// SHA-256 of 512 MiB in memory with the update service's hasher (libcrypto's
// EVP) against QCryptographicHash, medians of three runs:
//   update_hash_evp MS ms QT_MS RATIO
#include "bench/benchstats.h"
#include "services/sha256.h"

#include <QCoreApplication>
#include <QCryptographicHash>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qsizetype size = qsizetype(512) * 1024 * 1024;
    QByteArray data(size, Qt::Uninitialized);
    quint32 x = 1;
    for (qsizetype i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        data[i] = char(x >> 24);
    }
    QByteArray a, b;
    const double qt = bench::medianMs(3, [&] { a = QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex(); });
    const double evp = bench::medianMs(3, [&] {
        Sha256 sha;
        sha.add(data);
        b = sha.hex();
    });
    if (a != b) {
        std::fprintf(stderr, "the digests differ\n");
        return 1;
    }
    std::printf("update_hash_evp %.0f ms %.0f %.2f\n", evp, qt, evp / qt);
    std::printf("# QCryptographicHash is %.2f times slower than EVP: the service %s\n", qt / evp,
                qt / evp > 1.5 ? "hashes through EVP" : "could hash through Qt");
    return 0;
}
