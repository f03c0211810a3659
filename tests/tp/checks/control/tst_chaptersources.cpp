// The chapter sources file of an order and the reading of chapter references.
#include "core/clock.h"
#include "domains/tp/documents/chaptersources.h"
#include "domains/tp/documentkinds.h"
#include "domains/tp/documents/tpkinds.h"
#include "orders/orderstore.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The document id of the chapter, which is also its key in the JSON file.
const QString kChapter = QStringLiteral("tp/glava-03");

// Members are built in the order they are declared: the store needs the folder of root, so root
// comes first, and it is destroyed last, after the store.
struct SourcesBed
{
    TempDataRoot root;
    OrderStore store { root.ordersDir() };
    QString order;

    SourcesBed()
    {
        tp::addDocumentKinds(store);
        order = store.create(QStringLiteral("Поръчка"));
    }
    // The path is spelled out here and not asked from the code under test, so a change of place or
    // name makes the tests fail.
    QString file() const { return store.orderDir(order) + QStringLiteral("/документи/тп/glavi/kontrol.json"); }
    // A file that is missing, unreadable or not a JSON object gives an empty object, so a failed
    // write shows up as missing keys.
    QJsonObject json() const
    {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object()
                                           : QJsonObject();
    }
};

} // namespace

class TestChapterSources : public QObject
{
    Q_OBJECT
private slots:
    void records();
    void damagedFile_data();
    void damagedFile();
    void unknownMembersKept();
    void noOrder();
    void chapterRef_data();
    void chapterRef();
};

void TestChapterSources::records()
{
    SourcesBed bed;
    // A new order has no folder for this file yet, so the first addChapterBase below has to create
    // it.
    QVERIFY(!QFileInfo::exists(QFileInfo(bed.file()).absolutePath()));
    QCOMPARE(tp::chapterBaseChars(&bed.store, bed.order, kChapter), 0);
    QVERIFY(tp::chapterSources(&bed.store, bed.order, kChapter).isEmpty());

    // Fixes the time, so that "koga" can be compared to the second.
    zclock::Override clock([] { return QDateTime(QDate(2026, 3, 14), QTime(9, 5, 7)); });
    tp::addChapterBase(&bed.store, bed.order, kChapter, 1200, QStringLiteral("база: 412"));
    tp::addChapterBase(&bed.store, bed.order, kChapter, 800, QStringLiteral("tp/osnova-03 › 3.3"));
    // Each call adds its count to the total and appends an entry to the sources, oldest first:
    // 1200 + 800 = 2000.
    QCOMPARE(tp::chapterBaseChars(&bed.store, bed.order, kChapter), 2000);
    const QJsonArray sources = tp::chapterSources(&bed.store, bed.order, kChapter);
    QCOMPARE(sources.size(), 2);
    QCOMPARE(sources.at(0).toObject(),
        (QJsonObject { { "ot", "база: 412" }, { "znaci", 1200 }, { "koga", "2026-03-14T09:05:07" } }));
    QCOMPARE(sources.at(1).toObject().value("ot").toString(), QStringLiteral("tp/osnova-03 › 3.3"));
    QCOMPARE(sources.at(1).toObject().value("znaci").toInt(), 800);
    // One chapter in the file; another chapter reads as empty.
    QCOMPARE(bed.json().keys(), QStringList { kChapter });
    QCOMPARE(tp::chapterBaseChars(&bed.store, bed.order, QStringLiteral("tp/glava-04")), 0);
    // Written indented.
    QFile f(bed.file());
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Looks for a key on a new line behind four blanks, the indent of QJsonDocument; compact
    // output has no line breaks.
    QVERIFY(f.readAll().contains("\n    \""));
}

// Three ways to be unusable: JSON cut off in the middle, valid JSON that is no object, and the
// right members with the wrong types, a string for the count and an object for the list.
void TestChapterSources::damagedFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("invalid JSON") << QByteArray("{\"tp/glava-03\": {\"osnovaZnaci\": 5");
    QTest::newRow("array") << QByteArray("[1, 2]");
    QTest::newRow("count not a number")
        << QByteArray("{\"tp/glava-03\": {\"osnovaZnaci\": \"5000\", \"iztochnici\": {}}}");
}

