// The shadow pictures of BoxShadow: a long box drawn from a cut picture with
// its middle stretched is the picture of the whole box, the edge falls off as
// DropShadow's Gaussian does, and the colour and a blur of 0 come out as set.
#include "qml/boxshadow.h"
#include "support/testmain.h"

#include <QTest>

#include <cmath>

namespace {

boxshadow::Shape shape(QSize box, qreal radius, bool squareBottom, qreal blur,
    QColor color = QColor(0x10, 0x20, 0x40, 38))
{
    boxshadow::Shape s;
    s.box = box;
    s.radius = radius;
    s.squareBottom = squareBottom;
    s.blur = blur;
    s.color = color;
    return s;
}

// The picture of a box of `full` size made from the cut one as the nine-patch
// node draws it: the edges as they are, the middle row and column repeated.
QImage stretched(const QImage &cut, QSize full)
{
    const int left = (cut.width() - 1) / 2;
    const int top = (cut.height() - 1) / 2;
    const auto from = [](int at, int length, int cutLength, int border) {
        if (at < border)
            return at;
        if (at >= length - border)
            return at - (length - cutLength);
        return border;
    };
    QImage out(full, cut.format());
    for (int y = 0; y < full.height(); ++y)
        for (int x = 0; x < full.width(); ++x)
            out.setPixel(x, y, cut.pixel(from(x, full.width(), cut.width(), left),
                                    from(y, full.height(), cut.height(), top)));
    return out;
}

int largestDifference(const QImage &a, const QImage &b)
{
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            most = std::max({ most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q)) });
        }
    return most;
}

} // namespace

class TestBoxShadow : public QObject
{
    Q_OBJECT

private slots:
    // The shapes of the program's shadows, on boxes longer than the cut.
    void stretchedIsTheWholePicture_data()
    {
        QTest::addColumn<QSize>("box");
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<bool>("squareBottom");
        QTest::addColumn<qreal>("blur");
        QTest::newRow("dialog") << QSize(700, 640) << 14.0 << false << 32.0;
        QTest::newRow("menu") << QSize(300, 180) << 10.0 << false << 22.4;
        QTest::newRow("dark panel, square bottom") << QSize(600, 240) << 12.0 << true << 20.8;
        QTest::newRow("tab, fractional blur") << QSize(120, 40) << 7.0 << false << 3.2;
        QTest::newRow("page, no corners") << QSize(800, 2000) << 0.0 << false << 28.8;
        QTest::newRow("long in one side only") << QSize(60, 900) << 10.0 << false << 19.2;
    }
    void stretchedIsTheWholePicture()
    {
        QFETCH(QSize, box);
        QFETCH(qreal, radius);
        QFETCH(bool, squareBottom);
        QFETCH(qreal, blur);
        const boxshadow::Shape s = shape(box, radius, squareBottom, blur);
        const QImage whole = boxshadow::picture(s);
        const QImage cut = boxshadow::cachedPicture(s);
        QVERIFY(cut.width() < whole.width() || cut.height() < whole.height());
        QCOMPARE(whole.size(), box + QSize(2, 2) * boxshadow::reach(blur));
        QVERIFY(largestDifference(stretched(cut, whole.size()), whole) <= 1);
    }

    // Across a straight edge the strength falls as a step blurred by
    // DropShadow's Gaussian: deviation (radius + 1) / 3.3333, spread over
    // the radius rounded up.
    void edgeFallsOffAsTheGaussian_data()
    {
        QTest::addColumn<qreal>("blur");
        QTest::newRow("0.6 of 32") << 19.2;
        QTest::newRow("whole 32") << 32.0;
        QTest::newRow("0.1 of 32") << 3.2;
    }
    void edgeFallsOffAsTheGaussian()
    {
        QFETCH(qreal, blur);
        const QImage p = boxshadow::picture(shape(QSize(400, 300), 0, false, blur, Qt::black));
        const int reach = boxshadow::reach(blur);
        const double deviation = (blur + 1) / 3.3333 * (blur / std::ceil(blur));
        const int x = p.width() / 2;
        for (int d = 0; d < reach; d += std::max(1, reach / 6)) {
            // The d-th row above the box's top edge, at its pixel's middle.
            const double expected = 0.5 * std::erfc((d + 0.5) / (deviation * std::sqrt(2.0)));
            const double got = qAlpha(p.pixel(x, reach - 1 - d)) / 255.0;
            QVERIFY2(std::abs(got - expected) < 0.015,
                qPrintable(QStringLiteral("%1 px out: %2, expected %3").arg(d).arg(got).arg(expected)));
        }
        QCOMPARE(qAlpha(p.pixel(x, 0)) <= 3, true);
    }

    // Well inside a large box the shadow is the colour itself, premultiplied;
    // with no blur the box's own pixels are the colour and the next ones
    // outside are empty.
    void colourAndCrispEdge()
    {
        const QColor colour(0x33, 0x66, 0x99, 128);
        const QImage soft = boxshadow::picture(shape(QSize(200, 200), 10, false, 6.4, colour));
        const QRgb middle = soft.pixel(soft.width() / 2, soft.height() / 2);
        QCOMPARE(qAlpha(middle), 128);
        QCOMPARE(qRed(middle), qRound(0x33 * 128 / 255.0));
        QCOMPARE(qBlue(middle), qRound(0x99 * 128 / 255.0));

        const QImage crisp = boxshadow::picture(shape(QSize(50, 30), 0, false, 0, colour));
        QCOMPARE(crisp.size(), QSize(50, 30));
        QCOMPARE(qAlpha(crisp.pixel(0, 0)), 128);
        QCOMPARE(qAlpha(crisp.pixel(49, 29)), 128);
        const QImage square = boxshadow::picture(shape(QSize(50, 30), 8, true, 0, colour));
        QCOMPARE(qAlpha(square.pixel(0, 0)), 0);   // a rounded top corner
        QCOMPARE(qAlpha(square.pixel(0, 29)), 128); // a square bottom corner
    }
};

ZMO_TEST(TestBoxShadow)
#include "tst_boxshadow.moc"
