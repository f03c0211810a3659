// A region of a drawing page as a vector sketch: size and scale, clipping at
// the border, polylines joined from one path, closing and fill, colours and
// weights, text shapes from words, and the cap on shapes.
#include "support/testmain.h"

#include "domains/akt/sketch.h"

#include <QRegularExpression>

using akt::SketchShape;
using kol::Segment;

namespace {

// Checks how the lines and words of a page region become a sketch of shapes. sketchFromPdf() takes
// positions in points, and the expected results are in millimetres, so kS, 25.4 mm to 72 points,
// appears in most of them. Line pieces are clipped to the region and joined into polylines when
// they share a path and meet; words follow after the lines. The helpers build single pieces and
// words, so each test can vary one property at a time.
constexpr double kS = 25.4 / 72;

// Pieces made without a number all belong to path 1 and may be joined; a test that wants them
// apart must give another number.
Segment seg(QPointF a, QPointF b, int path = 1)
{
    Segment s;
    s.a = a;
    s.b = b;
    s.width = 1;
    s.path = path;
    return s;
}

// A closed rectangle path of four pieces.
QList<Segment> rectangle(bool filled)
{
    // Each piece starts where the one before it ended, and the last returns to the first point;
    // the joining and closing depend on this.
    QList<Segment> out = {seg({10, 10}, {50, 10}), seg({50, 10}, {50, 30}), seg({50, 30}, {10, 30}),
                          seg({10, 30}, {10, 10})};
    for (Segment &s : out) {
        // The colour is set in both cases, so the stroked rectangle shows that the flag alone
        // decides about the fill.
        s.fill = filled;
        s.fillColor = 0x00A0FF;
    }
    return out;
}

kol::Word word(const QString &text, QRectF box, double angle, double fontSize)
{
    return kol::Word{text, box, angle, fontSize};
}

} // namespace

class TestSketch : public QObject
{
    Q_OBJECT

private slots:
    void size_data()
    {
        QTest::addColumn<QRectF>("region");
        QTest::addColumn<QSizeF>("page");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        // An empty region stands for the whole page: 1190.55 points times 25.4 / 72 is 420 mm.
        QTest::newRow("A3 page") << QRectF() << QSizeF(1190.55, 841.89) << "420" << "297";
        // A region without width counts as empty too, even though its height is 50, so the page
        // size is used.
        QTest::newRow("A4 landscape") << QRectF(0, 0, 0, 50) << QSizeF(841.89, 595.28) << "297" << "210";
        // The region is about 7.1 by 3.5 mm, and each side is raised to 10 on its own.
        QTest::newRow("raised to 10") << QRectF(100, 100, 20, 10) << QSizeF(500, 500) << "10" << "10";
        // 6000 points are about 2117 mm, above the limit of 2000. Both sides shrink by the same
        // factor, so the height becomes 2000 / 6 = 333.3.
        QTest::newRow("longest side 2000") << QRectF(0, 0, 6000, 1000) << QSizeF() << "2000" << "333.3";
    }
    void size()
    {
        QFETCH(QRectF, region);
        QFETCH(QSizeF, page);
        QFETCH(QString, width);
        QFETCH(QString, height);
        const akt::Sketch sketch = akt::sketchFromPdf({}, {}, region, page);
        // Rounds to one decimal and drops a final ".0", so 419.9998 is shown as "420" and the rows
        // can hold plain numbers.
        const auto shown = [](double v) {
            return QString::number(v, 'f', 1).remove(QRegularExpression(QStringLiteral("\\.0$")));
        };
        QCOMPARE(shown(sketch.width), width);
        QCOMPARE(shown(sketch.height), height);
        QCOMPARE(sketch.scale, 0.0);
        QVERIFY(sketch.shapes.isEmpty());
    }

