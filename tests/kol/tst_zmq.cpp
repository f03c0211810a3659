// Zamrik's quantities file of every book: the number text, the structural
// file with its calibration lines, pages, shared drawings, golden form and
// fresh ids; what the other books' markups hold; the refusals, a failed
// write that leaves the old file whole, and characters XML has no place for.
#include "domains/kol/books.h"
#include "domains/kol/ks/template.h"
#include "domains/kol/layers.h"
#include "domains/kol/plainbook.h"
#include "domains/kol/zmq.h"
#include "domains/vik/plantable.h"
#include "kol/zmqfixture.h"
#include "support/golden.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <limits>

// Named, so that the unity build does not meet the other files' helpers.
namespace zmqtest {

using zmqfix::Node;

// xmllint's complaint, empty when the bytes are well-formed XML.
QString lint(const QByteArray &bytes)
{
    // A failure to start or finish comes back as text too, so a machine without xmllint fails the
    // test instead of passing it.
    QProcess p;
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("-")});
    if (!p.waitForStarted())
        return QStringLiteral("xmllint did not start");
    p.write(bytes);
    // xmllint reads from its standard input until the end; without closing the channel it would
    // wait and the call would run into the 60 s limit.
    p.closeWriteChannel();
    if (!p.waitForFinished(60000))
        return QStringLiteral("xmllint did not finish");
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
}

