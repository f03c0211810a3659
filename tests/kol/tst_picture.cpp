// Framed page pictures (rulers, grid, overlays, turned pictures) and drawing
// scales with the notes for scanned sheets.
#include "domains/kol/picture.h"
#include "domains/kol/scale.h"
#include "support/testmain.h"

#include <QPainter>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// RGB32 has no transparency, so pixel() gives opaque values that can be compared directly with
// qRgb().
QImage solid(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Keeps just the labels, so that a whole ruler can be compared with a list of strings in one step.
QStringList labelsOf(const QList<kol::RulerTick> &ticks)
{
    QStringList out;
    for (const kol::RulerTick &t : ticks)
        out << t.label;
    return out;
}

// The end value is included when a step falls on it: numbers(0, 100, 10) ends with "100".
QStringList numbers(int from, int to, int step)
{
    QStringList out;
    for (int v = from; v <= to; v += step)
        out << QString::number(v);
    return out;
}

// Only pure white counts. A faint edge pixel of a line or a letter is already "not white", which
// is how the tests notice drawing.
bool isWhite(const QImage &image, int x, int y)
{
    return image.pixel(x, y) == qRgb(255, 255, 255);
}

// Each word gets the same box, which findScales below expects to find again in the label.
kol::Word wordAt(const QString &text)
{
    return kol::Word{text, QRectF(10, 20, 30, 8), 0, 8};
}

} // namespace

// Goes from the choice of a step through ruler labels and framing to overlays and turned pictures.
// The pixel positions rest on a margin of 44 px on each side of the picture: a picture pixel (x,
// y) is found at (44 + x, 44 + y) as long as the picture is not turned.
class TestPagePicture : public QObject
{
    Q_OBJECT

private slots:
    // Steps are 1, 2 or 5 times a power of ten. The rows sit on both sides of the limits where the
    // choice changes.
    void niceStep_data()
    {
        QTest::addColumn<double>("span");
        QTest::addColumn<double>("step");
        QTest::newRow("23") << 23.0 << 20.0;
        QTest::newRow("34.9") << 34.9 << 20.0;
        // A span on the limit goes to the larger step: 35 gives 50, while 34.9 still gives 20.
        QTest::newRow("35") << 35.0 << 50.0;
        QTest::newRow("0.8") << 0.8 << 1.0;
        QTest::newRow("149") << 149.0 << 100.0;
        QTest::newRow("150") << 150.0 << 200.0;
        QTest::newRow("7.5") << 7.5 << 10.0;
        // Spans that have no usable size, from here to the last row, fall back to 10, so callers
        // get a positive step to count with.
        QTest::newRow("0") << 0.0 << 10.0;
        QTest::newRow("negative") << -5.0 << 10.0;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 10.0;
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 10.0;
    }
    void niceStep()
    {
        QFETCH(double, span);
        QTEST(kol::niceStep(span), "step");
    }

    void rulers_data()
    {
        QTest::addColumn<QRectF>("region");
        QTest::addColumn<double>("step");
        QTest::addColumn<QStringList>("across");
        QTest::addColumn<QStringList>("down");
        // The last labels are the last steps inside the page: 800 of 842 across and 500 of 595
        // down.
        QTest::newRow("A4 landscape") << QRectF(0, 0, 842, 595) << 100.0 << numbers(0, 800, 100)
                                      << numbers(0, 500, 100);
        // Labels carry a decimal only where it is needed, "13" beside "12.5". The ruler begins
        // with the origin because 12.5 is itself a multiple of 0.5.
        QTest::newRow("5 x 3 pt from 12.5")
            << QRectF(12.5, 0, 5, 3) << 0.5
            << QStringList{"12.5", "13", "13.5", "14", "14.5", "15", "15.5", "16", "16.5", "17", "17.5"}
            << QStringList{"0", "0.5", "1", "1.5", "2", "2.5", "3"};
        // The far edge itself gets its label.
        QTest::newRow("edge on a step") << QRectF(0, 0, 100, 50) << 10.0 << numbers(0, 100, 10)
                                        << numbers(0, 50, 10);
        // Ticks fall on multiples of the step, not on the origin: from -12 to 28 the first is -10
        // and the last 25.
        QTest::newRow("negative origin") << QRectF(-12, -3, 40, 10) << 5.0 << numbers(-10, 25, 5)
                                         << numbers(0, 5, 5);
    }
    void rulers()
    {
        QFETCH(QRectF, region);
        QFETCH(double, step);
        // One step serves both rulers, so the squares of the grid are equal in both directions.
        QCOMPARE(kol::rulerStep(region), step);
        QTEST(labelsOf(kol::rulerTicks(region.x(), region.width(), step)), "across");
        QTEST(labelsOf(kol::rulerTicks(region.y(), region.height(), step)), "down");
    }

