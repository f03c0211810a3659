// Painting a drawing sheet: the drawing kit, hatches, shapes, the sheet with
// its title block and legend, and the picture and PDF output.
#include "domains/det/drawing.h"
#include "domains/det/hatch.h"
#include "domains/det/output.h"
#include "domains/det/shapes.h"
#include "domains/det/sheet.h"
#include "domains/det/sheetkit.h"
#include "domains/det/textform.h"
#include "support/testmain.h"
#include "tests/det/detfixture.h"

#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace det;
using detfix::shapeOf;

namespace {

// Dark means that all three channels are below 160. White fails, and so does pure red, which is
// why the notice test counts its red pixels itself.
bool isInk(QRgb c) { return qRed(c) < 160 && qGreen(c) < 160 && qBlue(c) < 160; }

// Whether any pixel in the rectangle (pixels) is dark.
bool hasInk(const QImage &img, const QRect &r)
{
    // Cutting the rectangle to the image keeps pixel() within range. A rectangle wholly outside
    // becomes empty, the loops don't run and the answer is false. QRect's bottom() and right() are
    // the last pixels inside, hence the <= in the loops.
    const QRect area = r.intersected(img.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (isInk(img.pixel(x, y)))
                return true;
        }
    }
    return false;
}

QImage blankImage(int w, int h)
{
    // A new QImage has undefined contents, so without the fill leftover memory could count as ink.
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    return img;
}

// Starting points of the path's subpaths.
QList<QPointF> moveTos(const QPainterPath &path)
{
    QList<QPointF> out;
    for (int i = 0; i < path.elementCount(); ++i) {
        if (path.elementAt(i).type == QPainterPath::MoveToElement)
            out.append(QPointF(path.elementAt(i)));
    }
    return out;
}

// A bare sheet: no frame, title block, legend or views but the paper view.
Document bareSheet(double w = 100, double h = 100)
{
    // The default document brings the paper view as views[0], where tests put their shapes. With a
    // sheet 100 mm wide rendered 100 pixels wide, one pixel is one millimetre, so the tests can
    // use sheet coordinates as pixel positions.
    Document d;
    d.sheetWidth = w;
    d.sheetHeight = h;
    // Frame, title block and legend would add ink of their own and spoil the checks for blank
    // places.
    d.frame = false;
    d.titleBlock = false;
    d.legendVisible = false;
    return d;
}

Shape filledRect(QPointF a, QPointF b)
{
    Shape s = shapeOf(Shape::Rectangle, {a, b});
    s.fill = QStringLiteral("#000000");
    return s;
}

} // namespace

// Tests painting from the bottom up: first the functions that return numbers, polygons or paths,
// then whole sheets rendered to an image or a PDF. Geometry is compared directly where it can be,
// within a small tolerance. Where pixels are needed, hasInk() looks at places well inside or well
// outside the painted area, so smooth edges don't matter.
class TestDetPaint : public QObject
{
    Q_OBJECT

private slots:
    // --- drawing kit ---

    void sheetFontsAreOnest()
    {
        // The font resources come with the drawing library itself.
        QCOMPARE(sheetFonts().family, QStringLiteral("Onest"));
        // The fonts are held at one fixed size of 200 pixels, whatever size a text is drawn in.
        QCOMPARE(sheetFonts().regular.pixelSize(), 200);
        QCOMPARE(sheetFonts().bold.weight(), QFont::Bold);
        QVERIFY(!sheetFonts().regular.kerning());
    }

    void dashes_data()
    {
        QTest::addColumn<QString>("dash");
        QTest::addColumn<double>("width");
        QTest::addColumn<QList<qreal>>("mm"); // dash lengths in millimetres
        // A thin line has a least dash length, 2 and 1 mm. At width 0.5 the lengths are 8 and 4
        // times the width, 4 and 2 mm; at 0.1 the same factors would give just 0.8 and 0.4.
        QTest::newRow("dashed thin") << "Dashed" << 0.1 << QList<qreal>{2, 1};
        QTest::newRow("dashed thick") << "Dashed" << 0.5 << QList<qreal>{4, 2};
        QTest::newRow("dotted") << "Dotted" << 0.25 << QList<qreal>{0.3, 0.75};
        QTest::newRow("dash-dot") << "DashDot" << 0.25 << QList<qreal>{2.5, 0.75, 0.3, 0.75};
        QTest::newRow("solid") << "Solid" << 0.5 << QList<qreal>{};
        // Names are matched exactly, so the lower-case form gives an empty pattern, the same as a
        // solid line.
        QTest::newRow("unknown") << "dashed" << 0.5 << QList<qreal>{};
    }
    void dashes()
    {
        QFETCH(QString, dash);
        QFETCH(double, width);
        QFETCH(QList<qreal>, mm);
        const QList<qreal> pattern = dashPattern(dash, width);
        QCOMPARE(pattern.size(), mm.size());
        // Qt measures dash patterns in pen widths, so each entry is multiplied by the width to get
        // millimetres. For 2 mm at width 0.1 the entry is 20.
        for (int i = 0; i < mm.size(); ++i)
            QVERIFY2(std::abs(pattern[i] * width - mm[i]) < 1e-9, qPrintable(QString::number(pattern[i])));
    }

