// The structural book's records: the kinds table, element layers and keys,
// sheet and level lookups; element quantities and the overlap of outlines.
#include "domains/kol/books.h"
#include "domains/kol/elementq.h"
#include "kol/kolmeta.h"
#include "support/testmain.h"

#include <QtTest>

namespace {

// The four corners start at (x, y) and run along x first. The first corner is not repeated at the
// end, so the code under test has to close the outline itself; the row "closing point repeated"
// feeds the other form.
QPolygonF rect(double x, double y, double w, double h)
{
    return QPolygonF({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

// An mpp of 0 stands for a sheet that is not calibrated.
kol::Sheet sheet(const QString &id, double mpp)
{
    kol::Sheet s;
    s.id = id;
    s.file = QStringLiteral("plan.pdf");
    s.mpp = mpp;
    return s;
}

// The kind comes as a plain int so that rows can also pass values outside the table, such as 12 or
// -1; the cast happens here, in one place.
kol::Element element(int kind, const QString &level, const QString &name, int step)
{
    kol::Element e;
    e.kind = kol::Kind(kind);
    e.level = level;
    e.name = name;
    e.step = step;
    return e;
}

// Plain ints, because the kind columns are of type int and mix these values with ones that are no
// kind at all.
constexpr int kColumn = int(kol::Kind::Column);
constexpr int kWall = int(kol::Kind::Wall);
constexpr int kSlab = int(kol::Kind::Slab);
constexpr int kStrip = int(kol::Kind::StripFooting);
constexpr int kPad = int(kol::Kind::PadFooting);

} // namespace

// Qt Test runs a slot once per row of the function of the same name ending in _data. Columns are
// matched by name, so a QFETCH or QTEST name has to equal the addColumn text and its type. What
// these lookups settle, trimming, case and the fallback for unknown values, is what sheets,
// elements and levels are matched by.
class TestStructuralRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findKind_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key"); // empty: none
        QTest::newRow("name equal to plural") << "Подложен бетон" << "lean_concrete";
        QTest::newRow("plural") << "Греди" << "beam";
        QTest::newRow("key") << "beam" << "beam";
        // Surrounding blanks and case are ignored, for Cyrillic letters as well.
        QTest::newRow("capitals and blanks") << "  ПЛОЧА " << "slab";
        QTest::newRow("lower-case plural") << "колони" << "column";
        QTest::newRow("not a kind") << "стълбище" << "";
        QTest::newRow("empty") << "" << "";
    }
    void findKind()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        const kol::KindInfo *k = kol::findKind(text);
        // An unknown text gives a null pointer. It is turned into an empty string, which compares
        // equal to the "" in the key column.
        QCOMPARE(k ? k->key : QString(), key);
    }

