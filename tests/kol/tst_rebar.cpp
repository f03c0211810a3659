// The rebar call-out notation, the bar shape catalogue with its shapes text,
// and the bar sketches.
#include "domains/kol/rebar.h"
#include "domains/kol/shapes.h"
#include "domains/kol/sketch.h"
#include "support/testmain.h"

#include <QtTest>

namespace {

// Diameter is in millimetres and length in centimetres: 245 stands for 2,45 m in the quantities
// below.
kol::RebarItem item(int multiplier, int count, const QString &mark, double diameter, double length)
{
    kol::RebarItem r;
    r.multiplier = multiplier;
    r.count = count;
    r.mark = mark;
    r.diameter = diameter;
    r.length = length;
    return r;
}

// The kind comes in as an int because the test tables keep it in int columns. The position is left
// at its default; a test that needs one sets it afterwards.
kol::RebarShape shapeOf(int kind, double a, double b, double c)
{
    kol::RebarShape s;
    s.kind = kol::ShapeKind(kind);
    s.a = a;
    s.b = b;
    s.c = c;
    return s;
}

// QFETCH needs the exact type of the column, so the kinds are turned into ints here once and
// shapeOf turns them back.
constexpr int kStraight = int(kol::ShapeKind::Straight);
constexpr int kHook = int(kol::ShapeKind::Hook);
constexpr int kBracket = int(kol::ShapeKind::Bracket);
constexpr int kStirrup = int(kol::ShapeKind::Stirrup);
constexpr int kBentUp = int(kol::ShapeKind::BentUp);
constexpr int kTrough = int(kol::ShapeKind::Trough);
constexpr int kLyingU = int(kol::ShapeKind::LyingU);
constexpr int kSpacer = int(kol::ShapeKind::SSpacer);

} // namespace