    // A small region keeps the unraised scale for its shapes.
    void smallRegionKeepsScale()
    {
        const akt::Sketch sketch =
            akt::sketchFromPdf({seg({100, 105}, {120, 105})}, {}, QRectF(100, 100, 20, 10), QSizeF(500, 500));
        QCOMPARE(sketch.shapes.size(), 1);
        // Points are measured from the corner of the region: y 105 less 100 is 5 points, or 5 *
        // kS. The line is 20 * kS long, about 7.1 mm, and is not stretched to the raised width of
        // 10.
        QCOMPARE(sketch.shapes.first().points, (QList<QPointF>{QPointF(0, 5 * kS), QPointF(20 * kS, 5 * kS)}));
    }

    void clipsAtTheBorder()
    {
        // The line crosses the right border; the next piece of the path
        // starts a shape of its own.
        const QList<Segment> path = {seg({10, 10}, {150, 10}), seg({150, 10}, {150, 50}), seg({90, 50}, {90, 20})};
        const akt::Sketch sketch = akt::sketchFromPdf(path, {}, QRectF(0, 0, 100, 100), QSizeF());
        QCOMPARE(sketch.shapes.size(), 2);
        QCOMPARE(sketch.shapes.at(0).points.last(), QPointF(100 * kS, 10 * kS));
        QCOMPARE(sketch.shapes.at(0).kind, SketchShape::Line);
        QCOMPARE(sketch.shapes.at(1).points.first(), QPointF(90 * kS, 50 * kS));
    }

    void paths_data()
    {
        QTest::addColumn<QList<Segment>>("segments");
        QTest::addColumn<QList<int>>("kinds");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("fill");
        QTest::newRow("filled rectangle") << rectangle(true) << QList<int>{SketchShape::Polyline} << true << "#00A0FF";
        QTest::newRow("stroked rectangle") << rectangle(false) << QList<int>{SketchShape::Polyline} << true << "";
        // The pieces share a path, but their ends are 0.02 apart, too far to be joined.
        QTest::newRow("gap of 0.02") << QList<Segment>{seg({0, 0}, {10, 0}), seg({10.02, 0}, {10.02, 10})}
                                     << QList<int>{SketchShape::Line, SketchShape::Line} << false << "";
        // The end comes back to within 0.01 of the start, yet three points are too few for a
        // closed shape.
        QTest::newRow("three points back to the start")
            << QList<Segment>{seg({0, 0}, {10, 0}), seg({10, 0}, {0, 0.01})} << QList<int>{SketchShape::Polyline} << false << "";
        // The ends meet exactly, but pieces of different paths are never joined.
        QTest::newRow("other path") << QList<Segment>{seg({0, 0}, {10, 0}, 1), seg({10, 0}, {10, 10}, 2)}
                                    << QList<int>{SketchShape::Line, SketchShape::Line} << false << "";
        // A piece under 0.1 pt adds no point but keeps the path joined.
        QTest::newRow("tiny piece inside a path")
            << QList<Segment>{seg({0, 0}, {10, 0}), seg({10, 0}, {10.05, 0}), seg({10.05, 0}, {10.05, 10})}
            << QList<int>{SketchShape::Polyline} << false << "";
        // The last piece is 0.05 long and adds no point, but it brings the path back to its start
        // and so closes it. Five pieces leave five points, which fits the count in the slot.
        QTest::newRow("tiny closing piece")
            << QList<Segment>{seg({10, 10}, {50, 10}), seg({50, 10}, {50, 30}), seg({50, 30}, {10, 30}),
                              seg({10, 30}, {10, 10.05}), seg({10, 10.05}, {10, 10})}
            << QList<int>{SketchShape::Polyline} << true << "";
        // The lengths are 0, 0.05 and about 0.021, all below the limit, so no shape remains.
        QTest::newRow("nothing under 0.1 pt")
            << QList<Segment>{seg({5, 5}, {5, 5}), seg({5, 5}, {5.05, 5}), seg({0, 0}, {0.015, 0.015})}
            << QList<int>{} << false << "";
    }
    void paths()
    {
        QFETCH(QList<Segment>, segments);
        QFETCH(QList<int>, kinds);
        QFETCH(bool, closed);
        QFETCH(QString, fill);
        const akt::Sketch sketch = akt::sketchFromPdf(segments, {}, QRectF(), QSizeF(100, 100));
        QList<int> found;
        for (const SketchShape &s : sketch.shapes)
            found.append(s.kind);
        QCOMPARE(found, kinds);
        // The checks below look at the first shape, which does not exist in such a row.
        if (kinds.isEmpty())
            return;
        QCOMPARE(sketch.shapes.first().closed, closed);
        QCOMPARE(sketch.shapes.first().fill, fill);
        if (closed) // one point a piece: the closing point is the first
            QCOMPARE(sketch.shapes.first().points.size(), segments.size());
        else if (kinds == QList<int>{SketchShape::Polyline})
            QCOMPARE(sketch.shapes.first().points.size(), 3);
    }

