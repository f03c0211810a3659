/*
 * Checks the pictures that explain the link types: their list, the colours at chosen points and
 * the texts drawn in them. The pixel tests draw a picture, pass it through PNG and read single
 * pixels at positions counted in day columns. The text test compares the strings that
 * nachertiVrazka reports while drawing. One slot checks which font face is really used for the
 * labels.
 */
#include "domains/tp/schedule/reader/linkpictures.h"
#include "domains/tp/schedule/schedulediagrams.h"
#include "support/testmain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QTest>

using namespace tp::g5;

namespace {
// On the 900 × 360 picture a day column is 1460 / 24 px wide from x 120.
constexpr double kHalfDay = 1460.0 / 24;

// The tests count x in day columns from 120: an offset of 2.5 is about 152 px, so x is 272, the
// middle of day 3. Fractions of a pixel are cut off. Colours are compared exactly, so a sample has
// to keep clear of labels and smoothed edges.
QString hex(const QImage &image, double x, double y)
{
    return image.pixelColor(int(x), int(y)).name(QColor::HexRgb).toUpper();
}

// The picture as PNG, written beside the test binary for a look and read back.
QImage throughPng(const QString &id)
{
    // The returned image is decoded from these bytes in memory and not from the file. If the file
    // cannot be written, only the copy to look at is missing and the test goes on.
    const QByteArray png = tp::pngBytes(nachertiVrazka(id));
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/g5-pictures");
    QDir().mkpath(dir);
    QFile file(dir + QLatin1Char('/') + id + QStringLiteral(".png"));
    if (file.open(QIODevice::WriteOnly))
        file.write(png);
    return QImage::fromData(png, "PNG");
}
} // namespace

