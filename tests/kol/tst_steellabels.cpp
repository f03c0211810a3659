// The steel label finder over inline word lists and the marking of found
// labels against the markups of a book, on the test catalogue with IPE.
#include "domains/kol/steellabels.h"
#include "kol/steel/labelcatalog.h"
#include "support/testmain.h"

#include <QtTest>

#include <cmath>
#include <limits>

// Checks that profile labels are found among placed words and then matched against the markups of
// a book. Hand-built words go through kol::findSteelLabels, whose text, box and order are
// compared. The labels it returns are then passed with a one- or three-item book to
// kol::markSteelLabels, which fills in marked, nearest and distance in place. Finding therefore
// has to come first, and the label catalogue has to be installed before either. The metatype
// declarations let the data tables carry these types as columns.
Q_DECLARE_METATYPE(QList<kol::Word>)
Q_DECLARE_METATYPE(kol::SteelItem)

namespace steellabels {

kol::Word word(const QString &text, double x, double y, double w, double h, double angle = 0)
{
    kol::Word v;
    v.text = text;
    v.box = QRectF(x, y, w, h);
    v.angle = angle;
    return v;
}

// One word after the other on a horizontal line 8 pt high, 3 pt apart.
QList<kol::Word> line(const QStringList &texts, double y = 200)
{
    // For {"PL", "10"} this gives PL at 50…62 and 10 at 65…77, the same geometry that later rows
    // spell out by hand. The width follows the number of characters, 6 pt each, so a longer text
    // moves the words after it and the gap stays 3 pt.
    QList<kol::Word> words;
    double x = 50;
    for (const QString &t : texts) {
        const double w = 6.0 * t.size();
        words << word(t, x, y, w, 8);
        x += w + 3;
    }
    return words;
}

QStringList texts(const QList<kol::SteelLabel> &labels)
{
    // Keeps the order of finding, so comparing two of these lists checks the order and number of
    // labels as well as their texts.
    QStringList out;
    for (const kol::SteelLabel &l : labels)
        out << l.text;
    return out;
}

// The default profile and sheet fit the label HEA 200 on sheet М1 that the marking tests use. A
// row overrides them just where a mismatch or another spelling is its subject.
kol::SteelItem item(int no, kol::SteelMethod method, const QPolygonF &points,
                    const QString &profile = QStringLiteral("HEA 200"),
                    const QString &sheet = QStringLiteral("М1"))
{
    kol::SteelItem i;
    i.no = no;
    i.method = method;
    i.points = points;
    i.profile = profile;
    i.sheet = sheet;
    return i;
}

} // namespace steellabels

using namespace steellabels;