// Qt Test calls each slot ending in _data first and then runs the slot of the same name once per
// row. The values of a row must follow the addColumn order and types exactly: a double column
// takes 14.0, not 14.
class TestRebarNotation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // `items` is the list after the call in the notation; a failed call
    // leaves the list it was given ("9N8x100").
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("items");
        QTest::newRow("all parts") << "12x3N16.5x410" << true << "12x3N16.5x410";
        QTest::newRow("count only") << "2N14x245" << true << "2N14x245";
        // A missing count is read as 1 and is written out from then on, unlike a multiplier of 1,
        // which stays unwritten.
        QTest::newRow("no count") << "N12x300" << true << "1N12x300";
        // Blanks go, the Cyrillic х becomes a Latin x and the comma a dot, but the mark keeps the
        // sign it was typed with.
        QTest::newRow("blanks, Cyrillic х, comma") << "2 x 4 ф 12,5 х 300" << true
                                                   << "2x4ф12.5x300";
        QTest::newRow("small n, capital X") << "4n14X245" << true << "4n14x245";
        QTest::newRow("Ø and *") << "4 Ø 14 * 245" << true << "4Ø14x245";
        // 100000 is still accepted for the multiplier and for the count; the rows with 200000
        // further down are refused, each testing one of the two.
        QTest::newRow("largest counts") << "100000x100000N12x300" << true
                                        << "100000x100000N12x300";
        // Both the semicolon and the plus separate items; the written form uses the semicolon.
        QTest::newRow("three items in order") << "4N14x245; 2ф8x120 + 3N10x90" << true
                                              << "4N14x245; 2ф8x120; 3N10x90";
        QTest::newRow("trailing separator") << "4N14x245;" << true << "4N14x245";
        QTest::newRow("line break") << "4N14x245\r\n2N10x90" << true << "4N14x245; 2N10x90";
        // The one failure here that changes the list: separators with nothing between them return
        // false yet leave it empty, whereas a blank text leaves the old items in place.
        QTest::newRow("separators only empty the list") << ";;" << false << "";
        QTest::newRow("no length") << "4N14" << false << "9N8x100";
        QTest::newRow("count 0") << "0N14x245" << false << "9N8x100";
        QTest::newRow("diameter 0") << "4N0x245" << false << "9N8x100";
        QTest::newRow("mark outside the set") << "4Д14x245" << false << "9N8x100";
        QTest::newRow("third factor") << "4N14x245x2" << false << "9N8x100";
        QTest::newRow("multiplier too large") << "200000x3N12x300" << false << "9N8x100";
        QTest::newRow("count too large") << "3x200000N12x300" << false << "9N8x100";
        // The number does not fit an int, so it has to be refused rather than wrapped into some
        // smaller count.
        QTest::newRow("beyond 32 bits") << "99999999999N12x300" << false << "9N8x100";
        // The first item is good, but the list must not be left half filled: it is replaced as a
        // whole or not at all.
        QTest::newRow("one bad item fails all") << "4N14x245; abc" << false << "9N8x100";
        QTest::newRow("blank") << "  " << false << "9N8x100";
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, items);
        // The list starts with a recognisable item, so a row shows whether the call replaced the
        // content, added to it or left it alone.
        QList<kol::RebarItem> list{item(1, 9, "N", 8, 100)};
        QCOMPARE(kol::parseRebar(text, &list), ok);
        QCOMPARE(kol::formatRebar(list), items);
        // Without a list to fill, the call serves as a plain check and must give the same verdict.
        QCOMPARE(kol::parseRebar(text, nullptr), ok);
    }

    void format_data()
    {
        QTest::addColumn<int>("multiplier");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<double>("diameter");
        QTest::addColumn<double>("length");
        QTest::addColumn<QString>("text");
        // 10.04 becomes 10 and 99.96 becomes 100: after rounding to one decimal a zero decimal is
        // dropped.
        QTest::newRow("rounded to tenths") << 3 << 2 << "ф" << 10.04 << 99.96 << "3x2ф10x100";
        QTest::newRow("multiplier 1 unwritten") << 1 << 4 << "N" << 14.0 << 245.0 << "4N14x245";
        // 120.25 is exact in binary, so this is a true tie and not a value that happens to lie a
        // little above or below the half.
        QTest::newRow("half rounds up") << 1 << 1 << "N" << 8.0 << 120.25 << "1N8x120.3";
        // An empty mark is written as N, so the result can be read by parseRebar again.
        QTest::newRow("no mark") << 2 << 4 << "" << 12.0 << 300.0 << "2x4N12x300";
    }
    void format()
    {
        QFETCH(int, multiplier);
        QFETCH(int, count);
        QFETCH(QString, mark);
        QFETCH(double, diameter);
        QFETCH(double, length);
        QTEST(kol::formatRebar({item(multiplier, count, mark, diameter, length)}), "text");
    }

    void withElements_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("elements");
        QTest::addColumn<QString>("result");
        // The elements go into the multiplier and not the count: 3 × 4 = 12 while the 2 bars stay.
        QTest::newRow("four") << "3x2ф10x100" << 4 << "12x2ф10x100";
        QTest::newRow("one") << "3x2ф10x100" << 1 << "3x2ф10x100";
        // Zero elements act like one. Multiplying by 0 would give a multiplier that the notation
        // could not express.
        QTest::newRow("none") << "3x2ф10x100" << 0 << "3x2ф10x100";
        QTest::newRow("no multiplier") << "4N14x245" << 3 << "3x4N14x245";
        // 100000 × 100000 is 10000000000, beyond an int, so the multiplier stops at 2147483647
        // instead of overflowing.
        QTest::newRow("beyond 32 bits stops") << "100000x1N12x300" << 100000 << "2147483647x1N12x300";
    }
    void withElements()
    {
        QFETCH(QString, text);
        QFETCH(int, elements);
        QList<kol::RebarItem> list;
        QVERIFY(kol::parseRebar(text, &list));
        QTEST(kol::formatRebar(kol::withElements(list, elements)), "result");
    }

    // A note's record in Zamrik's form, with its elements folded in.
    void zm7Text_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("elements");
        QTest::addColumn<QString>("zm7");
        QTest::addColumn<int>("items");
        QTest::newRow("mark kept") << "4ф12x300" << 2 << "2x4ф12x300" << 1;
        QTest::newRow("canonical form") << "2 x 4 N 14,0 x 245; 3N10x90" << 1
                                        << "2x4N14x245; 3N10x90" << 2;
        // A text that does not parse is passed on word for word, its element count is not folded
        // in, and it yields no items.
        QTest::newRow("not in the notation") << "N5 ф12/15" << 3 << "N5 ф12/15" << 0;
        // The product of 10000000000 is far above what parseRebar accepts, so the text stays as
        // written and the note counts no items. withElements by itself would stop at the int limit
        // instead.
        QTest::newRow("too many elements counts nothing") << "100000x1N12x300" << 100000
                                                          << "100000x1N12x300" << 0;
    }
    void zm7Text()
    {
        kol::Rebar note;
        QFETCH(QString, text);
        QFETCH(int, elements);
        note.text = text;
        note.elements = elements;
        QTEST(note.zm7Text(), "zm7");
        // The size is cast because QTEST compares it with an int column and the types must match.
        QTEST(int(note.items().size()), "items");
    }

    void kgPerMeter_data()
    {
        QTest::addColumn<double>("diameter");
        QTest::addColumn<double>("kg");
        // The figures agree with the cross-section times 7850 kg/m³, rounded to three decimals:
        // for 12 mm that is 0.8878, given as 0.888. QCOMPARE on doubles allows about one part in
        // 10^12, so the unrounded value would fail.
        QTest::newRow("6") << 6.0 << 0.222;
        QTest::newRow("8") << 8.0 << 0.395;
        QTest::newRow("10") << 10.0 << 0.617;
        QTest::newRow("12") << 12.0 << 0.888;
        QTest::newRow("14") << 14.0 << 1.208;
        QTest::newRow("16") << 16.0 << 1.578;
        QTest::newRow("20") << 20.0 << 2.466;
        QTest::newRow("25") << 25.0 << 3.853;
    }
    void kgPerMeter()
    {
        QFETCH(double, diameter);
        QTEST(kol::rebarKgPerMeter(diameter), "kg");
        // The item has to give the same weight per metre as the free function, or the totals would
        // drift from the table.
        QTEST(item(1, 1, "N", diameter, 100).kgPerMeter(), "kg");
    }

    // Bars, metres and kilograms; the largest counts need 64 bits.
    void quantities_data()
    {
        QTest::addColumn<int>("multiplier");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("diameter");
        QTest::addColumn<double>("length");
        QTest::addColumn<qint64>("bars");
        QTest::addColumn<double>("metres");
        QTest::addColumn<double>("kg");
        // 2 × 4 = 8 bars of 2.45 m make 19.6 m, and 19.6 × 1.208 = 23.6768 kg. The weight itself
        // is not rounded.
        QTest::newRow("2 × 4 N14 × 245") << 2 << 4 << 14.0 << 245.0 << qint64(8) << 19.6 << 23.6768;
        QTest::newRow("multiplier 1") << 1 << 3 << 10.0 << 100.0 << qint64(3) << 3.0 << 1.851;
        // 10000000000 bars of 12 m are 1.2e11 m, and times 0.888 that is 1.0656e11 kg. The product
        // of the two counts has to be formed in 64 bits; two ints would overflow first.
        QTest::newRow("largest counts") << 100000 << 100000 << 12.0 << 1200.0
                                        << qint64(10000000000) << 1.2e11 << 1.0656e11;
    }
    void quantities()
    {
        QFETCH(int, multiplier);
        QFETCH(int, count);
        QFETCH(double, diameter);
        QFETCH(double, length);
        const kol::RebarItem r = item(multiplier, count, "N", diameter, length);
        QTEST(r.bars(), "bars");
        QTEST(r.totalLength(), "metres");
        QTEST(r.weight(), "kg");
    }

    void number_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        // The decimals argument is an upper limit: trailing zeros are cut, and the comma with
        // them. These texts use a decimal comma, while formatRebar writes a dot.
        QTest::newRow("whole") << 30.0 << 1 << "30";
        QTest::newRow("one decimal") << 12.5 << 1 << "12,5";
        QTest::newRow("three") << 0.395 << 3 << "0,395";
        QTest::newRow("zeros cut") << 2.5 << 2 << "2,5";
        QTest::newRow("no decimals") << 7.0 << 0 << "7";
        QTest::newRow("no grouping") << 12345.0 << 1 << "12345";
    }
    void number()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QTEST(kol::rebarNumber(value, decimals), "text");
    }
};

