#include "models/providersettings.h"
#include "scriptedprovider.h"
#include "settingsfixture.h"

#include "core/clock.h"
#include "support/testhttpserver.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

llm::ModelInfo psModel(const QString &id, bool tools = true)
{
    llm::ModelInfo m;
    m.id = id;
    m.name = id.toUpper();
    m.tools = tools;
    return m;
}

QList<llm::ModelInfo> psListing(int count, int withTools)
{
    QList<llm::ModelInfo> out;
    for (int i = 0; i < count; ++i)
        out << psModel(QStringLiteral("model-%1").arg(i), i < withTools);
    return out;
}

QStringList psIds(const QVariantList &options)
{
    QStringList out;
    for (const QVariant &o : options)
        out << o.toMap().value(QStringLiteral("id")).toString();
    return out;
}

const QString kKey = QStringLiteral("sk-ant-api03-abcdefghijklmnop");

} // namespace

class TestProviderSettings : public QObject
{
    Q_OBJECT

    ScriptedFactory scripted;
    std::unique_ptr<ProviderSettings> settings;

    ProviderSettings &make()
    {
        scripted = ScriptedFactory();
        settings = std::make_unique<ProviderSettings>(QStringLiteral("anthropic"),
                                                      SecureStore(testPlatform()),
                                                      scripted.factory(), nullptr);
        return *settings;
    }
    ScriptedProvider *checker() const { return scripted.built.last(); }
    ScriptedProvider *mainProvider() const { return scripted.built.first(); }

    // A key validated by a listing of the given models.
    void validate(ProviderSettings &s, const QString &key, const QList<llm::ModelInfo> &models)
    {
        s.saveKey(key);
        emit checker()->modelsListed(models);
    }

private Q_SLOTS:
    void init() { clearSettings(); }
    void cleanup() { settings.reset(); }

    void blankKeyIsRefusedWithoutRequest()
    {
        ProviderSettings &s = make();
        s.saveKey(QStringLiteral("   "));
        QCOMPARE(s.keyStatus(), QStringLiteral("error"));
        QCOMPARE(s.keyStatusText(), QStringLiteral("Въведете ключ."));
        QCOMPARE(scripted.listings(), 0);
        QVERIFY(!s.hasKey());
    }

    // 12 listed, 9 with tools: the count of the listing, the 9 offered.
    void validKeyIsStoredWithItsModels()
    {
        ProviderSettings &s = make();
        QSignalSpy keyChanged(&s, &ProviderSettings::keyChanged);
        s.saveKey(QStringLiteral("  ") + kKey + QStringLiteral(" "));
        QCOMPARE(s.keyStatus(), QStringLiteral("checking"));
        QCOMPARE(s.keyStatusText(), QStringLiteral("Ключът се проверява…"));
        QVERIFY(s.modelsLoading());
        QCOMPARE(checker()->keys, QStringList{kKey});
        QVERIFY(!s.hasKey()); // nothing stored before the listing answers

        emit checker()->modelsListed(psListing(12, 9));
        QCOMPARE(s.keyStatus(), QStringLiteral("ok"));
        QCOMPARE(s.keyStatusText(), QStringLiteral("Ключът е валиден · 12 модела"));
        QVERIFY(!s.modelsLoading());
        QVERIFY(s.modelsVariant().size() <= 9);
        QCOMPARE(s.allModels().size(), 9);
        QVERIFY(s.hasKey());
        QCOMPARE(s.keyHint(), QStringLiteral("sk-…mnop"));
        QCOMPARE(keyChanged.count(), 1);
        QCOMPARE(s.apiKey(), kKey);
        QCOMPARE(SecureStore(testPlatform()).load(ProviderSettings::secretName("anthropic")),
                 kKey.toUtf8());
        QSettings st;
        QVERIFY(st.value(QStringLiteral("anthropic/hasKey")).toBool());
        QVERIFY(s.modelsFromApi());
        // The cache survives: a new object reads the 9 listed models.
        settings.reset();
        ProviderSettings &again = make();
        QCOMPARE(again.allModels().size(), 9);
        QVERIFY(again.hasKey());
        QCOMPARE(again.apiKey(), kKey);
    }

