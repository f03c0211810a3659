// Reading documents in the reader child process: what the child gives back
// is what the reader read; a child that crashes, spins, eats memory or
// floods its output is a Bulgarian error on that file, and an order whose
// input failed that way stays usable.
#include "app/wiring.h"
#include "formats/docreader.h"
#include "formats/isolatedread.h"
#include "formats/readerframe.h"
#include "orders/orderstore.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QtEndian>

#include <algorithm>

namespace {

// Sets an environment variable for the life of the object.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QByteArray &value) : m_name(name)
    {
        qputenv(name, value);
    }
    ~ScopedEnv() { qunsetenv(m_name); }
    Q_DISABLE_COPY_MOVE(ScopedEnv)

private:
    const char *m_name;
};

DocContent table()
{
    DocContent c;
    c.ok = true;
    c.kind = QStringLiteral("table");
    c.format = QStringLiteral("xlsx");
    c.text = QStringLiteral("ред\n");
    c.pages = 2;
    c.note = QStringLiteral("бележка");
    DocSheet s;
    s.name = QStringLiteral("КСС");
    s.rowOffset = 3;
    s.rows = {{QStringLiteral("№"), QStringLiteral("Изкоп")}, {}, {QStringLiteral("2")}};
    s.filledCells = {{1}, {}, {0}};
    c.sheets = {s, DocSheet{}};
    return c;
}

} // namespace

