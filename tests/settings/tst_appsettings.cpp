/*
 * Checks the application settings object against a scripted installer, a scripted offer source and
 * recorded URL openings, so nothing is downloaded. Each test calls make(), which builds the object
 * over whatever the settings file and the data folder hold at that moment; stored state therefore
 * has to be written first, and a second make() plays a program restart. The test then moves the
 * installer through its phases by hand and compares the state, the message and the signals that
 * the settings object derives from them.
 */
#include "models/appsettings.h"
#include "scriptedprovider.h"
#include "settingsfixture.h"

#include "core/clock.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The cast comes before the shift so that products such as 3 * kGiB are computed in 64 bits; they
// would overflow a 32-bit int. The texts under test divide by this unit but call it GB.
constexpr qint64 kGiB = qint64(1) << 30;

// Only the version, and the URL made from it, vary. The hash merely has the length of a SHA-256 in
// hex, which is enough because TestInstaller looks at nothing but the version.
DataPackage::Offer offerOf(const QString &version)
{
    DataPackage::Offer o;
    o.version = version;
    o.sha256 = QString(64, QLatin1Char('a'));
    o.size = 3 * kGiB;
    o.url = QUrl(QStringLiteral("https://example.org/obrazci-%1.zip").arg(version));
    return o;
}

// Creates the missing parent folders and replaces an existing file; a size above 0 gives that many
// zero bytes. QVERIFY returns from this helper only, so after a failure the calling test still
// runs on, marked as failed.
void writeFile(const QString &path, qint64 size = 0)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    if (size > 0)
        QVERIFY(f.resize(size)); // sparse
}

} // namespace

// An installer the test drives: it records install and cancel calls and
// sets its phase and flags as the real one would.
class TestInstaller : public DataPackage::Installer
{
    Q_OBJECT
public:
    using DataPackage::Installer::Installer;
    // No finished signal follows, so the phase stays "download" until the test calls go(), fail()
    // or cancel().
    void install(const DataPackage::Offer &offer) override
    {
        installed << offer.version;
        setPhase(QStringLiteral("download"));
    }
    void cancel() override { ++cancels; setPhase(QString()); }
    void go(const QString &phase) { setPhase(phase); }
    // The flag and the empty phase are set before finished is emitted, so a slot that reads them
    // during the signal already sees an idle installer and whether the address was refused.
    void fail(const QString &message, bool refused)
    {
        setAddressRefused(refused);
        setPhase(QString());
        emit finished(false, message);
    }
    void retrying(bool on) { setRetrying(on); }

    // One entry per install() call, repeats included, so its size is the number of attempts.
    QStringList installed;
    int cancels = 0;
};

class TestAppSettings : public QObject
{
    Q_OBJECT

    ScriptedFactory scripted;
    // Replaced by make(). A test that calls make() twice must go on through this pointer, since
    // the reference from the first call then dangles.
    std::unique_ptr<AppSettings> settings;
    // Not owned here: it is created with the parent the factory receives, and points to the
    // installer requested last.
    TestInstaller *installer = nullptr;
    int offerRequests = 0;
    QList<QUrl> opened;
    // What the offer source answers when asked; invalid: it answers later.
    DataPackage::Offer sourceAnswer;

    // Builds a fresh settings object with fakes for its dependencies. The reference holds until
    // the next make() or cleanup().
    AppSettings &make()
    {
        // The old object must go first. Left to the assignment below, it would still be alive
        // while the new one is constructed over the same settings file.
        settings.reset();
        scripted = ScriptedFactory();
        AppSettingsDeps deps;
        deps.store = SecureStore(testPlatform());
        deps.providers = scripted.factory();
        deps.installer = [this](QObject *parent) {
            installer = new TestInstaller(parent);
            return installer;
        };
        deps.openUrl = [this](const QUrl &url) { opened << url; return true; };
        // With a version in sourceAnswer the offer arrives inside the request, before true is
        // returned; without one the request stays open until the test calls setDataOffer() or
        // setDataOfferError(). The settings pointer is assigned only after the constructor ends,
        // so tests fill sourceAnswer after make().
        deps.requestOffer = [this] {
            ++offerRequests;
            if (!sourceAnswer.version.isEmpty())
                settings->setDataOffer(sourceAnswer);
            return true;
        };
        settings = std::make_unique<AppSettings>(std::move(deps));
        return *settings;
    }

private Q_SLOTS:
    // Runs before each test and each data row. It does not call make(), because many tests must
    // first write settings or files for the object to find.
    void init()
    {
        clearSettings();
        QDir(DataPackage::root()).removeRecursively();
        offerRequests = 0;
        opened.clear();
        sourceAnswer = DataPackage::Offer();
    }
    // Destroys the object before the next init() empties the settings file and data folder under
    // it.
    void cleanup() { settings.reset(); }

