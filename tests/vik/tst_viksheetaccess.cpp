// The calibrated sheets of the water and sewer book opened for marks, the
// drawings of one tool call, and the point lists and point texts of tool
// input, over a real order store with attached drawings.
#include "../ordertools/fixture.h"
#include "domains/kol/scale.h"
#include "domains/vik/document.h"
#include "domains/vik/sheetaccess.h"
#include "support/testmain.h"
#include "vikfixtures.h"
#include "vikrecords.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace {

using vikrecords::calibrated;
using vikrecords::jsonValue;

} // namespace

// Runs openSheet, the drawings shared by one tool call, and the reading and writing of plan points
// against one order store, which initTestCase fills before the other slots run. The data slots
// supply the rows, and an empty expected error stands for success. Each test builds its own book,
// so the state they share is the fixture and the bare order.
class TestVikSheetAccess : public QObject
{
    Q_OBJECT

    OrderToolsFixture f;
    // Rows with inBare set open their sheet against this order, so sit.pdf counts as no longer
    // attached there.
    QString bare; // an order without drawings

    // Lends the store by raw pointer: the fixture keeps ownership and has to outlive the context.
    ToolContext context(const QString &order) const
    {
        ToolContext c;
        c.orderId = order;
        c.store = f.store.get();
        return c;
    }

private slots:
    void initTestCase()
    {
        f.attach(QStringLiteral("sit.pdf"), vikfix::situationPdf());
        f.attach(QStringLiteral("five.pdf"), vikfix::fivePagePdf());
        bare = f.store->create(QStringLiteral("Празна"));
        // A failed check here ends the run before the test slots, so none of them works with an
        // empty order id.
        QVERIFY(!bare.isEmpty());
    }

    void openSheet_data()
    {
        QTest::addColumn<QList<kol::Sheet>>("sheets");
        QTest::addColumn<bool>("inBare");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        const kol::Sheet b1 = calibrated(QStringLiteral("В1"), QStringLiteral("sit.pdf"), 1,
                                    QStringLiteral("Ситуация — канализация"));
        // The key is matched without its outer spaces and regardless of case: " в1 " finds В1.
        QTest::newRow("found by key") << QList<kol::Sheet> {b1} << false << QStringLiteral(" в1 ")
                                      << QString();
        // A blank key gets the list of choices: В1 is shown by its drawing title, В2, which has no
        // title, by its file name.
        QTest::newRow("no sheet named")
            << QList<kol::Sheet> {b1, calibrated(QStringLiteral("В2"), QStringLiteral("sit2.pdf"), 1, {})}
            << false << QStringLiteral("  ")
            << QStringLiteral("sheet — листът на ситуацията (В1 — „Ситуация — канализация“; В2 — "
                              "„sit2.pdf“).");
        QTest::newRow("no sheets") << QList<kol::Sheet> {} << false << QStringLiteral("В9")
                                   << QStringLiteral("Няма лист „В9“ (листовете: още няма — калибрирай "
                                                     "ситуацията със set_vik_sheet).");
        // Two things are wrong at once, the key and the drawing that is not attached; the key has
        // to be reported first.
        QTest::newRow("unknown before detached")
            << QList<kol::Sheet> {b1} << true << QStringLiteral("В3")
            << QStringLiteral("Няма лист „В3“ (листовете: В1 — „Ситуация — канализация“).");
        QTest::newRow("detached") << QList<kol::Sheet> {b1} << true << QStringLiteral("В1")
                                  << QStringLiteral("Чертежът „sit.pdf“ на лист В1 вече не е прикачен.");
        QTest::newRow("no such page")
            << QList<kol::Sheet> {calibrated(QStringLiteral("В1"), QStringLiteral("five.pdf"), 7, {})}
            << false << QStringLiteral("В1") << QStringLiteral("„five.pdf“ няма страница 7.");
    }