class TestSteelLabels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this before the other tests and skips them if it fails, so no test looks up a
    // profile without the catalogue.
    void initTestCase() { QVERIFY(steelfix::installLabelCatalog()); }

    void finds_data()
    {
        QTest::addColumn<QList<kol::Word>>("words");
        QTest::addColumn<QRectF>("region");
        QTest::addColumn<QStringList>("labels");
        // A default rectangle is 0 × 0 at the origin. The rows that use it still expect labels at
        // x 50, y 200, so it stands for no region at all.
        const QRectF page;
        QTest::newRow("empty") << QList<kol::Word>() << page << QStringList();
        QTest::newRow("two words of one profile")
            << QList<kol::Word>{word("IPE", 50, 200, 18, 8), word("300", 71, 200, 15, 8)} << page
            << QStringList{"IPE 300"};
        // IPE ends at 50 + 18 = 68, so the gap is 10.6 pt, against 3 pt in the row above. With
        // words 8 pt high the first gap joins and this one must not.
        QTest::newRow("too far apart along the line")
            << QList<kol::Word>{word("IPE", 50, 200, 18, 8), word("300", 78.6, 200, 15, 8)} << page
            << QStringList();
        // Levels, scales, sizes and fractions are common on drawings. Without a profile prefix
        // none of them may become a label, even where the digits would suit a plate or a flat bar.
        for (const char *text : {"+3,20", "±0,00", "1:50", "-10", "–10", "200x10", "2×300", "12,5", "1/2"})
            QTest::newRow(text) << line({QString::fromUtf8(text)}) << page << QStringList();
        QTest::newRow("sheet stamp") << line({"лист", "3/12"}) << page << QStringList();
        QTest::newRow("plate with its prefix") << line({"PL", "10"}) << page << QStringList{"PL 10"};
        QTest::newRow("flat bar of a catalogue row without its area")
            << line({"FL", "20x4"}) << page << QStringList{"FL 20x4"};
        // Together with the next two rows this holds the thickness limits: PL 10 and FL 20x4 are
        // labels, while 1 mm, 0,5 mm and 200 mm are refused although the prefix is right.
        QTest::newRow("flat bar 1 mm thick") << line({"FL", "20x1"}) << page << QStringList();
        QTest::newRow("plate 0,5 mm") << line({"PL", "0,5"}) << page << QStringList();
        QTest::newRow("plate 200 mm") << line({"PL", "200"}) << page << QStringList();
        QTest::newRow("round bar without its prefix") << line({"Ø20"}) << page << QStringList();
        // The words before and between the labels must neither join a label's text nor stop the
        // search after the first hit.
        QTest::newRow("words 2 to 5 of a line")
            << line({"ос", "HEA", "200", "и", "PL", "10"}) << page << QStringList{"HEA 200", "PL 10"};
        // Directions are compared modulo 180°, so 178° is 2° away from 0°, not 178°. The second
        // word also sits 0.2 pt lower, which must still count as the same line.
        QTest::newRow("text at 178° joins the horizontal line")
            << QList<kol::Word>{word("HEA", 50, 200, 18, 8, 178), word("200", 71, 200.2, 15, 8)} << page
            << QStringList{"HEA 200"};
        // HEA lies at y 71…89 and 200 at y 50…65, so here the label reads towards smaller y,
        // across a gap of 6 pt. Sorting by growing y would give "200 HEA" and no label.
        QTest::newRow("vertical text at 90° and 270° is one direction")
            << QList<kol::Word>{word("HEA", 200, 71, 8, 18, 90), word("200", 200, 50, 8, 15, 270)}
            << page << QStringList{"HEA 200"};
        // The region starts at x 60 and PL ends at 62, so an overlap of 2 pt is enough to take the
        // word. The HEA 200 at y 400 lies wholly outside and must be missing.
        QTest::newRow("region touching part of a word takes it")
            << QList<kol::Word>{word("PL", 50, 200, 12, 8), word("10", 65, 200, 12, 8),
                           word("HEA", 50, 400, 18, 8), word("200", 71, 400, 15, 8)}
            << QRectF(60, 205, 100, 10) << QStringList{"PL 10"};
        // Taken literally, this region would shut out words at y 200. An empty rectangle switches
        // the filter off instead.
        QTest::newRow("zero-height region filters nothing")
            << QList<kol::Word>{word("PL", 50, 200, 12, 8), word("10", 65, 200, 12, 8)}
            << QRectF(0, 0, 500, 0) << QStringList{"PL 10"};
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // Comparisons with NaN are false, which would upset sorting by position. The word "y"
        // stands at 60…65, between PL and 10, so it would also split the label if it were kept.
        QTest::newRow("words without a finite box or angle are dropped")
            << QList<kol::Word>{word("PL", 50, 200, 12, 8), word("x", nan, 200, 5, 8),
                           word("10", 65, 200, 12, 8), word("y", 60, 200, 5, 8, nan)}
            << page << QStringList{"PL 10"};
    }
    void finds()
    {
        QFETCH(QList<kol::Word>, words);
        QFETCH(QRectF, region);
        QFETCH(QStringList, labels);
        QCOMPARE(texts(kol::findSteelLabels(words, region)), labels);
    }

    void labelRecord()
    {
        const QList<kol::SteelLabel> labels = kol::findSteelLabels(
            {word("IPE", 50, 200, 18, 8), word("300", 71, 200, 15, 8)}, QRectF());
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first().profile, QStringLiteral("IPE 300"));
        // The box is the union of both word boxes: from 50 to 71 + 15 = 86, so 36 pt wide.
        QCOMPARE(labels.first().box, QRectF(50, 200, 36, 8));
        QCOMPARE(labels.first().marked, false);
        // Until the marking runs, 0 and −1 say that no markup is known. The marking leaves the
        // same pair when no markup fits.
        QCOMPARE(labels.first().nearest, 0);
        QCOMPARE(labels.first().distance, -1.0);
    }

    // Rows of words whose across positions wander by up to ±0,2 pt, with
    // boxes that are not numbers among them: the same labels on every run.
    void jitteredPage()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QList<kol::Word> words;
        int pairs = 0;
        quint32 seed = 12345;
        const auto jitter = [&seed] {
            // Relies on unsigned arithmetic wrapping at 32 bits. With the fixed seed each run gets
            // the same page.
            seed = seed * 1664525u + 1013904223u;
            // The upper 24 bits give a value from 0 up to but not including 1, shifted and scaled
            // to −0.2…0.2 pt.
            return (double(seed >> 8) / double(1u << 24) - 0.5) * 0.4;
        };
        // Seven passes add 16 words: two each, and two more when k is a multiple of 7. The loop
        // thus ends at exactly 10000 words with 4375 pairs.
        while (words.size() < 10000) {
            const int k = pairs++;
            // A pair is 36 pt wide in a 60 pt column, which leaves 24 pt to the next pair. That is
            // far over the joining gap, so neighbours stay apart and each pair must give one
            // label.
            const double x = 20 + (k % 20) * 60;
            const double y = 20 + (k / 20) * 20;
            words << word("HEA", x, y + jitter(), 18, 8) << word("200", x + 21, y + jitter(), 15, 8);
            if (k % 7 == 0)
                words << word("z", nan, y, 5, 8) << word("q", x, nan, nan, 8);
        }
        const QList<kol::SteelLabel> first = kol::findSteelLabels(words, QRectF());
        QCOMPARE(first.size(), pairs);
        const QList<kol::SteelLabel> second = kol::findSteelLabels(words, QRectF());
        QCOMPARE(texts(second), texts(first));
        for (qsizetype i = 0; i < first.size(); ++i)
            QCOMPARE(second.at(i).box, first.at(i).box);
    }

    void marks_data()
    {
        QTest::addColumn<kol::SteelItem>("markup");
        QTest::addColumn<QStringList>("sheets");
        QTest::addColumn<double>("radius");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<int>("nearest");
        QTest::addColumn<double>("distance");
        // The label's box is 50…86 × 200…208, its centre (68, 204).
        const QStringList m1{QStringLiteral("М1")};
        const QPolygonF plate({{40, 190}, {100, 190}, {100, 220}, {40, 220}});
        // The centre lies inside the outline, which counts as distance 0, and the radius is
        // inclusive, so even radius 0 marks the label.
        QTest::newRow("inside a plate at radius 0")
            << item(3, kol::SteelMethod::Plate, plate) << m1 << 0.0 << true << 3 << 0.0;
        // The line runs at y 214 from x 60 to 90. The centre's foot (68, 214) falls on it, so the
        // distance is 214 − 204 = 10, equal to the radius.
        QTest::newRow("member exactly at the radius")
            << item(4, kol::SteelMethod::Member, QPolygonF({{60, 214}, {90, 214}})) << m1 << 10.0
            << true << 4 << 10.0;
        // Out of reach, the markup is still reported as the nearest with its distance; just the
        // mark is withheld.
        QTest::newRow("member beyond the radius")
            << item(4, kol::SteelMethod::Member, QPolygonF({{60, 214}, {90, 214}})) << m1 << 9.99
            << false << 4 << 10.0;
        // The points are 30 and 20 pt from the centre, so 20 counts. "HE 200 A" must resolve to
        // the same profile as HEA 200 for the markup to be considered.
        QTest::newRow("count points, the nearest one")
            << item(5, kol::SteelMethod::Count, QPolygonF({{68, 234}, {68, 224}}),
                    QStringLiteral("HE 200 A"))
            << m1 << 50.0 << true << 5 << 20.0;
        // A markup of the right profile without points is still named as nearest, at a distance of
        // 1e12 that exceeds even this radius.
        QTest::newRow("no points counts far away")
            << item(6, kol::SteelMethod::Member, QPolygonF()) << m1 << 1e6 << false << 6 << 1e12;
        // Sheet names are matched without regard to case or surrounding blanks.
        QTest::newRow("sheet written in lower case")
            << item(7, kol::SteelMethod::Member, QPolygonF({{68, 214}}), QStringLiteral("HEA 200"),
                    QStringLiteral("м1"))
            << QStringList{QStringLiteral(" М1 ")} << 15.0 << true << 7 << 10.0;
        // The plate surrounds the label, yet a markup that does not fit is not even reported as
        // nearest, hence 0 and −1.
        QTest::newRow("another profile")
            << item(8, kol::SteelMethod::Plate, plate, QStringLiteral("PL 10")) << m1 << 100.0
            << false << 0 << -1.0;
        QTest::newRow("a label that does not resolve")
            << item(9, kol::SteelMethod::Plate, plate, QStringLiteral("Пръчка X")) << m1 << 100.0
            << false << 0 << -1.0;
        QTest::newRow("another sheet")
            << item(10, kol::SteelMethod::Plate, plate, QStringLiteral("HEA 200"), QStringLiteral("М2"))
            << m1 << 100.0 << false << 0 << -1.0;
        // An empty sheet list matches no sheet; it does not mean all of them.
        QTest::newRow("no sheets given")
            << item(3, kol::SteelMethod::Plate, plate) << QStringList() << 100.0 << false << 0 << -1.0;
    }
    void marks()
    {
        QFETCH(kol::SteelItem, markup);
        QFETCH(QStringList, sheets);
        QFETCH(double, radius);
        QFETCH(bool, marked);
        QFETCH(int, nearest);
        QFETCH(double, distance);
        QList<kol::SteelLabel> labels = kol::findSteelLabels(
            {word("HEA", 50, 200, 18, 8), word("200", 71, 200, 15, 8)}, QRectF());
        QCOMPARE(labels.size(), 1);
        labels[0].marked = true; // reset by the marking
        kol::SteelBook book;
        book.items << markup;
        kol::markSteelLabels(&labels, book, QList<QString>(sheets.begin(), sheets.end()), radius);
        QCOMPARE(labels.first().marked, marked);
        QCOMPARE(labels.first().nearest, nearest);
        QCOMPARE(labels.first().distance, distance);
    }

    // An earlier markup at the same distance stays the nearest.
    void nearestTie()
    {
        QList<kol::SteelLabel> labels = kol::findSteelLabels(
            {word("HEA", 50, 200, 18, 8), word("200", 71, 200, 15, 8)}, QRectF());
        kol::SteelBook book;
        // The first two points lie 10 pt below and above the centre (68, 204), the third 96 pt
        // away. Book order decides the tie, so № 2 wins over the lower № 1.
        book.items << item(2, kol::SteelMethod::Count, QPolygonF({{68, 214}}))
                   << item(1, kol::SteelMethod::Count, QPolygonF({{68, 194}}))
                   << item(5, kol::SteelMethod::Count, QPolygonF({{68, 300}}));
        // Radius 5 is under the distance of 10, so the nearest markup is recorded without marking
        // the label.
        kol::markSteelLabels(&labels, book, {QStringLiteral("М1")}, 5);
        QCOMPARE(labels.first().nearest, 2);
        QCOMPARE(labels.first().distance, 10.0);
        QCOMPARE(labels.first().marked, false);
    }
};

// The class with Q_OBJECT is defined in a .cpp, so the generated .moc has to be included after it.
ZMO_TEST(TestSteelLabels)
#include "tst_steellabels.moc"