    // A listing made with another key never accepts the pending one.
    void onlyTheKeysOwnListingAcceptsIt()
    {
        ProviderSettings &s = make();
        s.saveKey(QStringLiteral("first-key-0123456789"));
        ScriptedProvider *first = checker();
        s.saveKey(QStringLiteral("second-key-0123456789"));
        emit first->modelsListed(psListing(3, 3));
        QCOMPARE(s.keyStatus(), QStringLiteral("checking"));
        emit mainProvider()->modelsListed(psListing(2, 2));
        QVERIFY(!s.hasKey());
        QCOMPARE(s.keyStatus(), QStringLiteral("checking"));
        emit checker()->modelsListed(psListing(4, 4));
        QCOMPARE(s.apiKey(), QStringLiteral("second-key-0123456789"));
        QCOMPARE(s.keyStatusText(), QStringLiteral("Ключът е валиден · 4 модела"));
    }

    // A key the service refuses (401 from the real client) leaves the old one.
    void refusedKeyKeepsTheOldOne()
    {
        TestHttpServer server;
        QVERIFY(server.listen());
        qputenv("ZMO_ANTHROPIC_BASE", server.baseUrl().toUtf8());
        ProviderSettings s(QStringLiteral("anthropic"), SecureStore(testPlatform()),
                           &LlmProvider::create, nullptr);
        server.enqueue(TestHttpServer::bodyResponse(
            200, R"({"data":[{"id":"claude-opus-4-1","display_name":"Opus"}],"has_more":false})"));
        s.saveKey(kKey);
        QTRY_COMPARE(s.keyStatus(), QStringLiteral("ok"));
        const QString hint = s.keyHint();
        server.enqueue(TestHttpServer::bodyResponse(
            401, R"({"type":"error","error":{"type":"authentication_error","message":"invalid x-api-key"}})"));
        s.saveKey(QStringLiteral("sk-ant-wrong-key-000000"));
        QTRY_COMPARE(s.keyStatus(), QStringLiteral("error"));
        QCOMPARE(s.keyStatusText(),
                 QStringLiteral("Невалиден API ключ за Claude. Проверете го в настройките."));
        QCOMPARE(s.apiKey(), kKey);
        QCOMPARE(s.keyHint(), hint);
        QVERIFY(s.hasKey());
        QCOMPARE(server.requests().size(), 2);
        QCOMPARE(server.requests().at(1).header("x-api-key"), QByteArray("sk-ant-wrong-key-000000"));
        s.saveKey(QStringLiteral(" \t "));
        QCOMPARE(server.requests().size(), 2); // a blank key sends nothing
        qunsetenv("ZMO_ANTHROPIC_BASE");
    }

    // A key the service accepts but the store cannot keep is not used.
    void unstorableKeyIsDropped()
    {
        ProviderSettings &s = make();
        s.saveKey(kKey);
        const QString path = QSettings().fileName();
        QFile::remove(path);
        QVERIFY(QDir().mkpath(path)); // nothing can be written there
        emit checker()->modelsListed(psListing(5, 5));
        QVERIFY(QDir(path).removeRecursively());
        QCOMPARE(s.keyStatus(), QStringLiteral("error"));
        QCOMPARE(s.keyStatusText(),
                 QStringLiteral("Ключът е валиден, но не може да се запише в защитеното хранилище: "
                                "Настройките на програмата не могат да се запишат."));
        QVERIFY(!s.hasKey());
        QVERIFY(!s.modelsLoading());
        QCOMPARE(s.allModels().size(), 1); // the listing is not applied
        QVERIFY(!s.modelsFromApi());
        QVERIFY(s.apiKey().isEmpty());
    }

    void readErrorKeepsTheKeyMarked()
    {
        ProviderSettings &s = make();
        validate(s, kKey, psListing(1, 1));
        settings.reset();
        // The same record read on another machine.
        settings = std::make_unique<ProviderSettings>(
            QStringLiteral("anthropic"), SecureStore(testPlatform({}, "machine-b")),
            scripted.factory(), nullptr);
        QVERIFY(settings->apiKey().isEmpty());
        QCOMPARE(settings->keyStatus(), QStringLiteral("error"));
        QCOMPARE(settings->keyStatusText(),
                 QStringLiteral("Ключът не може да се прочете от защитеното хранилище: записаният "
                                "ключ не може да се прочете на този компютър — въведете го наново. "
                                "Разрешете достъпа или въведете ключа отново."));
        QVERIFY(settings->hasKey());
        QVERIFY(!settings->keyStatusText().contains(kKey));
        // refreshModels says a key is needed, in place of the read error.
        settings->refreshModels();
        QCOMPARE(settings->keyStatusText(),
                 QStringLiteral("Въведете ключ, за да се зареди списъкът с модели."));
    }

