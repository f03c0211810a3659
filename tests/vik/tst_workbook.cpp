// The water and sewer workbook: formula texts and criteria, the cells the
// bill and the detail sheets get, the saved file read back with openpyxl,
// and every formula of three books recomputed by the oracle script against
// its cached value.
#include "domains/vik/compute.h"
#include "domains/vik/xlsx.h"
#include "domains/vik/xlsxparts.h"
#include "formats/ainotice.h"
#include "support/testmain.h"
#include "vikrecords.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace wbfix {

using vikrecords::item;
using vikrecords::place;
using vikrecords::point;

// A water main (a manhole of terrain 101,503 over an invert of 100,00; 107 m
// of Ø110 and 30 m of Ø90) in trench Т1 with 10 % manual excavation; a
// domestic sewer in the shored trench Т2 without sand and with backfill from
// the excavation, with pipes "Ø110 PVC*" and "Ø110 PVC-U", manhole kinds
// "<1,5 m" and "1 m", and one stretch in a common excavation; a storm section
// without profile of three measured pieces; items counted with places, by
// the network's length, stated (2,4 pieces) and derived from the manholes.
vik::Book plainBook()
{
    // The tests address routes, points, items and rows by index, so the order in which things are
    // appended here is part of the fixture. An insertion in the middle shifts the expected rows of
    // the sheets.
    vik::Book book;
    book.scope << vik::ScopeEntry{vik::ScopeKind::Set, QStringLiteral("листове В-1 до В-4")}
               << vik::ScopeEntry{vik::ScopeKind::Assumption, QStringLiteral("пътна конструкция 30 cm")};
    book.pagesListed = true;
    // The route names repeat those of the two routes below. Page 3 is the detail that trench Т1
    // refers to, and pages 2 and 4 are the plans of sheets В1 and В2.
    book.pages << vik::PageEntry{QStringLiteral("vik.pdf"), 1, vik::PageKind::Profile,
                                 QStringLiteral("Профили"),
                                 {QStringLiteral("Водопровод 1"), QStringLiteral("Клон 1")}, {}}
               << vik::PageEntry{QStringLiteral("vik.pdf"), 2, vik::PageKind::Plan,
                                 QStringLiteral("Ситуация"), {}, {}}
               << vik::PageEntry{QStringLiteral("vik.pdf"), 3, vik::PageKind::Detail,
                                 QStringLiteral("Детайли"), {}, {}}
               << vik::PageEntry{QStringLiteral("vik.pdf"), 4, vik::PageKind::Plan,
                                 QStringLiteral("Ситуация 2"), {}, {}};
    // One variable serves both sheets. Appending copies it, so В2 inherits the file and the scale
    // of В1 and only what differs is set again.
    kol::Sheet sheet;
    sheet.id = QStringLiteral("В1");
    sheet.file = QStringLiteral("vik.pdf");
    sheet.page = 2;
    sheet.drawing = QStringLiteral("Ситуация");
    sheet.scale = 500;
    sheet.mpp = 0.1;
    book.sheets << sheet;
    sheet.id = QStringLiteral("В2");
    sheet.page = 4;
    sheet.drawing.clear();
    book.sheets << sheet;
    // Both sheets are seen in full: the single region is as large as the sheet.
    vik::Seen seen;
    seen.sheet = QStringLiteral("В1");
    seen.width = 3000;
    seen.height = 3000;
    seen.regions << QRectF(0, 0, 3000, 3000);
    book.seen << seen;
    seen.sheet = QStringLiteral("В2");
    book.seen << seen;

    // The two trenches take opposite branches. Т1 has one fixed width, sand, delivered backfill
    // and a manual share; Т2 has a width that follows the pipe, no sand, backfill from the
    // excavation and shoring. The bill's formulas differ accordingly.
    vik::Trench t1;
    t1.id = QStringLiteral("Т1");
    t1.name = QStringLiteral("водопровод");
    t1.file = QStringLiteral("vik.pdf");
    t1.page = 3;
    t1.width = 0.8;
    t1.bedding = 0.1;
    t1.sandOver = 0.2;
    t1.backfill = QStringLiteral("земни маси");
    // Splits the excavation of Т1 into a machine and a manual row; it returns in the bill as
    // (100-10)/100.
    t1.manualPct = 10;
    vik::Trench t2;
    t2.id = QStringLiteral("Т2");
    t2.name = QStringLiteral("канализация");
    t2.assumed = true;
    t2.widthPlus = 0.6;
    t2.bedding = 0.15;
    t2.backfillFromExcavation = true;
    t2.shoring = vik::Shoring::Open;
    t2.shoringFrom = 1.5;
    t2.topCut = 0.3;
    book.trenches << t1 << t2;

    vik::Route water;
    water.name = QStringLiteral("Водопровод 1");
    water.net = vik::Net::Water;
    water.file = QStringLiteral("vik.pdf");
    water.trench = QStringLiteral("т1"); // another spelling of Т1
    // A pipe named at a point runs from it to the next one: Ø110 from 0 to 107, then Ø90 from 107
    // to 137. The last point begins no stretch and has no pipe.
    const QString pe110 = QStringLiteral("PE100 Ø110 SDR17");
    water.points << point(QStringLiteral("1"), 0, 101.503, 100.00, pe110, QStringLiteral("СК"))
                 << point(QStringLiteral("2"), 50, 101.2, 99.83, pe110)
                 << point(QStringLiteral("3"), 107, 100.9, 99.41, QStringLiteral("PE100 Ø90 SDR17"))
                 << point(QStringLiteral("4"), 137, 100.8, 99.27, QString());
    // The slope belongs to the stretch that starts at this point: (99.83 − 99.41) / 57 = 0.0074.
    water.points[1].hasSlope = true;
    water.points[1].slope = 0.0074;
    // Comes before the append, because the book takes a copy and later changes to the local route
    // would not reach it.
    place(water, 0);
    book.routes << water;

    vik::Route sewer;
    sewer.name = QStringLiteral("Клон 1");
    sewer.net = vik::Net::Domestic;
    sewer.file = QStringLiteral("vik.pdf");
    sewer.trench = QStringLiteral("Т2");
    // The asterisk is a wildcard in spreadsheet criteria. Left as it is, this name would also
    // match "Ø110 PVC-U" and both pipes would be summed together. The manhole kind "<1,5 m" is the
    // same kind of trap, as it begins with a comparison operator.
    const QString star = QStringLiteral("Ø110 PVC*");
    sewer.points << point(QStringLiteral("РШ 1"), 0, 100, 98.2, star, QStringLiteral("РШ"))
                 << point(QStringLiteral("РШ 2"), 30, 100, 98.0, QStringLiteral("Ø110 PVC-U"),
                          QStringLiteral("<1,5 m"))
                 << point(QStringLiteral("РШ 3"), 60, 100, 97.8, star, QStringLiteral("1 m"))
                 << point(QStringLiteral("РШ 4"), 90, 100, 97.6, star, QStringLiteral("<1,5 m"))
                 << point(QStringLiteral("РШ 5"), 125, 100, 97.4, QString(), QStringLiteral("РШ"));
    // The flag covers the stretch from РШ 3 to РШ 4, which becomes row 7 of the earthworks: the
    // header, three water stretches and two sewer stretches come before it.
    sewer.points[2].shared = true;
    sewer.points[4].hasTerrain = false; // a manhole of unknown depth
    // Two excavation depths at one point, whose mean is 2.33. The stretch from РШ 4 is row 8, and
    // its note says how many depths were averaged.
    sewer.points[3].depths = {2.31, 2.35};
    place(sewer, 500);
    book.routes << sewer;

    // Without a profile the depth, the trench and the length are stated. Three pieces of 12.5 m
    // make 37.5 m.
    vik::Stub stub;
    stub.no = 3;
    stub.net = vik::Net::Storm;
    stub.name = QStringLiteral("ДШ 5 → РШд 8");
    stub.file = QStringLiteral("vik.pdf");
    stub.page = 2;
    stub.pipe = QStringLiteral("PVC DN160");
    stub.length = 12.5;
    stub.count = 3;
    stub.how = QStringLiteral("мерено");
    stub.hasDepth = true;
    stub.depth = 1.6;
    stub.trench = QStringLiteral("Т2");
    stub.sheet = QStringLiteral("В1");
    // The drawn line agrees with the stated length: 125 × 0.1, the mpp of sheet В1, is 12.5.
    stub.line = QPolygonF({QPointF(0, 1000), QPointF(125, 1000)});
    book.stubs << stub;

    // The quantity 3 agrees with the marked points: two at the first place and one at the third.
    vik::Item tee = item(1, vik::Net::Water, QStringLiteral("fasonni"), QStringLiteral("Тройник Ø110"),
                         QStringLiteral("бр."), 3);
    tee.page = 2;
    // The first three labels differ only in spaces and must come out as one, "Т 1". The place on
    // В2 has no points and adds 0, yet it stays visible in the list of sheets.
    tee.places << vik::ItemPlace{QStringLiteral("В1"), {}, QPolygonF({QPointF(100, 200), QPointF(300, 200)}),
                                 {QStringLiteral(" Т 1"), QStringLiteral("Т  1"), QStringLiteral("Т 1 "),
                                  QStringLiteral("Т 2")}}
               << vik::ItemPlace{QStringLiteral("В2"), {}, QPolygonF(), {}}
               << vik::ItemPlace{QStringLiteral("В1"), {}, QPolygonF({QPointF(400, 200)}), {}};
    vik::Item tape = item(2, vik::Net::Water, QStringLiteral("drugi"), QStringLiteral("Сигнална лента"),
                          QStringLiteral("m"), 0);
    // The quantity of 0 is not used as such: the tape gets its metres from the length of the water
    // network.
    tape.qtyFrom = QStringLiteral("мрежата");
    // A fraction in an item counted in pieces, to show that the bill gets a whole number, here 2.
    vik::Item valve = item(3, vik::Net::Water, QStringLiteral("armatura"),
                           QStringLiteral("Спирателен кран Ø100"), QStringLiteral("бр."), 2.4);
    vik::Item cover = item(4, vik::Net::Domestic, QStringLiteral("shahti"), QStringLiteral("Капак"),
                           QStringLiteral("бр."), 0);
    // One cover for each manhole of kind РШ, the kind that the first and the last point of the
    // sewer carry.
    cover.qtyOf << vik::ItemTerm{QStringLiteral("РШ"), 1};
    // The order gives the rows of the items sheet: tee 2, tape 3, valve 4 and cover 5.
    book.items << tee << tape << valve << cover;
    return book;
}

