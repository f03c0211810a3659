// The bill of the water and sewer computation: counted item checks and
// derived quantities, pipe, structure and item rows, numbering and gaps, the
// drawing inventory, the designer's bill, the estimate and its calculation
// over the markings, and the check report.
#include "domains/kol/ks/results.h"
#include "domains/vik/compute.h"
#include "domains/vik/estimate.h"
#include "domains/vik/phases.h"
#include "domains/vik/report.h"
#include "support/testmain.h"
#include "vikrecords.h"

#include <QtTest>

#include <functional>

namespace billfix {

using vikrecords::Edit;
using vikrecords::item;
using vikrecords::place;
using vikrecords::point;

// Only the width differs between the trenches of these tests; the bedding of 0.1 m is part of the
// expected volumes, so changing it shifts the excavation, bedding and backfill rows.
vik::Trench trench(const QString &id, const QString &name, double width)
{
    vik::Trench t;
    t.id = id;
    t.name = name;
    t.file = QStringLiteral("vik.pdf");
    t.width = width;
    t.bedding = 0.1;
    return t;
}

// A water main with pipes Ø110 then Ø90 and a manhole, a domestic sewer
// with four manholes of two depth classes, and four items: counted with
// marked places, by length, stated and derived; a viewed plan sheet with its
// inventory and the designer's bill.
vik::Book golden()
{
    vik::Book book;
    book.scope << vik::ScopeEntry{vik::ScopeKind::Set, QStringLiteral("листове В-1 до В-4")};
    book.pagesListed = true;
    // The profile page names both routes. Comparing these names with the written routes is what
    // gives the two counters of 2 in goldenBook.
    book.pages << vik::PageEntry{QStringLiteral("vik.pdf"), 1, vik::PageKind::Profile,
                                 QStringLiteral("Профили"),
                                 {QStringLiteral("Водопровод 1"), QStringLiteral("Клон 1")}, {}}
               << vik::PageEntry{QStringLiteral("vik.pdf"), 2, vik::PageKind::Plan,
                                 QStringLiteral("Ситуация"), {}, {}}
               << vik::PageEntry{QStringLiteral("vik.pdf"), 3, vik::PageKind::Detail,
                                 QStringLiteral("Детайли"), {}, {}};
    kol::Sheet sheet;
    sheet.id = QStringLiteral("В1");
    sheet.file = QStringLiteral("vik.pdf");
    sheet.page = 2;
    sheet.drawing = QStringLiteral("Ситуация");
    sheet.scale = 500;
    // A round value set by hand: the scale 500 alone would give 500 × 0.0254 / 72, about 0.176 m
    // per unit. With 0.1, ten drawing units are one metre, which the points moved in messages_data
    // rely on.
    sheet.mpp = 0.1;
    book.sheets << sheet;
    vik::Seen seen;
    seen.sheet = QStringLiteral("В1");
    seen.width = 800;
    seen.height = 600;
    // The single region covers the full 800 × 600 of the sheet, so it counts as viewed whole; a
    // smaller one would leave unfinished work, and goldenBook expects none.
    seen.regions << QRectF(0, 0, 800, 600);
    book.seen << seen;
    book.trenches << trench(QStringLiteral("Т1"), QStringLiteral("водопровод"), 0.8)
                  << trench(QStringLiteral("Т2"), QStringLiteral("канализация"), 1.0);

    vik::Route water;
    water.name = QStringLiteral("Водопровод 1");
    water.net = vik::Net::Water;
    water.file = QStringLiteral("vik.pdf");
    water.trench = QStringLiteral("Т1");
    // A pipe belongs to the span that starts at its point: Ø110 runs from station 0 to 50, Ø90
    // from 50 to 80, and the last point needs none. The two levels give the depth, 1.4, 1.5 and
    // 1.6 m.
    water.points << point(QStringLiteral("1"), 0, 100, 98.6, QStringLiteral("PE100 Ø110 SDR17"))
                 << point(QStringLiteral("2"), 50, 100, 98.5, QStringLiteral("PE100 Ø90 SDR17"))
                 << point(QStringLiteral("3"), 80, 100, 98.4, QString());
    water.points[1].structure = QStringLiteral("РШ");
    place(water, 0);
    book.routes << water;

    vik::Route sewer;
    sewer.name = QStringLiteral("Клон 1");
    sewer.net = vik::Net::Domestic;
    sewer.file = QStringLiteral("vik.pdf");
    sewer.trench = QStringLiteral("Т2");
    const QString pvc = QStringLiteral("PVC DN200");
    // Depths of 2.2, 2.4, 2.6 and 2.8 m put two manholes in the class up to 2.5 m and two in the
    // class up to 3 m.
    sewer.points << point(QStringLiteral("РШ 1"), 0, 100, 97.8, pvc)
                 << point(QStringLiteral("РШ 2"), 30, 100, 97.6, pvc)
                 << point(QStringLiteral("РШ 3"), 60, 100, 97.4, pvc)
                 << point(QStringLiteral("РШ 4"), 90, 100, 97.2, pvc);
    for (vik::Point &p : sewer.points)
        p.structure = QStringLiteral("РШ");
    place(sewer, 500);
    book.routes << sewer;

    // Counted item: the quantity 2 has to equal the number of places marked below, or the
    // computation reports an error.
    vik::Item tee = item(1, vik::Net::Water, QStringLiteral("fasonni"), QStringLiteral("Тройник Ø110"),
                         QStringLiteral("бр."), 2);
    tee.basis = QStringLiteral("броено по ситуацията");
    tee.page = 2;
    tee.places << vik::ItemPlace{QStringLiteral("В1"), {}, QPolygonF({QPointF(100, 200), QPointF(300, 200)}),
                                 {QStringLiteral("Т 1"), QStringLiteral("Т 2")}};
    // The quantity 0 is only a placeholder, since qtyFrom takes the length of the water main, 50 +
    // 30 = 80 m. The emptied basis causes the one warning goldenBook expects.
    vik::Item tape = item(2, vik::Net::Water, QStringLiteral("drugi"), QStringLiteral("Сигнална лента"),
                          QStringLiteral("m"), 0);
    tape.qtyFrom = QStringLiteral("водопровод");
    tape.basis = QString();
    // Stated quantity: no places and no source to derive from, so its row has no stage parts even
    // in the staged book.
    vik::Item valve = item(3, vik::Net::Water, QStringLiteral("armatura"),
                           QStringLiteral("Спирателен кран Ø100"), QStringLiteral("бр."), 2);
    // Derived quantity: one cover per РШ of its own network. The manhole on the water main is left
    // out, so the result is 4 and not 5.
    vik::Item cover = item(4, vik::Net::Domestic, QStringLiteral("shahti"), QStringLiteral("Капак"),
                           QStringLiteral("бр."), 0);
    cover.qtyOf << vik::ItemTerm{QStringLiteral("РШ"), 1};
    cover.basis = QStringLiteral("по един на шахта");
    book.items << tee << tape << valve << cover;

    // The stray blanks in this key are deliberate: it must still find our row, and compare returns
    // it tidied. Its empty name and unit are filled from that row.
    book.reference << vik::ReferenceRow{QStringLiteral(" тръба:  Водопровод: PE100 Ø110 SDR17"),
                                        QString(), QString(), 50, QString()}
                   << vik::ReferenceRow{QString(), QStringLiteral("Пожарен хидрант"), QStringLiteral("бр."), 1,
                                        QStringLiteral("от записката")}
                   << vik::ReferenceRow{QStringLiteral("шахта: Канализация: РШ: 2,5"), QStringLiteral("РШ"),
                                        QStringLiteral("бр."), 2, QString()};
    return book;
}

// Stages 1 and 2 on the sewer, stage 1 on the water main, the tee's marks at
// stage 2.
vik::Book staged()
{
    vik::Book book = golden();
    book.routes[0].stage = QStringLiteral("1");
    book.routes[1].stage = QStringLiteral("1");
    // A point's stage holds from that point onward: the spans from 0 to 60 m stay in stage 1, the
    // one from 60 to 90 m goes to stage 2, and so do the manholes РШ 3 and РШ 4.
    book.routes[1].points[2].stage = QStringLiteral("2");
    // Written as "етап 2" here and as "2" above; both must end in the same stage, "Етап 2".
    book.items[0].places[0].stage = QStringLiteral("етап 2");
    return book;
}

// Turns each row into one line, so that a whole bill is compared at once with its order, numbers
// and stage parts. QString::arg writes the values with a decimal point, unlike the decimal comma
// of the program's own texts.
QStringList billTable(const vik::Result &result)
{
    QStringList out;
    for (const vik::Row &row : result.rows) {
        QString line = QStringLiteral("%1 %2 = %3").arg(row.number, row.key).arg(row.quantity);
        for (const vik::StagePart &part : row.parts)
            line += QStringLiteral(" | %1 %2").arg(part.first).arg(part.second);
        out << line;
    }
    return out;
}

bool anyStartsWith(const QStringList &list, const QString &start)
{
    // An empty list gives false, so a check that a message is absent passes when there are no
    // messages at all.
    return std::any_of(list.cbegin(), list.cend(), [&start](const QString &s) { return s.startsWith(start); });
}

} // namespace billfix