// The tests go from a name to a kind, from shapes text to positioned shapes and back, and from
// dimensions to length and validity. Reading and validity are separate steps: a shape can be read
// and still not be valid.
class TestBarShapes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void find_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind"); // -1: not found
        QTest::newRow("tool key with blanks") << "  stirrup  " << kStirrup;
        QTest::newRow("upper case") << "STIRRUP" << kStirrup;
        // Names are compared whole, so a known key with one more letter is not found; case and
        // outer blanks make no difference.
        QTest::newRow("plural") << "Stirrups" << -1;
        QTest::newRow("Zamrik key") << "BentUp" << kBentUp;
        QTest::newRow("name with overline") << QString::fromUtf8("Отклонен (_/‾\\_)") << kBentUp;
        QTest::newRow("Cyrillic capitals") << "ОТКЛОНЕН" << kBentUp;
        QTest::newRow("⊐") << "⊐" << kLyingU;
        QTest::newRow("дистанционер") << "дистанционер" << kSpacer;
        QTest::newRow("скоба") << "скоба" << kBracket;
        QTest::newRow("U") << "U" << kBracket;
        QTest::newRow("short П") << "П" << kBracket;
        QTest::newRow("empty") << "" << -1;
    }
    void find()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        // 99 is no kind of the catalogue, so it shows that a failed search leaves the output
        // untouched; a real kind here could hide a stray write.
        kol::ShapeKind found = kol::ShapeKind(99);
        QCOMPARE(kol::findShape(text, &found), kind >= 0);
        QCOMPARE(int(found), kind >= 0 ? kind : 99);
        QCOMPARE(kol::findShape(text, nullptr), kind >= 0);
    }

    // Every kind is found by each of its names; values outside the table
    // fall back as the keys and lists say.
    void catalogue()
    {
        const QList<kol::ShapeKind> kinds = kol::allShapes();
        QCOMPARE(kinds.size(), 14);
        for (int i = 0; i < kinds.size(); ++i) {
            const kol::ShapeKind k = kinds.at(i);
            // The list follows the enum values without gaps, from 0 to 13, so a kind inserted in
            // the middle of the enum has to go to the same place in the list.
            QCOMPARE(int(k), i);
            // Since each name must lead back to its own kind, no two kinds can share one: the
            // search would return the same kind for both and one of them would fail.
            for (const QString &name : {kol::shapeToolKey(k), kol::shapeKey(k), kol::shapeName(k),
                                        kol::shapeShort(k)}) {
                kol::ShapeKind found = kol::ShapeKind::Straight;
                QVERIFY2(kol::findShape(name, &found) && found == k, qPrintable(name));
            }
            QVERIFY(!kol::shapeHelp(k).isEmpty());
            QCOMPARE(kol::hasDevelopedLength(k), k != kol::ShapeKind::SSpacer);
        }
        // 20 lies past the last kind, 13. The keys fall back to those of the straight bar, but the
        // name is empty and all three dimensions are listed, so the fallback is not the same
        // everywhere.
        const kol::ShapeKind outside = kol::ShapeKind(20);
        QCOMPARE(kol::shapeToolKey(outside), QString("straight"));
        QCOMPARE(kol::shapeKey(outside), QString("Straight"));
        QVERIFY(kol::shapeName(outside).isEmpty());
        QCOMPARE(kol::shapeParams(outside), QStringList({"a", "b", "c"}));
        QCOMPARE(kol::shapeSegments(outside).size(), 1);
        QCOMPARE(kol::shapeParams(kol::ShapeKind::Straight), QStringList({"a"}));
        // Six segments are two hooks and four sides, which fits the developed length of 2a + 2b +
        // 2c tested below.
        QCOMPARE(kol::shapeSegments(kol::ShapeKind::Stirrup).size(), 6);
    }

    // `shapes` is the list after the call as shapes text; a failed call
    // leaves the list it was given ("9: прав a=1").
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("shapes");
        QTest::addColumn<QString>("error");
        const QString bad = QStringLiteral("формата „%1“ не се чете („1: П a=30 b=139 c=30“)");
        QTest::newRow("bracket") << "1: П a=30 b=139 c=30" << true << "1: П a=30 b=139 c=30" << "";
        QTest::newRow("text order kept") << "2: прав a=245; 1: П a=30 b=139 c=30" << true
                                         << "2: прав a=245; 1: П a=30 b=139 c=30" << "";
        // The kind is the first word after the position; what follows counts where it is a letter
        // with a value, so the bracketed part is passed over. Writing it back uses the short name.
        QTest::newRow("synonym, rest ignored") << "1: Скоба (П) a=30 b=139 c=30" << true
                                               << "1: П a=30 b=139 c=30" << "";
        QTest::newRow("decimal comma") << "1: Г a=12,5 b=100" << true << "1: Г a=12,5 b=100" << "";
        // The capital letter is not recognised, so a stays 0. The call still succeeds, because
        // whether the dimensions make sense is left to isValid.
        QTest::newRow("upper-case letter ignored") << "1: Г A=12 b=100" << true
                                                   << "1: Г a=0 b=100" << "";
        QTest::newRow("last value kept") << "1: Г a=10 a=20 b=5" << true << "1: Г a=20 b=5" << "";
        // An empty text is a valid list of no shapes: it succeeds and clears the old content,
        // unlike a blank text in parseRebar.
        QTest::newRow("empty") << "" << true << "" << "";
        QTest::newRow("unknown kind") << "1: X a=10" << false << "9: прав a=1"
                                      << bad.arg("1: X a=10");
        QTest::newRow("no position") << "П a=30" << false << "9: прав a=1" << bad.arg("П a=30");
        // The first word alone is looked up, and here it is not a kind by itself, so the part is
        // refused.
        QTest::newRow("name with a blank") << "1: Лежащо П a=20" << false << "9: прав a=1"
                                           << bad.arg("1: Лежащо П a=20");
        // An empty part between semicolons fails the whole text, and the message quotes it as an
        // empty string. The good parts around it are not kept.
        QTest::newRow("blank part") << "1: прав a=100;  ; 2: прав a=50" << false << "9: прав a=1"
                                    << bad.arg("");
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        kol::RebarShape old = shapeOf(kStraight, 1, 0, 0);
        // Positions are stored from 0 and written from 1, so 8 appears as "9:" in the expected
        // text.
        old.position = 8;
        QList<kol::RebarShape> list{old};
        QString error;
        QCOMPARE(kol::parseShapes(text, &list, &error), ok);
        QTEST(kol::formatShapes(list), "shapes");
        QTEST(error, "error");
        // After a failure the list still holds the starting shape, so reading it back would say
        // nothing about this row.
        if (!ok)
            return;
        // The written text reads back to the same shapes.
        QList<kol::RebarShape> back;
        QVERIFY(kol::parseShapes(kol::formatShapes(list), &back));
        QCOMPARE(back.size(), list.size());
        for (int i = 0; i < list.size(); ++i) {
            QCOMPARE(back.at(i).position, list.at(i).position);
            QCOMPARE(back.at(i).kind, list.at(i).kind);
            QCOMPARE(back.at(i).a, list.at(i).a);
            QCOMPARE(back.at(i).b, list.at(i).b);
            QCOMPARE(back.at(i).c, list.at(i).c);
        }
    }

    void length_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<double>("c");
        QTest::addColumn<double>("length");
        QTest::addColumn<bool>("valid");
        // 2 × (30 + 50 + 10) = 180: both sides and the hook count twice.
        QTest::newRow("stirrup") << kStirrup << 30.0 << 50.0 << 10.0 << 180.0 << true;
        // The length is worked out even for a shape that is not valid, here 2 × (30 + 50) = 160,
        // so a caller has to ask isValid separately.
        QTest::newRow("stirrup without hooks") << kStirrup << 30.0 << 50.0 << 0.0 << 160.0 << false;
        // 2 × 100 + 2 × 40 + 200 = 480: the ends and the slopes count twice, the middle part once.
        QTest::newRow("bent up") << kBentUp << 100.0 << 40.0 << 200.0 << 480.0 << true;
        // This kind has no developed length, so 0 is its regular result and does not make it
        // invalid.
        QTest::newRow("S-spacer") << kSpacer << 10.0 << 20.0 << 0.0 << 0.0 << true;
        // The negative a adds nothing instead of shortening the bar: 0 + 100 = 100.
        QTest::newRow("negative counts 0") << kHook << -5.0 << 100.0 << 0.0 << 100.0 << false;
        QTest::newRow("hook ignores c") << kHook << 20.0 << 100.0 << 0.0 << 120.0 << true;
    }
    void length()
    {
        QFETCH(int, kind);
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(double, c);
        const kol::RebarShape s = shapeOf(kind, a, b, c);
        QTEST(s.length(), "length");
        QTEST(s.isValid(), "valid");
    }

    void dims_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<double>("c");
        QTest::addColumn<QString>("dims");
        // b and c are set on purpose: just the dimensions that belong to the kind are written,
        // whatever the other fields hold.
        QTest::newRow("straight") << kStraight << 245.0 << 7.0 << 9.0 << "a=245";
        QTest::newRow("trough") << kTrough << 120.0 << 40.0 << 15.5 << "a=120 b=40 c=15,5";
        QTest::newRow("tenths") << kHook << 12.54 << 100.0 << 0.0 << "a=12,5 b=100";
    }
    void dims()
    {
        QFETCH(int, kind);
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(double, c);
        QTEST(kol::shapeDims(shapeOf(kind, a, b, c)), "dims");
    }
};

