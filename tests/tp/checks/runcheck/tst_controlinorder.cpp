// The chapter control in the order: the fast variant's findings, the quiet
// full check behind them, and the card pictures searched in the background.
#include "runcheckbed.h"

#include "../../knowledge/base/kbaselibrary.h"
#include "domains/tp/knowledge/baseaccess.h"
#include "domains/tp/knowledge/cardimages.h"
#include "domains/tp/checks/chaptercontrolorder.h"
#include "domains/tp/checks/fullcheck.h"
#include "domains/tp/writing/positionblocks.h"
#include "support/filler.h"
#include "support/testmain.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSemaphore>
#include <QStandardPaths>
#include <QThreadPool>

namespace {

// A technology card with every part, the technology part `tech` characters
// and each other part `rest`.
QString card(const QString &title, int tech, int rest)
{
    // The result is plain Markdown: one level-two heading with the title, then eight level-three
    // parts. The heading text comes from tp::cardParts(), so the card keeps matching the titles
    // the checks know.
    QString text = QStringLiteral("## ") + title + QStringLiteral("\n\n");
    for (int k = 1; k <= 8; ++k) {
        // k counts from 1 while cardParts() counts from 0, hence k - 1. The fourth part is the
        // technology part and the one part with its own length: card(t, 3500, 500) gives it 3500
        // characters of filler and the other seven 500 each.
        text += QStringLiteral("### ") + tp::cardParts().at(k - 1).title + QStringLiteral("\n\n")
                + filler(k == 4 ? tech : rest) + QStringLiteral("\n\n");
    }
    return text;
}

QStringList codesOf(const QList<tp::Issue> &issues)
{
    QStringList out;
    for (const tp::Issue &i : issues)
        out << QStringLiteral("%1@%2%3").arg(i.code).arg(i.line).arg(i.severity == 0 ? "!" : "");
    return out;
}

// Returns the first finding with the code, or nullptr, so callers check the pointer before reading
// it. The pointer goes into the caller's list and is valid only while that list lives unchanged;
// the tests keep the ChapterControl in a local for this reason.
const tp::Issue *find(const QList<tp::Issue> &issues, const QString &code)
{
    for (const tp::Issue &i : issues) {
        if (i.code == code)
            return &i;
    }
    return nullptr;
}

// The base hooks bound to a library for one test, with the picture search
// replaced; unbound afterwards.
struct BaseWithPictures
{
    // The index is built before it is bound, so no check can ask a half-filled library. A failed
    // build ends the program through qFatal, because QVERIFY only returns from the current
    // function and the test would go on without a base.
    explicit BaseWithPictures(std::function<QList<tp::BaseImageHit>(const QString &, int)> search)
    {
        if (!lib.index.rebuildNow(lib.root))
            qFatal("library not indexed");
        tp::installBaseAccess(&lib.index);
        tp::setBaseImageSearch(std::move(search));
        // The cache folder as the program finds it: under XDG_CACHE_HOME,
        // which the tests point into a temporary folder.
        QStandardPaths::setTestModeEnabled(false);
    }
    // The order matters. Background searches may still use the index and the lambda's captures, so
    // the pool is drained first; then the base is unbound while lib still exists, as members are
    // destroyed after this body. Clearing the ready callback drops its reference to a local of the
    // test.
    ~BaseWithPictures()
    {
        QThreadPool::globalInstance()->waitForDone();
        QStandardPaths::setTestModeEnabled(true);
        tp::installBaseAccess(nullptr);
        tp::setCardImagesReady({});
    }
    KbaseLibrary lib;
};

} // namespace