class TestG5Shemi : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // "Arial" must resolve to Liberation Sans (fonts-liberation2); without
    // it the pictures fall back to another face.
    void arialIsLiberationSans()
    {
        // QFontInfo reports the face that was actually found, whereas QFont would repeat the
        // requested name. In the next check 700 is the weight of bold.
        QCOMPARE(QFontInfo(tp::diagramFont(22, false)).family(), QStringLiteral("Liberation Sans"));
        QCOMPARE(QFontInfo(tp::diagramFont(28, true)).weight(), 700);
    }

    void list()
    {
        // The order is pinned together with the ids, file names and captions. The legend links to
        // files of the same names.
        QStringList rows;
        for (const Shema &s : shemi())
            rows << s.id + QLatin1Char(' ') + s.fail + QLatin1Char(' ') + s.nadpis;
        QCOMPARE(rows, (QStringList{
                           QStringLiteral("FS vrazka_fs.png Връзка „край – начало“ (FS) без лаг"),
                           QStringLiteral("FS_lag vrazka_fs_lag.png Връзка „край – начало“ с изчакване (FS+N дни)"),
                           QStringLiteral("FS_zastap vrazka_fs_zastapvane.png Връзка „край – начало“ със "
                                          "застъпване (FS-N дни)"),
                           QStringLiteral("SS vrazka_ss.png Връзка „начало – начало“ (SS)"),
                           QStringLiteral("FF vrazka_ff.png Връзка „край – край“ (FF)")}));
    }

    void barsAndArrow()
    {
        const QImage fs = throughPng(QStringLiteral("FS"));
        QCOMPARE(fs.size(), QSize(900, 360));
        // Bar A spans days 1–5, bar Б days 6–10; sampled below their labels.
        QCOMPARE(hex(fs, 120 + 2.5 * kHalfDay, 99), QStringLiteral("#2F5597"));
        QCOMPARE(hex(fs, 120 + 8 * kHalfDay, 199), QStringLiteral("#C55A11"));
        QCOMPARE(hex(fs, 120 + 0.3 * kHalfDay, 82), QStringLiteral("#2F5597"));
        QCOMPARE(hex(fs, 110, 82), QStringLiteral("#FFFFFF")); // left of bar A
        // The arrow turns down 28 px (14 here) right of Б's left edge.
        const double down = 120 + 5 * kHalfDay + 14;
        // Day 6 begins at about x 424, so the vertical stroke is near x 438. The same point is
        // white in the SF picture below, so the dark colour here comes from the arrow and not from
        // a bar.
        QCOMPARE(hex(fs, down, 120), QStringLiteral("#262626"));

        // SF is not in the list of pictures. It still gets both bars at the places they have for
        // FS, but nothing is drawn where the FS arrow turns down.
        const QImage sf = throughPng(QStringLiteral("SF"));
        QCOMPARE(hex(sf, 120 + 2.5 * kHalfDay, 99), QStringLiteral("#2F5597"));
        QCOMPARE(hex(sf, 120 + 8 * kHalfDay, 199), QStringLiteral("#C55A11"));
        QCOMPARE(hex(sf, down, 120), QStringLiteral("#FFFFFF"));
    }

    void lagMarks()
    {
        const QImage overlap = throughPng(QStringLiteral("FS_zastap"));
        // The band over days 5 and 6, above the bars.
        QCOMPARE(hex(overlap, 120 + 4.3 * kHalfDay, 50), QStringLiteral("#FFF2CC"));
        // Days 5 and 6 cover the offsets 4 to 6, so 4.3 and 5.7 fall just inside the band and 3.7
        // falls just outside, in day 4.
        QCOMPARE(hex(overlap, 120 + 5.7 * kHalfDay, 50), QStringLiteral("#FFF2CC"));
        QCOMPARE(hex(overlap, 120 + 3.7 * kHalfDay, 50), QStringLiteral("#FFFFFF"));
        // The mark at y 428 (214 here) between the same two x positions.
        QCOMPARE(hex(overlap, 120 + 4.5 * kHalfDay, 214), QStringLiteral("#C00000"));

        const QImage lag = throughPng(QStringLiteral("FS_lag"));
        // Offset 6.3 lies in day 7, the second of the two waiting days after bar A ends with day
        // 5. White 12 px lower shows a thin mark and not a filled area, and the plain FS picture
        // has no red there.
        QCOMPARE(hex(lag, 120 + 6.3 * kHalfDay, 138), QStringLiteral("#C00000"));
        QCOMPARE(hex(lag, 120 + 6.3 * kHalfDay, 150), QStringLiteral("#FFFFFF"));
        QCOMPARE(hex(throughPng(QStringLiteral("FS")), 120 + 6.3 * kHalfDay, 138), QStringLiteral("#FFFFFF"));
    }

    void texts_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("tail"); // after the day numbers and "ден"
        const QStringList bars{QStringLiteral("А – предшестваща"), QStringLiteral("Дейност А"),
                               QStringLiteral("Б – следваща"), QStringLiteral("Дейност Б")};
        QTest::newRow("FS") << QStringLiteral("FS")
                            << bars + QStringList{QStringLiteral("FS – Б започва непосредствено след завършването на А")};
        QTest::newRow("FS_lag") << QStringLiteral("FS_lag")
                                << bars + QStringList{QStringLiteral("+2 дни"),
                                                      QStringLiteral("FS+2 дни – Б започва 2 дни след завършването на А")};
        // The drawn texts have a true minus sign (−), while the captions from shemi() have a
        // hyphen, so the two cannot be swapped in expected strings.
        QTest::newRow("FS_zastap")
            << QStringLiteral("FS_zastap")
            << bars + QStringList{QStringLiteral("−2 дни (застъпване)"),
                                  QStringLiteral("FS−2 дни – Б започва 2 дни преди завършването на А (застъпване)")};
        QTest::newRow("SS") << QStringLiteral("SS") << bars + QStringList{QStringLiteral("SS – Б започва едновременно с А")};
        QTest::newRow("FF") << QStringLiteral("FF") << bars + QStringList{QStringLiteral("FF – Б завършва едновременно с А")};
        // An id without a picture of its own falls back on the FS caption.
        QTest::newRow("unknown id") << QStringLiteral("SF")
                                    << bars + QStringList{QStringLiteral("FS – Б започва непосредствено след завършването на А")};
    }

    void texts()
    {
        QFETCH(QString, id);
        QFETCH(QStringList, tail);
        QStringList drawn;
        // The optional second argument collects the strings in the order they are drawn, so the
        // comparison also pins that order: the scale from 1 to 12, "ден", the bar labels, the lag
        // label if there is one, and the caption.
        const QImage image = nachertiVrazka(id, &drawn);
        QCOMPARE(image.size(), QSize(900, 360));
        QStringList scale;
        for (int d = 1; d <= 12; ++d)
            scale << QString::number(d);
        scale << QStringLiteral("ден");
        QCOMPARE(drawn, scale + tail);
    }
};

ZMO_TEST(TestG5Shemi)
#include "tst_linkpictures.moc"