    void arrowHeads_data()
    {
        QTest::addColumn<double>("weight");
        QTest::addColumn<double>("length");
        QTest::addColumn<double>("width");
        // The length is 7 times the weight but at least 2.2: 7 * 0.25 = 1.75 is raised to 2.2,
        // while 7 * 0.5 gives 3.5. The width is 2 * 0.28 of the length, so 1.96 for the heavy one.
        QTest::newRow("minimum") << 0.25 << 2.2 << 2 * 0.28 * 2.2;
        QTest::newRow("heavy") << 0.5 << 3.5 << 1.96;
    }
    void arrowHeads()
    {
        QFETCH(double, weight);
        QFETCH(double, length);
        QFETCH(double, width);
        // The head points from the second point to the first. Point 0 is the tip and points 1 and
        // 2 are the back corners, so on this level line the length is a difference in x and the
        // width one in y.
        const QPolygonF tri = arrowHeadPolygon(QPointF(10, 0), QPointF(0, 0), weight);
        QCOMPARE(tri.size(), 3);
        QVERIFY(std::abs((tri[0].x() - tri[1].x()) - length) < 1e-9);
        QVERIFY(std::abs(std::abs(tri[1].y() - tri[2].y()) - width) < 1e-9);
        // Equal points give no direction, and the polygon must be empty instead of holding NaN
        // values.
        QVERIFY(arrowHeadPolygon(QPointF(1, 1), QPointF(1, 1), weight).isEmpty());
    }

    void textDrawsNothingWithoutSizeOrText()
    {
        QImage img = blankImage(100, 100);
        QPainter p(&img);
        Document d;
        PaintContext ctx{p, d};
        const QTransform before = p.transform();
        // First a size of 0 with real text, then a real size with no text. Both must return before
        // they change the painter.
        drawSheetText(ctx, QStringLiteral("Текст"), QPointF(10, 50), true, kInk, 0, 0);
        drawSheetText(ctx, QString(), QPointF(10, 50), true, kInk, 30, 0);
        // An early return must not leave the painter moved or scaled, since that would shift
        // whatever is drawn next.
        QCOMPARE(p.transform(), before);
        // The painter has to finish before the image is read.
        p.end();
        QVERIFY(!hasInk(img, img.rect()));
    }