class TestControlInOrder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One chapter carries three different faults, and each is looked up by its code, so further
    // findings on the same text do not disturb the test.
    void fastVariantFindings()
    {
        RunCheckBed bed;
        bed.fast();
        const QString chapter = QStringLiteral("# Организация\n\n[УЧАСТНИК] изпълнява [ОБЕКТ]\n\n"
                                               "<!-- [УЧАСТНИК] в бележка -->\n\n")
                                + card(QStringLiteral("Изкоп на траншеи (поз. 1.1, 1.2, 1.3)"), 3500, 500)
                                + QStringLiteral("[МЯСТО ЗА СНИМКА]\n");
        bed.write(QStringLiteral("tp/glava-01"), chapter);
        const tp::ChapterControl c =
            tp::chapterControlInOrder(bed.store.get(), bed.order, QStringLiteral("tp/glava-01"), true);
        const tp::Issue *designation = find(c.issues, QStringLiteral("barzo-oboznachenie"));
        QVERIFY2(designation, qPrintable(codesOf(c.issues).join(' ')));
        QCOMPARE(designation->line, 3);
        QCOMPARE(designation->severity, 0);
        QCOMPARE(designation->message, QStringLiteral("[УЧАСТНИК], [ОБЕКТ] не е заменено с данните на "
                                                      "поръчката — „[УЧАСТНИК] изпълнява [ОБЕКТ]“"));
        QCOMPARE(codesOf(c.issues).filter(QStringLiteral("barzo-oboznachenie")).size(), 1);
        QCOMPARE(c.designations, 2);
        QVERIFY2(tp::controlSummary(c).contains(QStringLiteral("2 обозначения")), qPrintable(tp::controlSummary(c)));

        const tp::Issue *depth = find(c.issues, QStringLiteral("card-depth"));
        QVERIFY2(depth, qPrintable(codesOf(c.issues).join(' ')));
        QCOMPARE(depth->severity, 0);
        QVERIFY(depth->message.endsWith(QStringLiteral("не се заменя с кратък собствен текст.")));

        // This finding is taken over from the quiet full check. It is recognised by the prefix of
        // its message and has the text of its line appended at the end.
        const tp::Issue *photo = find(c.issues, QStringLiteral("barzo-photo-placeholder"));
        QVERIFY2(photo, qPrintable(codesOf(c.issues).join(' ')));
        QVERIFY(photo->message.startsWith(QStringLiteral("от пълната проверка: „МЯСТО ЗА СНИМКА“")));
        QVERIFY(photo->message.endsWith(QStringLiteral(" — текстът на реда: „[МЯСТО ЗА СНИМКА]“")));
        QVERIFY(c.fullCheckIssues >= 1);
        QVERIFY(tp::controlSummary(c).contains(QStringLiteral(" от пълната проверка")));
        // Every error counts but those taken over from the full check.
        int errors = tp::parseChapter(chapter, 1).errors();
        for (const tp::Issue &i : c.issues)
            errors += i.severity == 0 && !i.message.startsWith(QStringLiteral("от пълната проверка: ")) ? 1 : 0;
        QCOMPARE(c.errors, errors);
    }

    // A chapter volume warning stays a warning in the fast variant.
    void chapterVolumeStaysAWarning()
    {
        RunCheckBed bed;
        bed.fast();
        bed.write(QStringLiteral("tp/glava-01"), QStringLiteral("# Организация\n\n") + filler(300) + QStringLiteral("\n"));
        // The control file must be in place before the control runs. It sets osnovaZnaci to 5000
        // against a chapter of little more than 300 characters, a gap wide enough for the volume
        // finding.
        bed.putProposalFile(QStringLiteral("glavi/kontrol.json"),
                            R"({"tp/glava-01": {"osnovaZnaci": 5000, "iztochnici": []}})");
        const tp::ChapterControl c =
            tp::chapterControlInOrder(bed.store.get(), bed.order, QStringLiteral("tp/glava-01"), true);
        const tp::Issue *volume = find(c.issues, QStringLiteral("chapter-volume"));
        QVERIFY(volume);
        QCOMPARE(volume->severity, 1);
    }

    // The full check behind the fast variant runs once per state of the
    // order's documents and inputs.
    void quietCheckOncePerState()
    {
        RunCheckBed bed;
        bed.fast();
        bed.write(QStringLiteral("tp/glava-01"), QStringLiteral("# Организация\n\nТекст.\n"));
        const QString id = QStringLiteral("tp/glava-01");
        auto control = [&] { (void)tp::chapterControlInOrder(bed.store.get(), bed.order, id, false); };
        // The counter takes no order or store, so runs made by earlier tests may be in it. All
        // expectations are therefore relative to the value read here.
        const int before = tp::palnaProverkaTihoPuskania();
        control();
        control();
        // Two controls on an unchanged order add one run; the second is served from the kept
        // result.
        QCOMPARE(tp::palnaProverkaTihoPuskania(), before + 1);

        const QString source = bed.root.writeFile(QStringLiteral("src/опис.txt"), "Опис на работите.");
        QString error;
        // A new input changes the state although no document was written, so the next control runs
        // the check again.
        QVERIFY(!bed.store->addInput(bed.order, source, &error).isEmpty());
        control();
        QCOMPARE(tp::palnaProverkaTihoPuskania(), before + 2);
        // A finished extraction counts as another state. Waiting for it also keeps the state still
        // between the next two controls, so together they add exactly one run.
        bed.store->waitForExtractions();
        control();
        control();
        QCOMPARE(tp::palnaProverkaTihoPuskania(), before + 3);
        // The changed document is not the chapter under control. The check looks across documents,
        // so a kept result must be dropped when any of them changes, here tp/karta.
        bed.write(QStringLiteral("tp/karta"), QStringLiteral("## Организация\nизискване: 1\n"));
        control();
        QCOMPARE(tp::palnaProverkaTihoPuskania(), before + 4);

        // Without a store, or with an order id that does not exist, the answer is an empty list.
        QVERIFY(tp::palnaProverkaTiho(nullptr, bed.order).isEmpty());
        QVERIFY(tp::palnaProverkaTiho(bed.store.get(), QStringLiteral("няма")).isEmpty());
    }

    // A view answers unknown card titles later; the answers arrive after one
    // background search per title and are kept in the cache file.
    void cardPicturesLater()
    {
        // The semaphore and the counter are declared before the base, so they outlive it: its
        // destructor waits for searches that still use both. The counter is atomic because the
        // searches run on pool threads.
        QSemaphore gate;
        QAtomicInt searches;
        BaseWithPictures base([&](const QString &query, int) {
            searches.fetchAndAddRelaxed(1);
            // The search stops here until the test releases the gate. That holds the answer back
            // for as long as the test needs to look at the chapter without it.
            gate.acquire();
            QList<tp::BaseImageHit> hits;
            if (query.contains(QStringLiteral("Изкоп")))
                hits << tp::BaseImageHit{QStringLiteral("изкоп"), QStringLiteral("a.jpg"), 1};
            return hits;
        });
        int ready = 0;
        tp::setCardImagesReady([&ready] { ++ready; });
        RunCheckBed bed;
        const QString id = QStringLiteral("tp/glava-01");
        bed.write(id, QStringLiteral("# Организация\n\n") + card(QStringLiteral("Изкоп на траншеи"), 2500, 1000));
        const QString message = QStringLiteral("„Изкоп на траншеи“ е без снимка, а в базата има за този вид работа");
        // Each call is a complete control of the chapter, as a view would ask for it. It compares
        // only the start of the message, so the rest of the wording is free to change.
        auto shown = [&] {
            for (const tp::Issue &i : tp::chapterControlInOrder(bed.store.get(), bed.order, id, false).issues) {
                if (i.message.startsWith(message))
                    return true;
            }
            return false;
        };
        // Both views return while the search is held, and neither reports the missing picture. The
        // second must also not start another search for the same title, which the count of 1 below
        // proves.
        QVERIFY(!shown());
        QVERIFY(!shown());
        // One permit would do for one search. With ten, surplus searches would finish too and show
        // up as a wrong count rather than leave waitForDone hanging.
        gate.release(10);
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(searches.loadRelaxed(), 1);
        // The callback may come after the pool is done, so this check retries and lets the event
        // loop run meanwhile.
        QTRY_COMPARE(ready, 1);
        // The same view now shows the finding, and the unchanged count proves that it used the
        // stored answer.
        QVERIFY(shown());
        QCOMPARE(searches.loadRelaxed(), 1);

        const QString file = tp::CardImages::cacheFile();
        QVERIFY(file.startsWith(qEnvironmentVariable("XDG_CACHE_HOME") + QLatin1Char('/')));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonObject cached = QJsonDocument::fromJson(f.readAll()).object();
        QCOMPARE(cached.value(QStringLiteral("base")).toString(), tp::baseStamp());
        // An empty stamp would make the comparison above pass even with the key absent from the
        // file, since a missing value also reads as an empty string.
        QVERIFY(!tp::baseStamp().isEmpty());
        QCOMPARE(cached.value(QStringLiteral("titles")).toObject().value(QStringLiteral("Изкоп на траншеи")),
                 QJsonValue(true));
    }

    // Answers of the file are used while the base is the same; the file
    // keeps the latest 5 000 titles.
    void cacheFileOfTheBase()
    {
        // The replaced search finds a picture for every query. An answer of false can therefore
        // come only from the cache file.
        QAtomicInt searches;
        BaseWithPictures base([&](const QString &, int) {
            searches.fetchAndAddRelaxed(1);
            return QList<tp::BaseImageHit>{tp::BaseImageHit{QStringLiteral("x"), QStringLiteral("x.jpg"), 1}};
        });
        QJsonObject titles;
        // The file is filled exactly to its limit, from "Карта 0000" to "Карта 4999", each
        // answered false. The padding to four digits keeps the sorted keys of the JSON object in
        // number order.
        for (int i = 0; i < 5000; ++i)
            titles.insert(QStringLiteral("Карта %1").arg(i, 4, 10, QLatin1Char('0')), false);
        // Opening a file for writing does not create its folder, so the folder is made first.
        QDir().mkpath(QFileInfo(tp::CardImages::cacheFile()).absolutePath());
        QFile f(tp::CardImages::cacheFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The current stamp is what makes these answers valid for the bound base.
        f.write(QJsonDocument(QJsonObject{{QStringLiteral("base"), tp::baseStamp()},
                                          {QStringLiteral("titles"), titles}})
                    .toJson());
        // Closing flushes the text to disk before the predicate is created, and lets the same
        // QFile be opened again for reading below.
        f.close();
        const auto ask = tp::CardImages::predicate(true, nullptr);
        QVERIFY(!ask(QStringLiteral("Карта 0042")));
        QCOMPARE(searches.loadRelaxed(), 0);
        // A title not in the file is searched at once: the answer is already true when the call
        // returns, with one search counted.
        QVERIFY(ask(QStringLiteral("Нова карта")));
        QCOMPARE(searches.loadRelaxed(), 1);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonObject saved = QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("titles")).toObject();
        // The new title would be number 5001, so one old entry has to go. The size stays 5000, the
        // new title is in, and "Карта 0000" is out.
        QCOMPARE(saved.size(), 5000);
        QVERIFY(saved.contains(QStringLiteral("Нова карта")));
        QVERIFY(!saved.contains(QStringLiteral("Карта 0000")));
    }

    // Each row pairs a card title with the text that is searched for it. Positions, quantities and
    // markers say nothing about the kind of work and are cut off.
    void searchQueries_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("query");
        QTest::newRow("position") << QStringLiteral("Изкоп (поз. 1.1, 1.2)") << QStringLiteral("Изкоп");
        QTest::newRow("quantity") << QStringLiteral("Насип – 1 250,5 м3") << QStringLiteral("Насип");
        QTest::newRow("markers") << QStringLiteral("Кофраж ⟦ПРОВЕРИ⟧ на стени ⟦Х⟧")
                                 << QStringLiteral("Кофраж на стени");
        // A dash alone does not end the query. "– 1 250,5 м3" goes because a quantity follows the
        // dash, while "– клас C25" is part of the name. In the row before, the spaces around a
        // removed marker also shrink to one.
        QTest::newRow("dash inside stays") << QStringLiteral("Бетон – клас C25") << QStringLiteral("Бетон – клас C25");
    }
    void searchQueries()
    {
        QFETCH(QString, title);
        QFETCH(QString, query);
        QCOMPARE(tp::CardImages::query(title), query);
    }
};
// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
ZMO_TEST(TestControlInOrder)

#include "tst_controlinorder.moc"