    // Nine rows in enum order; colours by kind, one colour for any other value.
    void kindsTable_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QColor>("color");
        QTest::newRow("column") << kColumn << "column" << QColor(214, 40, 40);
        QTest::newRow("wall") << kWall << "wall" << QColor(140, 80, 20);
        QTest::newRow("pad footing") << kPad << "pad_footing" << QColor(20, 100, 40);
        // 12 and -1 lie on either side of the table: kindInfo gives null for them, while kindColor
        // still gives a usable colour.
        QTest::newRow("outside") << 12 << "" << QColor(11, 114, 133);
        QTest::newRow("negative") << -1 << "" << QColor(11, 114, 133);
    }
    void kindsTable()
    {
        QFETCH(int, kind);
        QFETCH(QString, key);
        QCOMPARE(kol::kinds().size(), 9);
        const kol::KindInfo *info = kol::kindInfo(kol::Kind(kind));
        QCOMPARE(info ? info->key : QString(), key);
        // Outside values have no record to look into. For the others this catches a table whose
        // rows no longer stand at the place of their enum value, which the key alone would show
        // less directly.
        if (info)
            QCOMPARE(int(info->kind), kind);
        QTEST(kol::kindColor(kol::Kind(kind)), "color");
        // The colour has to be opaque, also the one for values outside the table.
        QCOMPARE(kol::kindColor(kol::Kind(kind)).alpha(), 255);
    }

    void identity_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("layer");
        QTest::addColumn<QString>("key");
        // The layer and the key treat the step differently. The layer raises it to at least 1, so
        // step 0 gives "стъпало 1", while the key keeps the number as entered, here 0.
        QTest::newRow("pad step 0") << kPad << "0" << "Ф1" << 0 << "стъпало 1" << "0|pad_footing|Ф1|0";
        QTest::newRow("pad step 3") << kPad << "0" << "Ф1" << 3 << "стъпало 3" << "0|pad_footing|Ф1|3";
        // The same rule below zero: -2 is shown as step 1 but stays -2 in the key, so it is not
        // taken for a real step 1.
        QTest::newRow("strip negative step") << kStrip << "0" << "ИФ" << -2 << "стъпало 1"
                                             << "0|strip_footing|ИФ|-2";
        QTest::newRow("wall") << kWall << "2" << "С1" << 0 << "вертикали" << "2|wall|С1|0";
        // The key is built from trimmed parts: " 1 " and "К1 " give "1|column|К1|0", the same as
        // without the blanks.
        QTest::newRow("trimmed column") << kColumn << " 1 " << "К1 " << 0 << "вертикали"
                                        << "1|column|К1|0";
        QTest::newRow("slab") << kSlab << "1" << "П1" << 0 << "плоча" << "1|slab|П1|0";
        // A value outside the table leaves the layer empty and the kind part of the key empty, but
        // the separators stay, so the key still has four parts.
        QTest::newRow("kind outside") << 12 << "1" << "X" << 0 << "" << "1||X|0";
    }
    void identity()
    {
        QFETCH(int, kind);
        QFETCH(QString, level);
        QFETCH(QString, name);
        QFETCH(int, step);
        const kol::Element e = element(kind, level, name, step);
        QTEST(e.layer(), "layer");
        QTEST(e.key(), "key");
    }

    // Ids are trimmed and matched ignoring case; both forms find one sheet.
    void sheetLookup()
    {
        kol::Book book;
        book.sheets = {sheet("Л1", 0), sheet("Л2", 0.01)};
        // The const reference picks the const overload of sheet(); the call on book further down
        // picks the one that allows writing.
        const kol::Book &read = book;
        // Addresses are compared, not contents: the lookup has to return the entry in the book's
        // own list, not a copy.
        QCOMPARE(read.sheet("  л2 "), &book.sheets.at(1));
        QVERIFY(!read.sheet("Л3"));
        // A write through the returned pointer has to reach the book, which the next line reads
        // back by another spelling of the id.
        book.sheet("л1")->mpp = 0.02;
        QCOMPARE(book.mpp(" Л1"), 0.02);
        QCOMPARE(book.mpp("л2"), 0.01);
        // An unknown sheet gives 0, the same value as a sheet without calibration.
        QCOMPARE(book.mpp("Л9"), 0.0);
    }

    void nextSheetId_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("next");
        QTest::newRow("none") << QStringList() << "Л1";
        QTest::newRow("first free") << QStringList{"Л2", "Л3"} << "Л1";
        // The lowest free number is taken. Counting the sheets and adding one would give Л4 here,
        // which is in use.
        QTest::newRow("gap") << QStringList{"Л1", "Л2", "Л4"} << "Л3";
        // "л1" takes up Л1, in step with the lookup, which would find the two as one sheet.
        QTest::newRow("case ignored") << QStringList{"л1"} << "Л2";
    }
    void nextSheetId()
    {
        QFETCH(QStringList, ids);
        kol::Book book;
        for (const QString &id : ids)
            book.sheets << sheet(id, 0);
        QTEST(book.nextSheetId(), "next");
    }

    void levels_data()
    {
        QTest::addColumn<QStringList>("levels");
        QTest::addColumn<QStringList>("list");
        // Levels come in the order of their first element: " 1" is the same as "1" and adds
        // nothing.
        QTest::newRow("once each, trimmed") << QStringList{"1", "2", " 1", "2"}
                                            << QStringList{"1", "2"};
        // Unlike sheet ids, levels that differ only in case stay two levels.
        QTest::newRow("case counts") << QStringList{"Фундаменти", "фундаменти"}
                                     << QStringList{"Фундаменти", "фундаменти"};
        // An empty level is listed too, and a blank one falls together with it after trimming.
        QTest::newRow("empty level") << QStringList{"", "1", " "} << QStringList{"", "1"};
        QTest::newRow("no elements") << QStringList() << QStringList();
    }
    void levels()
    {
        QFETCH(QStringList, levels);
        kol::Book book;
        for (const QString &level : levels)
            book.elements << element(kColumn, level, "К1", 0);
        QTEST(book.levels(), "list");
    }
};