using namespace billfix;

// The tests mostly take a fresh golden() book, change a few fields and compute it again. The edits
// address routes, points and items by index, so the order in golden() must stay as it is; new
// records belong at the end.
class TestBill : public QObject
{
    Q_OBJECT

private slots:
    // The whole golden book through every phase, directly and through the
    // markings, without and with stages.
    void goldenBook_data()
    {
        // Excavation adds the bedding to the mean depth: for Т1, 0.8 × (50 × 1.55 + 30 × 1.65) =
        // 101.6. Bedding is 0.8 × 0.1 × 80 = 6.4. Hauling is the sum of both excavations, 101.6 +
        // 234 = 335.6.
        QTest::addColumn<bool>("withStages");
        QTest::addColumn<QStringList>("rows");
        // Backfill is excavation less bedding and pipe volume, rounded per span before adding. For
        // Т2 that is 68.06 + 74.06 + 80.06 = 222.18, while rounding the total once would give
        // 222.17. Pipes are ordered by diameter, not by their place on the route, which puts Ø90
        // before Ø110.
        QTest::newRow("plain") << false
                               << QStringList{
                                      "1.1 изкоп: Т1 = 101.6",
                                      "1.2 подложка: Т1 = 6.4",
                                      "1.3 засипка: Т1 = 94.53",
                                      "1.4 изкоп: Т2 = 234",
                                      "1.5 подложка: Т2 = 9",
                                      "1.6 засипка: Т2 = 222.18",
                                      "1.7 извозване = 335.6",
                                      "2.1 тръба: Водопровод: PE100 Ø90 SDR17 = 30",
                                      "2.2 тръба: Водопровод: PE100 Ø110 SDR17 = 50",
                                      "2.3 шахта: Водопровод: РШ: 1,5 = 1",
                                      "2.4 елемент: 1 = 2",
                                      "2.5 елемент: 3 = 2",
                                      "2.6 елемент: 2 = 80",
                                      "3.1 тръба: Канализация: PVC DN200 = 90",
                                      "3.2 шахта: Канализация: РШ: 2,5 = 2",
                                      "3.3 шахта: Канализация: РШ: 3 = 2",
                                      "3.4 елемент: 4 = 4",
                                  };
        // The totals equal the plain case, and the parts of each staged row add up to its total:
        // the Т2 excavation is 150 for the first two spans and 84 for the third. Row 2.5 has no
        // parts, as its item has no place that could carry a stage.
        QTest::newRow("staged") << true
                                << QStringList{
                                       "1.1 изкоп: Т1 = 101.6 | Етап 1 101.6",
                                       "1.2 подложка: Т1 = 6.4 | Етап 1 6.4",
                                       "1.3 засипка: Т1 = 94.53 | Етап 1 94.53",
                                       "1.4 изкоп: Т2 = 234 | Етап 1 150 | Етап 2 84",
                                       "1.5 подложка: Т2 = 9 | Етап 1 6 | Етап 2 3",
                                       "1.6 засипка: Т2 = 222.18 | Етап 1 142.12 | Етап 2 80.06",
                                       "1.7 извозване = 335.6 | Етап 1 251.6 | Етап 2 84",
                                       "2.1 тръба: Водопровод: PE100 Ø90 SDR17 = 30 | Етап 1 30",
                                       "2.2 тръба: Водопровод: PE100 Ø110 SDR17 = 50 | Етап 1 50",
                                       "2.3 шахта: Водопровод: РШ: 1,5 = 1 | Етап 1 1",
                                       "2.4 елемент: 1 = 2 | Етап 2 2",
                                       "2.5 елемент: 3 = 2",
                                       "2.6 елемент: 2 = 80 | Етап 1 80",
                                       "3.1 тръба: Канализация: PVC DN200 = 90 | Етап 1 60 | Етап 2 30",
                                       "3.2 шахта: Канализация: РШ: 2,5 = 2 | Етап 1 2",
                                       "3.3 шахта: Канализация: РШ: 3 = 2 | Етап 2 2",
                                       "3.4 елемент: 4 = 4 | Етап 1 2 | Етап 2 2",
                                   };
    }

