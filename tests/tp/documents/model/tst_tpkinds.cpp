/*
 * Checks the document kinds that tp::addDocumentKinds gives to an OrderStore. The id helpers come
 * first, then how the store finds the kind, title and file of an id, then what validation refuses.
 * The last tests cover the guards on writing chapters: the map must exist and be approved in its
 * current version, and with three requirements a lone first chapter must be approved before others
 * follow. Tests that need a store build a KindsBed and compare the text of the refusal, where an
 * empty string means the write succeeded.
 */
#include "domains/tp/documentkinds.h"
#include "domains/tp/documents/tpkinds.h"
#include "orders/orderstore.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"

#include <QTest>

namespace {

// Three is enough for the sample chapter guard to hold; sampleGuard shows that two are not.
const QString kThreeRequirements = QStringLiteral("# Първо\n# Второ\n# Трето\n");
// The smallest useful map: it has a chapter tied to a requirement, so it passes validation and can
// be approved.
const QString kMap = QStringLiteral("# Карта\n## Организация\nизискване: 1\n- Площадка → ново\n");
const QString kChapter = QStringLiteral("# Организация\n\nТекст на главата.\n");

// A store with the proposal's kinds and one new order.
struct KindsBed
{
    // Must stay above store: members are initialised in the order of declaration and store takes
    // its directory from root. Destruction runs the other way, so the store goes before its
    // directory.
    TempDataRoot root;
    OrderStore store{root.ordersDir()};
    QString order;

    KindsBed()
    {
        // Registers the kinds that the tests look up by id; registrationOrder expects exactly
        // these in the store.
        tp::addDocumentKinds(store);
        order = store.create(QStringLiteral("Тест"));
    }

    // Empty on success, else the store's refusal.
    QString write(const QString &docId, const QString &text)
    {
        QString error;
        // A refusal that comes without a message is returned as "?", so a failed write cannot pass
        // for a success.
        if (!store.write(order, docId, text, QStringLiteral("тест"), QStringLiteral("тест"), -1,
                         &error))
            return error.isEmpty() ? QStringLiteral("?") : error;
        return QString();
    }

    // Approves the version that is current at the time of the call. A later write makes a newer
    // version that this approval does not cover.
    bool approve(const QString &docId)
    {
        return store.approve(order, docId, store.version(order, docId), QStringLiteral("тест"));
    }
};

} // namespace