    // Doubles near 1e17 are 16 apart, so neither the step nor the width of 1 changes the value. A
    // loop that waits to pass the far edge would not end without a check that the value moved.
    void rulerValuesStopOnAHugeOrigin()
    {
        // 1e17 + 0.1 is 1e17: the values no longer move, and the list ends.
        QVERIFY(kol::rulerTicks(1e17, 1, 0.1).size() <= 1);
    }

    void framing()
    {
        // The picture is as large as its region, so one pixel is one unit and ruler values can be
        // read off as pixel offsets.
        const QImage green = solid(200, 100, Qt::green);
        const QRectF region(0, 0, 200, 100);
        const QImage plain = kol::annotate(green, region, {}, false);
        // The margins add 2 × 44 px: 200 + 88 = 288 and 100 + 88 = 188.
        QCOMPARE(plain.size(), QSize(288, 188));
        QCOMPARE(plain.pixel(144, 94), qRgb(0, 255, 0));
        QVERIFY(isWhite(plain, 2, 186));
        // Labels above the picture: some pixels of the ruler colour's text.
        bool label = false;
        // Where exactly a letter has ink depends on the font, so a strip of the top margin is
        // searched instead of one pixel.
        for (int x = 30; x < 60 && !label; ++x)
            for (int y = 22; y < 36 && !label; ++y)
                label = !isWhite(plain, x, y);
        QVERIFY(label);
        // The grid line of x 20 crosses the picture at pixel column 64.
        const QImage gridded = kol::annotate(green, region, {}, true);
        // The same pixel, 44 + 20, is checked without the grid first, to show that the change
        // comes from the grid.
        QCOMPARE(plain.pixel(64, 94), qRgb(0, 255, 0));
        QVERIFY(gridded.pixel(64, 94) != qRgb(0, 255, 0));
        // Column 70 is x 26, beside the line of x 20: the grid may not tint the picture between
        // its lines.
        QCOMPARE(gridded.pixel(70, 94), qRgb(0, 255, 0));
    }

    void framingOfNothing()
    {
        // A null image still gets its frame, which leaves the margins alone: 44 + 44 = 88 px each
        // way.
        const QImage empty = kol::annotate(QImage(), QRectF(0, 0, 10, 10), {}, true);
        QCOMPARE(empty.size(), QSize(88, 88));
        // The size follows the image, 50 + 88 by 40 + 88, even though a region of zero width
        // allows no scale to be worked out.
        const QImage flat = kol::annotate(solid(50, 40, Qt::green), QRectF(0, 0, 0, 10), {}, true);
        QCOMPARE(flat.size(), QSize(138, 128));
        QVERIFY(isWhite(flat, 69, 64)); // no picture drawn into a region without width
    }

    void overlay()
    {
        kol::OverlayShape filled;
        filled.outline = QPolygonF({{10, 10}, {90, 10}, {90, 90}, {10, 90}});
        filled.holes = {QPolygonF({{40, 40}, {60, 40}, {60, 60}, {40, 60}})};
        filled.color = Qt::red;
        filled.filled = true;
        QImage picture = solid(100, 100, Qt::white);
        // 100 px show 200 units, so each pixel stands for two. Pixel 12 is unit 24, inside the
        // outline; pixel 25 is unit 50, inside the hole; pixel 60 is unit 120, past the outline's
        // edge at 90.
        kol::drawOverlay(picture, QRectF(0, 0, 200, 200), {filled}, 12); // half scale
        QVERIFY(!isWhite(picture, 12, 12));   // inside the outline
        QVERIFY(isWhite(picture, 25, 25));    // inside the hole
        QVERIFY(isWhite(picture, 60, 60));    // outside

        kol::OverlayShape open = filled;
        // With filled off the outline is a line from its first point to its last, and it is not
        // closed.
        open.filled = false;
        open.holes.clear();
        open.label = QStringLiteral("П1");
        picture = solid(100, 100, Qt::white);
        kol::drawOverlay(picture, QRectF(0, 0, 100, 100), {open}, 12);
        QVERIFY(isWhite(picture, 20, 80));   // open: nothing filled
        QVERIFY(!isWhite(picture, 50, 10));  // the line
        QVERIFY(isWhite(picture, 10, 50));   // no closing side from (10, 90) to (10, 10)
        // White paper and the red line both have a red channel of 255, so a lower value can only
        // come from the label. Pixels are counted over a block because the letter shapes depend on
        // the font.
        int dark = 0;                         // the label at the centre
        for (int x = 40; x < 60; ++x)
            for (int y = 40; y < 56; ++y)
                dark += qRed(picture.pixel(x, y)) < 200 ? 1 : 0;
        QVERIFY(dark > 5);

        // The holes are left in the shape on purpose: without an outline they must not be drawn
        // either.
        kol::OverlayShape none = filled;
        none.outline.clear();
        picture = solid(100, 100, Qt::white);
        kol::drawOverlay(picture, QRectF(0, 0, 100, 100), {none}, 12);
        QCOMPARE(picture, solid(100, 100, Qt::white));
    }

