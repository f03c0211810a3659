/*
 * Works out where the update manifest lies, checks its signature, parses it and compares versions,
 * without doing any network or file access itself. manifestUrl and signatureUrl give the two
 * addresses. verifySignature and parseManifest each take the manifest's raw bytes and do not call
 * each other, so the order of checking and parsing rests with the caller. No state is shared
 * between the functions.
 */
#include "services/update.h"

#include <QStringList>

#include <openssl/evp.h>

#include <climits>
#include <memory>
#include <optional>

#ifndef ZMO_UPDATE_HOST
// Takes effect only if the build has not already defined the host.
#define ZMO_UPDATE_HOST ""
#endif

namespace Update {

namespace {

// Counts hexadecimal characters, whereas the two lengths below count raw bytes: those of an
// Ed25519 public key and signature.
constexpr qsizetype kDigestLength = 64;
constexpr int kKeyLength = 32;
constexpr int kSignatureLength = 64;

// The version number at the start of text: decimal segments separated by
// single dots, trailing zero segments dropped; none when the text does not
// begin with a segment.
std::optional<QList<int>> versionNumber(const QString &text)
{
    // "2.10.0-beta" reads 2, 10 and 0, stops at the hyphen and ends as [2, 10]. A segment above
    // INT_MAX ends the number before it, so "1.99999999999" gives [1].
    QList<int> segments;
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype j = i;
        qint64 value = 0;
        bool tooLarge = false;
        while (j < text.size() && text.at(j) >= QLatin1Char('0') && text.at(j) <= QLatin1Char('9')) {
            value = value * 10 + (text.at(j).unicode() - '0');
            if (value > INT_MAX)
                tooLarge = true;
            if (tooLarge)
                value = qint64(INT_MAX) + 1; // keeps the sum from running over
            ++j;
        }
        if (j == i || tooLarge)
            break;
        segments.append(int(value));
        if (j >= text.size() || text.at(j) != QLatin1Char('.'))
            break;
        i = j + 1;
    }
    if (segments.isEmpty())
        return std::nullopt;
    // "0.0" ends as an empty list, which is still a valid version and differs from the nullopt
    // returned for text without a leading number.
    while (!segments.isEmpty() && segments.last() == 0)
        segments.removeLast();
    return segments;
}

} // namespace

bool Info::isUsable() const
{
    return !version.isEmpty() && url.isValid() && sha256.size() == kDigestLength;
}

QString platformTag()
{
#if defined(Q_OS_MACOS)
    return QStringLiteral("mac");
#elif defined(Q_OS_WIN)
    return QStringLiteral("windows");
#else
    // Every system other than macOS and Windows gets this tag, which is a folder name in the
    // manifest's address.
    return QStringLiteral("linux");
#endif
}

QUrl defaultBase()
{
    QUrl base;
    base.setScheme(QStringLiteral("https"));
    base.setHost(QString::fromLatin1(ZMO_UPDATE_HOST));
    base.setPath(QStringLiteral("/updates/zmoffice"));
    return base;
}

QUrl manifestUrl(const QUrl &base)
{
    // An invalid base, such as a default-constructed QUrl, falls back to the built-in address. On
    // Linux "/linux/manifest.txt" is then appended.
    const QUrl from = base.isValid() ? base : defaultBase();
    return QUrl(from.toString() + QLatin1Char('/') + platformTag() + QStringLiteral("/manifest.txt"));
}

QUrl signatureUrl(const QUrl &manifest)
{
    QUrl sig = manifest;
    // Only the path changes, so a query in the manifest's address is kept.
    sig.setPath(manifest.path() + QStringLiteral(".sig"));
    return sig;
}

