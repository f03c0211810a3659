/*
 * Checks how a window is fitted to a screen: the geometry and scale computed from a design size, a
 * minimum size and the available area, the parsing of a size such as "1280x800", and the
 * application of both to a real QWindow. The pure calculation is covered by tables, so the window
 * tests only need to show that its result arrives and that the two ways of showing the window
 * differ.
 */
#include "app/fitting.h"
#include "support/testmain.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

class TestFitting : public QObject
{
    Q_OBJECT

private slots:
    void fitWindow_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QRect>("expected");
        QTest::addColumn<qreal>("scale");
        // The window keeps 16 px free on each side: 1440 - 32 = 1408 wide. The height stays at
        // 820, as 875 - 32 = 843 leaves room, and is centred below the bar: 25 + 55 / 2 = 52,
        // rounded down. The scale is the width over the design width.
        QTest::newRow("laptop below a menu bar")
            << QRect(0, 25, 1440, 875) << QRect(16, 52, 1408, 820) << 1408.0 / 1517;
        QTest::newRow("large screen: design size, centred")
            << QRect(0, 0, 1920, 1080) << QRect(201, 130, 1517, 820) << 1.0;
        // 1024 - 32 = 992 is below the minimum, so the width becomes 1040. Centring would give x =
        // -8, which is held at the area's left edge.
        QTest::newRow("small screen: minimum width at the left edge")
            << QRect(0, 0, 1024, 700) << QRect(0, 16, 1040, 668) << 1040.0 / 1517;
        QTest::newRow("1280x800") << QRect(0, 0, 1280, 800) << QRect(16, 16, 1248, 768)
                                  << 1248.0 / 1517;
        // Both sides take their minimum and overflow the area, and the top left corner stays at
        // the area's own origin, (100, 50).
        QTest::newRow("smaller than the minimum both ways")
            << QRect(100, 50, 800, 600) << QRect(100, 50, 1040, 640) << 1040.0 / 1517;
        QTest::newRow("zero width from a bad override")
            << QRect(0, 0, 0, 900) << QRect(0, 40, 1040, 820) << 1040.0 / 1517;
    }

    void fitWindow()
    {
        QFETCH(QRect, area);
        QFETCH(QRect, expected);
        QFETCH(qreal, scale);
        const fitting::Fit fit = fitting::fitWindow({ 1517, 820 }, { 1040, 640 }, area);
        QCOMPARE(fit.geometry, expected);
        QCOMPARE(fit.fitScale, scale);
    }

    // A design width of 0 would mean dividing by zero, so the scale falls back to 1.
    void fitScaleOfEmptyWindowIsOne()
    {
        QCOMPARE(fitting::fitWindow({ 0, 0 }, { 0, 0 }, { 0, 0, 800, 600 }).fitScale, 1.0);
    }

    // Two parts around a small x make a valid size, whatever they contain; a part that is no
    // number counts as 0.
    void parseSize_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QSize>("size");
        QTest::newRow("WxH") << QByteArray("1280x800") << true << QSize(1280, 800);
        QTest::newRow("width not a number") << QByteArray("abcx900") << true << QSize(0, 900);
        QTest::newRow("empty parts") << QByteArray("x") << true << QSize(0, 0);
        QTest::newRow("one part") << QByteArray("1280") << false << QSize();
        QTest::newRow("unset") << QByteArray() << false << QSize();
        QTest::newRow("three parts") << QByteArray("1x2x3") << false << QSize();
        QTest::newRow("capital X is not the separator")
            << QByteArray("1280X800") << false << QSize();
    }

    void parseSize()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, valid);
        QFETCH(QSize, size);
        const auto parsed = fitting::parseSize(value);
        QCOMPARE(parsed.has_value(), valid);
        if (valid)
            QCOMPARE(*parsed, size);
    }

    // The screen override on a real window: fitted to 1280x800 at the real
    // area's top-left, shown hidden for a screenshot.
    void fitToScreenWithOverride()
    {
        // Set only around the call that reads it, so that the other tests see the real screen.
        qputenv("ZMO_SHOT_SCREEN", "1280x800");
        QWindow window;
        window.resize(1517, 820);
        window.setMinimumSize({ 1040, 640 });
        fitting::fitToScreen(&window, true);
        qunsetenv("ZMO_SHOT_SCREEN");
        // The override replaces the size of the area but not its origin: 1280 - 32 = 1248 wide, 16
        // px in from the real corner.
        const QPoint origin = QGuiApplication::primaryScreen()->availableGeometry().topLeft();
        QCOMPARE(window.size(), QSize(1248, 768));
        QCOMPARE(window.position(), origin + QPoint(16, 16));
        QCOMPARE(window.property("fitScale").toReal(), 1248.0 / 1517);
        QVERIFY(window.isVisible());
        QVERIFY(window.flags().testFlag(Qt::WindowTransparentForInput));
        QVERIFY(window.flags().testFlag(Qt::WindowDoesNotAcceptFocus));
        // The window counts as visible and so can render, yet it is almost transparent and takes
        // neither clicks nor focus.
        QCOMPARE(window.opacity(), 0.02);
    }

    void fitToScreenShowsNormally()
    {
        QWindow window;
        window.resize(600, 400);
        fitting::fitToScreen(&window, false);
        QVERIFY(window.isVisible());
        QCOMPARE(window.opacity(), 1.0);
        QVERIFY(!window.flags().testFlag(Qt::WindowTransparentForInput));
        fitting::fitToScreen(nullptr, false); // nothing to fit: no crash
    }
};

ZMO_TEST(TestFitting)
#include "tst_fitting.moc"