    void goldenBook()
    {
        QFETCH(bool, withStages);
        QFETCH(QStringList, rows);
        const vik::Book book = withStages ? staged() : golden();
        const vik::Result result = vik::compute(book);
        QCOMPARE(result.errors, QStringList());
        // A disagreement between the direct computation and the one over the markings would land
        // in this list, so an empty list also says that the two agree.
        QCOMPARE(result.unfinished, QStringList());
        QCOMPARE(result.warnings,
                 QStringList{QStringLiteral("Съоръжения и арматура, № 2 „Сигнална лента“: няма основание — "
                                            "откъде е броят (възел, спецификация на листа, броено по "
                                            "ситуацията).")});
        QCOMPARE(billTable(result), rows);

        // The markings give every row and every stage part again.
        const kol::ks::Result scripted = vik::scripted(book, result);
        // The second computation: the queries of the rows are evaluated over the markings made
        // from the book, and must arrive at the same numbers by this other way.
        QCOMPARE(scripted.errors(), 0);
        // The scripted result is nested in sections while the bill is a flat list, so the rows are
        // collected in order and then compared by index.
        QList<const kol::ks::RowResult *> lines;
        for (const kol::ks::SectionResult &section : scripted.sections)
            for (const kol::ks::RowResult &line : section.rows)
                lines << &line;
        // Must come before the loop: QCOMPARE leaves the test on a mismatch, so the index can't
        // run past the shorter list.
        QCOMPARE(lines.size(), result.rows.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const vik::Row &row = result.rows.at(i);
            QCOMPARE(lines.at(i)->code, row.number);
            QCOMPARE(lines.at(i)->quantity, row.quantity);
            // Every stage part again; a stage that only catches markups
            // without that measure gives 0.
            QMap<QString, double> groups;
            for (const kol::ks::RowResult &group : lines.at(i)->groups)
                groups.insert(group.groupValue, group.quantity);
            // take() removes each group it has compared. A missing stage gives 0 and fails against
            // its part, and what is left over afterwards belongs to no part.
            for (const vik::StagePart &part : row.parts)
                QCOMPARE(groups.take(part.first), part.second);
            for (double rest : std::as_const(groups))
                QCOMPARE(rest, 0.0);
            // Even a group of quantity 0 is wrong for a row without stage parts.
            QCOMPARE(lines.at(i)->groups.isEmpty(), row.parts.isEmpty());
        }

        // Counters of the inventory, the viewing and the placements.
        QCOMPARE(result.pageCount, 3);
        QCOMPARE(result.inventoryRoutes, 2);
        QCOMPARE(result.writtenRoutes, 2);
        QCOMPARE(result.sheetPages, 1);
        QCOMPARE(result.calibratedPages, 1);
        QCOMPARE(result.sheetsDone, 1);
        // Two spans of the water main and three of the sewer; each has both ends placed on the
        // sheet.
        QCOMPARE(result.placedSpans, 5);
        QCOMPARE(result.spanCount, 5);
        QCOMPARE(result.markedPlaces, 2);

        // The derived covers count the four sewer manholes, never the one on
        // the water main, with one mark set per sheet and stage.
        QStringList marks;
        // Without stages the third field is empty, hence the two blanks in the expected "4 В1  4 ×
        // РШ".
        for (const vik::MarkSet &set : result.marks)
            marks << QStringLiteral("%1 %2 %3 %4 × %5").arg(set.itemNo).arg(set.sheet, set.stage)
                         .arg(set.positions.size()).arg(set.component);
        QCOMPARE(marks, (withStages ? QStringList{"4 В1 Етап 1 2 × РШ", "4 В1 Етап 2 2 × РШ"}
                                    : QStringList{"4 В1  4 × РШ"}));

        // The designer's bill in book order; the row without a key is listed
        // only.
        const QList<vik::CompareRow> compared = vik::compare(book, result);
        // Three reference rows give three results: rows that find nothing on our side are kept
        // too.
        QCOMPARE(compared.size(), 3);
        QCOMPARE(compared.at(0).key, QStringLiteral("тръба: Водопровод: PE100 Ø110 SDR17"));
        QVERIFY(compared.at(0).found);
        QCOMPARE(compared.at(0).name, QStringLiteral("Доставка и монтаж на тръби PE100 Ø110 SDR17"));
        QCOMPARE(compared.at(0).unit, QStringLiteral("m"));
        QCOMPARE(compared.at(0).ours, 50.0);
        QVERIFY(!compared.at(1).found);
        QCOMPARE(compared.at(1).name, QStringLiteral("Пожарен хидрант"));
        // Only the class up to 2.5 m is compared: its key carries the depth, so the two deeper
        // manholes don't count.
        QCOMPARE(compared.at(2).ours, 2.0);
    }