    void strokes_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("stroked");
        QTest::addColumn<QString>("stroke");
        QTest::addColumn<double>("weight");
        QTest::newRow("orange") << 1.0 << true << "#FF8000" << kS;
        // 0.1 points are about 0.035 mm, which is raised to the thinnest weight, 0.13.
        QTest::newRow("thin") << 0.1 << true << "#FF8000" << 0.13;
        // 20 points are about 7.06 mm, which is limited to 5.
        QTest::newRow("thick") << 20.0 << true << "#FF8000" << 5.0;
        // A piece that is filled but not stroked is drawn as a line in its fill colour with a
        // weight of 0.1, whatever its width says.
        QTest::newRow("fill only") << 1.0 << false << "#0000FF" << 0.1;
    }
    void strokes()
    {
        QFETCH(double, width);
        QFETCH(bool, stroked);
        QFETCH(QString, stroke);
        QFETCH(double, weight);
        Segment s = seg({0, 0}, {50, 0});
        s.strokeColor = 0xFF8000; // (255, 128, 0)
        s.fillColor = 0x0000FF;
        s.width = width;
        s.stroke = stroked;
        // Exactly one of the two flags is set, so each row shows which colour the line takes.
        s.fill = !stroked;
        s.dashed = true;
        const akt::Sketch sketch = akt::sketchFromPdf({s}, {}, QRectF(), QSizeF(100, 100));
        QCOMPARE(sketch.shapes.size(), 1);
        QCOMPARE(sketch.shapes.first().stroke, stroke);
        QCOMPARE(sketch.shapes.first().weight, weight);
        QVERIFY(sketch.shapes.first().dashed);
        QCOMPARE(sketch.shapes.first().fill, QString()); // an open shape has no fill
    }

    void words_data()
    {
        QTest::addColumn<kol::Word>("word");
        QTest::addColumn<double>("size");
        QTest::addColumn<double>("angle");
        QTest::addColumn<QPointF>("anchor");
        // The anchor is the left edge of the box, a little below its middle: 5 + 0.28 * 10 = 7.8
        // points down.
        QTest::newRow("font size kept") << word("ab", {0, 0, 20, 10}, 0, 10) << 10 * kS / 1.4 << 0.0
                                        << QPointF(0, (5 + 0.28 * 10) * kS);
        // With no font size it is worked out from the height of the box: 10 / 1.15, about 8.7
        // points.
        QTest::newRow("font size unknown") << word("ab", {0, 0, 20, 10}, 0, 0) << 10 / 1.15 * kS / 1.4 << 0.0
                                           << QPointF(0, (5 + 0.28 * 10) * kS);
        // Ten letters are reckoned at 5.5 font sizes, so at 10 points they would need 55 of the 40
        // available. The size drops to 40 / 5.5, about 7.3 points, while the anchor stays as in
        // the first row.
        QTest::newRow("too long for its box") << word("abcdefghij", {0, 0, 40, 10}, 0, 10) << 40 / 5.5 * kS / 1.4
                                              << 0.0 << QPointF(0, (5 + 0.28 * 10) * kS);
        // Upright text: the box's height is its length.
        QTest::newRow("angle 90") << word("ab", {0, 0, 10, 20}, 90, 10) << 10 * kS / 1.4 << 90.0
                                  << QPointF((5 + 0.28 * 10) * kS, 20 * kS);
    }
    void words()
    {
        QFETCH(kol::Word, word);
        QFETCH(double, size);
        QFETCH(double, angle);
        QFETCH(QPointF, anchor);
        const akt::Sketch sketch = akt::sketchFromPdf({}, {word}, QRectF(), QSizeF(100, 100));
        QCOMPARE(sketch.shapes.size(), 1);
        const SketchShape &s = sketch.shapes.first();
        QCOMPARE(s.kind, SketchShape::Text);
        QCOMPARE(s.text, word.text);
        // An absolute tolerance is used because the sizes come from several divisions, and a
        // relative comparison would be of no use for the anchors at 0.
        QVERIFY2(qAbs(s.size - size) < 1e-9, qPrintable(QString::number(s.size)));
        QCOMPARE(s.angle, angle);
        QCOMPARE(s.points.size(), 1);
        QVERIFY2(qAbs(s.points.first().x() - anchor.x()) < 1e-9 && qAbs(s.points.first().y() - anchor.y()) < 1e-9,
                 qPrintable(QStringLiteral("%1 %2").arg(s.points.first().x()).arg(s.points.first().y())));
        QCOMPARE(s.weight, 0.25);
    }

    void textAfterLinesAndInsideOnly()
    {
        // Both boxes cross the right border at 100. The middle of the first is at 100, on the
        // border, and it is kept; that of the second is at 105 and it is left out. A word of
        // blanks gives no shape.
        const QList<kol::Word> words = {word("на ръба", {90, 40, 20, 10}, 0, 8), word("вън", {95, 40, 20, 10}, 0, 8),
                                        word("  ", {10, 10, 5, 5}, 0, 8)};
        const akt::Sketch sketch =
            akt::sketchFromPdf({seg({0, 0}, {50, 0}), seg({0, 10}, {50, 10}, 2)}, words, QRectF(0, 0, 100, 100), QSizeF());
        QCOMPARE(sketch.shapes.size(), 3);
        QCOMPARE(sketch.shapes.at(0).kind, SketchShape::Line);
        QCOMPARE(sketch.shapes.at(1).kind, SketchShape::Line);
        QCOMPARE(sketch.shapes.at(2).text, QStringLiteral("на ръба"));
    }

    // Pieces under 0.1 pt carry nothing; a page of more shapes than a
    // sketch keeps is cut short and marked.
    void capAndTinyPieces()
    {
        QList<Segment> many;
        // Every line has a path number of its own, so nothing is joined and the count goes ten
        // over the limit.
        for (int i = 0; i < akt::kMaxSketchShapes + 10; ++i)
            many.append(seg({0, i * 0.001}, {50, i * 0.001}, i));
        many.append(seg({60, 0}, {60.05, 0}, -1));
        // The lines alone use up the limit, so the word, which would come after them, finds no
        // room, and the total stays exactly at the limit.
        const akt::Sketch sketch = akt::sketchFromPdf(many, {word("x", {0, 0, 5, 5}, 0, 3)}, QRectF(), QSizeF(100, 100));
        QCOMPARE(sketch.shapes.size(), akt::kMaxSketchShapes);
        QVERIFY(sketch.simplified);
        // A sketch within the limit must not carry the mark.
        QVERIFY(!akt::sketchFromPdf({seg({0, 0}, {1, 0})}, {}, QRectF(), QSizeF(10, 10)).simplified);
        // The leading zeros are kept, so the text has six digits for any red value.
        QCOMPARE(akt::colourText(0x00A0FF), QStringLiteral("#00A0FF"));
    }
};

ZMO_TEST(TestSketch)
#include "tst_sketch.moc"
