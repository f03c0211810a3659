// The sheet layout: header band, grid of cells, scale, target and transform.
// Only numbers that do not depend on the font are compared exactly.
#include "sheetfixture.h"
#include "support/testmain.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>

using namespace sgl;
using namespace sheetfix;

// Calls layoutSheet() on small montages and checks the cells, targets, scales and transforms it
// returns against numbers worked out from the page size. Most of the tests pass a null painter,
// which lays out without drawing; the last one also paints on an image and a PDF and expects equal
// results. The expected numbers share fixed distances: 26 pt margins, 12 pt between cells and 27
// pt from the top of a cell to its picture. A change to one of these distances in the layout
// therefore breaks several tests together.
class TestSglLayout : public QObject
{
    Q_OBJECT

private slots:
    void oneClipUpright()
    {
        // The width decides the scale: 543.28 / 100 = 5.4328, while the height would allow (763.89
        // - 27) / 50, about 14.7. The target is then 50 × 5.4328 = 271.64 high and starts at 52 +
        // 27 = 79.
        const QList<PlacedClip> placed
            = layoutSheet(nullptr, montage({ clip(QRectF(10, 10, 100, 50)) }), 0);
        QCOMPARE(placed.size(), 1);
        QVERIFY(nearRect(placed[0].cell, QRectF(26, 52, 543.28, 763.89)));
        QVERIFY(qAbs(placed[0].scale - 5.4328) < 1e-4);
        QVERIFY(nearRect(placed[0].target, QRectF(26, 79, 543.28, 271.64)));
        QVERIFY(placed[0].numbered.isEmpty());
    }

    void grid_data()
    {
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<int>("clips");
        QTest::addColumn<QList<QRectF>>("cells");
        // On a lying A4 page the cell is 841.89 - 2 × 26 = 789.89 wide and 595.28 - 52 - 26 =
        // 517.28 high.
        QTest::newRow("one, lying") << true << 1 << QList<QRectF> { { 26, 52, 789.89, 517.28 } };
        // The free height is shared after the gap: (763.89 - 12) / 2 = 375.945, so the second cell
        // starts at 52 + 375.945 + 12 = 439.945.
        QTest::newRow("two stack upright")
            << false << 2
            << QList<QRectF> { { 26, 52, 543.28, 375.945 }, { 26, 439.945, 543.28, 375.945 } };
        // Lying pages split the width instead: (789.89 - 12) / 2 = 388.945, and the second cell
        // starts at 26 + 388.945 + 12 = 426.945.
        QTest::newRow("two side by side lying")
            << true << 2
            << QList<QRectF> { { 26, 52, 388.945, 517.28 }, { 426.945, 52, 388.945, 517.28 } };
        // An odd last clip gets the whole width of its row.
        QTest::newRow("third across the bottom")
            << true << 3
            << QList<QRectF> { { 26, 52, 388.945, 252.64 }, { 426.945, 52, 388.945, 252.64 },
                   { 26, 316.64, 789.89, 252.64 } };
        QTest::newRow("four upright")
            << false << 4
            << QList<QRectF> { { 26, 52, 265.64, 375.945 }, { 303.64, 52, 265.64, 375.945 },
                   { 26, 439.945, 265.64, 375.945 }, { 303.64, 439.945, 265.64, 375.945 } };
    }
    void grid()
    {
        QFETCH(bool, landscape);
        QFETCH(int, clips);
        QFETCH(QList<QRectF>, cells);
        QList<Clip> list;
        for (int i = 0; i < clips; ++i)
            list << clip(QRectF(0, 0, 100, 100));
        const QList<PlacedClip> placed = layoutSheet(nullptr, montage(list, landscape), 0);
        // Must come before the loop, which indexes placed by the size of cells.
        QCOMPARE(placed.size(), cells.size());
        for (int i = 0; i < cells.size(); ++i) {
            QVERIFY2(nearRect(placed[i].cell, cells[i]), qPrintable(QString::number(i)));
            // The target is centred across its cell, 27 below its top.
            QVERIFY(qAbs(placed[i].target.center().x() - cells[i].center().x()) < 1e-6);
            QCOMPARE(placed[i].target.top(), cells[i].top() + 27);
        }
    }

