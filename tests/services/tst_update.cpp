// The manifest's reading, the version rule, the signature check and the
// server trust rule: pure functions, one table each.
#include "services/serverssl.h"
#include "services/update.h"
#include "signing.h"
#include "support/testmain.h"

#include <QNetworkRequest>
#include <QSslConfiguration>

namespace {

// The .invalid top-level domain is reserved and never resolves, so these addresses can be built
// and compared without a host behind them. The last path segment matters: names from a "file="
// line replace "manifest.txt".
const QUrl kManifest(QStringLiteral("https://h.invalid/updates/zmoffice/linux/manifest.txt"));
// Capital letters on purpose: parseManifest() expects the digest back in lower case.
const QByteArray kDigest = QByteArray(64, 'A');

} // namespace

// Table-driven checks without network or shared state: Qt Test runs a slot once per row of the
// slot with the same name plus "_data". A new case is therefore a new row, and QFETCH names and
// types must match the columns added there.
class TestUpdate : public QObject
{
    Q_OBJECT

private slots:
    void parseManifest_data()
    {
        // An empty version in a row means the manifest is refused as a whole; address, notes and
        // digest are then expected empty too.
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("notes");
        const QByteArray sha = "sha256=" + kDigest + "\n";
        const QString deb = QStringLiteral("https://h.invalid/updates/zmoffice/linux/a.deb");
        // The blank after 1.2.0 and the blank lines around the notes are dropped, while the blank
        // line inside them survives as "\n\n". Spaces in the file name become %20. In the literal,
        // "v" ends the \xBF escape because it is no hex digit; a text starting with a to f would
        // be swallowed by it.
        QTest::newRow("byte-order mark, CR LF, blanks, notes")
            << QByteArray("\xEF\xBB\xBFversion = 1.2.0 \r\nfile=ZM Office 1.2.deb\r\nsha256=" + kDigest
                          + "\r\nnotes:\r\n\r\n" + QStringLiteral("По-бързо търсене.").toUtf8() + "\r\n\r\n"
                          + QStringLiteral("Поправки в актовете.").toUtf8() + "\r\n")
            << "1.2.0" << "https://h.invalid/updates/zmoffice/linux/ZM%20Office%201.2.deb"
            << QStringLiteral("По-бързо търсене.\n\nПоправки в актовете.");
        // Keys are case-sensitive: "Version" is not read, so no version is found and the valid
        // file and digest do not help.
        QTest::newRow("capital key only") << QByteArray("Version=2.0\nfile=a.deb\n" + sha) << "" << "" << "";
        QTest::newRow("slash in the only file") << QByteArray("version=2.0\nfile=sub/a.deb\n" + sha) << "" << "" << "";
        QTest::newRow("backslash in the only file") << QByteArray("version=2.0\nfile=sub\\a.deb\n" + sha) << "" << "" << "";
        // The digest must have exactly 64 digits; this row and the next stand one short of and one
        // past that.
        QTest::newRow("digest of 63") << QByteArray("version=2.0\nfile=a.deb\nsha256=" + kDigest.left(63) + "\n")
                                      << "" << "" << "";
        QTest::newRow("digest of 65") << QByteArray("version=2.0\nfile=a.deb\nsha256=" + kDigest + "a\n")
                                      << "" << "" << "";
        // A refused "file=" line is skipped and does not erase the good one before it.
        QTest::newRow("a later file with a slash keeps the first")
            << QByteArray("version=2.0\nfile=a.deb\nfile=sub/x.deb\n" + sha) << "2.0" << deb << "";
        // The marker must be alone on its line. Here neither its text nor the line after it
        // becomes notes, and the manifest stays valid.
        QTest::newRow("notes with text on the line are no marker")
            << QByteArray("version=2.0\nfile=a.deb\n" + sha + QStringLiteral("notes: текст\nдруго\n").toUtf8())
            << "2.0" << deb << "";
        // "=x" has an empty key and is skipped; blanks before a key are trimmed.
        QTest::newRow("line beginning with =, blanks before the key")
            << QByteArray("=x\n  version=1.3\nfile=a.deb\n" + sha) << "1.3" << deb << "";
        // An empty relative reference resolves to the base address itself, so an empty value is
        // accepted, unlike one with a slash.
        QTest::newRow("empty file is the manifest itself")
            << QByteArray("version=1.3\nfile=\n" + sha) << "1.3" << kManifest.toString() << "";
        // After the first marker nothing is parsed as a key any more: "a=b" and the second
        // "notes:" are plain text. Only the outer white space goes.
        QTest::newRow("notes keep = and a second marker")
            << QByteArray("version=1.3\nfile=a.deb\n" + sha + "notes:\n a=b\nnotes:\n\n") << "1.3" << deb
            << "a=b\nnotes:";
    }