// Stage 1 on both routes, stage 2 from the sewer's third point and on the
// section without profile; one of the tee's places has no stage.
vik::Book stagedBook()
{
    vik::Book book = plainBook();
    book.routes[0].stage = QStringLiteral("1");
    // Spelled unlike the plain "1" of the water main, though both mean stage 1.
    book.routes[1].stage = QStringLiteral("етап 1");
    // Set on a point, not on the route: the stage changes along the way, from РШ 3 on.
    book.routes[1].points[2].stage = QStringLiteral("2");
    book.stubs[0].stage = QStringLiteral("2");
    book.items[0].places[0].stage = QStringLiteral("етап 2");
    return book;
}

// The designer's bill: 100 m of our 107 m of Ø110, and a row we do not have.
vik::Book designerBook()
{
    vik::Book book = plainBook();
    // The key joins element, group and reference with ": ", the same three fields that
    // longCriterionKeepsNumber sets on a row. It has to be spelled exactly so to meet our pipe;
    // "хидрант" meets nothing on purpose.
    book.reference << vik::ReferenceRow{QStringLiteral("тръба: Водопровод: PE100 Ø110 SDR17"), QString(),
                                        QString(), 100, QStringLiteral("по спецификацията")}
                   << vik::ReferenceRow{QStringLiteral("хидрант"), QStringLiteral("Пожарен хидрант"),
                                        QStringLiteral("бр."), 1, QString()};
    return book;
}