    // A marked item of a structure kind counted by number joins its row.
    void joinedItems()
    {
        vik::Book book = golden();
        // Without the depth class the key loses its last part and becomes "шахта: Водопровод: РШ".
        // The item below has that same kind and network, which lets it join the row.
        book.routes[0].points[1].byDepth = false;
        vik::Item extra = item(5, vik::Net::Water, QStringLiteral("shahti"), QStringLiteral("РШ"),
                               QStringLiteral("бр."), 2);
        extra.places << vik::ItemPlace{QStringLiteral("В1"), {}, QPolygonF({QPointF(700, 100), QPointF(800, 100)}), {}};
        book.items << extra;
        const vik::Result result = vik::compute(book);
        QCOMPARE(result.unfinished, QStringList());
        const vik::Row *row = result.row(QStringLiteral("шахта: Водопровод: РШ"));
        QVERIFY(row);
        // One manhole from the profile and the two marked pieces.
        QCOMPARE(row->quantity, 3.0);
        QCOMPARE(row->itemNos, QList<int>{5});
        // The first 2 is the name of the profile point, not a count; the second is the number of
        // marked pieces.
        QCOMPARE(row->basis, QStringLiteral("2 + 2 броени по чертежа (ред № 5)"));
        // The query needs both branches, as the row draws on two groups of markings. [До] = 0
        // picks the structures that are counted without a depth class.
        QCOMPARE(row->query, QStringLiteral("СУМА БРОЙ ОТ МАРКИРОВКИ КЪДЕТО [Част] = „Водопровод“ И (([Група] = "
                                            "„съоръжение по профил“ И ПРЕДМЕТ = „РШ“ И [До] = 0) ИЛИ ([Група] = "
                                            "„Шахти“ И [Ред] = 5))"));
        // The joined item must not keep a row of its own, or its two pieces would be in the bill
        // twice.
        QVERIFY(!result.row(QStringLiteral("елемент: 5")));
    }

    // Texts of the rows: keys, names, queries and bases.
    void rowTexts()
    {
        vik::Book book = golden();
        // In metres the fraction is kept; the same item in "бр." would be rounded to whole pieces,
        // as countedRounding shows.
        book.items[2].qty = 12.5;
        book.items[2].unit = QStringLiteral("m");
        const vik::Result result = vik::compute(book);
        const vik::Row *pipe = result.row(QStringLiteral("тръба: Водопровод: PE100 Ø110 SDR17"));
        QVERIFY(pipe);
        QCOMPARE(pipe->name, QStringLiteral("Доставка и монтаж на тръби PE100 Ø110 SDR17"));
        QCOMPARE(pipe->basis, QStringLiteral("Водопровод 1"));
        // The pipe row sums the length field [L] over markings chosen by network and pipe text.
        // Other spellings of a pipe would therefore make other rows.
        QCOMPARE(pipe->query, QStringLiteral("СУМА [L] ОТ МАРКИРОВКИ КЪДЕТО [Част] = „Водопровод“ И "
                                             "[Тръба] = „PE100 Ø110 SDR17“"));
        const vik::Row *manhole = result.row(QStringLiteral("шахта: Канализация: РШ: 2,5"));
        QVERIFY(manhole);
        QCOMPARE(manhole->name, QStringLiteral("РШ с дълбочина до 2,50 m"));
        QCOMPARE(manhole->unit, QStringLiteral("бр."));
        // For structures the basis lists the points counted, which lets a reader trace the
        // quantity back to the profile.
        QCOMPARE(manhole->basis, QStringLiteral("РШ 1, РШ 2"));
        QCOMPARE(manhole->query, QStringLiteral("СУМА БРОЙ ОТ МАРКИРОВКИ КЪДЕТО [Група] = „съоръжение по "
                                                "профил“ И [Част] = „Канализация“ И ПРЕДМЕТ = „РШ“ И [До] = 2,5"));
        const vik::Row *valve = result.row(QStringLiteral("елемент: 3"));
        QVERIFY(valve);
        QCOMPARE(valve->quantity, 12.5);
        // A stated quantity has no markings to count, so the query holds the number itself, with a
        // decimal comma, and the basis as its reason.
        QCOMPARE(valve->query, QStringLiteral("РЪЧНО 12,5 „по спецификация“"));
        QCOMPARE(valve->basis, QStringLiteral("по спецификация · vik.pdf, стр. 3"));
        const vik::Row *tape = result.row(QStringLiteral("елемент: 2"));
        // This item has an empty basis, so the text starts with where the length comes from; file
        // and page follow as usual.
        QCOMPARE(tape->basis, QStringLiteral("дължината на водопровод · vik.pdf, стр. 3"));
        QCOMPARE(tape->query, QStringLiteral("СУМА [L] ОТ МАРКИРОВКИ КЪДЕТО [Част] = „Водопровод“"));
        const vik::Row *cover = result.row(QStringLiteral("елемент: 4"));
        QCOMPARE(cover->basis, QStringLiteral("по един на шахта · 1 × РШ · vik.pdf, стр. 3"));
        // The derived covers are summed by the [Количество] field of their marks, while the tee
        // below is a plain count of marks. Changing one form to the other would lose the factor of
        // a derived quantity.
        QCOMPARE(cover->query, QStringLiteral("СУМА [Количество] ОТ МАРКИРОВКИ КЪДЕТО [Група] = „Шахти“ И "
                                              "[Ред] = 4"));
        const vik::Row *tee = result.row(QStringLiteral("елемент: 1"));
        QCOMPARE(tee->query, QStringLiteral("СУМА БРОЙ ОТ МАРКИРОВКИ КЪДЕТО [Група] = „Фасонни части“ И "
                                            "[Ред] = 1"));
    }