    void parseManifest()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, version);
        QFETCH(QString, url);
        QFETCH(QString, notes);
        const Update::Info info = Update::parseManifest(data, kManifest);
        QCOMPARE(info.version, version);
        // Compared in encoded form, since QUrl::toString() would show %20 as a space. An empty
        // address encodes to "", which suits the refused rows.
        QCOMPARE(QString::fromLatin1(info.url.toEncoded()), url);
        QCOMPARE(info.notes, notes);
        QCOMPARE(info.sha256, version.isEmpty() ? QString() : QString::fromLatin1(kDigest.toLower()));
    }

    void manifestUrl()
    {
        // An empty base falls back to the built-in one, so only the end of the path is compared.
        QVERIFY(Update::manifestUrl(QUrl()).toString().endsWith(
            QStringLiteral("/updates/zmoffice/") + Update::platformTag() + QStringLiteral("/manifest.txt")));
#if defined(Q_OS_MACOS)
        QCOMPARE(Update::platformTag(), QStringLiteral("mac"));
#elif defined(Q_OS_LINUX)
        QCOMPARE(Update::platformTag(), QStringLiteral("linux"));
#endif
        // A given base replaces the built-in one, and the platform and file name are appended
        // after a "/".
        QCOMPARE(Update::manifestUrl(QUrl(QStringLiteral("http://127.0.0.1:9/u"))),
                 QUrl(QStringLiteral("http://127.0.0.1:9/u/") + Update::platformTag() + QStringLiteral("/manifest.txt")));
        // The build names no host: nothing may be asked of the default base.
        QVERIFY(!ServerSsl::allowed(Update::manifestUrl(QUrl())));
    }

    void isNewer_data()
    {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("newer");
        // Segments compare as numbers: 10 is above 9, though as text "1.10" sorts before "1.9".
        QTest::newRow("1.10 > 1.9") << "1.10" << "1.9" << true;
        // Missing segments count as 0, so these two are equal and neither is newer.
        QTest::newRow("1.2 = 1.2.0") << "1.2" << "1.2.0" << false;
        // The third segment decides, 1 against 0, before the 19 is looked at.
        QTest::newRow("1.1.1 > 1.1.0.19") << "1.1.1" << "1.1.0.19" << true;
        QTest::newRow("1.2.0.1 > 1.2") << "1.2.0.1" << "1.2" << true;
        QTest::newRow("suffix ignored") << "2.0-beta" << "1.9" << true;
        // A version that does not start with a number is unreadable, and the answer is false on
        // whichever side it stands. Reading it as 0 would make 1.0 newer in the next row.
        QTest::newRow("v first") << "v1.2" << "1.0" << false;
        QTest::newRow("v second") << "1.0" << "v1.2" << false;
        QTest::newRow("equal") << "1.1.0.19" << "1.1.0.19" << false;
        QTest::newRow("older") << "1.1.0.18" << "1.1.0.19" << false;
        QTest::newRow("1.2.x reads 1.2") << "1.2.x" << "1.1" << true;
        // The oversized segment is dropped, not wrapped or clamped: 1 is left, which equals 1.0.
        QTest::newRow("segment beyond 32 bits ends the run") << "1.99999999999" << "1.0" << false;
    }

    void isNewer()
    {
        QFETCH(QString, candidate);
        QFETCH(QString, current);
        QFETCH(bool, newer);
        QCOMPARE(Update::isNewer(candidate, current), newer);
    }

    void verifySignature_data()
    {
        QTest::addColumn<int>("signer");   // 0 the listed key, 1 another key
        QTest::addColumn<QByteArray>("signed_");
        QTest::addColumn<QByteArray>("around"); // white space around the text
        QTest::addColumn<bool>("valid");
        QTest::newRow("listed key") << 0 << QByteArray("manifest") << QByteArray() << true;
        QTest::newRow("white space around") << 0 << QByteArray("manifest") << QByteArray(" \r\n") << true;
        QTest::newRow("another key") << 1 << QByteArray("manifest") << QByteArray() << false;
        // The signature covers "manifest" plus a blank. White space is forgiven around the
        // signature text, not in the signed bytes.
        QTest::newRow("other bytes") << 0 << QByteArray("manifest ") << QByteArray() << false;
    }

    void verifySignature()
    {
        QFETCH(int, signer);
        QFETCH(QByteArray, signed_);
        QFETCH(QByteArray, around);
        QFETCH(bool, valid);
        // "other" is never in the list passed below, so its signatures must fail.
        const TestKey listed, other, second;
        const QByteArray sig = around + (signer == 0 ? listed : other).sign(signed_) + around;
        // A list: the key may stand behind another one.
        QCOMPARE(Update::verifySignature("manifest", sig, {second.publicKey(), listed.publicKey()}), valid);
    }

    void malformedSignatures()
    {
        const TestKey key;
        const QByteArray good = key.sign("m");
        // The untouched signature passes first, so each refusal below comes from the one thing
        // changed there.
        QVERIFY(Update::verifySignature("m", good, {key.publicKey()}));
        QVERIFY(!Update::verifySignature("m", good, {}));
        // Cut after decoding and encoded again: the base64 stays well-formed and only the length
        // is wrong.
        QVERIFY(!Update::verifySignature("m", QByteArray::fromBase64(good).left(63).toBase64(), {key.publicKey()}));
        QVERIFY(!Update::verifySignature("m", "not*base64", {key.publicKey()}));
        QVERIFY(!Update::verifySignature("m", good, {key.publicKey().left(31)}));
        // Upper-case hex must give the same key bytes; a text of the wrong length gives an empty
        // key.
        QCOMPARE(Update::keyFromHex(key.publicKey().toHex().toUpper()), key.publicKey());
        QVERIFY(Update::keyFromHex("12").isEmpty());
    }

    void allowed_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://updates.example/u" << true;
        QTest::newRow("http loopback") << "http://127.0.0.1:8080/u" << true;
        QTest::newRow("http localhost") << "http://localhost/u" << true;
        QTest::newRow("http ipv6 loopback") << "http://[::1]:9/u" << true;
        QTest::newRow("http elsewhere") << "http://updates.example/u" << false;
        // The host merely begins with the loopback address; a prefix comparison would let it
        // through.
        QTest::newRow("loopback-like name") << "http://127.0.0.1.example.com/u" << false;
        // What stands before "@" is the user name; the host is example.com.
        QTest::newRow("loopback as user") << "http://127.0.0.1@example.com/u" << false;
        // With a single slash everything after the scheme is path. The host is empty, so https
        // alone is not enough.
        QTest::newRow("https without host") << "https:/updates/zmoffice" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
    }

    void allowed()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(ServerSsl::allowed(QUrl(url)), allowed);
    }

    // The hook leaves headers, attributes, time-out and TLS as they came.
    void prepareChangesNothing()
    {
        QNetworkRequest request = ServerSsl::request(QUrl(QStringLiteral("https://h.invalid/m")), 1234);
        // The copy is taken before the call, so the comparison shows any change prepare() makes.
        const QNetworkRequest before = request;
        ServerSsl::prepare(request);
        QVERIFY(request == before);
        QCOMPARE(request.transferTimeout(), 1234);
        QVERIFY(request.sslConfiguration() == QSslConfiguration::defaultConfiguration());
    }
};

// The class is declared in a .cpp file, so its moc output has to be included after it.
ZMO_TEST(TestUpdate)

#include "tst_update.moc"
