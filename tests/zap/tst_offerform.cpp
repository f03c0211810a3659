// The offer form of an inquiry as saved: its cells and formulas (one row
// below the built rows, under the notice), its look as an outside reader
// (openpyxl) sees it, well-formed parts and the checked-in file.
#include "core/fileio.h"
#include "domains/zap/offerform.h"
#include "formats/zipreader.h"
#include "ordertools/fixture.h"
#include "support/golden.h"
#include "support/testmain.h"
#include "zapfixture.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

// Lets QMetaType handle the QList<Pozicia> column of cells_data. It has to stand at global scope,
// outside the namespaces.
Q_DECLARE_METATYPE(zap::Pozicia)

using namespace zap;

namespace {

// What the sheet stores for one cell. A formula cell can fill both fields, a plain one only the
// value.
struct FormCell
{
    // As written in the sheet's XML, without the leading "=" that openpyxl shows.
    QString formula;
    QString value; // the cached result, or the text of a text cell
};

// A file that can't be opened gives empty bytes and no error, so the tests have to check that
// something was read.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The cells of the form's one sheet by reference.
QHash<QString, FormCell> formCells(const QString &path)
{
    const ZipReader zip(fileBytes(path));
    QXmlStreamReader r(zip.read(QStringLiteral("xl/worksheets/sheet1.xml")).data);
    QHash<QString, FormCell> cells;
    // Carries the address from a cell's start tag to the formula, value or text elements inside
    // it, which don't repeat it. A cell with none of these never enters the hash.
    QString ref;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        if (r.name() == u"c")
            ref = r.attributes().value(QStringLiteral("r")).toString();
        else if (r.name() == u"f")
            cells[ref].formula = r.readElementText();
        else if (r.name() == u"v" || r.name() == u"t")
            cells[ref].value = r.readElementText();
    }
    return cells;
}

// The unit is always м2, and the texts go through fromUtf8 because the callers pass Cyrillic
// literals.
Pozicia position(const char *nomer, const char *ime, double qty, const char *grupa = "")
{
    return Pozicia{QString::fromUtf8(nomer), QString::fromUtf8(ime), QStringLiteral("м2"), qty,
                   QString::fromUtf8(grupa)};
}

// The order's inquiry "proba" with these positions, saved as a form in `dir`.
QString savedForm(OrderToolsFixture &f, const QTemporaryDir &dir, const QList<Pozicia> &positions,
                  const QString &object = QStringLiteral("Училище"))
{
    // Problems on the way only log warnings and the path is returned regardless, so a form that
    // wasn't saved shows up in the caller's checks.
    Zapitvane z = zapfix::roofInquiry();
    z.obekt = object;
    // With an empty list the sample inquiry keeps its own positions for this first write, so that
    // the document exists before its file is changed below.
    if (!positions.isEmpty())
        z.pozicii = positions;
    QString error;
    if (!f.store->write(f.order, QStringLiteral("zapitvane/proba"), render(z), QStringLiteral("тест"), QString(),
                        -1, &error))
        qWarning("the inquiry was not written: %s", qPrintable(error));
    // An inquiry without positions is never stored by the program: its file
    // is changed on disk, as by hand.
    if (positions.isEmpty()) {
        // The path must be the one where the store keeps "zapitvane/proba"; writeXlsx then reads
        // the changed text through the store.
        z.pozicii.clear();
        if (!writeFileViaTemp(f.store->orderDir(f.order) + QStringLiteral("/документи/запитвания/proba.md"),
                              render(z).toUtf8()))
            qWarning("the inquiry's file was not replaced");
    }
    const QString path = dir.filePath(QStringLiteral("oferta.xlsx"));
    if (!writeXlsx(f.store.get(), f.order, QStringLiteral("proba"), path, &error))
        qWarning("the form was not saved: %s", qPrintable(error));
    return path;
}

} // namespace

class TestZapOfferForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows as saved: the notice takes row 1, the form's title row 2.
    void cells_data()
    {
        QTest::addColumn<QList<Pozicia>>("positions");
        QTest::addColumn<QStringList>("expected"); // "REF=value" or "REF:=formula"
        // Two positions fill rows 8 and 9 under the header in row 7, the total is in row 10, and
        // the closing lines start at row 12 after an empty one. No price is entered yet, so the
        // cached result in F8 is 0.
        QTest::newRow("two positions without groups")
            << QList<Pozicia>{position("2.1", "Мембрана", 540), position("2.2", "Грунд", 0.125)}
            << QStringList{"A2=ОФЕРТА по запитване: Хидроизолация на покрив", "A3=Обект:", "B3=Училище",
                           "A4=Подизпълнител:", "A7=№", "G7=Забележка", "A8=2.1", "B8=Мембрана", "C8=м2",
                           "D8=540", "F8:=ROUND(D8*E8,2)", "F8=0", "D9=0.125", "F9:=ROUND(D9*E9,2)",
                           "B10=Общо, без ДДС", "F10:=SUM(F8:F9)", "A12=Срок за изпълнение, календарни дни:",
                           "A13=Валидност на офертата:", "A14=Изключения и условия на подизпълнителя:",
                           "A15=Дата, име и подпис:"};
        // A group takes a row only where it changes: A in row 8, its positions in 9 and 10, B in
        // row 11, its position in 12. The total moves to row 13 and its sum runs over the group
        // rows as well.
        QTest::newRow("groups A, A, B")
            << QList<Pozicia>{position("1", "Едно", 1, "A"), position("2", "Две", 2, "A"),
                              position("3", "Три", 3, "B")}
            << QStringList{"B8=A", "A9=1", "F9:=ROUND(D9*E9,2)", "A10=2", "B11=B", "A12=3", "F12:=ROUND(D12*E12,2)",
                           "F13:=SUM(F8:F12)", "A15=Срок за изпълнение, календарни дни:"};
    }
    void cells()
    {
        QFETCH(QList<Pozicia>, positions);
        QFETCH(QStringList, expected);
        OrderToolsFixture f;
        QTemporaryDir dir;
        const QHash<QString, FormCell> cells = formCells(savedForm(f, dir, positions));
        QVERIFY(!cells.isEmpty());
        for (const QString &e : std::as_const(expected)) {
            // A label may end in a colon, as in "A3=Обект:", so the two characters ":=" together
            // mark a formula. "F8:=ROUND(D8*E8,2)" splits into F8 and the text after the mark.
            const bool formula = e.contains(QLatin1String(":="));
            const QString ref = e.section(formula ? QStringLiteral(":=") : QStringLiteral("="), 0, 0);
            const QString want = e.section(formula ? QStringLiteral(":=") : QStringLiteral("="), 1);
            // An address missing from the sheet compares as an empty text, so it fails against any
            // value expected here.
            QCOMPARE(formula ? cells.value(ref).formula : cells.value(ref).value, want);
        }
    }

    void withoutPositions()
    {
        OrderToolsFixture f;
        QTemporaryDir dir;
        const QHash<QString, FormCell> cells = formCells(savedForm(f, dir, {}));
        QCOMPARE(cells.value("A7").value, QStringLiteral("№"));
        // With no rows to add up, the total moves up to row 8 and its formula is a plain 0 instead
        // of a SUM. The closing lines follow in rows 10 to 13.
        QCOMPARE(cells.value("F8").formula, QStringLiteral("0"));
        QCOMPARE(cells.value("A10").value, QStringLiteral("Срок за изпълнение, календарни дни:"));
        QCOMPARE(cells.value("A13").value, QStringLiteral("Дата, име и подпис:"));
    }

    // A blank object takes the object of the order's cover.
    void objectFromTheCover()
    {
        OrderToolsFixture f;
        // The cover has to be changed before the form is saved. The inquiry's object is two
        // spaces, not an empty string, so blank text must count as no object.
        QString params = f.store->document(f.order, QStringLiteral("params"));
        QVERIFY(f.write(QStringLiteral("params"), params + QStringLiteral("\nОбект: Ремонт на покрив\n")));
        QTemporaryDir dir;
        const QHash<QString, FormCell> cells =
            formCells(savedForm(f, dir, {position("1", "Мембрана", 1)}, QStringLiteral("  ")));
        QCOMPARE(cells.value("B3").value, QStringLiteral("Ремонт на покрив"));
    }

    void failures()
    {
        OrderToolsFixture f;
        QTemporaryDir dir;
        QString error;
        QVERIFY(!writeXlsx(f.store.get(), f.order, QStringLiteral("nyama"), dir.filePath("a.xlsx"), &error));
        QCOMPARE(error, QStringLiteral("Няма такова запитване."));
        // A missing store gives the same message as an unknown name.
        QVERIFY(!writeXlsx(nullptr, f.order, QStringLiteral("proba"), dir.filePath("a.xlsx"), &error));
        QCOMPARE(error, QStringLiteral("Няма такова запитване."));
        (void)savedForm(f, dir, {position("1", "Мембрана", 1)});
        // The inquiry has to exist by now, so that the missing folder is the only reason to fail.
        // The folder isn't created, and the text after the colon is left open.
        QVERIFY(!writeXlsx(f.store.get(), f.order, QStringLiteral("proba"), dir.filePath("no/such/a.xlsx"),
                           &error));
        QVERIFY2(error.startsWith(QStringLiteral("Файлът не може да се запише: ")), qPrintable(error));
    }

    // What an outside reader sees: yellow input cells, the quantity's third
    // decimal, the merges and the frozen header.
    void outsideReader()
    {
        OrderToolsFixture f;
        QTemporaryDir dir;
        const QString path = savedForm(f, dir, {position("2.1", "Мембрана", 0.125), position("2.2", "Грунд", 3)});
        // A failed assert ends Python with a non-zero code and its message on stderr, which the
        // test prints. The price, note and closing cells are yellow, the calculated F8 is not. The
        // format "#,##0.00#" shows 0.125 in full and 3 as 3.00. Freezing at A8 keeps rows 1 to 7
        // in view.
        const char *script = R"py(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1])["Оферта"]
yellow = "FFFFF2CC"
assert ws["E8"].fill.fgColor.rgb == yellow, ws["E8"].fill.fgColor.rgb
assert ws["G9"].fill.fgColor.rgb == yellow
assert ws["B4"].fill.fgColor.rgb == yellow
assert ws["C12"].fill.fgColor.rgb == yellow
assert ws["F8"].fill.fgColor.rgb != yellow
assert ws["D8"].number_format == "#,##0.00#", ws["D8"].number_format
assert ws["F8"].number_format == "#,##0.00"
assert ws["D8"].value == 0.125
assert ws["F10"].value == "=SUM(F8:F9)", ws["F10"].value
merged = {str(r) for r in ws.merged_cells.ranges}
assert {"A2:G2", "B3:G3", "B4:G4", "A5:G5", "A12:B12", "C12:G12", "C15:G15"} <= merged, merged
assert ws.freeze_panes == "A8", ws.freeze_panes
assert ws.column_dimensions["B"].width == 62
)py";
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), path});
        // Also false when the interpreter can't be started; the limit is two minutes.
        QVERIFY(python.waitForFinished(120000));
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());

        const ZipReader zip(fileBytes(path));
        QVERIFY(!zip.entries().isEmpty());
        // Every entry of the package goes through xmllint, so a part that isn't XML would fail
        // here.
        for (const ZipEntry &e : zip.entries()) {
            QProcess lint;
            lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("-")});
            QVERIFY(lint.waitForStarted());
            lint.write(zip.read(e.name).data);
            // xmllint reads its input to the end; without closing the channel it would go on
            // waiting and the next check would run out of time.
            lint.closeWriteChannel();
            QVERIFY(lint.waitForFinished(60000));
            QVERIFY2(lint.exitCode() == 0, qPrintable(e.name + QLatin1Char(' ') + lint.readAllStandardError()));
        }
    }

    // Against the checked-in file. Regenerate it with:
    //   ZMO_UPDATE_GOLDEN=1 build/tests/zap/tst_zap --class TestZapOfferForm
    void golden()
    {
        // The pipe and the line break in the names are deliberate input: the form is built from
        // the stored text, so both have to survive rendering and loading before they reach a cell.
        OrderToolsFixture f;
        QTemporaryDir dir;
        const QString path = savedForm(f, dir,
                                       {position("1.1", "Изкърпване на основата", 12.5, "Подготовка"),
                                        position("2.1", "Битумна мембрана | два пласта", 540, "Покрив"),
                                        position("2.2", "Обшивка\nпо борда", 0.125, "Покрив")});
        // The package is turned into a canonical text first, and the comparison is against that
        // text. An empty diff means they match.
        const QString diff = golden::compare(QStringLiteral(ZMO_GOLDEN_DIR), QStringLiteral("oferta.xlsx.txt"),
                                             golden::canonicalPackage(fileBytes(path)));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }
};

// As Q_OBJECT is used in this .cpp, the .moc include after this line is needed for the class to
// link.
ZMO_TEST(TestZapOfferForm)

#include "tst_offerform.moc"