// Width runs along x and height along y, in points; the last side back to the first corner is
// implied.
QPolygonF rect(double x, double y, double w, double h)
{
    return QPolygonF({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

// The metres per point decide the rest: above zero the sheet gets a scale and a calibration note,
// at zero it has neither and counts as not calibrated.
kol::Sheet sheet(const QString &id, const QString &file, const QString &drawing, double mpp, int page = 1)
{
    kol::Sheet s;
    s.id = id;
    s.file = file;
    s.page = page;
    s.drawing = drawing;
    s.mpp = mpp;
    s.scale = mpp > 0 ? 50 : 0;
    s.calibration = mpp > 0 ? QStringLiteral("по котите") : QString();
    return s;
}

// The order's drawings in a temporary folder, by input name.
struct Drawings
{
    // The folder and what is in it go when this object does, so a Drawings has to outlive each
    // export that reads from its files.
    QTemporaryDir dir;
    // Keyed by the file name that a sheet carries. The writers find a drawing through this map,
    // not by looking in the folder.
    QHash<QString, QString> files;

    // The prefix keeps inputs apart from the files a test writes through out(). Adding a name
    // again overwrites both the file and its entry, which the refusals use to swap a drawing. A
    // failed write aborts the run, since no later result would mean anything.
    QString add(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(QStringLiteral("in-") + name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        files.insert(name, path);
        return path;
    }
    // Only builds the path; nothing is created.
    QString out(const QString &name) const { return dir.filePath(name); }
};

// Puts the element on level „Етаж 1“. A step of 0 means the element is no footing step; height is
// in metres and the outline in points.
kol::Element element(kol::Kind kind, const QString &name, const QString &sheetId, double height,
                     const QPolygonF &outline, int step = 0)
{
    kol::Element e;
    e.kind = kind;
    e.name = name;
    e.level = QStringLiteral("Етаж 1");
    e.sheet = sheetId;
    e.height = height;
    e.outline = outline;
    e.step = step;
    return e;
}

// Sheets Л1 (big.pdf, 1191 × 842 pt) and Л2 (page 3 of the same one-page
// file), both at 0,02 m/pt, and Л3 (small.pdf, not calibrated, unused). On
// Л1 a column, a slab with an opening given on "л1", a footing step and two
// call-outs, one with bar shapes and no element.
kol::Book structuralBook()
{
    kol::Book b;
    b.sheets = {sheet(QStringLiteral("Л1"), QStringLiteral("big.pdf"), QStringLiteral("План кота +3.00"), 0.02),
                sheet(QStringLiteral("Л2"), QStringLiteral("big.pdf"), QString(), 0.02, 3),
                sheet(QStringLiteral("Л3"), QStringLiteral("small.pdf"), QStringLiteral("Детайл"), 0)};
    kol::Element slab = element(kol::Kind::Slab, QStringLiteral("П1"), QStringLiteral("л1"), 0.2,
                                rect(300, 300, 200, 100));
    // The opening lies wholly inside the slab, so its 20 × 20 pt come off the slab's area in full.
    slab.holes = {rect(320, 320, 20, 20)};
    kol::Element footing = element(kol::Kind::PadFooting, QStringLiteral("Ф1"), QStringLiteral("Л1"), 0.5,
                                   rect(600, 100, 50, 50), 2);
    footing.note = QStringLiteral("по детайл");
    b.elements = {element(kol::Kind::Column, QStringLiteral("К1"), QStringLiteral("Л1"), 3, rect(100, 100, 20, 20)),
                  slab, footing};
    kol::Rebar r1;
    r1.no = 1;
    r1.sheet = QStringLiteral("Л1");
    r1.x = 110;
    r1.y = 90;
    r1.level = QStringLiteral("Етаж 1");
    r1.element = QStringLiteral("К1");
    // Two forms of one call-out: what the drawing says and the form that is computed. The file's
    // notes quote the first, while the count comes from 3 × 4 = 12 bars.
    r1.original = QStringLiteral("3×4N12 L=300");
    r1.text = QStringLiteral("3x4N12x300");
    r1.note = QStringLiteral("вертикални");
    // Names no element, so its markup cannot take its subject from one and gets the general
    // „Армировка“.
    kol::Rebar r2;
    r2.no = 2;
    r2.sheet = QStringLiteral("Л1");
    r2.x = 400;
    r2.y = 280;
    r2.level = QStringLiteral("Етаж 1");
    r2.text = QStringLiteral("5N10x250");
    kol::RebarShape hook;
    hook.position = 0;
    hook.kind = kol::ShapeKind::Hook;
    // The two legs add up to the 250 of the call-out: 230 + 20.
    hook.a = 230;
    hook.b = 20;
    r2.shapes = {hook};
    b.rebars = {r1, r2};
    // The result is dropped, but the lines below index the first section and its first row, so
    // this text has to stay readable. If it is changed, keep at least that row.
    [[maybe_unused]] const bool read = kol::ks::parseTemplate(QStringLiteral("СМЕТКА „Конструкция“\n"
                                                            "РАЗДЕЛ „Бетон“\n"
                                                            "РЕД 1; „Бетон“; „м3“; СУМА ОБЕМ ОТ МАРКИРОВКИ\n"
                                                            "РЕД 2; „Арматура“; „кг“; ПО ВП; БЕЛЕЖКА „по спецификация“\n"
                                                            "КРАЙ"),
                                             &b.estimate, nullptr);
    // A rounding set beside the query, as the water and sewer estimate sets it.
    b.estimate.sections[0].rows[0].decimals = 2;
    // Only the first row gets a rounding; the second is left without one, to show that its
    // attributes are then left out of the file.
    b.estimate.sections[0].rows[0].up = true;
    return b;
}

// Called again when the stored drawing is compared, so the fixture has to give the same bytes each
// time.
QByteArray bigPdf() { return zmqfix::pagePdf(1191, 842); }
QByteArray smallPdf() { return zmqfix::pagePdf(400, 300); }

// Page numbers start at 1 and the order of the file is kept. On a calibrated page the calibration
// line comes first, so the tests find the first real markup at index 1. They use value(), which
// gives an empty node when the index is out of range, so a missing markup fails a comparison and
// does not crash.
QList<Node> markupsOf(const Node &root, int page)
{
    QList<Node> out;
    for (const Node &m : root.child(QStringLiteral("Markups")).kids) {
        if (m[QStringLiteral("PageNumber")] == QString::number(page))
            out << m;
    }
    return out;
}

// Gives the points as "x y; x y", in the number form of the file, so a whole line can be compared
// at once.
QString points(const Node &markup)
{
    QStringList out;
    for (const Node &p : markup.child(QStringLiteral("Points")).kids)
        out << p[QStringLiteral("X")] + QLatin1Char(' ') + p[QStringLiteral("Y")];
    return out.join(QStringLiteral("; "));
}

// Columns without a value are listed too, as "c1=", so a test sees the difference between an empty
// value and one that is not there.
QStringList values(const Node &markup)
{
    QStringList out;
    for (const Node &v : markup.child(QStringLiteral("CustomValues")).kids)
        out << v[QStringLiteral("ColumnKey")] + QLatin1Char('=') + v[QStringLiteral("Value")];
    return out;
}

// A line of 300 pt, which is 3 m on the sheet of 0,01 m/pt used with it; only the number of equal
// pieces varies.
kol::WoodItem woodMember(int count)
{
    kol::WoodItem it;
    it.no = 1;
    it.group = QStringLiteral("roof");
    it.level = QStringLiteral("Покрив");
    it.kind = QStringLiteral("Ребра");
    it.sheet = QStringLiteral("Д1");
    it.method = kol::WoodMethod::Member;
    it.b = 0.05;
    it.h = 0.15;
    it.count = count;
    it.points = QPolygonF({{0, 0}, {300, 0}});
    it.note = QStringLiteral("по разрез");
    return it;
}

// The method picks the geometry: a series gets a field of 3 × 2 m and a step of 1 m, anything else
// a 3 m line and no step. The line lies at y = 300, clear of the field that ends at 200, so both
// can stand on one sheet.
kol::SteelItem steelItem(int no, kol::SteelMethod method, const QString &mark = QString())
{
    kol::SteelItem it;
    it.no = no;
    it.group = QStringLiteral("purlins");
    it.level = QStringLiteral("Покрив");
    it.kind = QStringLiteral("Столици");
    it.sheet = QStringLiteral("М1");
    it.method = method;
    it.profile = QStringLiteral("HEA200");
    it.mark = mark;
    it.points = method == kol::SteelMethod::Series ? rect(0, 0, 300, 200) : QPolygonF({{0, 300}, {300, 300}});
    it.step = method == kol::SteelMethod::Series ? 1 : 0;
    return it;
}

} // namespace zmqtest

using namespace zmqtest;

// Builds small books, exports them and reads the XML back into zmqfix::Node trees to look at
// single attributes. The kol::writeZmq functions put a file at a path and tell whether it worked;
// the kol::zmqXml ones return the bytes, which is enough where no file is concerned. Both take the
// map of drawings and an error text. The class stands outside the namespace of the helpers, so the
// using line above it is needed.
class TestZmq : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rule behind the rows: at most ten decimals, no trailing zeros, no exponent, a point for
    // the decimals, and 0 for what is not a finite number.
    void numbers_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<QString>("text");
        // The sum is 0.30000000000000004 in binary, which must not reach the file.
        QTest::newRow("0.1+0.2") << 0.1 + 0.2 << "0.3";
        QTest::newRow("near whole") << 2.0000000000004 << "2";
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << "0";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "0";
        // Rounds to zero at ten decimals, and the sign has to go with the digits: "-0" would be a
        // different text for the same value.
        QTest::newRow("-1e-12") << -1e-12 << "0";
        QTest::newRow("-1e-11") << -1e-11 << "0";
        QTest::newRow("minus zero") << -0.0 << "0";
        QTest::newRow("2.50") << 2.50 << "2.5";
        QTest::newRow("-12") << -12.0 << "-12";
        // The eleventh digit is a 2, so the tenth stays 1.
        QTest::newRow("ten decimals") << 0.12345678912 << "0.1234567891";
        // Above the range of a 64-bit integer, about 9.2e18, so a whole number cannot simply be
        // converted to one before it is printed.
        QTest::newRow("1e20") << 1e20 << "100000000000000000000";
        QTest::newRow("-1e20") << -1e20 << "-100000000000000000000";
        // From 2^53 on a double no longer holds each whole number; this row and the next stand on
        // both sides of that limit.
        QTest::newRow("2^53") << 9007199254740992.0 << "9007199254740992";
        QTest::newRow("below 2^53") << 9007199254740991.0 << "9007199254740991";
    }
    void numbers()
    {
        QFETCH(double, x);
        QFETCH(QString, text);
        QCOMPARE(kol::zmqNumber(x), text);
    }

    // The structural file: its head, pages in the page list's order, one
    // File for the two sheets of big.pdf, the calibration lines (also of a
    // page beyond its PDF), the markups, the estimate and the drawings'
    // bytes; the whole against its golden form, and a second export that
    // differs only in ids and the time stamp.
    void structuralFile()
    {
        Drawings d;
        d.add(QStringLiteral("big.pdf"), bigPdf());
        d.add(QStringLiteral("small.pdf"), smallPdf());
        const kol::Book book = structuralBook();
        const QString path = d.out(QStringLiteral("book.zmq"));
        QString error;
        QVERIFY2(kol::writeZmq(book, d.files, QStringLiteral("Склад „Изток“"), path, &error), qPrintable(error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The byte order mark comes before the declaration, and the bytes are compared as they
        // stand in the file, not after decoding.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));
        QCOMPARE(lint(bytes), QString());

        const Node root = zmqfix::parse(bytes, &error);
        QCOMPARE(error, QString());
        QCOMPARE(root.name, QStringLiteral("QuantitiesDocument"));
        QCOMPARE(root["FormatVersion"], QStringLiteral("1"));
        QCOMPARE(root["Title"], QStringLiteral("Склад „Изток“"));
        QCOMPARE(root["LastUsedToolTemplateId"], QStringLiteral("00000000-0000-0000-0000-000000000000"));

        const QList<Node> pages = root.child("Pages").kids;
        // The page list is the one source for order and titles; the file must follow it, with
        // numbers counted from 1.
        const QList<kol::ZmqPage> listed = kol::zmqPages(book);
        QCOMPARE(pages.size(), listed.size());
        QCOMPARE(pages.size(), 6); // Л1: вертикали, плоча, стъпало 2, армировка; Л2; Л3
        for (int p = 0; p < pages.size(); ++p) {
            QCOMPARE(pages[p]["Number"], QString::number(p + 1));
            QCOMPARE(pages[p]["Name"], listed[p].title);
        }
        QCOMPARE(pages[0]["Width"], QStringLiteral("1191"));
        QCOMPARE(pages[0]["Height"], QStringLiteral("842"));
        // Л2 asks for page 3 of a PDF that has one page. That is no refusal: the page is written
        // with size 0 × 0 and the source page counted from 0, so 2.
        QCOMPARE(pages[4]["Width"], QStringLiteral("0"));
        QCOMPARE(pages[4]["Height"], QStringLiteral("0"));
        QCOMPARE(pages[4]["SourcePage"], QStringLiteral("2"));
        // The sheet has no drawing title, so the page takes the file's name without its ending.
        QCOMPARE(pages[4]["Name"], QStringLiteral("big"));

        const QList<Node> files = root.child("Files").kids;
        // Three sheets, two drawings: the bytes of big.pdf are stored once and the pages of Л1 and
        // Л2 point to the same file by its id.
        QCOMPARE(files.size(), 2);
        QCOMPARE(files[0]["Name"], QStringLiteral("big.pdf"));
        QCOMPARE(files[1]["Name"], QStringLiteral("small.pdf"));
        QCOMPARE(pages[0]["FileId"], files[0]["Id"]);
        QCOMPARE(pages[4]["FileId"], files[0]["Id"]);
        QCOMPARE(pages[5]["FileId"], files[1]["Id"]);
        QCOMPARE(QByteArray::fromBase64(files[0].text.toLatin1()), bigPdf());
        // The size is that of the PDF itself, not of its longer Base64 text.
        QCOMPARE(files[0]["Size"], QString::number(bigPdf().size()));
        QCOMPARE(QByteArray::fromBase64(files[1].text.toLatin1()), smallPdf());

        // 30 % of 1191 pt at 0,02 m/pt is 7,146 m: a 7 m line of 350 pt.
        const QList<Node> calibrations = root.child("Calibrations").kids;
        // One for each of the six pages except that of Л3, which has no scale to show.
        QCOMPARE(calibrations.size(), 5);
        QCOMPARE(calibrations[0]["RealDistance"], QStringLiteral("7"));
        QCOMPARE(calibrations[0]["PdfDistance"], QStringLiteral("350"));
        QCOMPARE(calibrations[4]["PageNumber"], QStringLiteral("5"));
        // A page without a size has no width to take 30 % of, so the line is 1 m: 50 pt at 0,02
        // m/pt, drawn from 20 10 to 70 10.
        QCOMPARE(calibrations[4]["RealDistance"], QStringLiteral("1"));
        const Node scale = markupsOf(root, 1).value(0);
        QCOMPARE(scale["Type"], QStringLiteral("Calibration"));
        QCOMPARE(scale["Subject"], QStringLiteral("Мащаб стр. 1"));
        // Starts 20 pt from the left and 20 pt above the lower edge: 842 − 20 = 822, and 20 + 350
        // = 370.
        QCOMPARE(points(scale), QStringLiteral("20 822; 370 822"));
        QCOMPARE(scale.child("Measurement")["DisplayValue"], QStringLiteral("7.00 m"));
        QCOMPARE(scale.child("Style")["StrokeColor"], QStringLiteral("#FFF59E0B"));
        // A calibration line is no quantity, so it carries no column values.
        QCOMPARE(scale.child("CustomValues").kids.size(), 0);
        QCOMPARE(points(markupsOf(root, 5).value(0)), QStringLiteral("20 10; 70 10"));
        QVERIFY(markupsOf(root, 6).isEmpty()); // Л3 is not calibrated and holds nothing

        // The slab given on "л1" lies on Л1's slab page, with its opening.
        const Node slab = markupsOf(root, 2).value(1);
        QCOMPARE(slab["Subject"], QStringLiteral("Плочи · Етаж 1"));
        QCOMPARE(slab.child("Holes").kids.size(), 1);
        QCOMPARE(slab.child("Measurement")["Volume"], QStringLiteral("1.568")); // (200×100 − 20×20) pt² × 0,0004 × 0,2
        const Node footing = markupsOf(root, 3).value(1);
        // Name, footing step and the element's own note go into one text; the first column repeats
        // the name with the step in brackets.
        QCOMPARE(footing.child("Notes").text, QStringLiteral("Ф1, стъпало 2 — по детайл"));
        QCOMPARE(values(footing), QStringList({"c1=Ф1 (стъпало 2)", "c2=Етаж 1"}));
        // The calibration line and the two call-outs.
        const QList<Node> rebar = markupsOf(root, 4);
        QCOMPARE(rebar.size(), 3);
        QCOMPARE(rebar[1]["Subject"], QStringLiteral("К1"));
        QCOMPARE(rebar[1].child("Measurement")["Count"], QStringLiteral("12"));
        // The notes keep the wording of the drawing, followed by the call-out's note, so the
        // computed form can be traced back to it.
        QCOMPARE(rebar[1].child("Notes").text, QStringLiteral("На чертежа: 3×4N12 L=300 — вертикални"));
        QCOMPARE(rebar[2]["Subject"], QStringLiteral("Армировка"));
        QCOMPARE(values(rebar[2]), QStringList({"c1=", "c2=Етаж 1"}));
        QCOMPARE(rebar[2].child("RebarShapes").kids.value(0)["Kind"], QStringLiteral("Hook"));

        const QList<Node> rows = root.child("Estimate").all("Row");
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0]["Decimals"], QStringLiteral("2"));
        QCOMPARE(rows[0]["RoundUp"], QStringLiteral("true"));
        QCOMPARE(rows[1]["Note"], QStringLiteral("по спецификация"));
        // Without a rounding the attribute is left out, not written as zero, which would mean
        // rounding to whole numbers.
        QVERIFY(!rows[1].at.contains("Decimals"));

        // The masked form hides what changes with each export, the ids and the time stamp. An
        // empty text means that the rest equals the golden file.
        const QString goldenError =
            golden::compare(QStringLiteral(ZMO_KS_DATA_DIR), QStringLiteral("structural.golden.zmq"), zmqfix::masked(bytes));
        QVERIFY2(goldenError.isEmpty(), qPrintable(goldenError));

        const QByteArray again = kol::zmqXml(book, d.files, QStringLiteral("Склад „Изток“"), &error);
        // The raw bytes must differ, since each export makes fresh ids; the next line shows that
        // nothing else does.
        QVERIFY(again != bytes);
        QCOMPARE(zmqfix::masked(again), zmqfix::masked(bytes));
    }

    // A timber member of 3 pieces, an architecture count of 4, steel marks
    // and a series along, and the water and sewer plan's columns.
    void otherBooks()
    {
        Drawings d;
        d.add(QStringLiteral("plan.pdf"), smallPdf());
        const QString plan = QStringLiteral("plan.pdf");
        QString error;

        kol::WoodBook wood;
        wood.sheets = {sheet(QStringLiteral("Д1"), plan, QStringLiteral("Покрив"), 0.01)};
        wood.items = {woodMember(3)};
        const Node w = zmqfix::parse(kol::zmqXmlWood(wood, d.files, QStringLiteral("т"), &error));
        QCOMPARE(error, QString());
        // Drops the calibration line; what remains are the item's markups.
        QList<Node> members = markupsOf(w, 1).mid(1);
        QCOMPARE(members.size(), 3);
        // A timber member of 3 pieces becomes three markups on the same points, each 3 m long and
        // numbered in its notes. The total of 9 m comes from adding them up, so writing one
        // markup, or the full length on each, would give a wrong sum.
        for (int k = 0; k < 3; ++k) {
            QCOMPARE(members[k].child("Notes").text,
                     QStringLiteral("еднакви елементи: 3 (%1 от 3) — по разрез").arg(k + 1));
            QCOMPARE(members[k].child("Measurement")["Length"], QStringLiteral("3"));
            QCOMPARE(members[k]["Material"], QStringLiteral("Timber"));
            QCOMPARE(members[k]["Width"], QStringLiteral("0.05"));
            QCOMPARE(points(members[k]), QStringLiteral("0 0; 300 0"));
        }
        QCOMPARE(w.child("CustomColumns").kids.size(), 4);

        kol::ArhBook arh;
        arh.sheets = {sheet(QStringLiteral("А1"), plan, QStringLiteral("План"), 0.01)};
        kol::ArhItem windows;
        windows.no = 1;
        windows.group = QStringLiteral("joinery");
        windows.kind = QStringLiteral("Прозорци");
        windows.sheet = QStringLiteral("А1");
        windows.method = kol::ArhMethod::Count;
        windows.width = 1.2;
        windows.height = 1.5;
        windows.points = QPolygonF({{10, 10}, {20, 10}, {30, 10}, {40, 10}});
        arh.items = {windows};
        // Here the four points are one markup with a count of 4, not four markups. One piece is
        // 1,2 × 1,5 = 1,8 m², and four make the 7,2 m² of the notes.
        const Node a = markupsOf(zmqfix::parse(kol::zmqXmlArh(arh, d.files, QStringLiteral("а"), &error)), 1).value(1);
        QCOMPARE(a["Type"], QStringLiteral("Count"));
        QCOMPARE(a.child("Measurement")["Count"], QStringLiteral("4"));
        QCOMPARE(a.child("Measurement")["DisplayValue"], QStringLiteral("4 бр"));
        QCOMPARE(a.child("Notes").text, QStringLiteral("един брой 1,2 × 1,5 m; общо 7,2 m²"));
        QCOMPARE(a.child("Style")["PointSize"], QStringLiteral("9"));
        // The same sizes stand with a point in the values and with a comma in the notes: the first
        // are data, the second text to be read. The group's key is written as its title,
        // „Дограма“.
        QCOMPARE(values(a), QStringList({"c1=", "c2=", "c3=Дограма", "c4=1.2", "c5=1.5"}));

        kol::SteelBook steel;
        steel.sheets = {sheet(QStringLiteral("М1"), plan, QStringLiteral("Покрив"), 0.01)};
        kol::SteelItem series = steelItem(1, kol::SteelMethod::Series);
        series.direction = kol::SeriesDir::Along;
        steel.items = {series, steelItem(2, kol::SteelMethod::Member, QStringLiteral("Р1"))};
        // A mark that occurs once and has no note says nothing beyond the item's own attribute, so
        // no list of marks is written. A missing child comes back as a node without a name, which
        // is what the test looks for.
        steel.marks = {kol::SteelMark{QStringLiteral("Р1"), 1, QString(), 0}};
        Node s = zmqfix::parse(kol::zmqXmlSteel(steel, d.files, QStringLiteral("м"), &error));
        QCOMPARE(error, QString());
        const QList<Node> steelMarkups = markupsOf(s, 1);
        QCOMPARE(steelMarkups.size(), 3);
        QCOMPARE(steelMarkups[1]["Type"], QStringLiteral("Series"));
        QCOMPARE(steelMarkups[1]["Direction"], QStringLiteral("Along"));
        QCOMPARE(steelMarkups[1]["Material"], QStringLiteral("Steel"));
        QCOMPARE(steelMarkups[1]["Profile"], QStringLiteral("HEA200"));
        // Direction belongs to a series; on a member the attribute is left out.
        QVERIFY(!steelMarkups[2].at.contains("Direction"));
        QCOMPARE(steelMarkups[2]["Mark"], QStringLiteral("Р1"));
        QCOMPARE(s.child("SteelMarks").name, QString());
        // Now the mark stands for 3 pieces and has a note, so the list appears. The blanks around
        // the name are trimmed, or it would not match the „Р1“ on the item.
        steel.marks = {kol::SteelMark{QStringLiteral(" Р1 "), 3, QStringLiteral("оси 1–3"), 0}};
        s = zmqfix::parse(kol::zmqXmlSteel(steel, d.files, QStringLiteral("м"), &error));
        const QList<Node> marks = s.child("SteelMarks").kids;
        QCOMPARE(marks.size(), 1);
        QCOMPARE(marks[0]["Name"], QStringLiteral("Р1"));
        QCOMPARE(marks[0]["Count"], QStringLiteral("3"));
        QCOMPARE(marks[0]["Notes"], QStringLiteral("оси 1–3"));

        kol::PlainBook vik;
        vik.sheets = {sheet(QStringLiteral("В1"), plan, QStringLiteral("Ситуация"), 0.01)};
        vik.columns = vik::planColumns();
        kol::PlainMarkup line;
        line.id = QStringLiteral("m1");
        line.sheet = QStringLiteral("В1");
        line.part = QStringLiteral("Канал");
        line.title = QStringLiteral(" Участък 1 ");
        line.points = QPolygonF({{0, 0}, {100, 0}});
        // Two values for 17 columns: they fill the columns from the left, and the rest are written
        // as empty values, as "c3=" shows below.
        line.values = {kol::ks::Value::ofText(QStringLiteral("участък")), kol::ks::Value::ofNumber(2.5)};
        vik.markups = {line};
        const Node v = zmqfix::parse(kol::zmqXmlPlain(vik, d.files, QStringLiteral("в"), &error));
        const QList<Node> columns = v.child("CustomColumns").kids;
        QCOMPARE(columns.size(), 17);
        // Keys go by position, c1 for the first column, so moving a column changes the key of each
        // one after it.
        for (int c = 0; c < columns.size(); ++c) {
            QCOMPARE(columns[c]["Key"], QStringLiteral("c%1").arg(c + 1));
            QCOMPARE(columns[c]["Header"], vik.columns[c].title);
            QCOMPARE(columns[c]["Kind"], vik.columns[c].numeric ? QStringLiteral("Number") : QStringLiteral("Text"));
        }
        const Node m = markupsOf(v, 1).value(1);
        QCOMPARE(m["Subject"], QStringLiteral("Участък 1"));
        QCOMPARE(m["Type"], QStringLiteral("Length"));
        QCOMPARE(m.child("Style")["StrokeColor"], QStringLiteral("#FF2B5797"));
        // 100 pt at 0,01 m/pt; the shown value has two decimals and a unit, unlike the plain
        // numbers in the attributes.
        QCOMPARE(m.child("Measurement")["DisplayValue"], QStringLiteral("1.00 m"));
        QCOMPARE(values(m).mid(0, 3), QStringList({"c1=участък", "c2=2.5", "c3="}));
    }

    // Each refusal leaves nothing behind, and a target that cannot be
    // written leaves the file that was there whole.
    void refusals_data()
    {
        // The first column picks the branch in refusals(), so its text has to match there. The
        // message is compared only at its start, as some go on with details.
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty steel") << "empty steel" << "Още няма маркировки на металните конструкции.";
        QTest::newRow("empty timber") << "empty timber" << "Още няма маркировки на дървените конструкции.";
        QTest::newRow("empty structural") << "empty structural" << "Още няма очертани елементи и армировка.";
        QTest::newRow("empty plain") << "empty plain" << "Още няма маркировки върху чертежите.";
        QTest::newRow("missing drawing") << "missing" << "Чертежът „a.pdf“ липсва в поръчката.";
        QTest::newRow("not a pdf") << "not a pdf" << "PDF файлът не може да бъде прочетен";
        QTest::newRow("check errors") << "errors" << "Количествата имат грешки: ";
        QTest::newRow("no folder") << "no folder" << "Файлът „old.zmq“ не може да се запише.";
        QTest::newRow("folder in the way") << "folder" << "Файлът „old.zmq“ не може да се запише.";
        QTest::newRow("file too large") << "too large" << "Файлът „old.zmq“ не може да се запише.";
    }
    void refusals()
    {
        QFETCH(QString, what);
        QFETCH(QString, message);
        Drawings d;
        d.add(QStringLiteral("a.pdf"), smallPdf());
        // The branches may point path elsewhere, but the QFile below keeps the first one; the
        // checks at the end read the old file whatever the branch did.
        QString path = d.out(QStringLiteral("old.zmq"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        old.close();
        kol::Book book = structuralBook();
        for (kol::Sheet &s : book.sheets)
            s.file = QStringLiteral("a.pdf");
        QString error;
        // Starts as true, so a name that matches no branch fails the test instead of passing as a
        // refusal.
        bool ok = true;
        if (what == u"empty steel") {
            ok = kol::writeZmqSteel(kol::SteelBook(), d.files, QString(), path, &error);
        } else if (what == u"empty timber") {
            kol::WoodBook wood;
            // A sheet alone is not enough: with no items there is nothing to export.
            wood.sheets = {sheet(QStringLiteral("Д1"), QStringLiteral("a.pdf"), QString(), 0.01)};
            ok = kol::writeZmqWood(wood, d.files, QString(), path, &error);
        } else if (what == u"empty structural") {
            kol::Book empty;
            empty.sheets = book.sheets;
            ok = kol::writeZmq(empty, d.files, QString(), path, &error);
        } else if (what == u"empty plain") {
            ok = kol::writeZmqPlain(kol::PlainBook(), d.files, QString(), path, &error);
        } else if (what == u"missing") {
            // The file is still in the folder; taking it out of the map is what makes it missing.
            d.files.remove(QStringLiteral("a.pdf"));
            ok = kol::writeZmq(book, d.files, QString(), path, &error);
        } else if (what == u"not a pdf") {
            d.add(QStringLiteral("a.pdf"), "no drawing here");
            ok = kol::writeZmq(book, d.files, QString(), path, &error);
        } else if (what == u"errors") {
            // Names a sheet the book does not have, an error of the check. The export runs the
            // check first and refuses the book.
            book.elements[0].sheet = QStringLiteral("Л9");
            ok = kol::writeZmq(book, d.files, QString(), path, &error);
        } else if (what == u"no folder") {
            // The folder does not exist, and the export must not create it.
            path = d.out(QStringLiteral("нова/old.zmq"));
            ok = kol::writeZmq(book, d.files, QString(), path, &error);
        } else if (what == u"folder") {
            path = d.out(QStringLiteral("dir/old.zmq"));
            // A folder with something in it stands where the file should go. It cannot be replaced
            // by a file, and what is in it has to survive the attempt.
            QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
            ok = kol::writeZmq(book, d.files, QString(), path, &error);
            QVERIFY(QFileInfo(path + QStringLiteral("/inside")).isDir());
        } else if (what == u"too large") {
            // The drawing is larger than the process may write: the save
            // fails half way and the old file stays.
            d.add(QStringLiteral("a.pdf"), zmqfix::pagePdf(400, 300, 256 * 1024));
            rlimit before{};
            QVERIFY(getrlimit(RLIMIT_FSIZE, &before) == 0);
            rlimit small = before;
            // Only the soft limit goes down, to 64 KiB, so the old one can be set again without
            // special rights. The drawing of 256 KiB was written before this point; under the
            // limit that write would have failed too.
            small.rlim_cur = 64 * 1024;
            // By default this signal ends the process when a write passes the limit. Ignored, the
            // write returns an error, which is the case to be tested; so it has to be set before
            // the limit.
            const auto handler = std::signal(SIGXFSZ, SIG_IGN);
            QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
            ok = kol::writeZmq(book, d.files, QString(), path, &error);
            // Put back before any check below, since a failed QVERIFY leaves the function at once
            // and the limit would then hold for the tests that follow. The signal comes second, so
            // it stays ignored as long as the limit is low.
            setrlimit(RLIMIT_FSIZE, &before);
            std::signal(SIGXFSZ, handler);
        }
        QVERIFY(!ok);
        QVERIFY2(error.startsWith(message), qPrintable(error));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
        // Looks for leftovers of a half-written save beside the old file. Hidden is needed, as
        // temporary names may begin with a dot; the list does not go into subfolders.
        QCOMPARE(QDir(d.dir.path()).entryList({QStringLiteral("*.zmq*"), QStringLiteral(".*tmp*")},
                                              QDir::Files | QDir::Hidden),
                 QStringList({QStringLiteral("old.zmq")}));
        // A null error text: the same refusal, nothing else happens.
        QVERIFY(!kol::writeZmqSteel(kol::SteelBook(), d.files, QString(), path, nullptr));
    }

    // Characters XML 1.0 has no place for become spaces, in attributes and
    // in character data alike; the file stays well-formed.
    void forbiddenCharacters()
    {
        Drawings d;
        d.add(QStringLiteral("a.pdf"), smallPdf());
        kol::Book book;
        book.sheets = {sheet(QStringLiteral("Л1"), QStringLiteral("a.pdf"), QStringLiteral("План"), 0.01)};
        // The literal is split because a hexadecimal escape takes in each hex digit that follows;
        // in one piece the 1 would become part of the character's code.
        kol::Element e = element(kol::Kind::Column, QStringLiteral("К\x01" "1"), QStringLiteral("Л1"), 3,
                                 rect(10, 10, 10, 10));
        // U+FFFF and half of a surrogate pair have no place in XML. The last character is a
        // complete pair, which must come through unchanged, so surrogates cannot be replaced one
        // by one without looking at their neighbour.
        e.note = QStringLiteral("a") + QChar(0xFFFF) + QStringLiteral("b") + QChar(0xD800) + QStringLiteral("c ")
                 + QString::fromUtf8("\xF0\x9F\x99\x82");
        book.elements = {e};
        QString error;
        const QByteArray bytes = kol::zmqXml(book, d.files, QStringLiteral("x\x02"), &error);
        QCOMPARE(lint(bytes), QString());
        const Node root = zmqfix::parse(bytes, &error);
        QCOMPARE(error, QString());
        // One forbidden character becomes one space, and it stays at the end of the title: the
        // attribute is not trimmed.
        QCOMPARE(root["Title"], QStringLiteral("x "));
        const Node column = markupsOf(root, 1).value(1);
        // The name and the note meet in one text, and both have been cleared of such characters;
        // the next line shows the same for an attribute.
        QCOMPARE(column.child("Notes").text, QStringLiteral("К 1 — a b c ") + QString::fromUtf8("\xF0\x9F\x99\x82"));
        QCOMPARE(values(column).value(0), QStringLiteral("c1=К 1"));
    }
};

ZMO_TEST(TestZmq)
#include "tst_zmq.moc"