// Outlines are in pt and heights in m. compute turns pt into m by mpp, so areas scale by its
// square; overlapArea is given no mpp and answers in pt².
class TestElementQuantities : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A wall outline of 300 × 20 pt with a 40 × 10 pt opening unless the row
    // says otherwise.
    void compute_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QPolygonF>("outline");
        QTest::addColumn<QList<QPolygonF>>("holes");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("mpp");
        QTest::addColumn<double>("area");
        QTest::addColumn<double>("perimeter");
        QTest::addColumn<double>("volume");
        QTest::addColumn<double>("formwork");
        const QPolygonF wall = rect(0, 0, 300, 20);
        const QList<QPolygonF> opening{rect(100, 5, 40, 10)};
        // Area (300 · 20 − 40 · 10) · 0,01² = 0,56 m². The edge of the opening adds to the
        // perimeter: (640 + 100) · 0,01 = 7,4 m. Times the height of 2,8 m that is 1,568 m³ and
        // 20,72 m² of formwork.
        QTest::newRow("wall") << kWall << wall << opening << 2.8 << 0.01 << 0.56 << 7.4 << 1.568
                              << 20.72;
        // The same outline without the opening: 6000 pt² and 640 pt give 0,6 m² and 6,4 m.
        QTest::newRow("column ignores openings") << kColumn << wall << opening << 2.8 << 0.01 << 0.6
                                                 << 6.4 << 1.68 << 17.92;
        // Slabs count openings as walls do: 10000 − 2500 pt² is 0,75 m², and 400 + 200 pt is 6 m
        // of edge.
        QTest::newRow("slab") << kSlab << rect(0, 0, 100, 100) << QList<QPolygonF>{rect(25, 25, 50, 50)}
                              << 0.2 << 0.01 << 0.75 << 6.0 << 0.15 << 1.2;
        // A negative height counts as 0: the area and perimeter stay, the volume and formwork do
        // not go below zero.
        QTest::newRow("negative height") << kWall << wall << opening << -1.0 << 0.01 << 0.56 << 7.4
                                         << 0.0 << 0.0;
        QTest::newRow("not calibrated") << kWall << wall << opening << 2.8 << 0.0 << 0.0 << 0.0
                                        << 0.0 << 0.0;
        // Without a known kind nothing is computed, though the outline, height and scale are all
        // good.
        QTest::newRow("kind outside the table") << 12 << wall << opening << 2.8 << 0.01 << 0.0
                                                << 0.0 << 0.0 << 0.0;
    }
    void compute()
    {
        QFETCH(int, kind);
        QFETCH(QPolygonF, outline);
        QFETCH(QList<QPolygonF>, holes);
        QFETCH(double, height);
        QFETCH(double, mpp);
        QFETCH(double, area);
        QFETCH(double, perimeter);
        QFETCH(double, volume);
        QFETCH(double, formwork);
        kol::Element e = element(kind, "1", "С1", 0);
        e.outline = outline;
        e.holes = holes;
        e.height = height;
        const kol::ElementQ q = kol::compute(e, mpp);
        // Sums of products: compare to a millionth.
        QVERIFY2(qAbs(q.area - area) < 1e-9, qPrintable(QString::number(q.area)));
        QVERIFY2(qAbs(q.perimeter - perimeter) < 1e-9, qPrintable(QString::number(q.perimeter)));
        QVERIFY2(qAbs(q.volume - volume) < 1e-9, qPrintable(QString::number(q.volume)));
        QVERIFY2(qAbs(q.formwork - formwork) < 1e-9, qPrintable(QString::number(q.formwork)));
    }

    void overlap_data()
    {
        QTest::addColumn<QPolygonF>("a");
        QTest::addColumn<QList<QPolygonF>>("holesA");
        QTest::addColumn<QPolygonF>("b");
        QTest::addColumn<QList<QPolygonF>>("holesB");
        QTest::addColumn<double>("area");
        const QList<QPolygonF> none;
        const QPolygonF square = rect(0, 0, 100, 100);
        QTest::newRow("shifted by 50") << square << none << rect(50, 0, 100, 100) << none << 5000.0;
        QTest::newRow("shared edge") << square << none << rect(100, 0, 100, 100) << none << 0.0;
        QTest::newRow("apart") << square << none << rect(300, 0, 100, 100) << none << 0.0;
        // The opening spans x 40 to 110 and y −10 to 110, so it reaches past A's own outline and
        // covers the whole common strip from 50 to 100.
        QTest::newRow("wholly in an opening of A")
            << square << QList<QPolygonF>{rect(40, -10, 70, 120)} << rect(50, 0, 100, 100) << none
            << 0.0;
        QTest::newRow("wholly in an opening of B")
            << square << none << rect(50, 0, 100, 100) << QList<QPolygonF>{rect(45, 0, 60, 100)}
            << 0.0;
        // The common strip is 50 × 100 = 5000 pt²; the opening takes 20 × 100 out of it.
        QTest::newRow("part in an opening")
            << square << QList<QPolygonF>{rect(60, 0, 20, 100)} << rect(50, 0, 100, 100) << none
            << 3000.0;
        // The openings span 50 to 70 and 60 to 80. Together they cover 30 × 100 pt, which leaves
        // 2000; taking them off one by one would remove the shared 10 pt twice and leave 1000.
        QTest::newRow("overlapping openings cut once")
            << square << QList<QPolygonF>{rect(50, 0, 20, 100)} << rect(50, 0, 100, 100)
            << QList<QPolygonF>{rect(60, 0, 20, 100)} << 2000.0;
        // A thin, long overlap of 2400 × 1 pt, easily lost by a method that samples or rounds
        // coarsely.
        QTest::newRow("long strips overlapping by 1 pt")
            << rect(0, 0, 2400, 6) << none << rect(0, 5, 2400, 6) << none << 2400.0;
        // At coordinates of 1e7 the products in an area formula reach 1e14, where doubles have few
        // digits left for a result of 5000.
        QTest::newRow("far from the origin")
            << rect(1e7, 1e7, 100, 100) << none << rect(1e7 + 50, 1e7, 100, 100) << none << 5000.0;
        QTest::newRow("closing point repeated")
            << QPolygonF({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}) << none
            << rect(50, 50, 100, 100) << none << 2500.0;
        QTest::newRow("two points") << QPolygonF({{0, 0}, {100, 100}}) << none << square << none
                                    << 0.0;
        QTest::newRow("not finite") << rect(0, 0, qInf(), 100) << none << square << none << 0.0;
    }
    void overlap()
    {
        QFETCH(QPolygonF, a);
        QFETCH(QList<QPolygonF>, holesA);
        QFETCH(QPolygonF, b);
        QFETCH(QList<QPolygonF>, holesB);
        QFETCH(double, area);
        const double got = kol::overlapArea(a, holesA, b, holesB);
        // One part in a thousand plus a small fixed amount: 5000 may be off by about 5, while an
        // expected 0 still leaves 1e-6 of room.
        QVERIFY2(qAbs(got - area) <= area * 1e-3 + 1e-6, qPrintable(QString::number(got)));
        // Swapping the two sides, each with its own openings, must not change the result.
        QCOMPARE(kol::overlapArea(b, holesB, a, holesA), got);
    }
};

ZMO_TEST(TestStructuralRecords)
ZMO_TEST(TestElementQuantities)

#include "tst_structural.moc"