    // The header band's texts are capped, and the question and answer are
    // on the first sheet only.
    void headerCaps()
    {
        Montage m = montage({ clip(QRectF(0, 0, 100, 100)) });
        m.title = words(50);
        m.question = words(400);
        m.answer = words(400);
        m.sheets[0].title = words(200);
        m.sheets[0].note = words(400);
        // The second sheet has the same title and note, so a difference between the two headers
        // comes from the question and answer alone.
        m.sheets << m.sheets[0];
        // The sum is 274 on the first sheet and 138 on the second; the 136 between them are the
        // question and answer with their gaps.
        QCOMPARE(layoutSheet(nullptr, m, 0).at(0).cell.top(),
            45 + 36 + 3 + 48 + 2 + 84 + 2 + 48 + 2 + 4);
        QCOMPARE(layoutSheet(nullptr, m, 1).at(0).cell.top(), 45 + 36 + 3 + 48 + 2 + 4);
        // A question of blanks counts as none and leaves no gap behind, so the first sheet's
        // header shrinks to the height of the second's.
        m.question = QStringLiteral("  \n ");
        m.answer.clear();
        QCOMPARE(layoutSheet(nullptr, m, 0).at(0).cell.top(), 45 + 36 + 3 + 48 + 2 + 4);
    }

    void transform_data()
    {
        QTest::addColumn<int>("rotate");
        QTest::addColumn<QSizeF>("shown"); // in page points
        QTest::addColumn<int>("corner"); // where (rx, ry) lands: 0 top-left, then clockwise
        QTest::newRow("0") << 0 << QSizeF(100, 50) << 0;
        // A clockwise quarter turn swaps the shown sides and carries the region's top-left corner
        // to the top right of the target.
        QTest::newRow("90") << 90 << QSizeF(50, 100) << 1;
        QTest::newRow("180") << 180 << QSizeF(100, 50) << 2;
        QTest::newRow("270") << 270 << QSizeF(50, 100) << 3;
        // Layout does not reject an angle that check() would report; it places the clip unturned.
        QTest::newRow("45 as 0") << 45 << QSizeF(100, 50) << 0;
    }
    void transform()
    {
        QFETCH(int, rotate);
        QFETCH(QSizeF, shown);
        QFETCH(int, corner);
        // The region is off the origin and its sides differ, so a transform that forgets the
        // offset or swaps the sides is caught.
        const QRectF region(200, 300, 100, 50);
        const PlacedClip p = layoutSheet(nullptr, montage({ clip(region, rotate) }), 0).at(0);
        const QRectF t = p.target;
        // Dividing by the scale turns the sheet size back into page points, which makes the row
        // independent of the cell.
        QVERIFY(qAbs(t.width() / p.scale - shown.width()) < 1e-6);
        QVERIFY(qAbs(t.height() / p.scale - shown.height()) < 1e-6);
        // The order must match the numbers in the corner column.
        const QPointF corners[] = { t.topLeft(), t.topRight(), t.bottomRight(), t.bottomLeft() };
        const QPointF got = p.toSheet.map(region.topLeft());
        QVERIFY2(QLineF(got, corners[corner]).length() < 1e-6,
            qPrintable(QStringLiteral("%1 %2").arg(got.x()).arg(got.y())));
        // The region lands exactly on the target.
        QVERIFY(nearRect(p.toSheet.mapRect(region), t));
    }