    // One message of the computation, in the list it belongs to; with
    // `present` off the message must not be there.
    void messages_data()
    {
        // Each row edits its own golden() book, so changes don't add up from case to case. Where
        // `present` is off, `message` is only the start of a text.
        QTest::addColumn<Edit>("change");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("present");

        QTest::newRow("count against places")
            << Edit([](vik::Book &b) {
                   // The item stated as 5 gets four points. Changing either number must keep them
                   // unequal for the error to appear.
                   b.items[2].qty = 5;
                   b.items[2].places << vik::ItemPlace{QStringLiteral("В1"), {},
                                                       QPolygonF({QPointF(10, 300), QPointF(20, 300),
                                                                  QPointF(30, 300), QPointF(40, 300)}),
                                                       {}};
               })
            << "errors"
            << "Съоръжения и арматура, № 3 „Спирателен кран Ø100“: количеството е 5, а посочените места "
               "са 4 — по едно място за всеки брой."
            << true;
        // One edit, two faults: "Мрежата" with a capital is not among the accepted words, and a
        // length source stands together with a derived quantity. Both errors must be reported, so
        // the edit serves two cases, each looking for one.
        const Edit capitalNet = [](vik::Book &b) {
            b.items[1].qtyFrom = QStringLiteral("Мрежата");
            b.items[1].qtyOf << vik::ItemTerm{QStringLiteral("РШ"), 1};
        };
        QTest::newRow("length word written with a capital")
            << capitalNet << "errors"
            << "Съоръжения и арматура, № 2: количеството по дължина е „= L водопровод“, „= L "
               "канализация“ или „= L мрежата“."
            << true;
        QTest::newRow("length with a derived quantity")
            << capitalNet << "errors"
            << "Съоръжения и арматура, № 2: количество по дължина и производно количество не вървят "
               "заедно."
            << true;
        // The component is recognised as the item's own name "Капак" despite the blanks and the
        // small letter, so spelling can't hide that an item counts itself.
        QTest::newRow("derived from itself")
            << Edit([](vik::Book &b) { b.items[3].qtyOf << vik::ItemTerm{QStringLiteral(" капак "), 2}; })
            << "errors"
            << "Съоръжения и арматура, № 4: производното количество е от ДРУГО наименование — не от "
               "самия ред."
            << true;
        // The difference is (50 − 52.08) / 52.08, about −4 %, and stays below the limit.
        QTest::newRow("designer within 5 %")
            << Edit([](vik::Book &b) { b.reference[0].qty = 52.08; }) << "warnings"
            << "Разлика с проектанта: „Доставка и монтаж на тръби PE100 Ø110 SDR17“" << false;
        QTest::newRow("designer 6 % above")
            << Edit([](vik::Book &b) {
                   // The percentage is taken from the designer's number: 50 / 0.94 is 53.19, and
                   // 50 is 6 % below that. Taken from ours it would be 6.4 %.
                   b.reference[0].qty = 50 / 0.94;
                   b.reference[0].name = QStringLiteral("Тръби Ø110");
               })
            << "warnings"
            << "Разлика с проектанта: „Тръби Ø110“ — при нас 50 m, при проектанта 53,19 (-6 %). "
               "Намери причината на чертежа; ако сметката на проектанта е различна по обхват, запиши "
               "го в бележката."
            << true;
        QTest::newRow("designer exactly 5 % above ours")
            << Edit([](vik::Book &b) {
                   // The limit itself already warns: the pipe is shortened to 88 − 50 = 38 m, and
                   // (38 − 40) / 40 is exactly −5 %. The row keeps its name "РШ", which the
                   // message uses even though the key now points to a pipe.
                   b.reference[2].qty = 40;
                   b.reference[2].unit.clear();
                   b.reference[2].key = QStringLiteral("тръба: Водопровод: PE100 Ø90 SDR17");
                   b.routes[0].points[2].station = 88;
                   // The point moves on the sheet as well: (880 − 500) × 0.1 is 38 m, so the drawn
                   // length still agrees with the stations.
                   b.routes[0].points[2].setPlace(QStringLiteral("В1"), QPointF(880, 0));
               })
            << "warnings"
            << "Разлика с проектанта: „РШ“ — при нас 38 m, при проектанта 40 (-5 %). Намери причината "
               "на чертежа; ако сметката на проектанта е различна по обхват, запиши го в бележката."
            << true;
        QTest::newRow("designer key we lack")
            << Edit([](vik::Book &b) { b.reference[0].key = QStringLiteral("тръба: x"); })
            << "warnings"
            << "Сметка на проектанта: няма ред с ключ „тръба: x“ при нас (ключовете са в check_vik)."
            << true;
        // A percentage of 0 can't be formed, so such a row gives no difference at all, however
        // large our quantity is.
        QTest::newRow("designer's zero")
            << Edit([](vik::Book &b) { b.reference[0].qty = 0; }) << "warnings"
            << "Разлика с проектанта" << false;
        QTest::newRow("gaps in the manhole numbers")
            << Edit([](vik::Book &b) {
                   // The names become 2, 3, 4, 6 and, from the loop, 7, 8, 9: seven numbers. The
                   // range is counted from 1 and not from the smallest one found, so 1 is missing
                   // as well as 5.
                   QList<vik::Point> &points = b.routes[1].points;
                   points[0].name = QStringLiteral("РШ 2");
                   points[1].name = QStringLiteral("РШ 3");
                   points[2].name = QStringLiteral("РШ 4");
                   points[3].name = QStringLiteral("РШ 6");
                   for (int n : {7, 8, 9}) {
                       vik::Point p = points.last();
                       p.name = QStringLiteral("РШ %1").arg(n);
                       p.station += 10;
                       // Each added manhole is 10 m further along, which is 100 units on the
                       // sheet, so the new spans agree with their drawn length.
                       p.setPlace(QStringLiteral("В1"), QPointF(10 * p.station, 500));
                       points.last().pipe = QStringLiteral("PVC DN200");
                       points << p;
                   }
               })
            << "warnings"
            << "Номерация „РШ“: от 1 до 9 са записани 7 — липсват 1, 5. Ако са на чертежите, запиши ги "
               "(точка на профил, участък без профил или mark_vik_items с label); ако ги няма и там — "
               "опиши го в обхвата."
            << true;
        QTest::newRow("marked piece on a profile structure")
            << Edit([](vik::Book &b) {
                   // Without a depth class the profile structure is plain "РШ", and the item "рш"
                   // is the same kind despite its small letters.
                   b.routes[0].points[1].byDepth = false;
                   vik::Item hydrant = item(5, vik::Net::Water, QStringLiteral("shahti"), QStringLiteral("рш"),
                                            QStringLiteral("бр."), 1);
                   // The mark needn't lie exactly on the structure: point 2 stands at x 500, so
                   // 529 is 29 units or 2.9 m away and still counts as the same place.
                   hydrant.places << vik::ItemPlace{QStringLiteral("В1"), {}, QPolygonF({QPointF(529, 0)}), {}};
                   b.items << hydrant;
               })
            << "warnings"
            << "Съоръжения и арматура, № 5 „рш“: място на лист В1 съвпада с 2 от профила — брои се два "
               "пъти; махни го от броеното."
            << true;
        // A stage on one route makes the whole project staged, and what has none is then named.
        // Items 2, 3 and 4 are not in the message; they have no marked places of their own.
        QTest::newRow("elements without a stage")
            << Edit([](vik::Book &b) { b.routes[1].stage = QStringLiteral("1"); })
            << "warnings"
            << "Без етап: Трасе „Водопровод 1“; Съоръжения и арматура, № 1. Проектът е по етапи — дай етап "
               "на всяко (stage на трасето или на точката, от която се сменя; stage на участъка без "
               "профил; stage при mark_vik_items); в сметката те са „без етап“."
            << true;
        QTest::newRow("undescribed pages as runs")
            << Edit([](vik::Book &b) {
                   // Neighbouring pages are joined to a run, 7–9, while 12 stays single; the
                   // number in brackets counts pages, not runs.
                   for (int page : {7, 8, 9, 12})
                       b.pages << vik::PageEntry{QStringLiteral("vik.pdf"), page, vik::PageKind::None, {}, {}, {}};
               })
            << "unfinished"
            << "Неописани страници на чертежите (4): „vik.pdf“ — стр. 7–9, 12. Огледай всяка "
               "(view_drawing) и я опиши със set_vik_pages — вид, заглавие, а за надлъжен профил и "
               "трасетата на нея: по описа програмата следи дали всичко е обработено."
            << true;
        QTest::newRow("no inventory")
            << Edit([](vik::Book &b) {
                   // Both fields are reset: with the inventory absent altogether the result is one
                   // warning, whereas listed but undescribed pages are unfinished work.
                   b.pages.clear();
                   b.pagesListed = false;
               })
            << "warnings"
            << "Няма опис на страниците на чертежите (set_vik_pages) — програмата не знае дали всички "
               "профили, ситуации и монтажни планове са обработени."
            << true;
        QTest::newRow("stated fraction of pieces")
            << Edit([](vik::Book &b) {
                   // The cover gives up number 4 before the valve takes it, so numbers stay unique
                   // and the message must show the new one.
                   b.items[3].no = 5;
                   b.items[2].no = 4;
                   b.items[2].qty = 2.5;
               })
            << "warnings"
            << "Съоръжения и арматура, № 4 „Спирателен кран Ø100“: количеството 2,5 бр. не е цяло "
               "число — в сметката е 3."
            << true;
        // A huge number among six small ones ends in no warning; the count
        // of missing numbers is arithmetic.
        QTest::newRow("huge number")
            << Edit([](vik::Book &b) {
                   // The tee's own labels are renamed to "СК", so its two and the five below form
                   // a single series of seven numbers.
                   b.items[0].places[0].labels = QStringList{QStringLiteral("СК 1"), QStringLiteral("СК 2")};
                   b.items[0].places << vik::ItemPlace{QStringLiteral("В1"), {},
                                                       QPolygonF({QPointF(100, 250), QPointF(120, 250),
                                                                  QPointF(140, 250), QPointF(160, 250),
                                                                  QPointF(180, 250)}),
                                                       {QStringLiteral("СК 3"), QStringLiteral("СК 4"),
                                                        QStringLiteral("СК 5"), QStringLiteral("СК 6"),
                                                        QStringLiteral("СК 2000000000")}};
                   // Matches the 2 + 5 places, so the count check has nothing to report here.
                   b.items[0].qty = 7;
               })
            << "warnings" << "Номерация" << false;
    }