// The expected points and labels depend on the frame size and on the fixed third argument of 10,
// so a change to the margins or the label distance shifts nearly all the numbers in the table.
class TestBarSketches : public QObject
{
    Q_OBJECT

    static QString pointText(const QPointF &p)
    {
        // Fixed to one decimal, so that positions are compared to a tenth and tiny floating-point
        // differences do not matter.
        return QString::number(p.x(), 'f', 1) + QLatin1Char(',') + QString::number(p.y(), 'f', 1);
    }

private Q_SLOTS:
    // `line` (compared when given) and `labels` at one decimal.
    void sketch_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<double>("c");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("labels");
        QTest::newRow("straight 100") << kStraight << 100.0 << 0.0 << 0.0 << QSizeF(200, 60) << 2
                                      << "26.0,30.0 174.0,30.0" << "100@100.0,16.3";
        // A straight bar fills the width whatever its length: 26 is left free at each end, as in
        // the row above, and the label stands 13.7 above the line.
        QTest::newRow("straight 245 in a cell") << kStraight << 245.0 << 0.0 << 0.0 << QSizeF(150, 52)
                                                << 2 << "26.0,26.0 124.0,26.0" << "245@75.0,12.3";
        // The 5 cm leg is drawn 15 % of the back; labels move away from the centre.
        QTest::newRow("hook with a short leg")
            << kHook << 5.0 << 100.0 << 0.0 << QSizeF(150, 52) << 3
            << "28.3,33.0 28.3,19.0 121.7,19.0" << "5@17.3,26.0; 100@75.0,5.3";
        // The legs of 30 get the height of 14, a scale of 0.467, so the back is 64.9 wide. The
        // side labels stand 11 outside their legs: 42.6 - 11 = 31.6 and 107.4 + 11 = 118.4.
        QTest::newRow("bracket labels outside")
            << kBracket << 30.0 << 139.0 << 30.0 << QSizeF(150, 52) << 4
            << "42.6,33.0 42.6,19.0 107.4,19.0 107.4,33.0"
            << "30@31.6,26.0; 139@75.0,5.3; 30@118.4,26.0";
        // Seven points bound six segments, yet there are three labels: each dimension is written
        // once although it is drawn twice.
        QTest::newRow("stirrup hook left of its corner")
            << kStirrup << 30.0 << 50.0 << 10.0 << QSizeF(150, 52) << 7 << ""
            << "10@60.0,19.0; 30@75.0,8.0; 50@90.2,26.0";
        // Zero dimensions still give a full curve with labels of 0, so rebarSketch does not depend
        // on the shape being valid.
        QTest::newRow("S-spacer of zeros") << kSpacer << 0.0 << 0.0 << 0.0 << QSizeF(150, 52) << 73
                                           << "" << "0@25.1,26.0; 0@40.0,42.0";
        QTest::newRow("too narrow") << kStraight << 100.0 << 0.0 << 0.0 << QSizeF(19, 100) << 0 << ""
                                    << "";
        QTest::newRow("too low") << kStraight << 100.0 << 0.0 << 0.0 << QSizeF(100, 19) << 0 << ""
                                 << "";
        // The frame passes the size limits of the two rows above, but with 19 kept free above and
        // below, as in the earlier hook row, 38 would be needed and 30 are there. Both line and
        // labels stay empty.
        QTest::newRow("no room for the margins") << kHook << 5.0 << 100.0 << 0.0 << QSizeF(30, 30)
                                                 << 0 << "" << "";
    }
    void sketch()
    {
        QFETCH(int, kind);
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(double, c);
        QFETCH(QSizeF, size);
        QFETCH(QString, line);
        const kol::RebarSketch s = kol::rebarSketch(shapeOf(kind, a, b, c), size, 10);
        QTEST(int(s.line.size()), "points");
        QStringList points, labels;
        for (const QPointF &p : s.line)
            points << pointText(p);
        for (const kol::SketchLabel &l : s.labels)
            labels << l.text + QLatin1Char('@') + pointText(l.pos);
        // Rows with an empty line column check the number of points and the labels alone; the 73
        // points of a curve are not spelled out.
        if (!line.isEmpty())
            QCOMPARE(points.join(QLatin1Char(' ')), line);
        QTEST(labels.join(QStringLiteral("; ")), "labels");
    }

    void hasSketch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shapes");
        QTest::addColumn<bool>("sketch");
        const QString three = QStringLiteral("4N14x245; 2ф8x120; 3N10x90");
        // Each item of the record needs its own shape; here the second one has none.
        QTest::newRow("position 2 of 3 missing") << three << "1: прав a=245; 3: прав a=90" << false;
        // Shapes are matched to items by their position number, not by their place in the text.
        QTest::newRow("all, in any order")
            << three << "3: прав a=90; 1: прав a=245; 2: Г a=20 b=100" << true;
        QTest::newRow("extra positions allowed")
            << three << "1: прав a=245; 2: прав a=120; 3: прав a=90; 7: прав a=1" << true;
        QTest::newRow("one shape not valid")
            << three << "1: прав a=245; 2: Г a=0 b=100; 3: прав a=90" << false;
        // A record that does not parse has no items to match, and that must not pass as every item
        // having its shape.
        QTest::newRow("record does not read") << "N5 ф12/15" << "1: прав a=245" << false;
        QTest::newRow("no shapes") << "4N14x245" << "" << false;
    }
    void hasSketch()
    {
        QFETCH(QString, text);
        QFETCH(QString, shapes);
        kol::Rebar note;
        note.text = text;
        // Reading does not reject the shape with a = 0, so that row gets as far as hasSketch,
        // which has to turn it down itself. The empty shapes text also reads successfully.
        QVERIFY(kol::parseShapes(shapes, &note.shapes));
        QTEST(note.hasSketch(), "sketch");
    }
};

ZMO_TEST(TestRebarNotation)
ZMO_TEST(TestBarShapes)
ZMO_TEST(TestBarSketches)

#include "tst_rebar.moc"