    // Long legends take at most 35 % of the cell plus 6; the picture keeps
    // at least 20 pt.
    void legendReserve()
    {
        QList<Mark> marks;
        for (int i = 0; i < 40; ++i)
            marks << mark("point", { { 5, 5 } }, words(30));
        // Neither mark gets a legend entry: a text mark is not numbered, nor is a frame with a
        // blank label. This is why 40 and not 42 are expected below.
        marks << mark("text", { { 5, 5 } }, QStringLiteral("надпис"))
              << mark("frame", { { 1, 1 }, { 9, 9 } }, QStringLiteral(" "));
        const QRectF tall(0, 0, 10, 1000); // the height decides the scale

        // Without marks nothing is reserved, so the picture fills the cell below its 27 pt top.
        const PlacedClip bare = layoutSheet(nullptr, montage({ clip(tall) }), 0).at(0);
        QVERIFY(qAbs(bare.target.height() - (bare.cell.height() - 27)) < 1e-6);

        const PlacedClip one = layoutSheet(nullptr, montage({ clip(tall, 0, marks) }), 0).at(0);
        QCOMPARE(one.numbered.size(), 40); // neither the text mark nor the blank label
        const double h = one.cell.height();
        // Shows that the legends really take room, over 100 pt; the next line limits how much they
        // may take.
        QVERIFY(one.target.height() < h - 27 - 100);
        QVERIFY(one.target.height() >= h - 27 - (0.35 * h + 6) - 1e-6);

        // Eight rows of cells under a full header leave less than 20.
        Montage many = montage(QList<Clip>(8, clip(tall, 0, marks)), true);
        many.question = words(400);
        many.answer = words(400);
        many.sheets[0].title = words(200);
        many.sheets[0].note = words(400);
        // Layout accepts eight clips on a sheet, although check() reports more than four.
        for (const PlacedClip &p : layoutSheet(nullptr, many, 0)) {
            // Confirms that the case is the intended one: after the full reserve less than 20 pt
            // would remain, so the minimum must step in.
            QVERIFY(p.cell.height() - 27 - (0.35 * p.cell.height() + 6) < 20);
            QVERIFY(qAbs(p.target.height() - 20) < 1e-6);
        }
    }

    // Painting, the painter's device and the notice change nothing of the layout.
    void sameWithPainterAndNotice()
    {
        Montage m;
        m.title = QStringLiteral("Шахти");
        m.question = QStringLiteral("Колко са дълбоки шахтите?");
        m.answer = words(20);
        m.sheets.resize(2);
        m.sheets[0].title = QStringLiteral("Ситуация");
        m.sheets[0].note = words(15);
        // The frame's corners are given bottom right first, so the painter also meets points in
        // reverse order.
        const QList<Mark> marks { mark("frame", { { 120, 120 }, { 20, 20 } },
                                      QStringLiteral("Шахта 5"), QStringLiteral("blue")),
            mark("arrow", { { 30, 30 }, { 90, 80 } }, words(40)),
            mark("text", { { 50, 50 } }, QStringLiteral("надпис")),
            mark("point", { { 70, 70 } }, QStringLiteral("кота"), QStringLiteral("black")) };
        // With the second sheet's clip turned by 270, the montage covers all four quarter turns.
        m.sheets[0].clips = { clip(QRectF(10, 10, 300, 200), 0, marks),
            clip(QRectF(0, 0, 150, 400), 90, marks), clip(QRectF(0, 0, 40, 30), 180) };
        m.sheets[1].clips = { clip(QRectF(0, 0, 500, 300), 270, marks) };
        ClipPictures pictures;
        // No region here has the picture's 2 to 1 shape, so a layout that took its proportions
        // from the picture would differ.
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        pictures.insert({ 0, 1 }, picture);

        for (int s = 0; s < 2; ++s) {
            // The plain layout without painter or notice is what the three variants below are
            // compared with.
            const QList<PlacedClip> bare = layoutSheet(nullptr, m, s);
            QCOMPARE(bare.size(), m.sheets[s].clips.size());
            QCOMPARE(layoutSheet(nullptr, m, s, QStringLiteral("Внимание")), bare);

            QImage image(842, 596, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter onImage(&image);
            QCOMPARE(layoutSheet(&onImage, m, s, QStringLiteral("Внимание"), pictures), bare);
            onImage.end();

            // Declared before the writer and the painter, so it outlives both: the painter ends
            // and the writer finishes while the buffer still exists.
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            QPdfWriter pdf(&buffer);
            // At 720 dots per inch, scaling by 10 makes one painter unit 1/72 inch, the point that
            // the layout counts in.
            pdf.setResolution(720);
            QPainter onPdf(&pdf);
            onPdf.scale(10, 10);
            QCOMPARE(layoutSheet(&onPdf, m, s, QStringLiteral("Внимание"), pictures), bare);
        }
        // A sheet index equal to the count, or a negative one, gives an empty list.
        QVERIFY(layoutSheet(nullptr, m, 2).isEmpty());
        QVERIFY(layoutSheet(nullptr, m, -1).isEmpty());
    }
};

ZMO_TEST(TestSglLayout)
#include "tst_layout.moc"