// Damaged content must read as nothing recorded and must not block the next write.
void TestChapterSources::damagedFile()
{
    QFETCH(QByteArray, content);
    SourcesBed bed;
    // Opening a QFile for writing does not create folders, so the folder is made first.
    QVERIFY(QDir().mkpath(QFileInfo(bed.file()).absolutePath()));
    QFile f(bed.file());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    // Closing flushes the bytes to disk before the functions below read the file through a handle
    // of their own.
    f.close();
    QCOMPARE(tp::chapterBaseChars(&bed.store, bed.order, kChapter), 0);
    QVERIFY(tp::chapterSources(&bed.store, bed.order, kChapter).isEmpty());
    tp::addChapterBase(&bed.store, bed.order, kChapter, 300, QStringLiteral("база: 7"));
    // Exactly 300: the string "5000" is not converted and added, and the list starts afresh with
    // one entry.
    QCOMPARE(tp::chapterBaseChars(&bed.store, bed.order, kChapter), 300);
    QCOMPARE(tp::chapterSources(&bed.store, bed.order, kChapter).size(), 1);
}

// Adding to one chapter must rewrite the file without losing other chapters or members that the
// code does not know.
void TestChapterSources::unknownMembersKept()
{
    SourcesBed bed;
    QVERIFY(QDir().mkpath(QFileInfo(bed.file()).absolutePath()));
    QFile f(bed.file());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("{\"tp/glava-01\": {\"osnovaZnaci\": 10, \"belezhka\": \"x\"},"
            " \"tp/glava-03\": {\"osnovaZnaci\": 100, \"drugo\": true, \"iztochnici\": [{\"ot\": \"стар\"}]}}");
    f.close();
    tp::addChapterBase(&bed.store, bed.order, kChapter, 50, QStringLiteral("база: 9"));
    const QJsonObject json = bed.json();
    QCOMPARE(json.value("tp/glava-01").toObject(),
        (QJsonObject { { "osnovaZnaci", 10 }, { "belezhka", "x" } }));
    const QJsonObject chapter = json.value(kChapter).toObject();
    // 100 + 50 = 150. The old source has no "znaci", so the total continues from the stored
    // "osnovaZnaci"; adding up the sources would give 50.
    QCOMPARE(chapter.value("osnovaZnaci").toInt(), 150);
    QCOMPARE(chapter.value("drugo").toBool(), true);
    // The old entry stays although it has only "ot", and the new one joins it.
    QCOMPARE(chapter.value("iztochnici").toArray().size(), 2);
}

// An unknown order or a null store makes writing do nothing and reading return 0, with no crash.
void TestChapterSources::noOrder()
{
    SourcesBed bed;
    tp::addChapterBase(&bed.store, QStringLiteral("няма"), kChapter, 50, QStringLiteral("база: 9"));
    tp::addChapterBase(nullptr, bed.order, kChapter, 50, QStringLiteral("база: 9"));
    QCOMPARE(tp::chapterBaseChars(nullptr, bed.order, kChapter), 0);
    QCOMPARE(tp::chapterBaseChars(&bed.store, QStringLiteral("няма"), kChapter), 0);
    // The second call names a real order but has no store, so nothing may appear in that order's
    // folder either.
    QVERIFY(!QFileInfo::exists(bed.file()));
}

// Accepted are the numbers 1 to 99, with "tp/" and "glava-" each optional and blanks around them
// ignored. Leading zeros are dropped and the number is written with two digits, so "tp/glava-003"
// gives "tp/glava-03". Anything else gives an empty id: 0, 100, a capital letter, a suffix.
void TestChapterSources::chapterRef_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("id");
    const QString three = QStringLiteral("tp/glava-03");
    QTest::newRow("3") << "3" << three;
    QTest::newRow("03 with blanks") << " 03 " << three;
    QTest::newRow("glava-3") << "glava-3" << three;
    QTest::newRow("tp/glava-003") << "tp/glava-003" << three;
    QTest::newRow("tp/3") << "tp/3" << three;
    QTest::newRow("99") << "tp/glava-99" << "tp/glava-99";
    QTest::newRow("0") << "0" << "";
    QTest::newRow("00") << "00" << "";
    QTest::newRow("100") << "100" << "";
    QTest::newRow("capital") << "Glava-3" << "";
    QTest::newRow("cyrillic") << "глава 3" << "";
    QTest::newRow("suffix") << "tp/glava-3a" << "";
    QTest::newRow("empty") << "" << "";
    // U+0663 is a decimal digit to QChar::isDigit, so a check by that function would let it
    // through; only ASCII digits count.
    QTest::newRow("arabic-indic digit") << QString(QChar(0x0663)) << "";
}

void TestChapterSources::chapterRef()
{
    QFETCH(QString, text);
    QFETCH(QString, id);
    QCOMPARE(tp::chapterRef(text), id);
}

ZMO_TEST(TestChapterSources)
#include "tst_chaptersources.moc"