    void messages()
    {
        QFETCH(Edit, change);
        QFETCH(QString, list);
        QFETCH(QString, message);
        QFETCH(bool, present);
        vik::Book book = golden();
        change.apply(book);
        const vik::Result result = vik::compute(book);
        // All three branches are lists inside `result`, so the reference binds to one of them
        // without a copy and stays valid as long as `result` does.
        const QStringList &messages = list == QStringLiteral("errors")       ? result.errors
                                      : list == QStringLiteral("warnings") ? result.warnings
                                                                           : result.unfinished;
        // An expected message must match in full. An unwanted one is searched by its start, so it
        // is still caught when the numbers or names after it differ.
        const bool found = present ? messages.contains(message) : anyStartsWith(messages, message);
        // Prints the real messages before the check fails, since the comparison of two bools alone
        // would say nothing about the text.
        if (found != present)
            qWarning().noquote() << messages.join(QLatin1Char('\n'));
        QCOMPARE(found, present);
        // No difference between the two computations is ever left for the
        // developer.
        QVERIFY(!anyStartsWith(result.unfinished, QStringLiteral("Ред ")));
    }

    // Rounding of counted units agrees on both sides: a derived "Бр." of
    // 0,5 × 3 and a stated 2,5 pieces.
    void countedRounding()
    {
        vik::Book book = golden();
        // The capital letter is part of the test: "Бр." must count as pieces just as "бр." does,
        // and be rounded to whole numbers.
        book.items[3].unit = QStringLiteral("Бр.");
        book.items[3].qtyOf[0].factor = 0.5;
        // Leaves three manholes on the sewer, so the derived quantity is 0.5 × 3 = 1.5 and is
        // rounded to 2.
        book.routes[1].points[3].structure.clear();
        book.items[2].qty = 2.5;
        const vik::Result result = vik::compute(book);
        QCOMPARE(result.errors, QStringList());
        QCOMPARE(result.unfinished, QStringList());
        QCOMPARE(result.row(QStringLiteral("елемент: 4"))->quantity, 2.0);
        // Halves go up: 2.5 becomes 3, where rounding to the even neighbour would give 2.
        QCOMPARE(result.row(QStringLiteral("елемент: 3"))->quantity, 3.0);
        // The query keeps the number as stated; the rounding happens when the row is evaluated.
        QCOMPARE(result.row(QStringLiteral("елемент: 3"))->query, QStringLiteral("РЪЧНО 2,5 „по спецификация“"));
        const kol::ks::Result scripted = vik::scripted(book, result);
        // The cover belongs to the sewer, whose rows form the last section of the bill.
        for (const kol::ks::RowResult &line : scripted.sections.last().rows)
            if (line.code == result.row(QStringLiteral("елемент: 4"))->number)
                QCOMPARE(line.quantity, 2.0);
    }