// An unknown name falls back to the plain book without complaint, so a misspelled row would test
// the wrong book. savedShape also hands the name to the script, so both sides have to know it.
vik::Book bookNamed(const QString &name)
{
    if (name == QStringLiteral("staged"))
        return stagedBook();
    if (name == QStringLiteral("designer"))
        return designerBook();
    return plainBook();
}

// Runs /usr/bin/python3 with the arguments; its output, merged.
QString runPython(const QStringList &args, int *exitCode)
{
    QProcess python;
    // A Python traceback goes to the error channel. Merged, it reaches the returned text, which
    // the callers print as the failure message.
    python.setProcessChannelMode(QProcess::MergedChannels);
    python.start(QStringLiteral("/usr/bin/python3"), args);
    // Waits up to three minutes. The wait also fails when Python could not be started at all, so
    // both cases end in the same message and exit code −1.
    if (!python.waitForFinished(180000)) {
        *exitCode = -1;
        return QStringLiteral("python did not finish");
    }
    *exitCode = python.exitStatus() == QProcess::NormalExit ? python.exitCode() : -1;
    return QString::fromUtf8(python.readAll());
}

// The formula or text of a built cell (before the notice row).
QString cellText(const XlsxBook &xlsx, const QString &sheet, int row, int column)
{
    for (int i = 0; i < xlsx.sheets.size(); ++i) {
        if (xlsx.sheets.at(i).name != sheet)
            continue;
        const XlsxBook::Cell cell = xlsx.cellAt(i, row, column);
        // Kind 1 is text. Formulas come back as they are, because undoing escapes there would
        // alter what is compared. The tests below also use kind 2 for a number and kind 0 for an
        // empty cell.
        if (cell.kind != 1)
            return cell.text;
        // Texts are kept as the sheet gets them, XML-escaped.
        QString text = cell.text;
        // The ampersand is restored last. A literal "&lt;" is held as "&amp;lt;"; with the
        // ampersand first it would turn into "<".
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        return text;
    }
    // A marker that equals no expected cell, so a missing or renamed sheet fails with a clear
    // message and is not taken for an empty cell.
    return QStringLiteral("<no sheet>");
}