    void openSheet()
    {
        QFETCH(QList<kol::Sheet>, sheets);
        QFETCH(bool, inBare);
        QFETCH(QString, text);
        QFETCH(QString, error);
        vik::Book book;
        book.sheets = sheets;
        vik::OpenedSheet opened;
        QString message;
        const bool ok =
            vik::openSheet(context(inBare ? bare : f.order), book, text, &opened, &message);
        QCOMPARE(message, error);
        QCOMPARE(ok, error.isEmpty());
        if (!ok)
            return;
        // The record is a copy: the book's list may change under it.
        book.sheets.clear();
        // clear() leaves the capacity in place; squeeze() gives it up too, so the checks below
        // cannot lean on the book's own storage.
        book.sheets.squeeze();
        QCOMPARE(opened.sheet.id, QStringLiteral("В1"));
        QCOMPARE(opened.sheet.drawing, QStringLiteral("Ситуация — канализация"));
        QCOMPARE(opened.box.size, QSizeF(2384, 1684));
        // The bounds are inclusive at both ends: the corners 0, 0 and 2384, 1684 belong to the
        // sheet, a tenth of a point beyond does not.
        QVERIFY(opened.contains(QPointF(2384, 1684)));
        QVERIFY(opened.contains(QPointF(0, 0)));
        QVERIFY(!opened.contains(QPointF(2384.1, 0)));
        QVERIFY(!opened.contains(QPointF(0, -0.1)));
    }

    void drawingsOfOneCall()
    {
        vik::Book book;
        book.sheets << calibrated(QStringLiteral("В1"), QStringLiteral("sit.pdf"), 1, {})
                    << calibrated(QStringLiteral("В2"), QStringLiteral("sit.pdf"), 1, {});
        vik::CallDrawings drawings;
        vik::OpenedSheet a, b;
        QString error;
        QVERIFY(vik::openSheet(context(f.order), book, QStringLiteral("В1"), &a, &error, &drawings));
        QVERIFY(vik::openSheet(context(f.order), book, QStringLiteral("В2"), &b, &error, &drawings));
        // Both sheets lie on sit.pdf, and the second opening takes it from the shared
        // CallDrawings, so one read serves both.
        QCOMPARE(drawings.reads(), 1);
        QCOMPARE(a.pdf, b.pdf);

        // A drawing too large to read into memory is not opened (a sparse file).
        const QString big = f.root.writeFile(QStringLiteral("big/big.pdf"), "%PDF-1.4\n");
        QFile file(big);
        // One byte over the limit, the closest size that has to be refused.
        QVERIFY(file.resize(vik::maxDrawingBytes() + 1));
        QVERIFY(!drawings.open(big, &error));
        QCOMPARE(error, QStringLiteral("Файлът „big.pdf“ не може да се отвори."));
        // A refused file adds nothing to the count of reads.
        QCOMPARE(drawings.reads(), 1);
    }

    void planPoints_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QPolygonF>("points");
        // The same polygon that planPoints() puts in its output beforehand. Rows expecting it
        // check that a failed parse leaves the output alone, even when a good pair came first.
        const QPolygonF before {QPointF(1, 1)};
        QTest::newRow("two points") << QStringLiteral("[[10,20],[30,40]]") << true
                                    << QPolygonF {QPointF(10, 20), QPointF(30, 40)};
        // An empty list is refused as well, yet here the output is emptied instead of kept.
        QTest::newRow("empty") << QStringLiteral("[]") << false << QPolygonF {};
        QTest::newRow("three numbers") << QStringLiteral("[[10,20,30]]") << false << before;
        QTest::newRow("one number") << QStringLiteral("[[10]]") << false << before;
        QTest::newRow("a text") << QStringLiteral("[[10,\"20\"]]") << false << before;
        QTest::newRow("flat pair") << QStringLiteral("[10,20]") << false << before;
        QTest::newRow("bad after good") << QStringLiteral("[[1,2],[3]]") << false << before;
    }

    void planPoints()
    {
        QFETCH(QString, value);
        QFETCH(bool, ok);
        QFETCH(QPolygonF, points);
        QPolygonF read {QPointF(1, 1)};
        QCOMPARE(vik::parsePlanPoints(jsonValue(value), &read), ok);
        QCOMPARE(read, points);
        QCOMPARE(vik::pointText(QPointF(120.5, 88)), QStringLiteral("120,5; 88"));
        // One decimal at most, with a decimal comma: 1.26 gives 1,3, and -0.04 rounds to 0 without
        // a minus sign.
        QCOMPARE(vik::pointText(QPointF(-0.04, 1.26)), QStringLiteral("0; 1,3"));
    }
};

ZMO_TEST(TestVikSheetAccess)

#include "tst_viksheetaccess.moc"