class TestIsolatedRead : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The child's reading equals the reading in this process, table,
    // text and the reader's own failure alike.
    void childGivesTheReadersContent_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("csv table") << "КСС.csv" << QByteArray("№;Наименование;Мярка\n1;Изкоп;м3\n");
        QTest::newRow("text") << "бележка.txt" << QByteArray("Първи ред\nвтори ред\n");
        QTest::newRow("unsupported") << "чертеж.xyz" << QByteArray("x");
    }
    void childGivesTheReadersContent()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        TempDataRoot root;
        const QString path = root.writeFile(name, bytes);
        const DocContent here = DocReader::read(path);
        const DocContent there = formats::readIsolated(path);
        QCOMPARE(there.ok, here.ok);
        QCOMPARE(there.error, here.error);
        QCOMPARE(there.kind, here.kind);
        QCOMPARE(there.text, here.text);
        QCOMPARE(there.sheets.size(), here.sheets.size());
        QCOMPARE(DocReader::toAgentText(there), DocReader::toAgentText(here));
    }

    // Every field survives the frame; any cut or an impossible count is
    // refused rather than read past the end or allocated.
    void frameRoundTripAndDamage()
    {
        const DocContent c = table();
        const QByteArray frame = readerframe::encode(c);
        const std::optional<DocContent> back = readerframe::decode(frame);
        QVERIFY(back);
        QCOMPARE(back->ok, c.ok);
        QCOMPARE(back->kind, c.kind);
        QCOMPARE(back->format, c.format);
        QCOMPARE(back->text, c.text);
        QCOMPARE(back->pages, c.pages);
        QCOMPARE(back->note, c.note);
        QCOMPARE(back->sheets.size(), 2);
        QCOMPARE(back->sheets.at(0).name, c.sheets.at(0).name);
        QCOMPARE(back->sheets.at(0).rowOffset, 3);
        QCOMPARE(back->sheets.at(0).rows, c.sheets.at(0).rows);
        QCOMPARE(back->sheets.at(0).filledCells, c.sheets.at(0).filledCells);

        for (qsizetype cut = 0; cut < frame.size(); ++cut)
            QVERIFY2(!readerframe::decode(frame.left(cut)), qPrintable(QString::number(cut)));
        QVERIFY(!readerframe::decode(frame + "x"));
        // The sheet count, just before the first sheet's name and its
        // length, made huge.
        QByteArray huge = frame;
        const QByteArray name(reinterpret_cast<const char *>(QStringLiteral("КСС").utf16()), 6);
        const qsizetype at = frame.indexOf(name) - 8;
        QVERIFY(at > 8);
        qToLittleEndian<quint32>(0xFFFFFFFFu, huge.data() + at);
        QVERIFY(!readerframe::decode(huge));
    }

    // The frame goes out in pieces and stops before the piece that would
    // pass the cap: cells that share one long text never make the whole
    // frame at once.
    void frameStreamsAndStopsAtTheCap()
    {
        DocContent c = table();
        const QString longText(100 * 1024, QChar(u'ш'));
        c.sheets[0].rows = QList<QStringList>(32, QStringList(4, longText));
        c.sheets[0].filledCells = QList<QList<int>>(32);
        const QByteArray whole = readerframe::encode(c);
        QVERIFY(whole.size() > 25LL << 20);

        QByteArray got;
        qsizetype largestPiece = 0;
        const auto sink = [&](const char *p, qsizetype n) {
            largestPiece = std::max(largestPiece, n);
            got.append(p, n);
            return true;
        };
        QCOMPARE(readerframe::encode(c, whole.size(), sink), readerframe::Encoded::Whole);
        QVERIFY(got == whole);
        QVERIFY(largestPiece <= 64 * 1024);

        got.clear();
        const qint64 cap = 4LL << 20;
        QCOMPARE(readerframe::encode(c, cap, sink), readerframe::Encoded::TooLarge);
        QVERIFY(got.size() <= cap);
        QVERIFY(got.size() > cap - 64 * 1024);
        QVERIFY(whole.startsWith(got));

        QCOMPARE(readerframe::encode(c, cap, [](const char *, qsizetype) { return false; }),
            readerframe::Encoded::WriteFailed);
    }

    // A reader that crashes, spins, runs out of memory or floods its output
    // ends only its own process: the file gets a Bulgarian error.
    void childFaultsBecomeErrors_data()
    {
        QTest::addColumn<QByteArray>("fault");
        QTest::addColumn<QString>("why");
        QTest::newRow("crash") << QByteArray("crash")
                               << "четецът на документи спря аварийно (повреден или необичаен файл).";
        QTest::newRow("hang") << QByteArray("hang") << "четенето трае твърде дълго и е спряно.";
        // Ended from outside (the system short of memory, a user): no time limit.
        QTest::newRow("killed") << QByteArray("kill")
                                << "четецът на документи беше спрян отвън (сигнал 9), преди да завърши четенето.";
        QTest::newRow("memory") << QByteArray("alloc") << "четенето иска твърде много памет и е спряно.";
        QTest::newRow("output") << QByteArray("output") << "текстът му е по-голям от допустимото.";
    }
    void childFaultsBecomeErrors()
    {
        QFETCH(QByteArray, fault);
        QFETCH(QString, why);
        TempDataRoot root;
        const QString path = root.writeFile(QStringLiteral("Оферта %1.csv").arg(QString::fromLatin1(fault)), "1;2\n");
        const ScopedEnv hook("ZMO_READER_FAULT", fault);
        const ScopedEnv cpu("ZMO_READER_CPU_SECONDS", "1");
        const DocContent c = formats::readIsolated(path);
        QVERIFY(!c.ok);
        QCOMPARE(c.error, QStringLiteral("„Оферта %1.csv“ не може да се прочете: %2")
                              .arg(QString::fromLatin1(fault), why));
    }

    // A file whose reading failed is not read again while it stays as it
    // was; once it changes it is.
    void failedReadingIsKeptUntilTheFileChanges()
    {
        TempDataRoot root;
        const QString path = root.writeFile(QStringLiteral("Оферта.csv"), "1;2\n");
        {
            const ScopedEnv hook("ZMO_READER_FAULT", "crash");
            QVERIFY(!formats::readIsolated(path).ok);
        }
        const DocContent again = formats::readIsolated(path);
        QVERIFY(!again.ok);
        QVERIFY(again.error.contains(QStringLiteral("спря аварийно")));
        QCOMPARE(root.writeFile(QStringLiteral("Оферта.csv"), "1;2;3\n"), path);
        QVERIFY(formats::readIsolated(path).ok);
    }

    // An input whose reading crashes is an error on that input; the order
    // takes the next input as before.
    void crashingInputLeavesTheOrderUsable()
    {
        TempDataRoot root;
        OrderStore store(root.ordersDir());
        wiring::wireOrderStore(store);
        const QString order = store.create(QStringLiteral("Обект"));
        const QString bad = root.writeFile(QStringLiteral("src/лош.csv"), "1;2\n");
        const QString good = root.writeFile(QStringLiteral("src/добър.csv"), "3;4\n");
        QString err;
        QString badId;
        {
            const ScopedEnv hook("ZMO_READER_FAULT", "crash:лош.csv");
            badId = store.addInput(order, bad, &err);
            QVERIFY2(!badId.isEmpty(), qPrintable(err));
            store.waitForExtractions();
        }
        QString status;
        (void)store.inputText(order, badId, &status);
        QCOMPARE(status, QStringLiteral("error"));
        const QJsonObject rec = store.findInput(order, badId);
        QVERIFY(rec.value(QStringLiteral("error")).toString().startsWith(
            QStringLiteral("„лош.csv“ не може да се прочете: четецът на документи спря аварийно")));
        QVERIFY(!rec.contains(QStringLiteral("tried")));

        const QString goodId = store.addInput(order, good, &err);
        QVERIFY2(!goodId.isEmpty(), qPrintable(err));
        store.waitForExtractions();
        QVERIFY(store.inputText(order, goodId, &status).contains(QStringLiteral("3 | 4")));
        QCOMPARE(status, QStringLiteral("ok"));
    }
};

ZMO_TEST(TestIsolatedRead)

#include "tst_isolatedread.moc"
