// The montage model's tables, number texts and derived sizes.
#include "domains/sgl/model.h"
#include "support/testmain.h"

#include <QTest>

using namespace sgl;

// Checks the montage model on its own: finding kinds and colours by text, writing and reading
// numbers, and the sizes and counts derived from a montage. The lookups return pointers into fixed
// tables, or null when nothing matches. Numbers are written with a decimal comma and read with a
// comma or a point. Unknown formats and angles do not fail here; they fall back to A4 and to the
// unturned size.
class TestSglModel : public QObject
{
    Q_OBJECT

private slots:
    void lookups_data()
    {
        QTest::addColumn<bool>("color");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("id"); // empty: not found
        QTest::newRow("kind by name, spaces, capital") << false << " Стрелка " << "arrow";
        QTest::newRow("kind by id") << false << "frame" << "frame";
        // Case is ignored for Cyrillic names as well as for Latin ids.
        QTest::newRow("kind in capitals") << false << "ЛИНИЯ" << "line";
        QTest::newRow("kind plural") << false << "arrows" << "";
        QTest::newRow("kind empty") << false << "" << "";
        // Colour has a default and kind has none: an empty text finds red here but no kind in the
        // row above.
        QTest::newRow("colour empty is red") << true << "" << "red";
        QTest::newRow("colour spaces is red") << true << "   " << "red";
        QTest::newRow("colour by id in capitals") << true << "Blue" << "blue";
        QTest::newRow("colour by name") << true << "зелено" << "green";
        QTest::newRow("colour unknown") << true << "black" << "";
    }
    void lookups()
    {
        QFETCH(bool, color);
        QFETCH(QString, text);
        QFETCH(QString, id);
        // Stays empty when the lookup returns null, which is how a row with an empty id expects
        // "not found".
        QString got;
        if (color) {
            if (const Color *c = findColor(text))
                got = c->id;
        } else if (const Kind *k = findKind(text)) {
            got = k->id;
        }
        QCOMPARE(got, id);
    }

    void tables()
    {
        QCOMPARE(kinds().size(), 6);
        QCOMPARE(findKind(QStringLiteral("надпис"))->minPoints, 1);
        // Zero means that the kind has no upper limit on its points.
        QCOMPARE(findKind(QStringLiteral("line"))->maxPoints, 0);
        QCOMPARE(findColor(QString())->value, QColor(0xD6, 0x28, 0x28));
        // Lookups hand out pointers into the one table.
        QCOMPARE(findKind(QStringLiteral("рамка")), &kinds().first());
    }

    void num_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("trailing zero cut") << 12.50 << 1 << "12,5";
        QTest::newRow("whole") << 3.0 << 1 << "3";
        // -0.04 rounds to zero and must lose its sign, so "-0" is never printed.
        QTest::newRow("tiny negative") << -0.04 << 1 << "0";
        QTest::newRow("tiny positive") << 0.04 << 1 << "0";
        // Zeros are cut only after the decimal comma; cutting them blindly would turn 100 into 1.
        QTest::newRow("no decimals keeps zeros") << 100.0 << 0 << "100";
        QTest::newRow("zeros before the point stay") << 100.0 << 1 << "100";
        QTest::newRow("two decimals") << 1190.55 << 2 << "1190,55";
        QTest::newRow("negative") << -3.25 << 2 << "-3,25";
    }
    void num()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(sgl::num(value, decimals), text);
    }

    void parseNum_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("comma") << "12,5" << true << 12.5;
        QTest::newRow("point") << "12.5" << true << 12.5;
        // The escape takes exactly four hex digits, so this is the minus sign U+2212 followed by
        // the digit 3.
        QTest::newRow("minus sign") << QStringLiteral("\u22123") << true << -3.0;
        QTest::newRow("minus sign and comma") << QStringLiteral("\u22120,5") << true << -0.5;
        QTest::newRow("spaces") << " 7 " << true << 7.0;
        QTest::newRow("comma and point") << "1,5.0" << false << 0.0;
        // A text with both signs is refused rather than guessed at, since the comma could mean
        // thousands or decimals.
        QTest::newRow("grouped") << "1,234.5" << false << 0.0;
        QTest::newRow("two commas") << "1,2,3" << false << 0.0;
        QTest::newRow("unit") << "12 m" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
    }
    void parseNum()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        // No row expects 99, so finding it afterwards proves that a failed parse did not write.
        double out = 99;
        QCOMPARE(sgl::parseNum(text, &out), ok);
        QCOMPARE(out, ok ? value : 99.0); // untouched on failure
        // The output pointer may be null when only the verdict is wanted.
        QCOMPARE(sgl::parseNum(text, nullptr), ok);
    }

    void sheetSize_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QSizeF>("size");
        QTest::newRow("A4 lying") << "A4" << true << QSizeF(841.89, 595.28);
        QTest::newRow("A4 upright") << "A4" << false << QSizeF(595.28, 841.89);
        QTest::newRow("A3 lying") << "A3" << true << QSizeF(1190.55, 841.89);
        QTest::newRow("A3 upright") << "A3" << false << QSizeF(841.89, 1190.55);
        // Only the exact Latin "A3" gives the larger sheet. The next row uses a Cyrillic letter
        // that looks the same and also falls back to A4.
        QTest::newRow("lower case a3 is A4") << "a3" << false << QSizeF(595.28, 841.89);
        QTest::newRow("Cyrillic А3 is A4") << QStringLiteral("А3") << false << QSizeF(595.28, 841.89);
    }
    void sheetSize()
    {
        QFETCH(QString, format);
        QFETCH(bool, landscape);
        QFETCH(QSizeF, size);
        Montage m;
        m.format = format;
        m.landscape = landscape;
        QCOMPARE(m.sheetSize(), size);
    }

    void shownSizeAndCounts()
    {
        Clip c;
        c.region = QRectF(10, 10, 300, 200);
        // Just these two angles swap the sides. The loop below shows that -90 is not treated as
        // 270.
        for (int r : {90, 270}) {
            c.rotate = r;
            QCOMPARE(c.shownSize(), QSizeF(200, 300));
        }
        for (int r : {0, 45, 180, -90}) {
            c.rotate = r;
            QCOMPARE(c.shownSize(), QSizeF(300, 200));
        }
        Montage m;
        QCOMPARE(m.clipCount(), 0);
        QCOMPARE(m.markCount(), 0);
        c.marks = {Mark{}, Mark{}};
        Sheet s;
        s.clips = {c, c};
        // The empty sheet in the middle adds nothing: 2 + 0 + 2 = 4 clips, each with 2 marks,
        // makes 8.
        m.sheets = {s, Sheet{}, s};
        QCOMPARE(m.clipCount(), 4);
        QCOMPARE(m.markCount(), 8);
    }
};

ZMO_TEST(TestSglModel)
#include "tst_model.moc"
