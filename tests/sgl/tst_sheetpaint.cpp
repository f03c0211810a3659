// The painted sheet: probes of an offscreen picture in sheet points, and the
// texts a painter is handed.
#include "sheetfixture.h"
#include "support/testmain.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QTest>
#include <QTextItem>

#include <cmath>

using namespace sgl;
using namespace sheetfix;

namespace {

// A device that keeps the texts painted on it, in painting order.
class TextEngine : public QPaintEngine
{
public:
    TextEngine() : QPaintEngine(QPaintEngine::AllFeatures) { }
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override { }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }
    void drawImage(
        const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override
    { }
    void drawPath(const QPainterPath &) override { }
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override { }
    void drawRects(const QRectF *, int) override { }
    void drawLines(const QLineF *, int) override { }
    void drawEllipse(const QRectF &) override { }
    // QPainter may split one drawn string into several items, so a string can fill more than one
    // entry; caption() joins them for that reason.
    void drawTextItem(const QPointF &, const QTextItem &item) override { texts << item.text(); }
    Type type() const override { return QPaintEngine::User; }
    QStringList texts;
};

class TextDevice : public QPaintDevice
{
public:
    QPaintEngine *paintEngine() const override { return &engine; }
    // The metrics have to agree: 1200 dots at 72 per inch are 16.67 inches, or 423 mm. At 72 per
    // inch one dot is also one point.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
        case PdmHeight:
            return 1200;
        case PdmWidthMM:
        case PdmHeightMM:
            return 423;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 72; // dots per inch
        }
    }
    // Mutable because paintEngine() is const but must hand out a pointer that painting can change.
    mutable TextEngine engine;
};

QStringList paintedTexts(const Montage &m)
{
    TextDevice device;
    QPainter p(&device);
    (void)layoutSheet(&p, m, 0);
    p.end();
    return device.engine.texts;
}

// The sheet, or a window of it, painted at k pixels per point on transparency.
struct Shot
{
    QImage image;
    // The sheet point that falls on the image's top left corner.
    QPointF origin;
    double k = 1;
    QList<PlacedClip> placed;

    // Maps as the painter in shoot() does. With origin (555, 170) and k 10, the sheet point
    // (568.28, 183) gives (132.8, 130) and so pixel (132, 130). The point must lie in the window;
    // floor keeps one just left of it from landing in column 0.
    QColor at(const QPointF &sheetPoint) const
    {
        const QPointF px = (sheetPoint - origin) * k;
        return image.pixelColor(int(std::floor(px.x())), int(std::floor(px.y())));
    }
};

// An empty window stands for the whole sheet. A small window allows a large k without a huge
// image.
Shot shoot(const Montage &m, double k, QRectF window = QRectF(), const ClipPictures &pictures = {})
{
    if (window.isEmpty())
        window = QRectF(QPointF(0, 0), m.sheetSize());
    Shot s;
    s.origin = window.topLeft();
    s.k = k;
    s.image = QImage(int(std::ceil(window.width() * k)), int(std::ceil(window.height() * k)),
        QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and the tests read alpha 0 as unpainted.
    s.image.fill(Qt::transparent);
    QPainter p(&s.image);
    // QPainter applies the later call first: a point is shifted by the window's corner, then
    // scaled, the order at() uses.
    p.scale(k, k);
    p.translate(-window.topLeft());
    s.placed = layoutSheet(&p, m, 0, QString(), pictures);
    return s;
}

// Leaves room for rounding: a wanted red of 214 accepts 211 to 217. The alpha bound rejects a
// see-through tint even when its hue matches.
bool same(const QColor &got, const QColor &want)
{
    return got.alpha() >= 250 && qAbs(got.red() - want.red()) <= 3
        && qAbs(got.green() - want.green()) <= 3 && qAbs(got.blue() - want.blue()) <= 3;
}

const QColor kRed(0xD6, 0x28, 0x28);

} // namespace

class TestSglSheetPaint : public QObject
{
    Q_OBJECT

private slots:
    void caption_data()
    {
        // Scales below 1 are worded as a reduction by the inverse: 0.25 gives 4. Fractions take a
        // decimal comma.
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("phrase");
        QTest::newRow("1") << 1.0 << QStringLiteral("увеличено 1 пъти");
        QTest::newRow("0.25") << 0.25 << QStringLiteral("смалено 4 пъти");
        QTest::newRow("2.5") << 2.5 << QStringLiteral("увеличено 2,5 пъти");
    }
    void caption()
    {
        QFETCH(double, scale);
        QFETCH(QString, phrase);
        // The cell is 543.28 wide and the width decides the scale.
        const Montage m = montage({ clip(QRectF(0, 0, 543.28 / scale, 50)) });
        // Without a painter layoutSheet() still returns the placements. For 0.25 the region is
        // 543.28 / 0.25 = 2173.12 wide.
        QVERIFY(qAbs(layoutSheet(nullptr, m, 0).at(0).scale - scale) < 1e-9);
        const QString painted = paintedTexts(m).join(QString());
        QVERIFY2(
            painted.contains(QStringLiteral("план.pdf, стр. 2 · ") + phrase), qPrintable(painted));
    }

