// Number texts, names and keys, trench widths, unviewed sheet pieces, the
// vocabularies and the book's lookups, on records built here.
#include "domains/vik/book.h"
#include "domains/vik/names.h"
#include "domains/vik/numbers.h"
#include "domains/vik/viewing.h"
#include "support/testmain.h"

#include <QtTest>

#include <cmath>

namespace {

// Compares regions as texts of the form "x y width height", which keeps the expected rows short
// and tests regionText along with unseen.
QStringList regionTexts(const QList<QRectF> &rects)
{
    QStringList out;
    for (const QRectF &r : rects)
        out << vik::regionText(r);
    return out;
}

// The scale is non-zero so that a found sheet can be told from mpp()'s answer of 0 for an unknown
// one.
kol::Sheet sheetWithId(const QString &id)
{
    kol::Sheet s;
    s.id = id;
    s.mpp = 0.01;
    return s;
}

} // namespace

// A slot with a _data partner runs once per row of that table; the others build their records in
// place. The class has no fields, so no test depends on another having run first.
class TestVikBook : public QObject
{
    Q_OBJECT

private slots:
    // num drops trailing zeros and fixed keeps all the decimals asked for. Both write a decimal
    // comma and no thousands separator.
    void numberTexts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("num");
        QTest::addColumn<QString>("fixed");
        QTest::newRow("trailing zero") << 12.50 << 2 << "12,5" << "12,50";
        QTest::newRow("no grouping") << 1234.5 << 2 << "1234,5" << "1234,50";
        // −0.004 rounds to zero at two decimals, and the minus must go with it. The next row keeps
        // its sign because −0.5 survives the rounding.
        QTest::newRow("negative zero") << -0.004 << 2 << "0" << "0,00";
        QTest::newRow("negative half") << -0.5 << 1 << "-0,5" << "-0,5";
        QTest::newRow("whole") << 3.0 << 3 << "3" << "3,000";
        QTest::newRow("no decimals") << 7.0 << 0 << "7" << "7";
    }
    void numberTexts()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, num);
        QFETCH(QString, fixed);
        QCOMPARE(vik::num(value, decimals), num);
        QCOMPARE(vik::fixed(value, decimals), fixed);
    }

    // depthClass rounds a depth up to the next half metre: 0.1 gives 0.5, 2.0 stays 2.0, and zero
    // or a negative depth gives 0.
    void rounding_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("round2");
        QTest::addColumn<double>("depthClass");
        // The nearest double to 2.675 is slightly smaller, so plain rounding to two decimals would
        // give 2.67. The wanted result is 2.68, and the negative value must mirror it.
        QTest::newRow("2.675 stored below the half") << 2.675 << 2.68 << 3.0;
        QTest::newRow("-2.675") << -2.675 << -2.68 << 0.0;
        QTest::newRow("class limit itself") << 2.0 << 2.0 << 2.0;
        // The class has no tolerance: a ten-millionth above 2.0 already moves it to 2.5, while
        // round2 still gives 2.0.
        QTest::newRow("just above a limit") << 2.0000001 << 2.0 << 2.5;
        QTest::newRow("shallow") << 0.1 << 0.1 << 0.5;
        QTest::newRow("negative depth") << -1.0 << -1.0 << 0.0;
        QTest::newRow("zero") << 0.0 << 0.0 << 0.0;
    }
    void rounding()
    {
        QFETCH(double, value);
        QFETCH(double, round2);
        QFETCH(double, depthClass);
        QCOMPARE(vik::round2(value), round2);
        QCOMPARE(vik::depthClass(value), depthClass);
    }

    // Blanks between digits are dropped, and either a comma or a point may mark the decimals, but
    // not both in one text.
    void parseNum_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("grouped with a comma") << "1 234,5" << true << 1234.5;
        // Uses the no-break space and the narrow no-break space, which texts copied from documents
        // often hold in place of a plain one.
        QTest::newRow("no-break spaces") << QString::fromUtf8("1\u00a0234\u202f5,5") << true << 12345.5;
        // The typographic minus U+2212, not the hyphen, must be read as a sign.
        QTest::newRow("minus sign") << QString::fromUtf8("\u221212,5") << true << -12.5;
        QTest::newRow("point") << "12.5" << true << 12.5;
        // Refused, not guessed at: the point might group thousands or mark decimals.
        QTest::newRow("point groups and a comma") << "1.234,5" << false << 0.0;
        QTest::newRow("two commas") << "1,2,3" << false << 0.0;
        QTest::newRow("empty") << "  " << false << 0.0;
        QTest::newRow("not finite") << "inf" << false << 0.0;
    }
    void parseNum()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        // A value that no row expects, so a failed parse that writes to its output is noticed.
        double out = -99;
        QCOMPARE(vik::parseNum(text, &out), ok);
        QCOMPARE(out, ok ? value : -99.0); // untouched on failure
    }

    // One number stands for both sides, and a dash is a valid way to say that nothing is given.
    // The ok column separates that from text that can't be read.
    void pairs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("given");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("out");
        QTest::addColumn<QString>("written"); // pairText with 2 decimals
        QTest::newRow("two sides") << "88,10 / 87,95" << true << true << 88.1 << 87.95 << "88,10 / 87,95";
        // Equal sides are written back as one number, not as "1,50 / 1,50".
        QTest::newRow("one number") << "1,5" << true << true << 1.5 << 1.5 << "1,50";
        QTest::newRow("dash") << QString::fromUtf8("—") << true << false << 0.0 << 0.0 << "";
        QTest::newRow("three pieces") << "3/4/5" << false << false << 0.0 << 0.0 << "";
        // A slash promises a second number, so this is not read as 5 for both sides.
        QTest::newRow("empty second piece") << "5/" << false << false << 0.0 << 0.0 << "";
    }
    void pairs()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(bool, given);
        QFETCH(double, value);
        QFETCH(double, out);
        QFETCH(QString, written);
        vik::Pair p;
        p.given = true;
        // The pair starts as given with −7 on both sides. A dash must therefore reset all three
        // fields, and a failed parse must leave the value alone.
        p.value = p.out = -7;
        QCOMPARE(vik::parsePair(text, &p), ok);
        // For unreadable text the remaining columns only fill the row and are not compared.
        if (!ok) {
            QCOMPARE(p.value, -7.0);
            return;
        }
        QCOMPARE(p.given, given);
        QCOMPARE(p.value, value);
        QCOMPARE(p.out, out);
        QCOMPARE(vik::pairText(p, 2), written);
    }

    // The unit decides the form: pieces and sets are written without decimals when the quantity is
    // whole, metres with two even then.
    void quantities_data()
    {
        QTest::addColumn<double>("qty");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("text");
        // Sums of doubles can miss a whole number by a hair; such a quantity still prints as
        // whole. The 3.2 below is a real fraction and must stay visible.
        QTest::newRow("almost whole pieces") << 3.0000000001 << QString::fromUtf8("бр.") << "3";
        QTest::newRow("broken pieces") << 3.2 << QString::fromUtf8("бр.") << "3,20";
        // The unit is recognised without regard to case and outer blanks.
        QTest::newRow("set") << 2.0 << QString::fromUtf8(" Компл. ") << "2";
        QTest::newRow("metres") << 3.0 << "m" << "3,00";
    }
    void quantities()
    {
        QFETCH(double, qty);
        QFETCH(QString, unit);
        QFETCH(QString, text);
        QCOMPARE(vik::qtyText(qty, unit), text);
    }

    // The page mark is looked for at the end of the text, so a comma inside the file name does not
    // split it. Page 1 is the default and is left out when written.
    void sources_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("written");
        QTest::newRow("comma in the name") << "a, b.pdf" << "a, b.pdf" << 1 << "a, b.pdf";
        QTest::newRow("page 1 is not written") << QString::fromUtf8("plan.pdf, стр. 1") << "plan.pdf" << 1
                                               << "plan.pdf";
        // Page 0 becomes 1, but its mark is still cut from the file name.
        QTest::newRow("page 0") << QString::fromUtf8("Ситуация.pdf, стр. 0") << QString::fromUtf8("Ситуация.pdf")
                                << 1 << QString::fromUtf8("Ситуация.pdf");
        // A missing full stop and misplaced blanks are accepted; writing the source again gives
        // the regular form.
        QTest::newRow("page 3") << QString::fromUtf8(" a, b.pdf ,стр 3 ") << "a, b.pdf" << 3
                                << QString::fromUtf8("a, b.pdf, стр. 3");
        // The number does not fit in an int and must fall back to page 1 and not wrap to some
        // other page.
        QTest::newRow("page beyond an int") << QString::fromUtf8("p.pdf, стр. 99999999999") << "p.pdf" << 1
                                            << "p.pdf";
    }
    void sources()
    {
        QFETCH(QString, text);
        QFETCH(QString, file);
        QFETCH(int, page);
        QFETCH(QString, written);
        QString f;
        // Starts at 0, which no row expects, so parseSource has to set the page even when the text
        // names none.
        int p = 0;
        QVERIFY(vik::parseSource(text, &f, &p));
        QCOMPARE(f, file);
        QCOMPARE(p, page);
        // Writes from the parsed parts, so the two functions are tested as a round trip.
        QCOMPARE(vik::sourceText(f, p), written);
    }

    // pipeDn gives 0 when it finds no diameter. normalizePipe closes the gap between sign and
    // number and leaves the rest of the text alone.
    void pipes_data()
    {
        QTest::addColumn<QString>("pipe");
        QTest::addColumn<int>("dn");
        QTest::addColumn<QString>("normal");
        QTest::newRow("DN/OD with spaces") << "PVC DN/OD 250 SN8" << 250 << "PVC DN/OD250 SN8";
        QTest::newRow("sign in the middle") << "PE100 Ø110 SDR17" << 110 << "PE100 Ø110 SDR17";
        // The Cyrillic letter typed in place of the diameter sign is read as one and replaced by
        // Ø.
        QTest::newRow("Cyrillic ef") << QString::fromUtf8("ф 110 PE100") << 110 << QString::fromUtf8("Ø110 PE100");
        // A single digit is too short to count as a diameter.
        QTest::newRow("one digit") << QString::fromUtf8("Ø1") << 0 << QString::fromUtf8("Ø1");
        // The inch mark after the number rules it out as a diameter in millimetres, yet the blank
        // before it is still removed.
        QTest::newRow("inches") << QString::fromUtf8("Ø 110″") << 0 << QString::fromUtf8("Ø110″");
        QTest::newRow("lower-case slash form") << "dn / od 160" << 160 << "DN/OD160";
        // The diameter is read, but the text stays as it is, blank included. Only the slash form
        // above is also put in capitals.
        QTest::newRow("lower-case dn alone") << "dn 200" << 200 << "dn 200";
        QTest::newRow("DN") << "DN 200" << 200 << "DN200";
        QTest::newRow("no diameter") << "PE100 SDR17" << 0 << "PE100 SDR17";
    }
    void pipes()
    {
        QFETCH(QString, pipe);
        QFETCH(int, dn);
        QFETCH(QString, normal);
        QCOMPARE(vik::pipeDn(pipe), dn);
        QCOMPARE(vik::normalizePipe(pipe), normal);
    }

    // Different spellings of one stage must end as the same text, so that they don't count as
    // separate stages.
    void stages_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QString>("normal");
        QTest::newRow("capitals and colon") << QString::fromUtf8("ЕТАП: 3") << QString::fromUtf8("Етап 3");
        QTest::newRow("number sign") << QString::fromUtf8("етап №3") << QString::fromUtf8("Етап 3");
        // A bare number gets the word put in front of it.
        QTest::newRow("digits only") << " 3 " << QString::fromUtf8("Етап 3");
        QTest::newRow("word alone") << QString::fromUtf8("етап - ") << QString::fromUtf8("Етап");
        // No blank is needed after the word, so any text that begins with it is split there.
        QTest::newRow("glued word") << QString::fromUtf8("етапи") << QString::fromUtf8("Етап и");
        // The word is not at the start here, so only the doubled blank is reduced.
        QTest::newRow("other text") << QString::fromUtf8("Първи  етап") << QString::fromUtf8("Първи етап");
        QTest::newRow("empty") << "" << "";
    }
    void stages()
    {
        QFETCH(QString, stage);
        QFETCH(QString, normal);
        QCOMPARE(vik::normalizeStage(stage), normal);
    }

    // Both keys ignore case, quotes, a closing full stop and the choice between Ø and ф. routeKey
    // also drops the blanks between words, so it matches more texts than nameKey.
    void keys_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("sameName");
        QTest::addColumn<bool>("sameRoute");
        QTest::newRow("fitting") << QString::fromUtf8("Тройник Ø 90 / 90") << QString::fromUtf8("тройник ф90/90.")
                                 << true << true;
        QTest::newRow("quotes") << QString::fromUtf8("Шахта „А“") << QString::fromUtf8("шахта а") << true << true;
        QTest::newRow("route blanks") << QString::fromUtf8("Клон 1") << QString::fromUtf8("клон1") << false
                                      << true;
        // The looser route key must still keep different numbers apart.
        QTest::newRow("other number") << QString::fromUtf8("Клон 1") << QString::fromUtf8("Клон 2") << false
                                      << false;
    }
    void keys()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, sameName);
        QFETCH(bool, sameRoute);
        // Only equality is tested, so the keys may change their inner form as long as the same
        // names still meet.
        QCOMPARE(vik::nameKey(a) == vik::nameKey(b), sameName);
        QCOMPARE(vik::routeKey(a) == vik::routeKey(b), sameRoute);
    }

    // Outer blanks go, inner ones shrink to one, and * and ? get a backslash so that they are
    // taken literally. The doubled backslashes are C++ escapes; the result holds one before each
    // sign.
    void queryLiteralEscapesWildcards()
    {
        QCOMPARE(vik::queryLiteral(QString::fromUtf8("  Тръба  Ø110*? ")),
                 QString::fromUtf8("„Тръба Ø110\\*\\?“"));
    }

    // The rules are tried in order: a single width, then the table by diameter, then the diameter
    // plus a fixed addition. A width of 0 and an addition of −1 mean that the rule is not set.
    void trenchWidths_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("byDiameter"); // widths {200: 0.8, 300: 1}
        QTest::addColumn<double>("widthPlus");
        QTest::addColumn<int>("dn");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("result");
        QTest::addColumn<QString>("text");
        QTest::newRow("one width wins") << 0.9 << true << 0.6 << 250 << true << 0.9 << "0,9";
        // A table without the diameter is a failure. It does not fall through to the addition,
        // which would have given 0.6 + 0.25 = 0.85.
        QTest::newRow("no entry for the diameter") << 0.0 << true << 0.6 << 250 << false << -1.0
                                                   << "200=0,8; 300=1";
        QTest::newRow("entry for the diameter") << 0.0 << true << -1.0 << 300 << true << 1.0 << "200=0,8; 300=1";
        // The diameter is in millimetres and the width in metres: 0.6 + 160 / 1000 = 0.76.
        QTest::newRow("D plus x") << 0.0 << false << 0.6 << 160 << true << 0.76 << "D+0,6";
        // Without a diameter the addition alone must not pass for a width.
        QTest::newRow("D plus x without a diameter") << 0.0 << false << 0.6 << 0 << false << -1.0 << "D+0,6";
        QTest::newRow("no rule") << 0.0 << false << -1.0 << 160 << false << -1.0 << "";
    }
    void trenchWidths()
    {
        QFETCH(double, width);
        QFETCH(bool, byDiameter);
        QFETCH(double, widthPlus);
        QFETCH(int, dn);
        QFETCH(bool, ok);
        QFETCH(double, result);
        QFETCH(QString, text);
        vik::Trench t;
        t.width = width;
        // Entered with 300 first, while widthText must list the smaller diameter first.
        if (byDiameter)
            t.widths = {{300, 1.0}, {200, 0.8}};
        t.widthPlus = widthPlus;
        // Stays at −1 when no width is found, which is what the failing rows expect.
        double out = -1;
        QCOMPARE(t.widthFor(dn, &out), ok);
        QCOMPARE(out, result);
        QCOMPARE(t.widthText(), text);
    }

    // The sheet is cut into equal tiles, and those not viewed well enough come back row by row
    // from the top left. A side of 900 is already cut in two, while one of 800 stays whole.
    void unseenPieces_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<QList<QRectF>>("regions");
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("1000 x 900, nothing viewed")
            << 1000.0 << 900.0 << QList<QRectF>{}
            << QStringList{"0 0 500 450", "500 0 500 450", "0 450 500 450", "500 450 500 450"};
        QTest::newRow("A1 sheet, halves rounded outwards")
            << 1684.0 << 1191.0 << QList<QRectF>{}
            << QStringList{"0 0 842 596", "842 0 842 596", "0 595 842 596", "842 595 842 596"};
        // One tile of 800 pt; samples every 50 pt from 25. The last row's
        // samples left of x 250 (five of them) are not covered.
        QTest::newRow("five samples missing")
            << 800.0 << 800.0 << QList<QRectF>{{0, 0, 800, 750}, {250, 750, 550, 50}} << QStringList{};
        // The tile has 16 × 16 = 256 samples. Here the eight from x 25 to 375 in the last row are
        // missed and the whole tile comes back, while five missed in the row above are tolerated.
        QTest::newRow("eight samples missing")
            << 800.0 << 800.0 << QList<QRectF>{{0, 0, 800, 750}, {400, 750, 400, 50}}
            << QStringList{"0 0 800 800"};
        // Coverage is judged for each tile by itself: two tiles of 500 x 400, and only the left
        // one is returned.
        QTest::newRow("only the right tile viewed")
            << 1000.0 << 400.0 << QList<QRectF>{{500, 0, 500, 400}} << QStringList{"0 0 500 400"};
        QTest::newRow("no size") << 0.0 << 900.0 << QList<QRectF>{} << QStringList{};
        // Comparisons with NaN are false, so a plain test for a size of zero or less would let it
        // through to the tiling.
        QTest::newRow("not a number") << std::nan("") << 900.0 << QList<QRectF>{} << QStringList{};
    }
    void unseenPieces()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(QList<QRectF>, regions);
        QFETCH(QStringList, pieces);
        vik::Seen seen;
        seen.sheet = QString::fromUtf8("В1");
        seen.width = width;
        seen.height = height;
        seen.regions = regions;
        QCOMPARE(regionTexts(vik::unseen(seen)), pieces);
    }

    // A size read from a document is clamped to the largest PDF page, so the
    // tiles stay few and the answer is immediate.
    void unseenClampsHugeSheets()
    {
        vik::Seen seen;
        seen.width = 1e9;
        seen.height = 1e9;
        // Too small to reach the first sample at 25, so the first tile still counts as not viewed.
        seen.regions = {{0, 0, 10, 10}};
        const QList<QRectF> pieces = vik::unseen(seen);
        // 14400 / 17 is about 847 pt a side, and none of the 289 tiles drops out.
        QCOMPARE(pieces.size(), 17 * 17);
        QCOMPARE(pieces.last().right(), 14400.0);
        QCOMPARE(pieces.last().bottom(), 14400.0);
        QCOMPARE(vik::maxRegionSide(), 900.0);
    }

    // The find functions take a title or an id without regard to case. On an unknown word they
    // return false and leave the output alone, so each variable starts from a value other than the
    // expected one.
    void vocabularies()
    {
        vik::Net net = vik::Net::Water;
        QVERIFY(vik::findNet(QString::fromUtf8(" Битова  канализация "), &net));
        QCOMPARE(net, vik::Net::Domestic);
        QVERIFY(vik::findNet(QStringLiteral("TLASKATEL"), &net));
        QCOMPARE(net, vik::Net::Pressure);
        // Net::Drainage carries just this word as its title, but alone it does not select a net.
        // The variable must keep the value from the search before.
        QVERIFY(!vik::findNet(QString::fromUtf8("канализация"), &net));
        QCOMPARE(net, vik::Net::Pressure);
        // A number outside the enum, as damaged data might hold, gets the entry of the water
        // supply net and no read past the table.
        QCOMPARE(vik::netInfo(vik::Net(9)).id, QStringLiteral("vodoprovod"));
        QCOMPARE(vik::netInfo(vik::Net::Drainage).title, QString::fromUtf8("Канализация"));

        vik::Shoring s = vik::Shoring::Open;
        // Empty text is a valid answer and means no shoring, so it returns true and overwrites
        // Open.
        QVERIFY(vik::findShoring(QString(), &s));
        QCOMPARE(s, vik::Shoring::None);
        QVERIFY(vik::findShoring(QString::fromUtf8("Плътно"), &s));
        QCOMPARE(s, vik::Shoring::Tight);
        QVERIFY(!vik::findShoring(QString::fromUtf8("частично"), &s));
        // An unknown value is named like None here, while scopeKindName below gives an empty text
        // for one.
        QCOMPARE(vik::shoringName(vik::Shoring(7)), QString::fromUtf8("няма"));

        vik::PageKind kind = vik::PageKind::None;
        QVERIFY(vik::findPageKind(QString::fromUtf8("Профил"), &kind));
        QCOMPARE(kind, vik::PageKind::Profile);
        QVERIFY(vik::findPageKind(QStringLiteral("detail"), &kind));
        QCOMPARE(vik::pageKindName(kind), QString::fromUtf8("детайл"));
        QCOMPARE(vik::pageKindName(vik::PageKind::None), QString());

        vik::ScopeKind scope = vik::ScopeKind::Set;
        QVERIFY(vik::findScopeKind(QString::fromUtf8("липсва"), &scope));
        QCOMPARE(vik::scopeKindName(scope), QString::fromUtf8("Липсва"));
        QCOMPARE(vik::scopeKindName(vik::ScopeKind(8)), QString());

        // Returns a pointer that is null for an unknown group, so it is tested before the field is
        // read.
        QVERIFY(vik::findGroup(QString::fromUtf8("шахти")));
        QCOMPARE(vik::findGroup(QString::fromUtf8("шахти"))->id, QStringLiteral("shahti"));
        QCOMPARE(vik::findGroup(QStringLiteral("Drugi"))->title, QString::fromUtf8("Други"));
        QVERIFY(!vik::findGroup(QString::fromUtf8("помпи")));
    }

    void bookLookups()
    {
        vik::Book book;
        // The last sheet has no id, to prove below that an empty text does not find it.
        book.sheets = {sheetWithId(QString::fromUtf8("В1")), sheetWithId(QString::fromUtf8("В3")), sheetWithId({})};
        QVERIFY(book.sheet(QString::fromUtf8(" в1 ")));
        // Outer blanks and case are ignored, but a blank inside the id makes it a different one.
        QVERIFY(!book.sheet(QString::fromUtf8("В 1")));
        QVERIFY(!book.sheet(QString()));
        QCOMPARE(book.mpp(QString::fromUtf8("в3")), 0.01);
        QCOMPARE(book.mpp(QString::fromUtf8("В2")), 0.0);
        // Takes the first free number, so the gap between В1 and В3 is filled.
        QCOMPARE(book.nextSheetId(), QString::fromUtf8("В2"));
        book.sheets[1].id = QString::fromUtf8("в2");
        // The renamed sheet uses up number 2 although its letter is lower case, and 3 has become
        // free.
        QCOMPARE(book.nextSheetId(), QString::fromUtf8("В3"));

        vik::Trench unnamed;
        book.trenches = {unnamed};
        // Unlike a sheet, a trench without an id is found by an empty text.
        QVERIFY(book.trench(QString()));

        QCOMPARE(book.nextItemNo(), 1);
        vik::Item a, b;
        a.no = 4;
        a.name = QString::fromUtf8("Тройник Ø 90 / 90");
        b.no = 9;
        b.net = vik::Net::Domestic;
        b.name = a.name;
        book.items = {a, b};
        // The highest number plus one, 9 + 1; the gaps below 4 and 9 are not reused. Stubs are
        // numbered apart from items, so theirs still starts at 1.
        QCOMPARE(book.nextItemNo(), 10);
        QCOMPARE(book.nextStubNo(), 1);
        // Two items share this name, and the net picks between them. The text is matched by key,
        // not letter by letter.
        QCOMPARE(book.itemNamed(vik::Net::Domestic, QString::fromUtf8("тройник ф90/90"))->no, 9);
        QVERIFY(!book.itemNamed(vik::Net::Storm, a.name));

        vik::PageEntry page;
        // Kept with blanks and capitals in the record, so the lookup has to level out both sides.
        page.file = QStringLiteral(" Plan.PDF ");
        page.page = 3;
        book.pages = {page};
        QVERIFY(book.pageOf(QStringLiteral("plan.pdf"), 3));
        QVERIFY(!book.pageOf(QStringLiteral("plan.pdf"), 4));

        vik::Route route;
        route.name = QString::fromUtf8("Клон 1");
        book.routes = {route};
        QVERIFY(book.route(QString::fromUtf8("клон  1")));
        // Looks among the routes and, as the check after the stub is added shows, among the stubs
        // too, with blanks ignored. A blank name belongs to neither.
        QVERIFY(book.hasBranch(QString::fromUtf8("клон1")));
        QVERIFY(!book.hasBranch(QStringLiteral(" ")));
        vik::Stub stub;
        stub.name = QString::fromUtf8("ДШ 5 → РШд 8");
        book.stubs = {stub};
        QVERIFY(book.hasBranch(QString::fromUtf8("дш5→ршд8")));

        vik::Seen seen;
        seen.sheet = QString::fromUtf8("В1");
        book.seen = {seen};
        QVERIFY(book.seenOf(QString::fromUtf8("в1")));
    }

    void routeParts()
    {
        vik::Part part;
        part.sheet = QString::fromUtf8("В2");
        part.fromKm = 120;
        part.toKm = 250;
        // Both ends of a part have a tolerance of 1 cm: 119.99 and 250.01 are inside, 119.98 is
        // not.
        QVERIFY(vik::Route::covers(part, 119.99));
        QVERIFY(vik::Route::covers(part, 250.01));
        QVERIFY(!vik::Route::covers(part, 119.98));

        vik::Route route;
        vik::Part late = part, whole, early = part;
        late.sheet = QString::fromUtf8("В3");
        late.fromKm = 300;
        late.toKm = 400;
        whole.sheet = QString::fromUtf8("В1");
        whole.whole = true;
        early.fromKm = 100;
        // Out of order on purpose: tidy must put the whole part first and the others by their
        // starting station.
        route.parts = {late, whole, early};
        vik::Point start, mid;
        start.station = 0;
        mid.station = 200;
        mid.setPlace(QString::fromUtf8(" в2 "), {1, 1});
        // Names the same sheet as the line before, so it moves the existing place to (5, 5) and
        // keeps the first spelling. Two places remain, not three.
        mid.setPlace(QString::fromUtf8("В2"), {5, 5});
        mid.setPlace(QString::fromUtf8("В3"), {2, 2});
        QCOMPARE(mid.places.size(), 2);
        QCOMPARE(mid.places.first().sheet, QString::fromUtf8("в2"));
        QCOMPARE(mid.placeOn(QString::fromUtf8("В2"))->pos, QPointF(5, 5));
        route.points = {start, mid};
        // Drops places on sheets whose part does not reach the point. Station 200 is within
        // 100–250 on В2 but outside 300–400 on В3, so one of the two stays.
        route.tidy();
        QCOMPARE(route.sheetsText(), QString::fromUtf8("В1; В2 (км 100–250); В3 (км 300–400)"));
        QCOMPARE(route.points.at(1).places.size(), 1);
        QVERIFY(route.points.at(1).placeOn(QString::fromUtf8("В2")));
        // The whole part covers both points.
        QCOMPARE(route.partOf(0)->sheet, QString::fromUtf8("В1"));
        // Station 200 lies both in the whole part and in 100–250 on В2. With two candidates partOf
        // gives null and does not pick one.
        QVERIFY(!route.partOf(1));
        // An index outside the points gives null too, so callers may pass the result of a failed
        // search.
        QVERIFY(!route.partOf(-1));

        vik::Route bare = route;
        bare.parts.clear();
        // Without parts no sheet covers the point, so tidy removes its remaining place.
        bare.tidy();
        QVERIFY(bare.points.at(1).places.isEmpty());
    }

    // place() returns the entry for a sheet and stage and adds it only when there is none.
    void itemPlaces()
    {
        vik::Item item;
        item.qtyOf = {{QString::fromUtf8("  РШ   "), 2}, {QString::fromUtf8("Тройник"), 0.5}};
        item.place(QString::fromUtf8(" в1 "), QString::fromUtf8("Етап 1")).points << QPointF(1, 1) << QPointF(2, 2)
                                                                                   << QPointF(3, 3);
        // Case and blanks aside, this is the same sheet and stage as before, so the point joins
        // the first three: 4 there and 1 on В2 make the 5 spots in two places.
        item.place(QString::fromUtf8("В1"), QString::fromUtf8("етап  1")).points << QPointF(4, 4);
        item.place(QString::fromUtf8("В2"), QString()).points << QPointF(5, 5);
        QCOMPARE(item.places.size(), 2);
        QCOMPARE(item.places.first().sheet, QString::fromUtf8("в1"));
        QCOMPARE(item.spotCount(), 5);
        // The blanks around the first name are gone, and quantities are written without trailing
        // zeros.
        QCOMPARE(item.ofText(), QString::fromUtf8("2 × РШ + 0,5 × Тройник"));
    }
};

ZMO_TEST(TestVikBook)
#include "tst_vikbook.moc"
