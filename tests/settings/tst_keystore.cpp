#include "settingsfixture.h"

#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>

#include <sys/stat.h>

namespace {

const QString kName = QStringLiteral("anthropic-api-key");

QByteArray storedRecord(const QString &name)
{
    return QByteArray::fromBase64(QSettings().value(QStringLiteral("secrets/") + name).toByteArray());
}

void putRecord(const QString &name, const QByteArray &record)
{
    QSettings s;
    s.setValue(QStringLiteral("secrets/") + name, record.toBase64());
    s.sync();
}

mode_t fileMode(const QString &path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 0777;
}

} // namespace

class TestKeyStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { clearSettings(); }

    // Published test vectors: NIST SP 800-38A F.2.5/F.2.6 (AES-256-CBC).
    void aesKnownAnswer()
    {
        const QByteArray key = QByteArray::fromHex(
            "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
        const QByteArray iv = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
        const QByteArray plain = QByteArray::fromHex(
            "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
            "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
        const QByteArray cipher = QByteArray::fromHex(
            "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
            "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b");
        QCOMPARE(keystore::aes256CbcEncrypt(key, iv, plain).toHex(), cipher.toHex());
        QCOMPARE(keystore::aes256CbcDecrypt(key, iv, cipher).toHex(), plain.toHex());
        // The cipher step pads nothing: partial blocks and wrong sizes are refused.
        QVERIFY(keystore::aes256CbcEncrypt(key, iv, plain.left(20)).isEmpty());
        QVERIFY(keystore::aes256CbcEncrypt(key.left(16), iv, plain).isEmpty());
    }

    // RFC 4231 test cases 1, 2 and 6 (a key longer than the block).
    void hmacKnownAnswer_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("mac");
        QTest::newRow("case 1") << QByteArray(20, '\x0b') << QByteArray("Hi There")
                                << QByteArray("b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
        QTest::newRow("case 2") << QByteArray("Jefe") << QByteArray("what do ya want for nothing?")
                                << QByteArray("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
        QTest::newRow("case 6") << QByteArray(131, '\xaa')
                                << QByteArray("Test Using Larger Than Block-Size Key - Hash Key First")
                                << QByteArray("60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
    }
    void hmacKnownAnswer()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, mac);
        QCOMPARE(keystore::hmacSha256(key, data).toHex(), mac);
    }

    // PBKDF2-HMAC-SHA-256 vectors ("password"/"salt", and RFC 7914 section 11).
    void pbkdf2KnownAnswer_data()
    {
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QByteArray>("salt");
        QTest::addColumn<int>("iterations");
        QTest::addColumn<QByteArray>("derived");
        QTest::newRow("c=1") << QByteArray("password") << QByteArray("salt") << 1
                             << QByteArray("120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
        QTest::newRow("c=2") << QByteArray("password") << QByteArray("salt") << 2
                             << QByteArray("ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43");
        QTest::newRow("c=4096") << QByteArray("password") << QByteArray("salt") << 4096
                                << QByteArray("c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
        QTest::newRow("64 bytes") << QByteArray("passwd") << QByteArray("salt") << 1
                                  << QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                                                "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
    }
    void pbkdf2KnownAnswer()
    {
        QFETCH(QByteArray, password);
        QFETCH(QByteArray, salt);
        QFETCH(int, iterations);
        QFETCH(QByteArray, derived);
        QCOMPARE(keystore::pbkdf2Sha256(password, salt, iterations, int(derived.size() / 2)).toHex(),
                 derived);
    }

    void recordSizes_data()
    {
        QTest::addColumn<int>("secretSize");
        QTest::addColumn<int>("recordSize");
        QTest::newRow("empty") << 0 << 66;
        QTest::newRow("15 bytes") << 15 << 66;
        QTest::newRow("16 bytes") << 16 << 82;
        QTest::newRow("40 bytes") << 40 << 98;
    }
    void recordSizes()
    {
        QFETCH(int, secretSize);
        QFETCH(int, recordSize);
        const SecureStore store(testPlatform());
        const QByteArray secret(secretSize, 'k');
        QVERIFY(store.save(kName, secret));
        const QByteArray record = storedRecord(kName);
        QCOMPARE(record.size(), recordSize);
        QVERIFY(record.startsWith("v1"));
        QString error;
        QCOMPARE(store.load(kName, &error), secret);
        QVERIFY(error.isEmpty());
        QVERIFY(QSettings().value(QStringLiteral("secrets-keychain-done/") + kName).toBool());
    }

    void sealIsFreshEachTime()
    {
        const QByteArray km = keystore::deriveKeyMaterial("pw", keystore::defaultSalt());
        const QByteArray a = keystore::seal("sk-secret", km);
        const QByteArray b = keystore::seal("sk-secret", km);
        QVERIFY(a != b);
        QCOMPARE(keystore::open(a, km).value_or("x"), QByteArray("sk-secret"));
        QCOMPARE(keystore::open(b, km).value_or("x"), QByteArray("sk-secret"));
    }

    // A byte flipped, bytes cut off or added: no secret, the error text.
    void damagedRecordIsRefused()
    {
        const SecureStore store(testPlatform());
        QVERIFY(store.save(kName, "sk-ant-0123456789abcdef"));
        const QByteArray good = storedRecord(kName);
        QList<QByteArray> damaged;
        // One flipped byte in every part: tag, IV, ciphertext, MAC.
        for (int i : {0, 1, 2, 10, 17, 18, 25, 33, 34, 49, 50, 60, int(good.size()) - 1}) {
            QByteArray r = good;
            r[i] = char(r[i] ^ 0x01);
            damaged << r;
        }
        damaged << good.left(good.size() - 1) << good.left(good.size() - 16) << good + "x"
                << good + QByteArray(16, 'x') << good.left(50);
        for (const QByteArray &r : std::as_const(damaged)) {
            putRecord(kName, r);
            QString error;
            QVERIFY(store.load(kName, &error).isEmpty());
            QCOMPARE(error, SecureStore::unreadableText());
            QCOMPARE(storedRecord(kName), r); // left as it is
        }
    }

    // A record from another machine, user or service name opens to nothing.
    void boundToMachineUserAndService_data()
    {
        QTest::addColumn<QByteArray>("machine");
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QString>("service");
        QTest::newRow("machine") << QByteArray("machine-b") << QByteArray("1000") << QStringLiteral("ZM Office");
        QTest::newRow("user") << QByteArray("machine-a") << QByteArray("1001") << QStringLiteral("ZM Office");
        QTest::newRow("service") << QByteArray("machine-a") << QByteArray("1000") << QStringLiteral("Other");
    }
    void boundToMachineUserAndService()
    {
        QFETCH(QByteArray, machine);
        QFETCH(QByteArray, user);
        QFETCH(QString, service);
        QVERIFY(SecureStore(testPlatform()).save(kName, "sk-ant-0123456789abcdef"));
        const SecureStore other(testPlatform({}, machine, user), service);
        QString error;
        QVERIFY(other.load(kName, &error).isEmpty());
        QCOMPARE(error, SecureStore::unreadableText());
    }

    // The salt is a setting; without it the fixed default is used.
    void saltIsASettingWithTheFixedDefault()
    {
        const SecureStore store(testPlatform());
        QVERIFY(store.save(kName, "sk-secret-1234"));
        const QByteArray password = QByteArray("machine-a") + '\x1f' + "1000" + '\x1f' + "ZM Office";
        const QByteArray km = keystore::deriveKeyMaterial(password, keystore::defaultSalt());
        QCOMPARE(keystore::open(storedRecord(kName), km).value_or("x"), QByteArray("sk-secret-1234"));
        QCOMPARE(keystore::defaultSalt().size(), 20);

        QSettings().setValue(SecureStore::saltKey(), QByteArray("another-salt-of-20ch"));
        QString error;
        QVERIFY(store.load(kName, &error).isEmpty());
        QCOMPARE(error, SecureStore::unreadableText());
    }

    void keychainIsReadOnceAndTakenOver()
    {
        auto keychain = std::make_shared<FakeKeychain>();
        keychain->item = "sk-from-keychain-123";
        const SecureStore store(testPlatform(keychain));
        QString error;
        QCOMPARE(store.load(kName, &error), QByteArray("sk-from-keychain-123"));
        QVERIFY(error.isEmpty());
        QCOMPARE(keychain->asked, 1);
        QSettings s;
        QVERIFY(s.value(QStringLiteral("secrets-keychain-done/") + kName).toBool());
        QCOMPARE(storedRecord(kName).size(), 82);
        // The second load reads the record.
        keychain->item = "changed-in-keychain";
        QCOMPARE(store.load(kName), QByteArray("sk-from-keychain-123"));
        QCOMPARE(keychain->asked, 1);
        // Removed for good: empty, no error, the keychain is not asked.
        QVERIFY(store.remove(kName));
        QVERIFY(store.load(kName, &error).isEmpty());
        QVERIFY(error.isEmpty());
        QCOMPARE(keychain->asked, 1);
    }

    void emptyKeychainIsAskedOnlyOnce()
    {
        auto keychain = std::make_shared<FakeKeychain>();
        const SecureStore store(testPlatform(keychain));
        QString error;
        QVERIFY(store.load(kName, &error).isEmpty());
        QVERIFY(error.isEmpty());
        keychain->item = "sk-appeared-later";
        QVERIFY(store.load(kName, &error).isEmpty());
        QCOMPARE(keychain->asked, 1);
        QVERIFY(storedRecord(kName).isEmpty());
    }

    // The settings file holds the records: owner-only after every save, even
    // when something else left it readable by others; no secret in the clear.
    void settingsFileIsPrivate()
    {
        const QString path = QSettings().fileName();
        QFile::remove(path);
        const mode_t old = ::umask(022);
        QSettings().setValue(QStringLiteral("agents/parallel"), 3); // created 0644
        QSettings().sync();
        QCOMPARE(fileMode(path), mode_t(0644));
        const SecureStore store(testPlatform());
        QVERIFY(store.save(kName, "sk-ant-plaintext-must-not-show"));
        QCOMPARE(fileMode(path), mode_t(0600));
        ::chmod(QFile::encodeName(path).constData(), 0644);
        QVERIFY(store.save(kName, "sk-ant-plaintext-must-not-show"));
        QCOMPARE(fileMode(path), mode_t(0600));
        QSettings().setValue(QStringLiteral("agents/parallel"), 4);
        QSettings().sync();
        QCOMPARE(fileMode(path), mode_t(0600)); // later rewrites keep the mode
        QVERIFY(store.remove(kName));
        QCOMPARE(fileMode(path), mode_t(0600));
        ::umask(old);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(!f.readAll().contains("plaintext"));
    }

    void unwritableSettingsReportFailure()
    {
        const QString path = QSettings().fileName();
        QVERIFY(SecureStore(testPlatform()).save(kName, "first-key-123456"));
        // A folder in place of the file: nothing can be written.
        QFile::remove(path);
        QVERIFY(QDir().mkpath(path));
        QString error;
        QVERIFY(!SecureStore(testPlatform()).save(kName, "second-key-123456", &error));
        QCOMPARE(error, QStringLiteral("Настройките на програмата не могат да се запишат."));
        QVERIFY(!error.contains("second-key"));
        QVERIFY(QDir(path).removeRecursively());
    }
};

ZMO_TEST(TestKeyStore)
#include "tst_keystore.moc"