    void shapesOnTheFramedPicture()
    {
        kol::OverlayShape s;
        s.outline = QPolygonF({{10, 10}, {90, 10}, {90, 90}, {10, 90}});
        s.color = Qt::blue;
        s.filled = true;
        const QImage framed = kol::annotate(solid(100, 100, Qt::white), QRectF(0, 0, 100, 100), {s}, false);
        // The shape has to move with the margin. Picture pixel 25 lies inside the square and pixel
        // 5 outside it, yet 44 + 5 = 49 would be coloured if the shape were drawn without the
        // offset.
        QVERIFY(!isWhite(framed, 44 + 25, 44 + 25));
        QVERIFY(isWhite(framed, 44 + 5, 44 + 5));
    }

    // The region of 50 × 25 units fills 200 × 100 px, which makes 4 px per unit before the turn
    // and the margin are applied.
    void annotatedPoint_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QPointF>("pixel");
        // A 200 × 100 picture of the region 10…60 × 20…45.
        QTest::newRow("0, top-left") << 0 << QPointF(10, 20) << QPointF(44, 44);
        // (60 - 10) × 4 + 44 = 244 and (45 - 20) × 4 + 44 = 144.
        QTest::newRow("0, bottom-right") << 0 << QPointF(60, 45) << QPointF(244, 144);
        // Turns are clockwise. The turned picture is 100 px wide, so its top-left corner moves to
        // the top right, at 44 + 100 = 144.
        QTest::newRow("90, top-left") << 90 << QPointF(10, 20) << QPointF(144, 44);
        QTest::newRow("180, top-left") << 180 << QPointF(10, 20) << QPointF(244, 144);
        // The corner goes to the bottom left of a picture that is now 200 px high: 44 + 200 = 244.
        QTest::newRow("270, top-left") << 270 << QPointF(10, 20) << QPointF(44, 244);
        QTest::newRow("-90 as 270") << -90 << QPointF(10, 20) << QPointF(44, 244);
        // A full circle is taken off first. The point is 100 px along the top side, which after
        // the turn is 100 px down the right side, giving (144, 144).
        QTest::newRow("450 as 90") << 450 << QPointF(35, 20) << QPointF(144, 144);
        // An angle that is no multiple of 90 counts as no turn: 25 × 4 + 44 = 144 and 12.5 × 4 +
        // 44 = 94.
        QTest::newRow("45 as 0") << 45 << QPointF(35, 32.5) << QPointF(144, 94);
    }
    void annotatedPoint()
    {
        QFETCH(int, rotation);
        QFETCH(QPointF, point);
        QTEST(kol::annotatedPoint(QSize(200, 100), QRectF(10, 20, 50, 25), rotation, point), "pixel");
    }

    // An empty picture or a region without a positive size has no scale; the answer is the origin,
    // without the margin.
    void annotatedPointWithoutAPicture()
    {
        QCOMPARE(kol::annotatedPoint(QSize(0, 100), QRectF(0, 0, 10, 10), 0, {5, 5}), QPointF(0, 0));
        QCOMPARE(kol::annotatedPoint(QSize(10, 10), QRectF(0, 0, 10, -1), 90, {5, 5}), QPointF(0, 0));
    }

    void turned_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::newRow("90") << 90;
        QTest::newRow("180") << 180;
        QTest::newRow("270") << 270;
    }
    void turned()
    {
        QFETCH(int, rotation);
        // A red block at the model's top-left corner lands where annotatedPoint says.
        QImage picture = solid(200, 100, Qt::white);
        // The painter is a temporary that ends with this statement, so the picture is no longer
        // being painted on when it is read.
        QPainter(&picture).fillRect(0, 0, 10, 10, Qt::red);
        const QRectF region(10, 20, 50, 25);
        const QImage framed = kol::annotateTurned(picture, region, rotation, false);
        // A quarter turn swaps the sides before the margins are added: 100 + 88 by 200 + 88.
        const QSize expected = rotation == 180 ? QSize(288, 188) : QSize(188, 288);
        QCOMPARE(framed.size(), expected);
        // annotatedPoint wants the size of the picture before the turn, not the framed or turned
        // one. The corner it gives is at 44 or beyond 100 on each axis, which tells the next step
        // which way leads inwards: at 90° (144, 44) becomes (139, 49).
        const QPointF corner = kol::annotatedPoint(picture.size(), region, rotation, region.topLeft());
        // Step 5 px from the corner into the picture, whichever way it was turned.
        const QPoint inside(int(corner.x()) + (corner.x() > 100 ? -5 : 5),
                            int(corner.y()) + (corner.y() > 100 ? -5 : 5));
        QCOMPARE(framed.pixel(inside), qRgb(255, 0, 0));
    }

    // Whole images are compared, so margins, labels and grid must agree as well as the picture
    // itself.
    void turnedLikeOthers()
    {
        const QImage picture = solid(120, 80, Qt::green);
        const QRectF region(0, 0, 60, 40);
        QCOMPARE(kol::annotateTurned(picture, region, -90, true),
                 kol::annotateTurned(picture, region, 270, true));
        QCOMPARE(kol::annotateTurned(picture, region, 45, true),
                 kol::annotate(picture, region, {}, true));
        QCOMPARE(kol::annotateTurned(picture, region, 0, false),
                 kol::annotate(picture, region, {}, false));
        // The axis captions sit in the top-left corner of turned pictures only.
        const QImage turned = kol::annotateTurned(picture, region, 90, false);
        // Looks for a reddish pixel. White paper has a high blue value and black text a low red
        // one, so neither is taken for the caption.
        bool caption = false;
        for (int x = 2; x < 30 && !caption; ++x)
            for (int y = 2; y < 30 && !caption; ++y)
                caption = qRed(turned.pixel(x, y)) > 100 && qBlue(turned.pixel(x, y)) < 100;
        QVERIFY(caption);
    }
};