    void markColour_data()
    {
        QTest::addColumn<QString>("color");
        QTest::addColumn<QColor>("painted");
        // Painting falls back to red for a name it does not know; matching ignores case and takes
        // Bulgarian names too.
        QTest::newRow("unknown") << "black" << kRed;
        QTest::newRow("empty") << "" << kRed;
        QTest::newRow("blue") << "Blue" << QColor(0x1D, 0x4E, 0xD8);
        QTest::newRow("green by name") << QStringLiteral("зелено") << QColor(0x15, 0x80, 0x3D);
    }
    void markColour()
    {
        QFETCH(QString, color);
        QFETCH(QColor, painted);
        const Shot s = shoot(montage({ clip(QRectF(0, 0, 200, 100), 0,
                                 { mark("point", { { 100, 50 } }, {}, color) }) }),
            2);
        const QColor got = s.at(s.placed[0].toSheet.map(QPointF(100, 50)));
        QVERIFY2(same(got, painted), qPrintable(got.name(QColor::HexArgb)));
    }

    void frameCornersEitherOrder()
    {
        const QRectF region(0, 0, 200, 100);
        const QRectF window(0, 0, 600, 400);
        const QPointF a(40, 30), b(120, 80);
        const Shot ab = shoot(
            montage({ clip(region, 0, { mark("frame", { a, b }, QStringLiteral("Шахта")) }) }), 4,
            window);
        const Shot ba = shoot(
            montage({ clip(region, 0, { mark("frame", { b, a }, QStringLiteral("Шахта")) }) }), 4,
            window);
        QVERIFY(ab.image == ba.image);
        const QPointF topLeft = ab.placed[0].toSheet.map(a);
        const QPointF bottomRight = ab.placed[0].toSheet.map(b);
        // Four points left of the corner lies outside the frame, so the red there comes from the
        // badge and not from the edge.
        QVERIFY(same(ab.at(topLeft + QPointF(-4, 0)), kRed)); // the badge
        QVERIFY(same(ab.at(topLeft + QPointF(40, 0)), kRed)); // the frame's edge
        QCOMPARE(ab.at(bottomRight + QPointF(-4, -4)).alpha(), 0); // no badge there, no fill
    }

    void badgeHeldInside()
    {
        const Shot s
            = shoot(montage({ clip(QRectF(0, 0, 200, 100), 0,
                        { mark("frame", { { 0, 0 }, { 50, 30 } }, QStringLiteral("Шахта")) }) }),
                4, QRectF(0, 0, 600, 400));
        // The frame starts at the region's corner, where a badge centred on it would be cut to a
        // quarter. The centre is expected 7 points in from both edges, and the probes stay off the
        // middle, where the number is drawn.
        const QPointF anchor = s.placed[0].target.topLeft() + QPointF(7, 7);
        QVERIFY(same(s.at(anchor + QPointF(-4, 0)), kRed));
        QVERIFY(same(s.at(anchor + QPointF(4, 0)), kRed));
        QVERIFY(same(s.at(anchor + QPointF(0, 4.5)), kRed));
    }

    void textBoxPulledInside()
    {
        // Scale 1: the target is (26, 79, 543.28, 200), right edge 569.28.
        const Montage m = montage({ clip(QRectF(0, 0, 543.28, 200), 0,
            { mark("text", { { 540, 100 } }, QStringLiteral("Надпис")) }) });
        // The anchor (540, 100) lands at x = 26 + 540 = 566, which leaves 3.28 points before the
        // right edge, so the box has to move left. Ten pixels per point make the narrow gap
        // between box and frame measurable.
        const Shot s = shoot(m, 10, QRectF(555, 170, 20, 20));
        QCOMPARE(s.placed[0].scale, 1.0);
        QVERIFY(same(s.at({ 568.28, 183 }), kRed)); // the box's right edge, 1 inside
        QCOMPARE(s.at({ 568.75, 183 }).alpha(), 0); // nothing between it and the clip's frame
        const QColor fill = s.at({ 567.5, 183 });
        QVERIFY2(qAbs(fill.alpha() - 235) <= 2 && fill.red() >= 250 && fill.blue() >= 250,
            qPrintable(fill.name(QColor::HexArgb)));
    }