// The built row of the bill numbered `number`; 0 when none.
int billRow(const XlsxBook &xlsx, const QString &number)
{
    // Row 5 is the first row of the bill below its heading, and sheet 0 is the bill itself. The
    // upper bound only ends the search when the number is absent.
    for (int r = 5; r < 400; ++r)
        if (xlsx.cellAt(0, r, 1).text == number)
            return r;
    return 0;
}

} // namespace wbfix

using namespace wbfix;

// Cell texts are checked on the workbook in memory, where no notice row has moved the rows yet.
// savedShape and oracle write a real file and leave the judgement to a Python script, so those two
// need /usr/bin/python3.
class TestVikWorkbook : public QObject
{
    Q_OBJECT

private slots:
    void criteria_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The leading "=" makes the rest of the criterion plain text. Without it "<1,5 m" would be
        // read as a comparison.
        QTest::newRow("trench") << QStringLiteral("Т1") << QStringLiteral("\"=Т1\"");
        // A tilde makes the next wildcard literal, and a tilde in the text has to be doubled
        // itself, or it would swallow the character after it.
        QTest::newRow("wildcards") << QStringLiteral("Ø110 PVC* ~a?") << QStringLiteral("\"=Ø110 PVC~* ~~a~?\"");
        QTest::newRow("operator") << QStringLiteral("<1,5 m") << QStringLiteral("\"=<1,5 m\"");
        QTest::newRow("quotes") << QStringLiteral("PE \"A\"") << QStringLiteral("\"=PE \"\"A\"\"\"");
        // The limit includes the leading "=": 254 characters and the sign make 255, which still
        // fits, while 255 characters make 256 and give no criterion. The surrounding quotes are
        // not counted.
        QTest::newRow("255") << QString(254, QLatin1Char('x')) << QStringLiteral("\"=%1\"").arg(QString(254, QLatin1Char('x')));
        QTest::newRow("over 255") << QString(255, QLatin1Char('x')) << QString();
        // The length is taken after escaping: 128 asterisks become 256 characters and are already
        // too long.
        QTest::newRow("escapes count") << QString(128, QLatin1Char('*')) << QString();
    }

    void criteria()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const std::optional<QString> c = vik::criterion(text);
        // No criterion and an empty string compare as equal here, which is why the rows over the
        // limit expect QString(). A real criterion has at least its quotes and the sign, so the
        // two cannot be confused.
        QCOMPARE(c.value_or(QString()), expected);
    }

    void numbersAndReferences()
    {
        // Trailing zeros go only after a decimal point; 10 with no decimals must not shrink to 1.
        // The separator is a point, as formulas in the file need it, although the texts shown to
        // people use a comma.
        QCOMPARE(vik::trimmedNumber(2.50, 2), QStringLiteral("2.5"));
        QCOMPARE(vik::trimmedNumber(3.0, 2), QStringLiteral("3"));
        QCOMPARE(vik::trimmedNumber(12.34567, 4), QStringLiteral("12.3457"));
        QCOMPARE(vik::trimmedNumber(10, 0), QStringLiteral("10"));
        // A sheet name is quoted because it may hold spaces, and an apostrophe inside it is
        // doubled. In a text constant it is the double quote that is doubled.
        QCOMPARE(vik::columnRef(vik::earthworksSheet(), QStringLiteral("P")), QStringLiteral("'Земни работи'!P:P"));
        QCOMPARE(vik::columnRef(QStringLiteral("О'Нийл"), QStringLiteral("A")), QStringLiteral("'О''Нийл'!A:A"));
        QCOMPARE(vik::formulaText(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
    }

    // The cells of the built plain book: detail rows, the bill's formulas
    // by element kind and the items sheet.
    void plainCells()
    {
        const vik::Book book = plainBook();
        const vik::Result result = vik::compute(book);
        // The workbook takes both the book and its computed result, so the two have to belong
        // together.
        const XlsxBook x = vik::buildXlsx(book, result, QStringLiteral("  Село   Горно "));
        const QStringList names = [&] {
            QStringList n;
            for (const XlsxBook::Sheet &s : x.sheets)
                n << s.name;
            return n;
        }();
        // The order matters beyond the look of the file: the cellAt calls below address sheets by
        // index, 1 for earthworks, 3 for manholes and 4 for items.
        QCOMPARE(names, (QStringList{"КС", "Земни работи", "Тръби", "Шахти", "Съоръжения и арматура",
                                     "Места на броеното", "Профили", "Траншеи"}));
        QCOMPARE(cellText(x, "КС", 2, 1), QStringLiteral("Обект: Село Горно"));
        QCOMPARE(x.sheets.at(0).merges, (QStringList{"A1:E1", "A2:E2"}));

        // Earthworks: the trench found under another spelling, a section in
        // a common excavation without formulas, the section without profile.
        QCOMPARE(cellText(x, "Земни работи", 2, 4), QStringLiteral("Т1"));
        // Column 16 is P, the volume that the bill sums by trench.
        QCOMPARE(cellText(x, "Земни работи", 2, 16), QStringLiteral("ROUND(M2*L2*G2,2)"));
        QCOMPARE(cellText(x, "Земни работи", 5, 15), QStringLiteral("—"));
        QCOMPARE(x.cellAt(1, 5, 18).kind, 2); // no sand: the number 0
        // Both walls are shored, hence the factor 2 on length times depth.
        QCOMPARE(cellText(x, "Земни работи", 5, 21), QStringLiteral("ROUND(2*L5*G5,2)"));
        QCOMPARE(cellText(x, "Земни работи", 5, 22), QStringLiteral("укрепен — двете стени"));
        // The trench cell of the common excavation is empty, so sums by trench pass the row over.
        // The note in column 22 tells the reader why it has no volumes.
        QCOMPARE(cellText(x, "Земни работи", 7, 4), QString());
        QCOMPARE(x.cellAt(1, 7, 16).kind, 0);
        QCOMPARE(cellText(x, "Земни работи", 7, 22), QStringLiteral("без земни работи: общ изкоп с друго трасе"));
        QCOMPARE(cellText(x, "Земни работи", 8, 22),
                 QStringLiteral("средна от 2 дълбочини на изкопа по профила · укрепен — двете стени"));
        // The section without profile follows the three water and four sewer stretches, so it is
        // row 9 here and in the pipes sheet.
        QCOMPARE(cellText(x, "Земни работи", 9, 1), QStringLiteral("без профил"));
        QCOMPARE(cellText(x, "Земни работи", 9, 2), QStringLiteral("№ 3 · ДШ 5 → РШд 8"));
        QCOMPARE(cellText(x, "Тръби", 9, 7), QStringLiteral("мерено — 3 × 12,5 m"));
        QCOMPARE(cellText(x, "Тръби", 2, 7), QStringLiteral("профила"));
        QCOMPARE(x.sheets.at(1).cells.find(1, 23), nullptr); // no stage column

        // Manholes: no terrain at the last point → class 0 and no formulas.
        QCOMPARE(cellText(x, "Шахти", 2, 7), QStringLiteral("ROUND(E2-F2,2)"));
        // Row 7 is РШ 5: one manhole of the water main and five of the sewer follow the header.
        // Its depth stays empty, but its class is a real number 0, so that COUNTIFS can still find
        // it.
        QCOMPARE(x.cellAt(3, 7, 7).kind, 0);
        QCOMPARE(x.cellAt(3, 7, 8).kind, 2);

        // Items: places, the network's length, the stated 2,4 pieces as the
        // bill's 2, the derived covers over the places sheet.
        QCOMPARE(cellText(x, "Съоръжения и арматура", 2, 7),
                 QStringLiteral("ROUND(SUMIFS('Места на броеното'!E:E,'Места на броеното'!A:A,1),0)"));
        // Places are gathered by sheet: 2 + 1 on В1 and none on В2.
        QCOMPARE(cellText(x, "Съоръжения и арматура", 2, 11), QStringLiteral("В1: 3; В2: 0"));
        QCOMPARE(cellText(x, "Съоръжения и арматура", 3, 7),
                 QStringLiteral("ROUND(SUMIFS('Тръби'!F:F,'Тръби'!C:C,\"=водопровод\"),2)"));
        // The stated quantity is written as a number and not a formula, since no other sheet holds
        // anything to derive it from.
        QCOMPARE(x.cellAt(4, 4, 7).kind, 2);
        QCOMPARE(x.cellAt(4, 4, 7).number, 2.0);
        QCOMPARE(cellText(x, "Съоръжения и арматура", 5, 11), QStringLiteral("= 1 × РШ"));
        QCOMPARE(cellText(x, "Места на броеното", 2, 7), QStringLiteral("Т 1, Т 2"));
        QCOMPARE(cellText(x, "Места на броеното", 2, 3), QStringLiteral("В1 — Ситуация"));

        // The bill.
        QCOMPARE(cellText(x, "КС", 5, 2), QStringLiteral("Земни работи"));
        const int machine = billRow(x, QStringLiteral("1.1"));
        // The machine share is rounded from the total by trench.
        QCOMPARE(cellText(x, "КС", machine, 4),
                 QStringLiteral("ROUND(SUMIFS('Земни работи'!P:P,'Земни работи'!D:D,\"=Т1\")*(100-10)/100,2)"));
        // The manual row is the total less the machine row above it, not a rounded share of its
        // own. For 10.05 the separate shares would round to 9.05 and 1.01 and add up to 10.06.
        QCOMPARE(cellText(x, "КС", machine + 1, 4),
                 QStringLiteral("ROUND(SUMIFS('Земни работи'!P:P,'Земни работи'!D:D,\"=Т1\"),2)-D%1").arg(machine));
        // Keyed by the description. A row that is missing gives an empty formula and fails its
        // comparison; when two rows share a description, the later one is kept.
        QHash<QString, QString> formulas;
        for (int r = 5; r < 60; ++r)
            formulas.insert(cellText(x, "КС", r, 2), cellText(x, "КС", r, 4));
        // All the soil of Т1 is hauled away, because its backfill is delivered. For Т2 the part
        // returned to the trench is taken off first.
        QCOMPARE(formulas.value(QStringLiteral("Натоварване и извозване на излишните земни маси на депо")),
                 QStringLiteral("ROUND(SUMIFS('Земни работи'!P:P,'Земни работи'!D:D,\"=Т1\"),2)+"
                                "ROUND(SUMIFS('Земни работи'!P:P,'Земни работи'!D:D,\"=Т2\"),2)-"
                                "ROUND(SUMIFS('Земни работи'!T:T,'Земни работи'!D:D,\"=Т2\"),2)"));
        QCOMPARE(formulas.value(QStringLiteral("Доставка и монтаж на тръби Ø110 PVC*")),
                 QStringLiteral("ROUND(SUMIFS('Тръби'!F:F,'Тръби'!D:D,\"=Канализация\",'Тръби'!E:E,"
                                "\"=Ø110 PVC~*\"),2)"));
        QCOMPARE(formulas.value(QStringLiteral("<1,5 m с дълбочина до 2,50 m")),
                 QStringLiteral("COUNTIFS('Шахти'!C:C,\"=Канализация\",'Шахти'!B:B,\"=<1,5 m\","
                                "'Шахти'!H:H,2.5)"));
        // The manhole СК is 101.503 − 100.00 = 1.503 deep and falls in the class up to 2 m. РШ 5,
        // without a terrain level, is counted under class 0 and its row names no depth.
        QVERIFY(formulas.value(QStringLiteral("СК с дълбочина до 2,00 m")).endsWith(QStringLiteral("'Шахти'!H:H,2)")));
        QVERIFY(formulas.value(QStringLiteral("РШ")).endsWith(QStringLiteral("'Шахти'!H:H,0)")));
        const QString tee = formulas.value(QStringLiteral("Тройник Ø110"));
        // The bill points to the quantity in the items sheet and does not repeat its sum, so the
        // count is made in one place.
        QCOMPARE(tee, QStringLiteral("'Съоръжения и арматура'!G2"));
    }

    // A stage criterion over 255 characters keeps the share's plain number.
    void longCriterionKeepsNumber()
    {
        vik::Row row;
        row.element = QStringLiteral("тръба");
        row.group = QStringLiteral("Водопровод");
        row.reference = QStringLiteral("PE100 Ø110");
        // The two stages differ in nothing but the length of the name, so the name alone decides
        // whether there is a formula.
        const vik::StagePart shortStage{QStringLiteral("Етап 1"), 10};
        const vik::StagePart longStage{QString(300, QLatin1Char('e')), 10};
        QVERIFY(!vik::rowFormula(row, vik::Book(), {}, {}, &shortStage).isEmpty());
        QVERIFY(vik::rowFormula(row, vik::Book(), {}, {}, &longStage).isEmpty());
        // The limit holds for the other criteria as well: here the reference is too long and no
        // stage is given. It is set last, because the checks above need the short one.
        row.reference = QString(300, QLatin1Char('p'));
        QVERIFY(vik::rowFormula(row, vik::Book(), {}, {}).isEmpty());
    }

    // The saved files read back by the shape checks of the oracle script:
    // the notice on top of every sheet and the rows one lower, the
    // comparison and the stage sub-lines.
    void savedShape_data()
    {
        QTest::addColumn<QString>("book");
        QTest::newRow("plain") << QStringLiteral("plain");
        QTest::newRow("designer") << QStringLiteral("designer");
        QTest::newRow("staged") << QStringLiteral("staged");
    }

    void savedShape()
    {
        QFETCH(QString, book);
        // The folder is removed when this object goes out of scope. runPython waits for the
        // script, so the file is still there while it is read.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("vik.xlsx"));
        const vik::Book b = bookNamed(book);
        QString error;
        QVERIFY2(vik::writeXlsx(b, vik::compute(b), QStringLiteral("Село"), path, &error), qPrintable(error));
        int code = 0;
        // The notice is passed in from the program's own text, so the script does not need a copy
        // of it that could fall behind.
        const QString out = runPython({QFINDTESTDATA("workbook_oracle.py"), path, QStringLiteral("--shape"),
                                       book, ainotice::text()},
                                      &code);
        QVERIFY2(code == 0, qPrintable(out));
    }

    // Every formula of the saved book recomputes to its cached value.
    void oracle_data()
    {
        QTest::addColumn<QString>("book");
        QTest::newRow("plain") << QStringLiteral("plain");
        QTest::newRow("staged") << QStringLiteral("staged");
        QTest::newRow("designer") << QStringLiteral("designer");
    }

    void oracle()
    {
        QFETCH(QString, book);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("vik.xlsx"));
        const vik::Book b = bookNamed(book);
        const vik::Result result = vik::compute(b);
        // Saved without a site name and without an error pointer, so those two arguments can be
        // left empty.
        QVERIFY(vik::writeXlsx(b, result, QString(), path));
        int code = 0;
        // Without --shape the script recomputes the formulas, and its output is shown when it ends
        // with anything but 0.
        const QString out = runPython({QFINDTESTDATA("workbook_oracle.py"), path}, &code);
        QVERIFY2(code == 0, qPrintable(out));
    }

    // A path that cannot be written reports the save's message.
    void unwritablePath()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const vik::Book b = plainBook();
        QString error;
        // The folder "липсва" does not exist inside the fresh temporary one, so the file cannot be
        // created there.
        QVERIFY(!vik::writeXlsx(b, vik::compute(b), QString(), dir.filePath(QStringLiteral("липсва/vik.xlsx")), &error));
        // Only the start of the message is fixed; what follows it is left open.
        QVERIFY2(error.startsWith(QStringLiteral("Файлът не може да се запише: ")), qPrintable(error));
    }
};

ZMO_TEST(TestVikWorkbook)

#include "tst_workbook.moc"