class TestTpKinds : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ids_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("chapter");
        QTest::addColumn<int>("chapterNumber");
        QTest::addColumn<bool>("base");
        QTest::addColumn<int>("docNumber");
        QTest::newRow("tp/glava-01") << "tp/glava-01" << true << 1 << false << 1;
        QTest::newRow("tp/glava-99") << "tp/glava-99" << true << 99 << false << 99;
        QTest::newRow("tp/glava-12") << "tp/glava-12" << true << 12 << false << 12;
        // 00 has the right shape, so tpDocNumber reads 0 from it, but chapters start at 01 and the
        // id is not a chapter. The 0 from chapterNumber means "no chapter", whereas tpDocNumber
        // says "no number" with -1.
        QTest::newRow("tp/glava-00") << "tp/glava-00" << false << 0 << false << 0;
        // Exactly two digits are required: one or three make the id unknown to all the helpers.
        QTest::newRow("tp/glava-1") << "tp/glava-1" << false << 0 << false << -1;
        QTest::newRow("tp/glava-001") << "tp/glava-001" << false << 0 << false << -1;
        QTest::newRow("tp/glava-123") << "tp/glava-123" << false << 0 << false << -1;
        QTest::newRow("tp/glava") << "tp/glava" << false << 0 << false << -1;
        // Guards against a pattern that ends in "$", which in a regular expression also matches
        // just before a final line break.
        QTest::newRow("line break after") << "tp/glava-01\n" << false << 0 << false << -1;
        // Unlike chapters, base documents do start at 00.
        QTest::newRow("tp/osnova-00") << "tp/osnova-00" << false << 0 << true << 0;
        QTest::newRow("tp/osnova-07") << "tp/osnova-07" << false << 0 << true << 7;
        QTest::newRow("tp/osnova-7") << "tp/osnova-7" << false << 0 << false << -1;
        QTest::newRow("tp/karta") << "tp/karta" << false << 0 << false << -1;
    }
    void ids()
    {
        QFETCH(QString, id);
        QFETCH(bool, chapter);
        QFETCH(int, chapterNumber);
        QFETCH(bool, base);
        QFETCH(int, docNumber);
        QCOMPARE(TpChapterDocument::isChapterId(id), chapter);
        QCOMPARE(TpChapterDocument::chapterNumber(id), chapterNumber);
        QCOMPARE(TpBaseChapterDocument::isBaseId(id), base);
        QCOMPARE(tpDocNumber(id), docNumber);
    }

    void builtIds()
    {
        QCOMPARE(TpChapterDocument::chapterId(3), QStringLiteral("tp/glava-03"));
        // Padding gives at least two digits and does not cut longer numbers. chapterId does no
        // range check, so the id built for 120 is one that isChapterId rejects.
        QCOMPARE(TpChapterDocument::chapterId(120), QStringLiteral("tp/glava-120"));
        QVERIFY(!TpChapterDocument::isChapterId(TpChapterDocument::chapterId(120)));
        QCOMPARE(TpBaseChapterDocument::baseId(0), QStringLiteral("tp/osnova-00"));
    }

    // Kinds as the store sees them: the owner of an id, its title and file.
    void kinds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("file");
        // The kind column is the id of the DocumentType. It equals the document id for single
        // documents, while numbered ones share a kind, as tp/glava-07 and tp/glava do.
        QTest::newRow("requirements") << "tp/iziskvania" << "tp/iziskvania"
                                      << "Изисквания на методиката" << "тп/iziskvania.md";
        QTest::newRow("map") << "tp/karta" << "tp/karta" << "Карта на ТП" << "тп/karta.md";
        QTest::newRow("schedule") << "tp/grafik" << "tp/grafik" << "График" << "тп/grafik/grafik.md";
        QTest::newRow("chapter") << "tp/glava-07" << "tp/glava" << "Глава 07"
                                 << "тп/glavi/glava-07.md";
        // Number 00 gets a title of its own, but its file name follows the same pattern as the
        // other base documents.
        QTest::newRow("base start") << "tp/osnova-00" << "tp/osnova" << "Основа · начало"
                                    << "тп/osnova/g00.md";
        QTest::newRow("base chapter") << "tp/osnova-07" << "tp/osnova" << "Основа · гл. 07"
                                      << "тп/osnova/g07.md";
    }
    void kinds()
    {
        QFETCH(QString, id);
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(QString, file);
        KindsBed bed;
        const DocumentType *type = bed.store.type(id);
        QVERIFY(type);
        QCOMPARE(type->id(), kind);
        QCOMPARE(type->titleFor(id), title);
        QCOMPARE(type->fileName(id), file);
        // An id that no kind accepts gives null, so the store agrees with isChapterId about 00.
        QVERIFY(!bed.store.type(QStringLiteral("tp/glava-00")));
    }

    void registrationOrder()
    {
        KindsBed bed;
        QStringList ids;
        for (const DocumentType *t : bed.store.types())
            ids << t->id();
        // The comparison is exact: adding, removing or moving a kind in addDocumentKinds must be
        // matched here.
        QCOMPARE(ids, QStringList({"tp/iziskvania", "tp/karta", "tp/grafik", "tp/glava", "tp/analiz", "tp/osnova"}));
        // The list is in order too, and names the documents that a chapter builds on.
        QCOMPARE(bed.store.type(QStringLiteral("tp/glava-01"))->dependsOn(),
                 QStringList({"tp/iziskvania", "tp/karta", "tp/grafik"}));
    }

    // Refusals of validation, through the store's write.
    void validation_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("map without chapters")
            << "tp/karta" << "# Карта"
            << "Документът „Карта на ТП“ не е записан: ред 1: Картата няма глави — всяка глава е „## …“ с "
               "„изискване: N“.";
        // Text before the first chapter is tolerated: only errors stop a write, warnings do not.
        QTest::newRow("map warnings only") << "tp/karta" << "увод\n## Г\nизискване: 1" << "";
        // The path climbs out with "..", so the document is refused. The message gives the
        // document's title first and then the line of the bad path.
        QTest::newRow("base with an unsafe path")
            << "tp/osnova-01" << "# A\n{{tablica: ../x.json}}"
            << "Документът „Основа · гл. 01“ не е записан: ред 2: Пътят „../x.json“ трябва да е относителен — "
               "без „..“ и без абсолютен път.";
        // The parser also reports text-first for this text, as TestRequirements shows, but the
        // refusal quotes only the missing requirements.
        QTest::newRow("requirements without any") << "tp/iziskvania" << "текст"
                                                  << "Документът „Изисквания на методиката“ не е записан: ред 1: "
                                                     "Няма изисквания — всяко изискуемо съдържание е "
                                                     "заглавие „# …“ с думите на Възложителя.";
        // A schedule of plain prose is accepted; no table or other structure is demanded.
        QTest::newRow("schedule") << "tp/grafik" << "# График\n\nТекст." << "";
    }
    void validation()
    {
        QFETCH(QString, id);
        QFETCH(QString, text);
        QFETCH(QString, error);
        KindsBed bed;
        QCOMPARE(bed.write(id, text), error);
    }

    void chapterValidation()
    {
        const TpChapterDocument kind;
        // The old entry must be gone after the call, which proves that validate replaces the list
        // instead of adding to it.
        QStringList messages{QStringLiteral("старо")};
        QVERIFY(!kind.validate(QStringLiteral(" \n\t\n"), &messages));
        QCOMPARE(messages, QStringList{QStringLiteral("главата е празна")});
        QVERIFY(kind.validate(kChapter, &messages));
        // A successful call empties the list as well, so no message from the failed call before it
        // is left.
        QVERIFY(messages.isEmpty());
        // One path climbs with ".." and the other is absolute. Both are reported, each with its
        // own line, so validation does not stop at the first.
        QVERIFY(!kind.validate(QStringLiteral("# A\n{{tablica: ../x.json}}\n{{tablica: /x.json}}"),
                               &messages));
        QCOMPARE(messages.size(), 2);
        QVERIFY(messages.at(0).startsWith(QStringLiteral("ред 2: ")));
        QVERIFY(messages.at(1).startsWith(QStringLiteral("ред 3: ")));
    }

    void mapGuard()
    {
        const QString noMap = QStringLiteral("Няма карта на ТП — главите се пишат по одобрена карта "
                                             "(write_map, после request_approval).");
        const QString notApproved = QStringLiteral(
            "Картата на ТП е променена след одобрението или още не е одобрена — главите се пишат по "
            "одобрена карта (покажете я на потребителя и поискайте одобрение с request_approval).");
        const TpChapterDocument kind;
        // The guard accepts a null store and answers as if there were no map.
        QCOMPARE(kind.writeBlocked(nullptr, QStringLiteral("o"), QStringLiteral("tp/glava-01")),
                 noMap);
        KindsBed bed;
        const QString chapter = QStringLiteral("tp/glava-01");
        QCOMPARE(bed.write(chapter, kChapter), noMap);
        QCOMPARE(bed.write(QStringLiteral("tp/karta"), kMap), QString());
        // The map now exists but is not approved, which has a message different from that for a
        // missing map.
        QCOMPARE(bed.write(chapter, kChapter), notApproved);
        QVERIFY(bed.approve(QStringLiteral("tp/karta")));
        // With the guard satisfied, the text itself is still validated, and blank text is refused.
        QCOMPARE(bed.write(chapter, QStringLiteral("  \n")),
                 QStringLiteral("Документът „Глава 01“ не е записан: главата е празна"));
        QCOMPARE(bed.write(chapter, kChapter), QString());
        // Changing the map creates a version that the approval does not cover, so the next chapter
        // write is blocked again, even for a chapter already written.
        QCOMPARE(bed.write(QStringLiteral("tp/karta"), kMap + QStringLiteral("бележка: нова\n")),
                 QString());
        QCOMPARE(bed.write(chapter, kChapter + QStringLiteral("Още.\n")), notApproved);
        // Only one chapter write was accepted. The refused ones, before and after it, must not
        // have added a version.
        QCOMPARE(bed.store.version(bed.order, chapter), 1);
    }

    void sampleGuard_data()
    {
        QTest::addColumn<QString>("requirements");
        QTest::addColumn<bool>("held");
        QTest::newRow("three requirements") << kThreeRequirements << true;
        QTest::newRow("two requirements") << QStringLiteral("# Първо\n# Второ\n") << false;
        // Without a requirements document there is nothing to count, and the guard stays open.
        QTest::newRow("no requirements document") << QString() << false;
    }
    void sampleGuard()
    {
        QFETCH(QString, requirements);
        QFETCH(bool, held);
        KindsBed bed;
        if (!requirements.isEmpty())
            QCOMPARE(bed.write(QStringLiteral("tp/iziskvania"), requirements), QString());
        QCOMPARE(bed.write(QStringLiteral("tp/karta"), kMap), QString());
        QVERIFY(bed.approve(QStringLiteral("tp/karta")));
        // The first chapter written becomes the sample, whatever its number. Writing 02 first
        // shows that 01 then has to wait for it.
        QCOMPARE(bed.write(QStringLiteral("tp/glava-02"), kChapter), QString());
        const QString second = bed.write(QStringLiteral("tp/glava-01"), kChapter);
        if (!held) {
            QCOMPARE(second, QString());
            return;
        }
        // The message names the waiting chapter twice, once as the reason and once as the document
        // to approve.
        QCOMPARE(second,
                 QStringLiteral("Главата-образец tp/glava-02 още не е одобрена — следващите глави "
                                "се пишат след одобрението ѝ (умението v5: карта → глава-образец → "
                                "останалите, паралелно с подагенти — delegate_tp). Довърши я "
                                "(check_chapter без грешки) и поискай одобрение с request_approval "
                                "(document: tp/glava-02)."));
        // The sample itself may be rewritten; an approval of an older version opens the rest.
        QVERIFY(bed.approve(QStringLiteral("tp/glava-02")));
        QCOMPARE(bed.write(QStringLiteral("tp/glava-02"), kChapter + QStringLiteral("Още.\n")),
                 QString());
        // Confirms that the sample's current version is unapproved, so the write below passes on
        // the earlier approval alone. The map guard is stricter and looks at the current version.
        QVERIFY(!bed.store.isApproved(bed.order, QStringLiteral("tp/glava-02")));
        QCOMPARE(bed.write(QStringLiteral("tp/glava-01"), kChapter), QString());
    }

    // Two chapters written without approval (an import, say): no single
    // sample is waiting, so a further chapter may be written.
    void twoUnapprovedChaptersHoldNothing()
    {
        KindsBed bed;
        QCOMPARE(bed.write(QStringLiteral("tp/iziskvania"), kThreeRequirements), QString());
        // writeUnblocked passes over the guards: no map exists yet, and a plain write would be
        // refused for that.
        for (const char *id : {"tp/glava-01", "tp/glava-02"})
            QVERIFY(bed.store.writeUnblocked(bed.order, QLatin1String(id), kChapter,
                                             QStringLiteral("тест"), QStringLiteral("тест"), -1));
        QCOMPARE(bed.write(QStringLiteral("tp/karta"), kMap), QString());
        QVERIFY(bed.approve(QStringLiteral("tp/karta")));
        // There are three requirements, so a single unapproved chapter would hold this write. With
        // two of them neither is the sample, and the approved map is enough.
        QCOMPARE(bed.write(QStringLiteral("tp/glava-03"), kChapter), QString());
    }
};

ZMO_TEST(TestTpKinds)
#include "tst_tpkinds.moc"