    // The allowed range is 1 to 6. A stored 9 comes down to 6 and -3 goes up to 1; text that is no
    // number ends at 1 like a stored 0, while a missing key gives the default of 6.
    void subagents_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("read");
        QTest::newRow("text") << QVariant(QStringLiteral("abc")) << 1;
        QTest::newRow("0") << QVariant(0) << 1;
        QTest::newRow("-3") << QVariant(-3) << 1;
        QTest::newRow("9") << QVariant(9) << 6;
        QTest::newRow("4") << QVariant(4) << 4;
        QTest::newRow("absent") << QVariant() << 6;
    }
    void subagents()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, read);
        // An invalid variant stands for the missing key, so nothing may be written for it.
        if (stored.isValid())
            QSettings().setValue(QStringLiteral("agents/parallel"), stored);
        QCOMPARE(make().subagents(), read);
    }

    // Starting from the default 6, 0 becomes 1 (first signal), -5 becomes 1 again (no signal) and
    // 10 becomes 6 (second signal). The file gets the clamped 6, not the 10.
    void setSubagentsClampsAndSignalsChanges()
    {
        AppSettings &s = make();
        QSignalSpy changed(&s, &AppSettings::subagentsChanged);
        s.setSubagents(0);
        QCOMPARE(s.subagents(), 1);
        s.setSubagents(-5); // still 1: nothing
        s.setSubagents(10);
        QCOMPARE(s.subagents(), 6);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(QSettings().value(QStringLiteral("agents/parallel")).toInt(), 6);
    }

    // An unknown stored id is read as "anthropic" but stays in the file until a valid, different
    // provider is chosen, so merely starting the program does not lose it.
    void unknownDefaultProviderIsNotWrittenBack()
    {
        QSettings().setValue(QStringLiteral("providers/default"), QStringLiteral("openai"));
        AppSettings &s = make();
        QCOMPARE(s.defaultProvider(), QStringLiteral("anthropic"));
        QCOMPARE(s.current(), s.anthropic());
        QCOMPARE(QSettings().value(QStringLiteral("providers/default")).toString(),
                 QStringLiteral("openai"));
        QSignalSpy changed(&s, &AppSettings::defaultProviderChanged);
        // None of these three counts as a change: an unknown id, the provider already in effect,
        // and a known id in the wrong letter case.
        s.setDefaultProvider(QStringLiteral("openai"));
        s.setDefaultProvider(QStringLiteral("anthropic"));
        s.setDefaultProvider(QStringLiteral("DeepSeek"));
        QCOMPARE(changed.count(), 0);
        s.setDefaultProvider(QStringLiteral("deepseek"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(s.current(), s.deepseek());
        QCOMPARE(s.deepseek()->providerId(), QStringLiteral("deepseek"));
        QCOMPARE(QSettings().value(QStringLiteral("providers/default")).toString(),
                 QStringLiteral("deepseek"));
        QVERIFY(!s.provider(QStringLiteral("openai")));
    }

    // A total of 0 means unknown: progress is then -1 and the text drops its numbers. The verify
    // row has a known progress of 0.5, yet its text shows no percentage.
    void progressLine_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<bool>("retry");
        QTest::addColumn<qint64>("done");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("text");
        QTest::newRow("download") << "download" << false << 3 * kGiB / 2 << 3 * kGiB << 0.5
                                  << "Изтегляне: 50% (1.50 от 3.00 GB)";
        QTest::newRow("unknown total") << "download" << false << kGiB << qint64(0) << -1.0
                                       << "Изтегляне…";
        QTest::newRow("again") << "download" << true << kGiB / 4 << kGiB << 0.25
                               << "Повторно изтегляне (първото беше повредено): 25% (0.25 от 1.00 GB)";
        // The percentage is cut, not rounded: 0.999 gives 99%, not 100%. The 999 bytes are too few
        // to show in two decimals of GB.
        QTest::newRow("truncated") << "download" << false << qint64(999) << qint64(1000) << 0.999
                                   << "Изтегляне: 99% (0.00 от 0.00 GB)";
        QTest::newRow("verify") << "verify" << false << qint64(5) << qint64(10) << 0.5
                                << "Проверка на файла…";
        QTest::newRow("extract") << "extract" << false << qint64(1) << qint64(3) << 1.0 / 3
                                 << "Разархивиране: 33%";
        QTest::newRow("extract unknown") << "extract" << false << qint64(1) << qint64(0) << -1.0
                                         << "Разархивиране…";
    }
    void progressLine()
    {
        QFETCH(QString, phase);
        QFETCH(bool, retry);
        QFETCH(qint64, done);
        QFETCH(qint64, total);
        QFETCH(double, progress);
        QFETCH(QString, text);
        AppSettings &s = make();
        installer->go(phase);
        installer->retrying(retry);
        QCOMPARE(s.dataState(), phase);
        // Created after the phase and the retry flag are set, so it counts only what the progress
        // signal causes.
        QSignalSpy changed(&s, &AppSettings::dataProgressChanged);
        emit installer->progress(done, total);
        QCOMPARE(s.dataProgress(), progress);
        QCOMPARE(s.dataProgressText(), text);
        QCOMPARE(changed.count(), 1);
    }

    // A refused download address restarts with a fresh offer three times;
    // the fourth failure shows the installer's message.
    void refusedAddressRestartsThreeTimes()
    {
        AppSettings &s = make();
        sourceAnswer = offerOf(QStringLiteral("2.0"));
        s.installData();
        QCOMPARE(offerRequests, 1);
        QCOMPARE(installer->installed, QStringList{"2.0"});
        QCOMPARE(s.dataState(), QStringLiteral("download"));
        for (int restart = 1; restart <= 3; ++restart) {
            installer->fail(QStringLiteral("Сървърът отказа."), true);
            // Waits with the event loop running, because the restart need not have happened by the
            // time fail() returns.
            QTRY_COMPARE(installer->installed.size(), restart + 1);
            QCOMPARE(offerRequests, restart + 1);
        }
        installer->fail(QStringLiteral("Сървърът отказа."), true);
        QCOMPARE(s.dataMessage(), QStringLiteral("Сървърът отказа."));
        QCOMPARE(s.dataState(), QStringLiteral("error"));
        // Lets pending events run, so that a fifth install waiting in the event loop would show in
        // the count below. Four is the first attempt plus three restarts.
        QTest::qWait(0);
        QCOMPARE(installer->installed.size(), 4);
    }

    // An offer is usable only for a limited time after it arrives; installing a too old one asks
    // the source for a new one first.
    void staleOfferIsAskedAgain()
    {
        const QDateTime t0(QDate(2026, 3, 2), QTime(8, 0));
        zclock::Override clock([t0] { return t0; });
        AppSettings &s = make();
        QSignalSpy needed(&s, &AppSettings::dataNeeded);
        s.setDataOffer(offerOf(QStringLiteral("2.0"))); // unasked: offered to the user
        QCOMPARE(s.dataState(), QStringLiteral("available"));
        QCOMPARE(needed.count(), 1);
        QVERIFY(installer->installed.isEmpty());
        // 39600 seconds are 11 hours. At that age the offer is not installed; as sourceAnswer is
        // empty, the new request stays open and the state remains "checking".
        clock.set([t0] { return t0.addSecs(39600); });
        s.installData();
        QCOMPARE(offerRequests, 1);
        QCOMPARE(s.dataState(), QStringLiteral("checking"));
        QCOMPARE(s.dataProgress(), -1.0);
        s.setDataOfferError(QStringLiteral("няма връзка"));
        QCOMPARE(s.dataMessage(), QStringLiteral("Адресът за сваляне не е получен: няма връзка"));
        QCOMPARE(s.dataState(), QStringLiteral("error"));
        clock.set([t0] { return t0.addSecs(39599); });
        s.setDataOffer(offerOf(QStringLiteral("2.0")));
        s.installData();
        QCOMPARE(installer->installed, QStringList{"2.0"});
        // The download phase has begun, but no progress signal has come yet.
        QCOMPARE(s.dataProgressText(), QStringLiteral("Свързване…"));
    }

    // Cancelling keeps the offer, so the user can start again, and reports the partial file: 1.5
    // GiB shows as "1.50 GB", while the offer's size has one decimal.
    void cancelKeepsTheOfferAvailable()
    {
        AppSettings &s = make();
        s.setDataOffer(offerOf(QStringLiteral("2.0")));
        s.installData();
        QCOMPARE(s.dataState(), QStringLiteral("download"));
        // TestInstaller writes no files, so the partial download is put in place by hand.
        writeFile(DataPackage::root() + QStringLiteral("/obrazci-2.0.zip.part"), 3 * kGiB / 2);
        s.cancelData();
        QCOMPARE(installer->cancels, 1);
        QCOMPARE(s.dataState(), QStringLiteral("available"));
        QCOMPARE(s.dataUnfinishedSize(), QStringLiteral("1.50 GB"));
        QCOMPARE(s.dataOfferSize(), QStringLiteral("3.0 GB"));
        QVERIFY(s.dataMessage().startsWith(QStringLiteral("Свалянето е спряно")));
    }

    // When the offered version is already installed, installData() runs no installer; it removes
    // the leftover partial file and reports the library as up to date.
    void installedOfferClearsLeftovers()
    {
        const QString root = DataPackage::root();
        writeFile(root + QStringLiteral("/obrazci.version"));
        QFile v(root + QStringLiteral("/obrazci.version"));
        QVERIFY(v.open(QIODevice::WriteOnly));
        // Only the first line counts, without its surrounding spaces: this reads as "2.0".
        v.write(" 2.0 \nnotes\n");
        v.close();
        // The empty folders are enough for the built-in library to be recognised.
        QVERIFY(QDir().mkpath(root + QStringLiteral("/obrazci/rabotna-programa-3/reference")));
        writeFile(root + QStringLiteral("/obrazci-1.9.zip.part"), 10);
        AppSettings &s = make();
        QCOMPARE(s.dataInstalledVersion(), QStringLiteral("2.0"));
        QCOMPARE(s.dataState(), QStringLiteral("missing")); // a leftover lies there
        sourceAnswer = offerOf(QStringLiteral("2.0"));
        s.installData();
        QVERIFY(installer->installed.isEmpty());
        QVERIFY(!QFile::exists(root + QStringLiteral("/obrazci-1.9.zip.part")));
        QCOMPARE(s.dataMessage(), QStringLiteral("Базата е с последната версия."));
        QCOMPARE(s.dataState(), QStringLiteral("installed"));
        QCOMPARE(s.techDbFolder(), QDir::cleanPath(root + QStringLiteral("/obrazci")));
        QVERIFY(s.techDbBundled());
        QCOMPARE(s.techDbFolderName(), QStringLiteral("Вградената база"));
    }

    // Nothing lies on disk here, so the folder signal comes from the reported success alone.
    void successReadsTheLibraryAgain()
    {
        AppSettings &s = make();
        QSignalSpy folder(&s, &AppSettings::techDbFolderChanged);
        emit installer->finished(true, QString());
        QCOMPARE(s.dataMessage(), QStringLiteral("Базата е изтеглена и поставена."));
        QCOMPARE(folder.count(), 1);
    }

    // A stored folder gives way to the built-in library the first time that library is found. A
    // folder chosen after that survives a restart.
    void builtInLibraryReplacesTheChosenFolderOnce()
    {
        // Beside the data root, not in it, so that it is not part of the data folder. The path is
        // cleaned because it is compared as text later.
        const QString chosen = QDir::cleanPath(DataPackage::root() + QStringLiteral("/../chosen"));
        QVERIFY(QDir().mkpath(chosen));
        QSettings().setValue(QStringLiteral("techDb/folder"), chosen);
        {
            AppSettings &s = make(); // no built-in library yet: the folder stays
            QCOMPARE(s.techDbFolder(), chosen);
            QCOMPARE(s.techDbFolderName(), QStringLiteral("chosen"));
            QVERIFY(s.techDbFolderValid());
        }
        // Empties the whole file, so the next object starts knowing nothing but the folder written
        // below.
        clearSettings();
        QSettings().setValue(QStringLiteral("techDb/folder"), chosen);
        QVERIFY(QDir().mkpath(DataPackage::root() + QStringLiteral("/obrazci/rabotna-programa-3/reference")));
        AppSettings &s = make();
        QVERIFY(s.techDbBundled());
        QVERIFY(!QSettings().contains(QStringLiteral("techDb/folder")));
        s.setTechDbFolderUrl(QUrl::fromLocalFile(chosen));
        make();
        QCOMPARE(settings->techDbFolder(), chosen);
        QVERIFY(!settings->techDbBundled());
        QSignalSpy changed(settings.get(), &AppSettings::techDbFolderChanged);
        // A URL that is not a local file is ignored, and the second clear finds nothing to clear,
        // which leaves one signal from the three calls.
        settings->setTechDbFolderUrl(QUrl(QStringLiteral("https://example.org/x")));
        settings->clearTechDbFolder();
        settings->clearTechDbFolder();
        QCOMPARE(changed.count(), 1);
        QVERIFY(settings->techDbBundled());
    }

    void noLibraryAtAll()
    {
        AppSettings &s = make();
        QVERIFY(s.techDbFolder().isEmpty());
        QVERIFY(s.techDbFolderName().isEmpty());
        QVERIFY(!s.techDbFolderValid());
        QVERIFY(!s.techDbBundled());
        QVERIFY(!s.bundledAvailable());
        QCOMPARE(s.dataState(), QStringLiteral("missing"));
    }

    // The choice outlives the file: the name and path remain after the deletion, while the data
    // comes from the built-in template. The seven zero bytes make the chosen file easy to tell
    // from it.
    void deletedWordTemplateFallsBack()
    {
        AppSettings &s = make();
        QCOMPARE(s.wordTemplateName(), QStringLiteral("shablon-v4 на умението (вграден)"));
        const QString path = DataPackage::root() + QStringLiteral("/my/template.docx");
        writeFile(path, 7);
        s.setWordTemplateUrl(QUrl::fromLocalFile(path));
        QCOMPARE(s.wordTemplateData(), QByteArray(7, '\0'));
        QVERIFY(QFile::remove(path));
        QCOMPARE(s.wordTemplateName(), QStringLiteral("template.docx"));
        QVERIFY(s.wordTemplateData() != QByteArray(7, '\0'));
        make();
        QCOMPARE(settings->wordTemplate(), path);
        settings->clearWordTemplate();
        QVERIFY(!QSettings().contains(QStringLiteral("tp/wordTemplate")));
    }

    // Without a log file openDataLog() returns false and opens no URL; an empty log file is enough
    // to open it.
    void dataLogOpensOnlyWhenThere()
    {
        AppSettings &s = make();
        QVERIFY(!s.openDataLog());
        QVERIFY(opened.isEmpty());
        writeFile(DataPackage::logPath(DataPackage::root()));
        QVERIFY(s.openDataLog());
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(DataPackage::logPath(DataPackage::root()))});
    }

    // testPlatform() without a keychain answers nothing for it, yet the store counts as available:
    // it falls back to the encrypted settings its name describes.
    void secureStoreFacts()
    {
        AppSettings &s = make();
        QVERIFY(s.secureStoreAvailable());
        QCOMPARE(s.secureStoreName(),
                 QStringLiteral("настройките на програмата, шифрирани за този компютър и потребител"));
    }
};

ZMO_TEST(TestAppSettings)
#include "tst_appsettings.moc"