    void emptyStoreTurnsHasKeyOff()
    {
        QSettings().setValue(QStringLiteral("anthropic/hasKey"), true);
        QVERIFY(SecureStore(testPlatform()).remove(ProviderSettings::secretName("anthropic")));
        ProviderSettings &s = make();
        QVERIFY(s.hasKey());
        QVERIFY(s.apiKey().isEmpty());
        QVERIFY(!s.hasKey());
        QVERIFY(!QSettings().value(QStringLiteral("anthropic/hasKey")).toBool());
    }

    void clearKeyKeepsModelEffortAndList()
    {
        ProviderSettings &s = make();
        validate(s, kKey, psListing(3, 3));
        s.setModel(QStringLiteral("model-2"));
        s.setEffort(QStringLiteral("low"));
        s.clearKey();
        QVERIFY(!s.hasKey());
        QVERIFY(s.keyHint().isEmpty());
        QVERIFY(s.keyStatus().isEmpty());
        QVERIFY(s.keyStatusText().isEmpty());
        QCOMPARE(s.model(), QStringLiteral("model-2"));
        QCOMPARE(s.effort(), QStringLiteral("low"));
        QCOMPARE(s.allModels().size(), 3);
        QVERIFY(s.apiKey().isEmpty());
        QVERIFY(SecureStore(testPlatform()).load(ProviderSettings::secretName("anthropic")).isEmpty());
        QVERIFY(!QSettings().contains(QStringLiteral("anthropic/keyHint")));
        // A key under validation when the key is cleared does not come back.
        s.saveKey(QStringLiteral("late-key-0123456789"));
        ScriptedProvider *late = checker();
        s.clearKey();
        emit late->modelsListed(psListing(2, 2));
        QVERIFY(!s.hasKey());
        QVERIFY(!s.modelsLoading());
    }