    void textColours_data()
    {
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QColor>("expected");
        // Five digits are not a colour. The text is then drawn in the near-black 0x111111 and does
        // not disappear.
        QTest::newRow("broken hash") << "#12345" << QColor(0x11, 0x11, 0x11);
        QTest::newRow("name") << "red" << QColor(Qt::red);
        QTest::newRow("hash") << "#00AA00" << QColor(0, 0xAA, 0);
    }
    void textColours()
    {
        QFETCH(QString, colour);
        QFETCH(QColor, expected);
        QImage img = blankImage(200, 100);
        {
            QPainter p(&img);
            // Without smoothing, the inside of a letter keeps the exact colour, which the pixel
            // comparison below needs.
            p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing, false);
            Document d;
            PaintContext ctx{p, d};
            // The painter lives in its own block, so it is destroyed before the pixels are read.
            drawSheetText(ctx, QStringLiteral("HHH"), QPointF(10, 80), true, colour, 60, 0);
        }
        // The inside of the strokes is exactly the colour; the edges blend.
        int found = 0;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                if (img.pixel(x, y) == expected.rgb())
                    ++found;
            }
        }
        // A few matching pixels could be chance at an edge; three letters of size 60 give far more
        // than 100.
        QVERIFY2(found > 100, qPrintable(QString::number(found)));
    }

    void wrapping()
    {
        const double size = 3;
        const QString a = QStringLiteral("ааааа"), b = QStringLiteral("бббб"), c = QStringLiteral("ввввв");
        // The room is set from the measured widths, not from a fixed number, so the test does not
        // depend on the exact metrics of the font.
        const double widest = std::max({textWidth(a, false, size), textWidth(b, false, size),
                                        textWidth(c, false, size)});
        QVERIFY(widest > 0);
        // The extra 0.01 keeps rounding from pushing out a word that just fits, and is far too
        // little for a second word on the line.
        QCOMPARE(wrapText(a + u' ' + b + u' ' + c, false, size, widest + 0.01), (QList<QString>{a, b, c}));
        // Joins that fit stay together; a word wider than the room stands alone.
        QCOMPARE(wrapText(QStringLiteral("а б ") + a + a, false, size, widest * 1.5),
                 (QList<QString>{QStringLiteral("а б"), a + a}));
        // A width of 0 means no wrapping: the text is split at its line breaks alone. The blank
        // line between paragraphs stays as an empty entry, here and in the next check.
        QCOMPARE(wrapText(QStringLiteral("едно две\n\nтри"), false, size, 0),
                 (QList<QString>{QStringLiteral("едно две"), QString(), QStringLiteral("три")}));
        QCOMPARE(wrapText(QStringLiteral("а\n\nб"), false, size, 100),
                 (QList<QString>{QStringLiteral("а"), QString(), QStringLiteral("б")}));
    }

    // --- hatches ---

    void hatchNamesAreExact()
    {
        // buildPattern() adds to the two paths it is given. The misspelt name leaves both empty,
        // so the same paths can serve for the second call.
        QPainterPath lines, marks;
        buildPattern(QStringLiteral("brick"), Bounds{0, 0, 10, 10}, 1, lines, marks);
        QVERIFY(lines.isEmpty() && marks.isEmpty());
        buildPattern(QStringLiteral("Brick"), Bounds{0, 0, 10, 10}, 1, lines, marks);
        QVERIFY(!lines.isEmpty());
    }

    void diagonalSpacing_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("1") << 1.0;
        // A scale of 0 or below must give the same lines as 1; otherwise the step between lines
        // would be zero or negative and the loop might never end.
        QTest::newRow("0") << 0.0;
        QTest::newRow("negative") << -3.0;
    }
    void diagonalSpacing()
    {
        QFETCH(double, scale);
        const Bounds b{0, 0, 10, 10};
        QPainterPath lines, marks;
        // hatchScale() turns the wanted scale into the one to use, and buildPattern() gets that
        // result. Callers need both steps in this order.
        buildPattern(QStringLiteral("Diagonal"), b, hatchScale(QStringLiteral("Diagonal"), b, scale), lines, marks);
        const QList<QPointF> starts = moveTos(lines);
        // The lines are 2 mm apart along the top edge. A 10 by 10 square needs them from x + y = 0
        // to x + y = 20, both ends included, so 11.
        QCOMPARE(starts.size(), 11); // x + y = 0, 2, … 20
        for (int i = 0; i < starts.size(); ++i)
            QCOMPARE(starts[i], QPointF(2.0 * i, 0));
        // Rising to the right: the line ends further left at the bottom.
        QCOMPARE(QPointF(lines.elementAt(1)), QPointF(-10, 10));
    }

    void hatchDensityCap()
    {
        const Bounds big{0, 0, 1000, 1000};
        // Sand on a large area is spread out to limit the number of marks: 1000 * 1000 / 12000 is
        // 83.33, and its root gives a scale of about 9.129.
        const double s = hatchScale(QStringLiteral("Sand"), big, 1);
        QVERIFY(std::abs(s - std::sqrt(1000000.0 / 12000.0)) < 1e-9);
        // The basic step of 2 mm grows to about 18.257 mm.
        QVERIFY(std::abs(2 * s - 18.257) < 0.01);
        QPainterPath lines, marks;
        // The scale moves the marks apart but does not enlarge them. Elements 0 and 2 are opposite
        // corners of the first diamond, so their distance in x is twice the half size.
        buildPattern(QStringLiteral("Sand"), big, s, lines, marks);
        // The first diamond keeps its half size of 0.0875 mm.
        QVERIFY(std::abs(marks.elementAt(2).x - marks.elementAt(0).x - 2 * 0.0875) < 1e-9);
        // 100 square millimetres are far below the limit, so the wanted scale comes back
        // unchanged.
        QCOMPARE(hatchScale(QStringLiteral("Sand"), Bounds{0, 0, 10, 10}, 1), 1.0);
    }

    void tileGridContinues()
    {
        // Two areas side by side, the second starting at x = 10, which is not a multiple of 3. Its
        // lines must still lie on multiples of 3, so that the joints run on from one shape to the
        // next and don't restart at each edge.
        for (const Bounds &b : {Bounds{0, 0, 10, 10}, Bounds{10, 0, 20.5, 10}}) {
            QPainterPath lines, marks;
            buildPattern(QStringLiteral("Tile"), b, 1, lines, marks);
            QVERIFY(!lines.isEmpty());
            // Each line is a move followed by a line-to, so the elements are taken in pairs.
            for (int i = 0; i + 1 < lines.elementCount(); i += 2) {
                const QPointF a = lines.elementAt(i), e = lines.elementAt(i + 1);
                // Equal x values mean a vertical line, placed by its x; the others are horizontal
                // and placed by their y.
                const double v = a.x() == e.x() ? a.x() : a.y();
                // std::remainder gives the signed distance to the nearest multiple. With fmod, a
                // value just under 3 would leave almost 3 and fail.
                QVERIFY2(std::abs(std::remainder(v, 3.0)) < 1e-9, qPrintable(QString::number(v)));
            }
        }
    }

    void wavyRowsStagger_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("shift");
        QTest::newRow("wool") << "Wool" << 0.0;
        // The second row of wood starts 7 mm further left than the first, so the waves don't line
        // up; wool rows all start at the same x.
        QTest::newRow("wood") << "Wood" << 7.0;
    }
    void wavyRowsStagger()
    {
        QFETCH(QString, name);
        QFETCH(double, shift);
        QPainterPath lines, marks;
        buildPattern(name, Bounds{0, 0, 30, 5}, 1, lines, marks);
        // Each wavy row is one subpath, so the starting points give one entry per row, from top to
        // bottom.
        const QList<QPointF> rows = moveTos(lines);
        QVERIFY(rows.size() >= 2);
        QCOMPARE(rows[0].x() - rows[1].x(), shift);
        QVERIFY(rows[1].y() > rows[0].y());
    }

    void flatOutlineGetsNoHatch()
    {
        QImage img = blankImage(50, 50);
        {
            QPainter p(&img);
            Document d;
            PaintContext ctx{p, d};
            // The rectangle is given by its edges, so top and bottom are both 20 and it has no
            // height to fill. The second call has a real area but the pattern "None".
            paintHatch(ctx, rectPath(0, 20, 50, 20), QStringLiteral("Diagonal"), kInk, 1);
            paintHatch(ctx, rectPath(0, 0, 50, 50), QStringLiteral("None"), kInk, 1);
        }
        QVERIFY(!hasInk(img, img.rect()));
    }

    // --- shapes ---

    void arcs()
    {
        // Three points on one straight line have no circle through them, so the path falls back to
        // a single line to the end point.
        const QPainterPath straight = arcPath(QPointF(0, 0), QPointF(5, 0), QPointF(10, 0));
        QCOMPARE(straight.elementCount(), 2);
        QCOMPARE(QPointF(straight.elementAt(1)), QPointF(10, 0));
        // The arc passes its middle point on whichever side of the chord it is.
        for (double side : {5.0, -5.0}) {
            const QPainterPath arc = arcPath(QPointF(0, 0), QPointF(5, side), QPointF(10, 0));
            // The middle point is 5 from a chord of 10, so the arc is a half circle around 5,0 and
            // its halfway point must be the given middle. The tolerance is there because a painter
            // path stores arcs as Bézier curves.
            const QPointF mid = arc.pointAtPercent(0.5);
            QVERIFY2(std::hypot(mid.x() - 5, mid.y() - side) < 0.01,
                     qPrintable(QStringLiteral("%1,%2").arg(mid.x()).arg(mid.y())));
            QCOMPARE(arc.currentPosition(), QPointF(10, 0));
        }
    }

    void offsets_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<double>("distance");
        QTest::addColumn<QList<QPointF>>("expected");
        // A positive distance is to the left of the direction of travel. With y growing downwards,
        // left of a line going right is up, so y is -20.
        QTest::newRow("left is up") << QList<QPointF>{{0, 0}, {100, 0}} << 20.0
                                    << QList<QPointF>{{0, -20}, {100, -20}};
        QTest::newRow("right is down") << QList<QPointF>{{0, 0}, {100, 0}} << -20.0
                                       << QList<QPointF>{{0, 20}, {100, 20}};
        // The path goes right and then down, and -10 puts the offset on the inner side. The two
        // shifted lines meet at 90,10, which replaces the corner.
        QTest::newRow("mitre") << QList<QPointF>{{0, 0}, {100, 0}, {100, 100}} << -10.0
                               << QList<QPointF>{{0, 10}, {90, 10}, {90, 100}};
        // The path almost turns back on itself, and a mitre would shoot far out. The corner gets
        // two points instead, one from each segment, so three points give four.
        QTest::newRow("bevel at a sharp turn") << QList<QPointF>{{0, 0}, {100, 0}, {0, 1}} << 10.0
                                               << QList<QPointF>{{0, -10}, {100, -10}, {100.1, 9.9995}, {0.1, 10.9995}};
        // A segment of no length has no direction to offset from, so repeated points are removed
        // first.
        QTest::newRow("duplicates dropped") << QList<QPointF>{{0, 0}, {0, 0}, {10, 0}} << 1.0
                                            << QList<QPointF>{{0, -1}, {10, -1}};
        // Once the duplicate is gone one point is left, which is no line, and the result is empty.
        QTest::newRow("one point") << QList<QPointF>{{0, 0}, {0, 0}} << 1.0 << QList<QPointF>{};
    }
    void offsets()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(double, distance);
        QFETCH(QList<QPointF>, expected);
        const QPolygonF got = offsetPolyline(points, distance);
        QCOMPARE(got.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QVERIFY2(std::hypot(got[i].x() - expected[i].x(), got[i].y() - expected[i].y()) < 1e-3,
                     qPrintable(QStringLiteral("%1: %2,%3").arg(i).arg(got[i].x()).arg(got[i].y())));
    }

    void bandSides()
    {
        Document d = bareSheet();
        // The base line runs to the right at y = 50. With thickness 20 on the right side the band
        // covers y 50 to 70, so 60 is dark and 40 is not.
        Shape band = shapeOf(Shape::Band, {{10, 50}, {90, 50}});
        band.thickness = 20;
        band.side = QStringLiteral("Right");
        band.fill = QStringLiteral("#000000");
        d.views[0].shapes = {band};
        const QImage right = renderImage(d, 100, {}, {});
        QVERIFY(hasInk(right, QRect(50, 60, 1, 1)));
        QVERIFY(!hasInk(right, QRect(50, 40, 1, 1)));
        // Centred, the band covers y 40 to 60: 55 and 44 are inside, and 65, which was dark
        // before, is now outside.
        d.views[0].shapes[0].side = QStringLiteral("Center");
        const QImage centre = renderImage(d, 100, {}, {});
        QVERIFY(hasInk(centre, QRect(50, 55, 1, 1)));
        QVERIFY(hasInk(centre, QRect(50, 44, 1, 1)));
        QVERIFY(!hasInk(centre, QRect(50, 65, 1, 1)));
    }

    void dimensionTexts_data()
    {
        QTest::addColumn<double>("length");
        QTest::addColumn<QString>("units");
        QTest::addColumn<QString>("text");
        QTest::newRow("mm") << 1250.0 << "Millimeters" << "1250";
        // Lengths come in millimetres and are converted to the units: 1250 / 10 = 125 and 1250 /
        // 1000 = 1,25. The text has a decimal comma and no zeros at the end.
        QTest::newRow("cm") << 1250.0 << "Centimeters" << "125";
        QTest::newRow("m") << 1250.0 << "Meters" << "1,25";
        QTest::newRow("one decimal") << 12.34 << "Millimeters" << "12,3";
        QTest::newRow("tiny") << 0.04 << "Millimeters" << "0";
        // The value rounds to zero, and the minus sign must not remain.
        QTest::newRow("negative tiny") << -0.04 << "Millimeters" << "0";
        // 0.25 is exact in binary, so this is a true tie: it goes to the even digit, 0,2, and not
        // up to 0,3.
        QTest::newRow("tie to even") << 0.25 << "Millimeters" << "0,2";
    }
    void dimensionTexts()
    {
        QFETCH(double, length);
        QFETCH(QString, units);
        QFETCH(QString, text);
        QCOMPARE(dimensionValueText(length, units), text);
    }

    void positionTexts_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("material");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("numbered") << 3 << "m" << "" << "3";
        // A material with number 0 has no number yet, and the mark shows "?", as it does for a
        // material that is not in the document.
        QTest::newRow("unnumbered") << 0 << "m" << "" << "?";
        QTest::newRow("missing") << 3 << "x" << "" << "?";
        // The shape's own text comes before the material's number.
        QTest::newRow("own text") << 3 << "m" << "А" << "А";
    }
    void positionTexts()
    {
        QFETCH(int, number);
        QFETCH(QString, material);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        Document d;
        Material m;
        m.id = QStringLiteral("m");
        m.number = number;
        d.materials = {m};
        Shape s = shapeOf(Shape::Position, {{0, 0}, {10, 10}});
        s.material = material;
        s.text = text;
        QCOMPARE(positionText(d, s), shown);
    }

    void breakLines()
    {
        // Up to and including 6 mm there is no room for the zigzag, and the path is a plain line
        // of two elements. Just above that it has six.
        QCOMPARE(breakLinePath(QPointF(0, 0), QPointF(6, 0)).elementCount(), 2);
        QCOMPARE(breakLinePath(QPointF(0, 0), QPointF(6.01, 0)).elementCount(), 6);
        // Equal points give an empty path, since there is no direction to draw in.
        QVERIFY(breakLinePath(QPointF(1, 1), QPointF(1, 1)).isEmpty());
    }

    void blockPlacement_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<double>("angle");
        QTest::addColumn<bool>("mirror");
        QTest::addColumn<QPointF>("mapped"); // where block point (1, 0) goes
        // A factor of 0 would shrink the block to a point, so it counts as 1: the block point 1,0
        // goes to 10 + 1, 20.
        QTest::newRow("factor 0 is 1") << 0.0 << 0.0 << false << QPointF(11, 20);
        QTest::newRow("factor 2") << 2.0 << 0.0 << false << QPointF(12, 20);
        // Positive angles turn counter-clockwise on the sheet. As y grows downwards, 1,0 goes to
        // 0,-1 and lands on 10,19.
        QTest::newRow("turned 90") << 1.0 << 90.0 << false << QPointF(10, 19);
        // The order matters: mirrored first, 1,0 becomes -1,0 and the turn takes it to 0,1, hence
        // 10,21. Turning first would give 10,19, the same as the row above.
        QTest::newRow("mirrored then turned") << 1.0 << 90.0 << true << QPointF(10, 21);
    }
    void blockPlacement()
    {
        QFETCH(double, factor);
        QFETCH(double, angle);
        QFETCH(bool, mirror);
        QFETCH(QPointF, mapped);
        Shape s = shapeOf(Shape::Insert, {{10, 20}});
        s.factor = factor;
        s.angle = angle;
        s.mirror = mirror;
        const QPointF got = blockTransform(s).map(QPointF(1, 0));
        // The sine and cosine of 90 degrees are not exact in floating point, so the result is
        // compared within a tolerance.
        QVERIFY2(std::hypot(got.x() - mapped.x(), got.y() - mapped.y()) < 1e-9,
                 qPrintable(QStringLiteral("%1,%2").arg(got.x()).arg(got.y())));
    }

    void selfInsertStopsAtFiveLevels()
    {
        Document d = bareSheet(100, 20);
        Block b;
        b.id = QStringLiteral("b");
        Shape line = shapeOf(Shape::Line, {{0, 10}, {5, 10}});
        line.weight = 1;
        // The block inserts itself 10 mm further right, so each level draws its line from 10 *
        // level to 10 * level + 5. The position of a line tells at which level it was drawn.
        Shape again = shapeOf(Shape::Insert, {{10, 0}});
        again.block = b.id;
        b.shapes = {line, again};
        // The block is copied into the document here, so its shapes have to be complete before
        // this line.
        d.blocks = {b};
        Shape top = shapeOf(Shape::Insert, {{0, 0}});
        top.block = b.id;
        d.views[0].shapes = {top};
        const QImage img = renderImage(d, 100, {}, {});
        for (int i = 0; i < 5; ++i)
            QVERIFY2(hasInk(img, QRect(10 * i + 2, 10, 1, 1)), qPrintable(QString::number(i)));
        // A sixth level would draw from x = 50 to 55. This area lies on that line and must be
        // blank, which also shows that a block inserting itself does not go on for ever.
        QVERIFY(!hasInk(img, QRect(52, 8, 3, 4)));
    }

    // --- sheet ---

    void titleBlockWidth_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("block");
        // The block is the sheet width less 25, but 170 at most: 210 - 25 = 185 is cut to 170 and
        // 180 - 25 = 155 stays. For a sheet of 20 the result would be negative and becomes 0.
        QTest::newRow("A4") << 210.0 << 170.0;
        QTest::newRow("narrow") << 180.0 << 155.0;
        QTest::newRow("no room") << 20.0 << 0.0;
    }
    void titleBlockWidth()
    {
        QFETCH(double, width);
        QFETCH(double, block);
        Document d;
        d.sheetWidth = width;
        d.sheetHeight = 297;
        const QRectF r = titleBlockRect(d);
        QCOMPARE(r.width(), block);
        // Whatever its width, the block stays 5 mm from the right and bottom edges of the sheet
        // and is 46 mm high.
        QCOMPARE(r.right(), width - 5);
        QCOMPARE(r.top(), 297.0 - 5 - 46);
    }

    void titleTexts()
    {
        Document d;
        d.sheetFormat = QStringLiteral("Custom");
        d.sheetWidth = 500;
        d.sheetHeight = 350;
        QCOMPARE(formatText(d), QStringLiteral("500 × 350"));
        d.sheetFormat = QStringLiteral("A1");
        // The format is stored with a Latin A but shown with the Cyrillic letter, U+0410. The two
        // look alike, so the code is written out.
        QCOMPARE(formatText(d), QString(QChar(0x0410)) + QStringLiteral("1"));

        QCOMPARE(scalesText(d), QString()); // only the paper view
        // The repeated 20 must appear once in the text, and the paper view adds no scale.
        for (double s : {20.0, 20.0, 5.0}) {
            View v;
            v.id = QStringLiteral("v%1").arg(d.views.size());
            v.scale = s;
            d.views.append(v);
        }
        QCOMPARE(scalesText(d), QStringLiteral("1:20 / 1:5"));
    }

    void legendRows()
    {
        Document d;
        const QString word = QStringLiteral("ааааа");
        // Leaves room for exactly one word: 17 mm of the width go to the rest of the row, and 3.22
        // is the size of the legend's text. The 0.01 guards against rounding.
        d.legendWidth = 17 + textWidth(word, false, 3.22) + 0.01;
        Material wide;
        wide.id = QStringLiteral("wide");
        wide.number = 2;
        // Three words that can't share a line make a row of three lines.
        wide.description = word + u' ' + word + u' ' + word;
        Material narrow;
        narrow.id = QStringLiteral("narrow");
        narrow.number = 1;
        narrow.name = QStringLiteral("а");
        // This material has no number, so it gets no row in the legend.
        Material hidden;
        hidden.id = QStringLiteral("hidden");
        d.materials = {wide, narrow, hidden};

        const QList<LegendRow> rows = legendLayout(d);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].number, 1); // sorted by number
        // One line needs less than the least row height of 6.2.
        QVERIFY(std::abs(rows[0].height - 6.2) < 1e-9);
        QCOMPARE(rows[1].lines.size(), 3);
        // A line takes 1.2 times the text size, 3.864, and three of them make 11.592.
        QVERIFY(std::abs(rows[1].height - 11.592) < 1e-9);
        // The rows start 10 below the top of the legend; the first takes 6.2 and a gap of 0.6
        // follows.
        QVERIFY(std::abs(rows[1].top - (d.legendY + 10 + 6.2 + 0.6)) < 1e-9);

        d.legendUsedOnly = true;
        // No shape uses a material yet, so the restricted legend is empty. Once a line names
        // "wide", that row alone comes back.
        QVERIFY(legendLayout(d).isEmpty());
        Shape s = shapeOf(Shape::Line, {{0, 0}, {1, 1}});
        s.material = QStringLiteral("wide");
        d.views[0].shapes = {s};
        QCOMPARE(legendLayout(d).size(), 1);
    }

    void printableLayers()
    {
        Document d = bareSheet();
        Layer l;
        l.id = QStringLiteral("note");
        // A layer that is not printable still shows on screen and is left out when forPrint is
        // set. Turning visible off, as done last, hides it on screen as well.
        l.printable = false;
        d.layers = {l};
        Shape s = filledRect({10, 10}, {90, 90});
        s.layer = l.id;
        d.views[0].shapes = {s};
        QVERIFY(hasInk(renderImage(d, 100, {}, {}), QRect(50, 50, 1, 1)));
        RenderOptions print;
        print.forPrint = true;
        QVERIFY(!hasInk(renderImage(d, 100, {}, print), QRect(50, 50, 1, 1)));
        d.layers[0].visible = false;
        QVERIFY(!hasInk(renderImage(d, 100, {}, {}), QRect(50, 50, 1, 1)));
    }

    void noticeIsPaintedLast()
    {
        Document d = bareSheet(200, 100);
        // A black bar covers the top 10 mm of the sheet, where the notice goes. If the shapes were
        // painted after the notice, no red would be left.
        d.views[0].shapes = {filledRect({0, 0}, {200, 10})};
        RenderOptions o;
        o.notice = QStringLiteral("ЗАБЕЛЕЖКА ЗАБЕЛЕЖКА");
        const QImage img = renderImage(d, 2000, {}, o);
        int red = 0;
        // The image has 10 pixels per millimetre, so this area is the top 6 mm from x = 20 to 80,
        // wholly inside the bar.
        for (int y = 0; y < 60; ++y) {
            for (int x = 200; x < 800; ++x) {
                const QRgb c = img.pixel(x, y);
                // Black fails on the red channel and white on the green one, so just the letters
                // count.
                if (qRed(c) > 150 && qGreen(c) < 60)
                    ++red;
            }
        }
        QVERIFY(red > 50);
    }

    // --- output ---

    void imageSizes_data()
    {
        QTest::addColumn<int>("px");
        QTest::addColumn<QRectF>("region");
        QTest::addColumn<QSize>("size");
        // The default sheet is 420 by 297 mm: 1600 * 297 / 420 = 1131.4, rounded to 1131. With a
        // region the height follows the region's shape instead, 1600 * 50 / 100 = 800.
        QTest::newRow("whole") << 1600 << QRectF() << QSize(1600, 1131);
        QTest::newRow("region") << 1600 << QRectF(0, 0, 100, 50) << QSize(1600, 800);
        // Sizes never fall below one pixel, neither for a width of 0 nor for a height that rounds
        // to 0 or 1.
        QTest::newRow("zero") << 0 << QRectF() << QSize(1, 1);
        QTest::newRow("one") << 1 << QRectF() << QSize(1, 1);
    }
    void imageSizes()
    {
        QFETCH(int, px);
        QFETCH(QRectF, region);
        QFETCH(QSize, size);
        Document d;
        const QImage img = renderImage(d, px, region, {});
        QCOMPARE(img.size(), size);
        QCOMPARE(img.pixel(0, 0), qRgb(255, 255, 255));
        Document none;
        none.sheetWidth = 0;
        // A sheet without width gives no ratio to work with, and the result is a null image.
        QVERIFY(renderImage(none, 1600, {}, {}).isNull());
    }

    void pdf()
    {
        Document d;
        d.title = QStringLiteral("Цокъл");
        RenderOptions o;
        o.forPrint = true;
        o.notice = QStringLiteral("Съдържанието е създадено с изкуствен интелект.");
        QString error;
        const QByteArray bytes = renderPdf(d, o, &error);
        QVERIFY(error.isEmpty());
        QVERIFY(bytes.startsWith("%PDF"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("d.pdf"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Closing writes out the buffered data; the programs below open the file by its path and
        // would otherwise find it incomplete.
        f.close();

        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {path});
        // This is false as well when the program can't be started, so the test needs pdfinfo, and
        // pdftotext further down, to be installed.
        QVERIFY(info.waitForFinished(60000));
        const QString out = QString::fromUtf8(info.readAllStandardOutput());
        // The run of spaces belongs to the column layout of pdfinfo's output and has to match
        // exactly.
        QVERIFY2(out.contains(QLatin1String("Pages:           1")), qPrintable(out));
        QVERIFY2(out.contains(QLatin1String("Creator:         ZM Office")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("Title:           Цокъл")), qPrintable(out));
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(out);
        QVERIFY2(m.hasMatch(), qPrintable(out));
        // 420 by 297 mm at 72 / 25.4 points per millimetre is 1190.55 by 841.89 points; one point
        // of difference is allowed.
        QVERIFY(std::abs(m.captured(1).toDouble() - 1190.55) <= 1);
        QVERIFY(std::abs(m.captured(2).toDouble() - 841.89) <= 1);

        QProcess text;
        text.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(60000));
        // simplified() turns line breaks and runs of spaces into single spaces, so the notice is
        // found even if it is split over lines. It must be in the file as real text, not as
        // outlines.
        const QString words = QString::fromUtf8(text.readAllStandardOutput()).simplified();
        QVERIFY2(words.contains(o.notice), qPrintable(words));
    }

    void pdfWithoutSize()
    {
        Document d;
        d.sheetWidth = 0;
        QString error;
        QVERIFY(renderPdf(d, {}, &error).isEmpty());
        QCOMPARE(error, QStringLiteral("Листът няма размер."));
        // The error pointer is optional, and a null one must not be written to.
        QVERIFY(renderPdf(d, {}, nullptr).isEmpty());
    }

    void corpusSheet()
    {
        QFile f(QStringLiteral(ZMO_DET_CORPUS "/01-cokal.txt"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const Document d = parseDocument(QString::fromUtf8(f.readAll()), nullptr);
        QCOMPARE(d.sheetWidth, 420.0);
        // A margin of 20 mm round the sheet shows what is painted outside it.
        const QRectF region(-20, -20, 460, 337);
        const QImage img = renderImage(d, 1600, region, {});
        const double px = 1600 / 460.0;
        // Turns sheet millimetres into pixels of this image. The 20 shifts the origin, so the
        // sheet's corner 0,0 is not at pixel 0 but at about 69.
        auto at = [px](double x, double y) { return QPoint(int((x + 20) * px), int((y + 20) * px)); };
        const QRectF block = titleBlockRect(d);
        QVERIFY(hasInk(img, QRect(at(block.left() + 2, block.top() + 2), at(block.right() - 2, block.bottom() - 2))));
        // Looks for a dark line at x = 20 mm. The strip from 19.7 to 20.3 is three pixels wide,
        // which leaves room for rounding.
        QVERIFY(hasInk(img, QRect(at(19.7, 150), at(20.3, 150))));
        // The strips left and right of the sheet and below it must stay blank. Each starts 1 mm
        // off the edge, so a line along the edge itself doesn't count.
        QVERIFY(!hasInk(img, QRect(at(-20, -20), at(-1, 316))));
        QVERIFY(!hasInk(img, QRect(at(421, -20), at(439, 316))));
        QVERIFY(!hasInk(img, QRect(at(-20, 298), at(439, 316))));
        // The inquiries' picture of a drawing is this sheet.
        QCOMPARE(previewImage(nullptr, QString(), d, 800, {}), renderImage(d, 800, {}, {}));
        // With this variable set to a path, the test also saves the sheet there for a look by eye;
        // without it nothing is written.
        const QString shot = qEnvironmentVariable("ZMO_DET_SHEET_PNG");
        if (!shot.isEmpty())
            QVERIFY(renderImage(d, 1600, {}, {}).save(shot));
    }
};

ZMO_TEST(TestDetPaint)
#include "tst_paint.moc"