// Covers the way from a printed scale to metres per point, and what the reader of a scanned sheet
// is told about its resolution. scanWindow and scanNote belong together: the length the note
// recommends agrees with the window for the same scan and pixel limit.
class TestDrawingScale : public QObject
{
    Q_OBJECT

private slots:
    void findScales_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("denominator"); // 0: not a scale label
        QTest::newRow("1:50") << QStringLiteral("1:50") << 50;
        QTest::newRow("1 : 100") << QStringLiteral("1 : 100") << 100;
        // The letter before the scale may be the Latin or the Cyrillic one, which look alike but
        // are different characters, in either case and with or without a dot.
        QTest::newRow("Latin M1:200") << QStringLiteral("M1:200") << 200;
        QTest::newRow("Cyrillic М. 1:25") << QStringLiteral("М. 1:25") << 25;
        QTest::newRow("m 1:500") << QStringLiteral("m 1:500") << 500;
        QTest::newRow("Cyrillic м1:75;") << QStringLiteral("м1:75;") << 75;
        // Punctuation after the number is allowed, but letters are not, as the row with мм shows.
        QTest::newRow("1:1000).") << QStringLiteral("1:1000).") << 1000;
        QTest::newRow("blanks around") << QStringLiteral("  1:50 ") << 50;
        // A denominator of zero would make every length on the sheet zero, so it is no label.
        QTest::newRow("1:0") << QStringLiteral("1:0") << 0;
        QTest::newRow("2:50") << QStringLiteral("2:50") << 0;
        QTest::newRow("1:123456") << QStringLiteral("1:123456") << 0;
        QTest::newRow("М1:50мм") << QStringLiteral("М1:50мм") << 0;
        QTest::newRow("1: alone") << QStringLiteral("1:") << 0;
        QTest::newRow("50 alone") << QStringLiteral("50") << 0;
        // These are digits to Unicode, but only 0 to 9 count. A digit test that accepts all
        // Unicode digits would let this row through.
        QTest::newRow("Arabic-Indic digits") << QStringLiteral("1:٥٠") << 0;
    }
    void findScales()
    {
        QFETCH(QString, word);
        QFETCH(int, denominator);
        const QList<kol::ScaleLabel> found = kol::findScales({wordAt(word)});
        QCOMPARE(found.size(), denominator > 0 ? 1 : 0);
        if (denominator > 0) {
            QCOMPARE(found[0].denominator, denominator);
            QCOMPARE(found[0].text, word); // as on the page, blanks included
            QCOMPARE(found[0].box, QRectF(10, 20, 30, 8));
        }
    }

    void findScalesKeepsOrderAndRepeats()
    {
        // "1:" and "50" stand next to each other but are not joined into a scale, and the second
        // 1:100 is kept, so three of the five words remain.
        const QList<kol::ScaleLabel> found = kol::findScales(
            {wordAt("1:100"), wordAt("1:"), wordAt("50"), wordAt("1:50"), wordAt("1:100")});
        QCOMPARE(found.size(), 3);
        QCOMPARE(found[0].denominator, 100);
        QCOMPARE(found[1].denominator, 50);
        QCOMPARE(found[2].denominator, 100);
    }

    void metersPerPoint()
    {
        // A point is 1/72 inch and an inch 0.0254 m, so at 1:100 a point on paper is about 3.5 cm
        // on site.
        QCOMPARE(kol::metersPerPointForScale(100), 100 * 0.0254 / 72);
        QVERIFY(std::fabs(kol::metersPerPointForScale(100) - 0.0352777) < 1e-6);
        QVERIFY(std::fabs(kol::metersPerPointForScale(50) - 0.0176388) < 1e-6);
    }

    // The window is the longest side, in points, at which each pixel of the scan still fits in the
    // picture: maxPx / pxPerPt, rounded to tens.
    void scanWindow_data()
    {
        QTest::addColumn<double>("pxPerPt");
        QTest::addColumn<int>("maxPx");
        QTest::addColumn<double>("window");
        QTest::newRow("8.33") << 8.33 << 2000 << 240.0;
        // 2000 / 50 is only 40 pt, so the lower limit of 50 applies.
        QTest::newRow("50: raised to 50 pt") << 50.0 << 2000 << 50.0;
        // 2000 / 1.5 is 1333.3, which becomes 1330.
        QTest::newRow("1.5") << 1.5 << 2000 << 1330.0;
        QTest::newRow("no scan") << 0.0 << 2000 << 0.0;
        QTest::newRow("no pixels") << 8.33 << 0 << 0.0;
    }
    void scanWindow()
    {
        QFETCH(double, pxPerPt);
        QFETCH(int, maxPx);
        QTEST(kol::scanWindow(pxPerPt, maxPx), "window");
    }

    void scanNote_data()
    {
        QTest::addColumn<double>("scan");
        QTest::addColumn<double>("picture");
        QTest::addColumn<QString>("note");
        // 8,33 / 2,50 = 3,33, shown as 3,3 times. The 240 pt are 2000 / 8.33 rounded to tens, with
        // the pixel limit that scanNote passes below.
        QTest::newRow("reduced") << 8.33 << 2.5 << QStringLiteral(
            " · сканиран лист (8,33 px/pt): тази картинка е 2,50 px/pt — намалена 3,3 пъти; "
            "дребните надписи и цифри се четат сигурно при участък до 240 pt по дългата страна "
            "(тогава се вижда всеки пиксел на скана)");
        const QString full = QStringLiteral(
            " · сканиран лист (8,33 px/pt): участъкът се вижда с пълната разделителна способност "
            "на скана — по-голямо увеличение не показва повече");
        // From 0.9 of the scan's resolution a picture counts as full: 7.6 / 8.33 is about 0.91.
        // The limit itself, in the next row, belongs to the full side.
        QTest::newRow("full resolution") << 8.33 << 7.6 << full;
        QTest::newRow("just at 0.9") << 8.33 << 0.9 * 8.33 << full;
        // Without a scan or without a picture there is no ratio to report, and the note is empty.
        QTest::newRow("no scan") << 0.0 << 2.5 << QString();
        QTest::newRow("no picture") << 8.33 << 0.0 << QString();
    }
    void scanNote()
    {
        QFETCH(double, scan);
        QFETCH(double, picture);
        QTEST(kol::scanNote(scan, picture, 2000), "note");
    }
};

// Both classes are declared in this source file, so its one .moc include has to stand after both
// of them.
ZMO_TEST(TestPagePicture)
ZMO_TEST(TestDrawingScale)

#include "tst_picture.moc"
