#pragma once
// The update manifest: where it lies for this platform, the offer read from
// it, its Ed25519 signature, and the rule that says whether an offered
// version is newer than the running one. Free functions without state.
#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUrl>

namespace Update {

// The offer of a newer application version read from a manifest.
struct Info
{
    QString version;
    QUrl url;       // the installer, beside the manifest
    QString sha256; // lower-case hexadecimal as read
    QString notes;  // lines joined by line feeds

    // A version, a valid address and a digest of 64 characters.
    bool isUsable() const;
};

// "linux", "mac" (macOS) or "windows": the platform's folder on the server.
QString platformTag();

// The maker's update base ("https://HOST/updates/zmoffice"); the host is a
// build-time setting and empty unless the build names one.
QUrl defaultBase();

// The manifest's address: base (or the maker's base when base is invalid),
// then "/", the platform tag and "/manifest.txt".
QUrl manifestUrl(const QUrl &base);

// The signature's address: the manifest's with ".sig" appended.
QUrl signatureUrl(const QUrl &manifest);

// The manifest read as a usable offer, otherwise the empty record. The file
// name is resolved against manifestAddress.
Info parseManifest(const QByteArray &data, const QUrl &manifestAddress);

// True only when candidate's version number is greater than current's.
bool isNewer(const QString &candidate, const QString &current);

// True when signatureText (the Base64 text of a 64-byte Ed25519 signature,
// white space around it ignored) verifies data under one of the raw 32-byte
// public keys.
bool verifySignature(const QByteArray &data, const QByteArray &signatureText,
                     const QList<QByteArray> &publicKeys);

// The public keys whose signatures the program accepts for its manifests.
QList<QByteArray> builtInKeys();

// A 32-byte public key from its 64 hexadecimal digits; empty otherwise.
QByteArray keyFromHex(const QByteArray &hex);

} // namespace Update

Q_DECLARE_METATYPE(Update::Info)