    void hint_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("hint");
        QTest::newRow("10") << QStringLiteral("0123456789") << QStringLiteral("••••");
        QTest::newRow("10 with blanks") << QStringLiteral("  0123456789 ") << QStringLiteral("••••");
        QTest::newRow("11") << QStringLiteral("abcdefghijk") << QStringLiteral("ab…hijk");
        QTest::newRow("12") << QStringLiteral("abcdefghijkl") << QStringLiteral("abc…ijkl");
        QTest::newRow("27") << QString(23, 'x') + QStringLiteral("WXYZ") << QStringLiteral("xxx…WXYZ");
        QTest::newRow("40") << QStringLiteral("sk-") + QString(33, 'x') + QStringLiteral("WXYZ")
                            << QStringLiteral("sk-…WXYZ");
    }
    void hint()
    {
        QFETCH(QString, key);
        QFETCH(QString, hint);
        QCOMPARE(ProviderSettings::makeHint(key), hint);
    }

    void staleListIsRefreshed_data()
    {
        QTest::addColumn<bool>("listed");
        QTest::addColumn<int>("hoursLater");
        QTest::addColumn<bool>("refreshes");
        QTest::newRow("23 h") << true << 23 << false;
        QTest::newRow("24 h") << true << 24 << true;
        QTest::newRow("built-in list") << false << 0 << true;
    }
    void staleListIsRefreshed()
    {
        QFETCH(bool, listed);
        QFETCH(int, hoursLater);
        QFETCH(bool, refreshes);
        const QDateTime t0(QDate(2026, 3, 2), QTime(9, 0));
        zclock::Override clock([t0] { return t0; });
        ProviderSettings &s = make();
        s.refreshIfStale(); // no key: never lists
        QCOMPARE(scripted.listings(), 0);
        validate(s, kKey, listed ? psListing(2, 2) : psListing(2, 0));
        if (!listed) { // a listing without tool models keeps the built-in list
            QCOMPARE(s.allModels().size(), 1);
            QVERIFY(s.modelsFromApi());
            settings.reset();
            QSettings().remove(QStringLiteral("anthropic/models"));
            make();
        }
        const int before = scripted.listings();
        clock.set([t0, hoursLater] { return t0.addSecs(hoursLater * 3600); });
        settings->refreshIfStale();
        QCOMPARE(scripted.listings() - before, refreshes ? 1 : 0);
        if (refreshes) {
            QCOMPARE(mainProvider()->keys.last(), kKey);
            QCOMPARE(settings->keyStatusText(), QStringLiteral("Списъкът с модели се обновява…"));
        }
    }

    void updatedText()
    {
        const QDateTime t0(QDate(2026, 3, 2), QTime(9, 5));
        zclock::Override clock([t0] { return t0; });
        ProviderSettings &s = make();
        QCOMPARE(s.modelsUpdatedText(),
                 QStringLiteral("Списък по подразбиране — с валиден ключ идва актуалният от Claude."));
        validate(s, kKey, psListing(1, 1));
        QCOMPARE(s.modelsUpdatedText(), QStringLiteral("Списъкът е обновен днес в 09:05"));
        clock.set([t0] { return t0.addDays(1); });
        QCOMPARE(s.modelsUpdatedText(), QStringLiteral("Списъкът е обновен на 02.03.2026"));
    }

    void modelMissingOnlyAgainstAListing()
    {
        ProviderSettings &s = make();
        s.setModel(QStringLiteral("model-nowhere"));
        QVERIFY(!s.modelMissing());
        validate(s, kKey, {psModel("model-1"), psModel("model-nowhere", false)});
        QVERIFY(s.modelMissing());
        s.setModel(QStringLiteral("old-1")); // stored in its current form
        QCOMPARE(s.model(), QStringLiteral("model-1"));
        QCOMPARE(QSettings().value(QStringLiteral("anthropic/model")).toString(),
                 QStringLiteral("model-1"));
        QVERIFY(!s.modelMissing());
        QSignalSpy changed(&s, &ProviderSettings::modelChanged);
        s.setModel(QStringLiteral("model-1"));
        QCOMPARE(changed.count(), 0);
    }

    void effortChoice_data()
    {
        QTest::addColumn<QStringList>("efforts");
        QTest::addColumn<bool>("toggle");
        QTest::addColumn<QString>("ownDefault");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("effective");
        QTest::newRow("toggle") << QStringList{"low", "high", "max"} << true << QString()
                                << "medium" << QStringList{"off", "low", "high", "max"} << "high";
        QTest::newRow("own default") << QStringList{"low", "max"} << false << "low" << "medium"
                                     << QStringList{"low", "max"} << "low";
        QTest::newRow("last option") << QStringList{"low", "max"} << false << QString() << "medium"
                                     << QStringList{"low", "max"} << "max";
        QTest::newRow("kept") << QStringList{"low", "max"} << false << QString() << "low"
                              << QStringList{"low", "max"} << "low";
        QTest::newRow("none") << QStringList{} << false << QString() << "high" << QStringList{}
                              << QString();
    }
    void effortChoice()
    {
        QFETCH(QStringList, efforts);
        QFETCH(bool, toggle);
        QFETCH(QString, ownDefault);
        QFETCH(QString, stored);
        QFETCH(QStringList, options);
        QFETCH(QString, effective);
        ProviderSettings &s = make();
        llm::ModelInfo m = psModel(QStringLiteral("model-x"));
        m.efforts = efforts;
        m.thinkingToggle = toggle;
        m.defaultEffort = ownDefault;
        QCOMPARE(psIds(s.effortOptionsFor(m)), options);
        QCOMPARE(s.effectiveEffortFor(m, stored), effective);
    }

    void unknownModelOffersNoEffort()
    {
        ProviderSettings &s = make();
        s.setModel(QStringLiteral("model-unknown"));
        const llm::ModelInfo m = s.findModel(QStringLiteral("model-unknown"));
        QCOMPARE(m.name, QStringLiteral("model-unknown"));
        QVERIFY(m.tools);
        QVERIFY(s.effortOptions().isEmpty());
        QVERIFY(s.effectiveEffort().isEmpty());
        QVERIFY(s.effortLabel().isEmpty());
        // The built-in model thinks adaptively: the five levels, "high" by default.
        s.setModel(QStringLiteral("model-a"));
        QCOMPARE(psIds(s.effortOptions()), (QStringList{"low", "medium", "high", "xhigh", "max"}));
        QCOMPARE(s.effortLabel(), QStringLiteral("Високо"));
        QCOMPARE(s.effortName(QStringLiteral("xhigh")), QStringLiteral("Много високо"));
        QCOMPARE(s.effortName(QStringLiteral("odd")), QStringLiteral("odd"));
    }
};

ZMO_TEST(TestProviderSettings)
#include "tst_providersettings.moc"