    // A range with 36 missing numbers lists the first 30.
    void longGapList()
    {
        vik::Book book = golden();
        vik::ItemPlace place{QStringLiteral("В1"), {}, {}, {}};
        QStringList missing;
        for (int n = 1; n <= 146; ++n) {
            // Each fourth number is left out: 36 of the 146, which leaves 110 recorded. The list
            // in the message stops at its thirtieth entry, 120, and the other 6 are only counted.
            if (n % 4 == 0) {
                missing << QString::number(n);
                continue;
            }
            place.points << QPointF(n, 580);
            place.labels << QStringLiteral("Х %1").arg(n);
        }
        book.items[0].places << place;
        // The tee's two places plus the 110 new ones; another number would raise the error about
        // count and places.
        book.items[0].qty = double(2 + place.points.size());
        const vik::Result result = vik::compute(book);
        QCOMPARE(result.errors, QStringList());
        // The text is cut after "Ако", as only its start is compared.
        const QString expected = QStringLiteral("Номерация „Х“: от 1 до 146 са записани 110 — липсват %1 и "
                                                "още 6. Ако")
                                     .arg(QStringList(missing.mid(0, 30)).join(QStringLiteral(", ")));
        QVERIFY2(anyStartsWith(result.warnings, expected), qPrintable(result.warnings.join('\n')));
    }

    void numbering()
    {
        vik::Result result;
        // The group A comes back after B on purpose: a section is a run of neighbouring rows, so
        // the last row opens section 3 and doesn't continue section 1.
        for (const char *group : {"A", "A", "B", "A"}) {
            vik::Row row;
            row.group = QString::fromLatin1(group);
            // The size is read before the row is appended, so the keys run from 0 to 3 and the
            // units alternate, starting with m³.
            row.key = QStringLiteral("ключ %1").arg(result.rows.size());
            row.unit = result.rows.size() % 2 ? QStringLiteral("Бр.") : QStringLiteral("m³");
            result.rows << row;
        }
        // The reference is written in capitals while the key is "ключ 1": the lookup ignores case
        // and finds the second row, number 1.2.
        result.rows[3].query = QStringLiteral("{ред:КЛЮЧ 1} + {ред:няма такъв}");
        // Numbering has to come first, because a resolved reference contains the number of the row
        // it points to.
        vik::numberRows(result);
        vik::resolveReferences(result);
        QStringList numbers;
        for (const vik::Row &row : result.rows)
            numbers << row.number;
        QCOMPARE(numbers, (QStringList{"1.1", "1.2", "2.1", "3.1"}));
        // A reference to a row that does not exist stays "0".
        QCOMPARE(result.rows[3].query, QStringLiteral("РЕД 1.2 + 0"));

        const kol::ks::Estimate estimate = vik::estimate(result);
        QCOMPARE(estimate.name, QStringLiteral("Външни ВиК мрежи"));
        QStringList sections;
        for (const kol::ks::Section &s : estimate.sections)
            sections << QStringLiteral("%1:%2").arg(s.title).arg(s.rows.size());
        QCOMPARE(sections, (QStringList{"A:2", "B:1", "A:1"}));
        // Decimals follow the unit: two for m³, none for pieces, again with "Бр." in a capital.
        QCOMPARE(estimate.sections[0].rows[0].decimals, 2);
        QCOMPARE(estimate.sections[0].rows[1].decimals, 0);
        QCOMPARE(estimate.sections[0].rows[1].code, QStringLiteral("1.2"));
    }