    // A legend that does not fit drops its last entries; the badges keep all numbers.
    void legendDropsWhatDoesNotFit()
    {
        // The points sit 10 to 400 down a region 410 high, so they all lie inside it; the long
        // labels are what overflows the legend.
        QList<Mark> marks;
        for (int i = 1; i <= 40; ++i)
            marks << mark(
                "point", { { 5, 10.0 * i } }, QStringLiteral("отвор номер %1 ").arg(i) + words(30));
        const QStringList texts = paintedTexts(montage({ clip(QRectF(0, 0, 10, 410), 0, marks) }));
        // The count matches whole entries, so 1 is not found in 10. Number 40 appears on its badge
        // alone, number 1 on its badge and in the legend.
        QCOMPARE(texts.count(QStringLiteral("40")), 1);
        QCOMPARE(texts.count(QStringLiteral("1")), 2);
        const QString all = texts.join(QLatin1Char('|'));
        QVERIFY(all.contains(QStringLiteral("отвор номер 1 ")));
        QVERIFY(!all.contains(QStringLiteral("отвор номер 40 ")));
    }

    // Marks that reach out of the region are cut at the target: no mark
    // colour over the caption, the frame or beyond.
    void nothingOutsideTarget()
    {
        // The region spans 100 to 300 across and 100 to 200 down: the line leaves on the right,
        // the arrow at the top, frame and ellipse enclose it, and point and text sit at its bottom
        // right corner.
        const QList<Mark> marks { mark("line", { { 150, 150 }, { 420, 150 } }),
            mark("arrow", { { 150, 160 }, { 150, -80 } }),
            mark("frame", { { 90, 90 }, { 320, 220 } }),
            mark("ellipse", { { 80, 80 }, { 330, 230 } }), mark("point", { { 300, 200 } }),
            mark("text", { { 299, 199 } }, words(20)) };
        const Shot s = shoot(montage({ clip(QRectF(100, 100, 200, 100), 0, marks) }), 2);
        const QRectF t = s.placed[0].target;
        const QRectF inPixels((t.topLeft() - s.origin) * s.k, t.size() * s.k);
        int red = 0;
        for (int y = 0; y < s.image.height(); ++y) {
            for (int x = 0; x < s.image.width(); ++x) {
                const QColor c = s.image.pixelColor(x, y);
                // A test of hue instead of a match with kRed, so that blended edge pixels count
                // too: kRed differs by 214 - 40 = 174, greys by about 0.
                if (c.alpha() == 0 || c.red() - c.green() < 60)
                    continue;
                ++red;
                // One pixel of slack for the pixels that the target's fractional edges cut
                // through.
                QVERIFY2(inPixels.adjusted(-1, -1, 1, 1).contains(x, y),
                    qPrintable(QStringLiteral("%1 %2").arg(x).arg(y)));
            }
        }
        // Keeps the loop from passing merely because no mark was painted.
        QVERIFY(red > 100);
        // The line runs up to the target's edge.
        QVERIFY(same(s.at({ t.right() - 1, s.placed[0].toSheet.map(QPointF(0, 150)).y() }), kRed));
    }

    // The target is left unpainted but for marks and frame, unless a picture
    // is supplied for the clip.
    void pictureFillsTarget()
    {
        const Montage m
            = montage({ clip(QRectF(0, 0, 200, 100), 0, { mark("point", { { 10, 10 } }) }) });
        // The mark at (10, 10) is far from the centre, so the probe sees the background.
        const QPointF probe = layoutSheet(nullptr, m, 0).at(0).target.center();
        QCOMPARE(shoot(m, 1).at(probe).alpha(), 0);
        QImage green(20, 10, QImage::Format_RGB32);
        green.fill(QColor(0, 200, 0));
        ClipPictures pictures;
        pictures.insert({ 0, 0 }, green);
        QVERIFY(same(shoot(m, 1, QRectF(), pictures).at(probe), QColor(0, 200, 0)));
        pictures.clear();
        pictures.insert({ 0, 1 }, green); // another clip's picture
        QCOMPARE(shoot(m, 1, QRectF(), pictures).at(probe).alpha(), 0);
    }
};

ZMO_TEST(TestSglSheetPaint)
#include "tst_sheetpaint.moc"