// Reads "key=value" lines up to a line "notes:", after which everything is notes, even lines that
// contain "=". Keys are case-sensitive, unknown ones are ignored and a repeated key overrides the
// earlier value. The result is all or nothing: if the version, address or digest is unusable, an
// empty Info comes back, without the notes too.
Info parseManifest(const QByteArray &data, const QUrl &manifestAddress)
{
    QString text = QString::fromUtf8(data);
    text.remove(QChar(0xFEFF));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines = text.split(QLatin1Char('\n'));

    Info info;
    qsizetype i = 0;
    bool marker = false;
    for (; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.trimmed() == QLatin1String("notes:")) {
            marker = true;
            ++i;
            break;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips lines with no "=" or with nothing before it. The split is at the first "=", so a
        // value may contain more of them.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("version")) {
            info.version = value;
        } else if (key == QLatin1String("file")) {
            // The installer lies in the manifest's own folder.
            if (value.contains(QLatin1Char('/')) || value.contains(QLatin1Char('\\')))
                continue;
            // Encoding keeps characters such as "#", "?" and ":" part of the file name instead of
            // URL syntax: "a b#1.exe" becomes "a%20b%231.exe". Resolving then puts it in place of
            // the manifest's last path segment.
            info.url = manifestAddress.resolved(QUrl::fromEncoded(QUrl::toPercentEncoding(value)));
        } else if (key == QLatin1String("sha256")) {
            info.sha256 = value.toLower();
        }
    }
    if (marker)
        info.notes = lines.mid(i).join(QLatin1Char('\n')).trimmed();
    return info.isUsable() ? info : Info();
}

// Compares segment by segment as numbers, so "1.10" is newer than "1.9". If either text has no
// leading number the answer is false.
bool isNewer(const QString &candidate, const QString &current)
{
    const auto first = versionNumber(candidate);
    const auto second = versionNumber(current);
    if (!first || !second)
        return false;
    const QList<int> &a = *first;
    const QList<int> &b = *second;
    for (qsizetype i = 0; i < qMin(a.size(), b.size()); ++i) {
        if (a.at(i) != b.at(i))
            return a.at(i) > b.at(i);
    }
    // All shared segments are equal here. Trailing zeros are gone, so a longer list has a non-zero
    // last segment and is greater: "1.2.1" beats "1.2", while "1.2.0" equals it.
    return a.size() > b.size();
}

bool verifySignature(const QByteArray &data, const QByteArray &signatureText,
                     const QList<QByteArray> &publicKeys)
{
    // Trimming allows a final newline in the signature file. Decoding is strict, so a stray
    // character inside the text fails the check instead of being skipped.
    const auto decoded = QByteArray::fromBase64Encoding(signatureText.trimmed(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok
        || decoded.decoded.size() != kSignatureLength)
        return false;
    const QByteArray &signature = decoded.decoded;
    // One matching key is enough, which lets old and new keys be valid side by side. A key that is
    // malformed or does not match only moves on to the next; an empty list gives false.
    for (const QByteArray &key : publicKeys) {
        if (key.size() != kKeyLength)
            continue;
        std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
            EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                        reinterpret_cast<const unsigned char *>(key.constData()),
                                        size_t(key.size())),
            &EVP_PKEY_free);
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        // The digest argument is null because Ed25519 does its own hashing. It also needs the
        // whole message in one call, hence EVP_DigestVerify without update steps.
        if (!pkey || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
            continue;
        if (EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                             size_t(signature.size()),
                             reinterpret_cast<const unsigned char *>(data.constData()),
                             size_t(data.size()))
            == 1)
            return true;
    }
    return false;
}

QList<QByteArray> builtInKeys()
{
    // The release key; its private half stays with whoever publishes the
    // releases. A new key is added here before the old one is retired.
    static const char *const hexKeys[] = {
        "ee352e13cd5222fa69ccbc1697364dda9ae1cf48528f19f4249bb04bd6dc6cf9",
    };
    QList<QByteArray> keys;
    for (const char *hex : hexKeys) {
        const QByteArray key = keyFromHex(hex);
        // keyFromHex returns an empty array for a malformed entry, which is left out here.
        if (!key.isEmpty())
            keys.append(key);
    }
    return keys;
}

QByteArray keyFromHex(const QByteArray &hex)
{
    const QByteArray text = hex.trimmed();
    if (text.size() != kKeyLength * 2)
        return {};
    // QByteArray::fromHex skips invalid characters silently, so they are rejected beforehand. With
    // 64 checked digits the result is exactly 32 bytes.
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return {};
    }
    return QByteArray::fromHex(text);
}

} // namespace Update