    void report()
    {
        // An empty result was never computed, so it holds no warnings, not even those about a
        // missing scope. What remains is three lines of counts, a blank line and the closing
        // sentence.
        QCOMPARE(vik::reportText(vik::Book(), vik::Result()).split(QLatin1Char('\n')).size(), 5);
        QVERIFY(vik::reportText(vik::Book(), vik::Result())
                    .endsWith(QStringLiteral("\n\nНяма грешки и предупреждения; сметката по маркировките съвпада "
                                             "с прякото смятане.")));
        // A trench without a file and a book without a scope: the smallest input that gives
        // exactly the two warnings expected below.
        vik::Book book;
        vik::Trench t;
        t.id = QStringLiteral("Т1");
        t.name = QStringLiteral("водопровод");
        t.width = 0.8;
        book.trenches << t;
        QCOMPARE(vik::reportText(book, vik::compute(book)),
                 QStringList({
                                 "Трасета с профил: 0 · участъци без профил: 0 · съоръжения и арматура: 0 реда · "
                                 "траншеи: 1",
                                 "Водопровод: 0 m · канализация: 0 m · изкоп общо: 0 m³",
                                 "Върху ситуацията: участъци 0 от 0 · съоръжения в точките 0 от 0 · броено с "
                                 "посочени места 0 от 0 реда · листове: няма (set_vik_sheet)",
                                 "",
                                 "Предупреждения (2) — провери всяко на чертежа:",
                                 "- Траншея Т1: не е посочен листът с типовия напречен профил.\n- Няма обхват — "
                                 "запиши с set_vik_scope кои чертежи са в комплекта, какво липсва и допусканията.",
                             })
                     .join(QLatin1Char('\n')));
    }

    void reportLists()
    {
        vik::Book book;
        vik::Result result;
        // 61 structures, one more than the report lists singly, so they are gathered by kind. The
        // last one is of another kind to show that each kind has its own line and count.
        for (int i = 0; i < 61; ++i) {
            vik::Structure s;
            s.name = QStringLiteral("Ш%1").arg(i + 1);
            s.kind = i < 60 ? QStringLiteral("РШ") : QStringLiteral("СК");
            result.structures << s;
        }
        // Thirteen items without a place: the report names the first twelve and ends the list with
        // an ellipsis, though the count still says 13.
        for (int i = 1; i <= 13; ++i)
            book.items << item(i, vik::Net::Water, QStringLiteral("drugi"), QStringLiteral("Кран"),
                               QStringLiteral("бр."), 1);
        const QStringList lines = vik::reportText(book, result).split(QLatin1Char('\n'));
        QVERIFY(lines.contains(QStringLiteral("- СК — 1 бр.: Ш61")));
        QVERIFY(anyStartsWith(lines, QStringLiteral("- РШ — 60 бр.: Ш1, Ш2, ")));
        // The sentence is checked at its start and around the cut after № 12; the ten names
        // between them are not compared.
        QVERIFY(std::any_of(lines.cbegin(), lines.cend(), [](const QString &l) {
            return l.startsWith(QStringLiteral("Без място върху чертеж (по число от спецификация или детайл) са 13 реда: № 1 „Кран“; "))
                   && l.contains(QStringLiteral("№ 12 „Кран“ …. Което се вижда"));
        }));
        // With 60 left the limit is no longer passed, and each structure gets a line of its own
        // again. "по брой" stands where no depth class applies.
        result.structures.removeLast();
        QVERIFY(vik::reportText(book, result).contains(QStringLiteral("\n- Ш60 · РШ · по брой")));
    }

    // The golden book's report shows the inventory, the bill with its
    // stages and the comparison.
    void goldenReport()
    {
        const vik::Book book = staged();
        const QString text = vik::reportText(book, vik::compute(book));
        const QStringList lines = text.split(QLatin1Char('\n'));
        QVERIFY(lines.contains(QStringLiteral(
            "Страници на чертежите: 3 — надлъжни профили 1 (трасета по описа 2, записани 2) · ситуации 1 и "
            "монтажни планове 0 (калибрирани 1 от 1) · детайли 1 · друго 0")));
        QVERIFY(lines.contains(QStringLiteral("Прегледано парче по парче: В1 — целият.")));
        // Stage 1 is the whole water main and the first two sewer spans, 80 + 60 = 140 m; stage 2
        // is the last span, 30 m.
        QVERIFY(lines.contains(QStringLiteral("По етапи (дължина на тръбите): Етап 1 — 140 m · Етап 2 — 30 m.")));
        QVERIFY(lines.contains(QStringLiteral("  3.4 · Капак · 4 бр. [Етап 1: 2 · Етап 2: 2] · ключ „елемент: 4“")));
        // The designer's row without a key can't be matched to ours, so it appears as the
        // designer's only, with its note in brackets.
        QVERIFY(lines.contains(QStringLiteral("- Пожарен хидрант: само при проектанта — 1 бр. (от записката)")));
        QVERIFY(lines.contains(QStringLiteral("- Доставка и монтаж на тръби PE100 Ø110 SDR17: при нас 50 m, при "
                                              "проектанта 50 (0 %)")));
        QVERIFY(lines.contains(QStringLiteral("- Комплект: листове В-1 до В-4")));
    }
};

ZMO_TEST(TestBill)
#include "tst_bill.moc"
