/*
 * Saves small estimates to real .xlsx files in a temporary directory, then reads them back and
 * checks what was written. The fixture builders make a plan and its priced positions, save()
 * writes them, and the result goes one of two ways: readBook() gives a workbook model for cell
 * checks, while ZipReader gives the raw XML parts for style and golden checks. The slots share no
 * state, since each builds its own estimate and directory. A directory has to outlive the reading
 * of its file, because QTemporaryDir deletes its contents when it goes out of scope.
 */
#include "domains/ing/plan.h"
#include "domains/ing/workbook.h"
#include "domains/kc/priced.h"
#include "formats/zipreader.h"
#include "support/formulaeval.h"
#include "support/golden.h"
#include "support/testmain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A file that can't be opened gives empty bytes rather than a failure here, so a failed save shows
// up in the caller's comparisons.
QByteArray workbookBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sets the has-flags together with the numbers, so a quantity or price of 0 still counts as given.
// A test that wants a value unset has to clear its flag afterwards.
kc::Position wbPosition(const QString &number, const QString &group, double qty, double price)
{
    kc::Position p;
    p.number = number;
    p.name = QStringLiteral("Позиция ") + number;
    p.unit = QStringLiteral("м2");
    p.quantity = qty;
    p.hasQuantity = true;
    p.unitPrice = p.estimate = price;
    p.hasUnitPrice = p.hasEstimate = true;
    p.source = kc::Source::Estimate;
    p.basis = QStringLiteral("труд и материали");
    p.group = group;
    return p;
}

// Values are given by place, so they must follow the field order of ing::Item. The last one is
// filled for an interpretation and empty for direct work.
ing::Item wbItem(const QString &id, const QString &point, const QString &nature = ing::kDirect)
{
    return ing::Item{id, QStringLiteral("смр"), {point}, nature, QString(), QStringLiteral("т. 2"),
                     nature == ing::kInterpreted ? QStringLiteral("обичайно за покрив") : QString()};
}

// "Проектиране" with one position, "СМР › Покрив" with two, one of them an
// interpretation; a work point without a position, with a note.
struct Estimate
{
    ing::Plan plan;
    kc::Priced priced;
};

// Item ids match position numbers (1.1, 2.1, 2.2), and items name their points by id, so a change
// to one list needs the others changed too. The positions come to 300 + 494 + 44.10 = 838.10,
// under the estimated value of 1000, and the СМР part to 538.10, under its limit of 900.
Estimate fixtureEstimate()
{
    Estimate e;
    // Т2 holds an ampersand, which XML must escape, and Т3 a 300-character text, so the golden
    // files cover both.
    e.plan.points = {
        ing::Point{"Т1", "zadanie.docx", {}, "т. 1", ing::kPointWork, "Проект на покрива.", {}},
        ing::Point{"Т2", "zadanie.docx", {}, "т. 2", ing::kPointWork, "Ремонт на покрива & улуците.", {}},
        ing::Point{"Т3", "zadanie.docx", {}, "т. 3", ing::kPointWork, QString(300, QChar(u'д')), "в общите разходи"},
        ing::Point{"Т4", "zadanie.docx", {}, "т. 4", ing::kPointNoWork, "Обектът е в центъра.", {}},
    };
    e.plan.items = {wbItem("1.1", "Т1"), wbItem("2.1", "Т2"), wbItem("2.2", "Т2", ing::kInterpreted)};
    e.plan.items[0].type = QStringLiteral("проектиране");
    e.plan.estimatedValue = 1000;
    e.plan.hasEstimatedValue = true;
    e.plan.estimatedQuote = QStringLiteral("Прогнозната стойност е 1000 €.");
    e.plan.estimatedFile = QStringLiteral("dokumentacia.txt");
    e.plan.term = QStringLiteral("60 дни");
    e.plan.tests = ing::kTestsInPrices;
    e.plan.limits = {ing::Limit{QStringLiteral("СМР"), 900, QStringLiteral("до 900 €")}};
    e.plan.designParts = {ing::DesignPart{QStringLiteral("Конструктивна"), true, {"Т1"}}};
    e.plan.assumptions = {ing::Assumption{QStringLiteral("количества"), QStringLiteral("по огледа"), QString()}};
    e.plan.exclusions = {ing::Exclusion{QStringLiteral("Мебели"), QStringLiteral("не се искат"), QStringLiteral("Т4")}};
    e.plan.missingRefs = {ing::MissingRef{QStringLiteral("Приложение 3"), QStringLiteral("Т2"), QString()}};
    e.priced.engineering = true;
    e.priced.positions = {wbPosition("1.1", "Проектиране", 1, 300),
                          wbPosition("2.1", "СМР › Покрив", 40, 12.35),
                          wbPosition("2.2", "СМР › Покрив", 10.5, 4.2)};
    return e;
}

// A failed write only warns and still returns the path. The file name is fixed, so a second save
// into the same directory would use the same path.
QString save(const QTemporaryDir &dir, const Estimate &e, const QString &title = QStringLiteral("Училище „Левски“"))
{
    const QString path = dir.filePath(QStringLiteral("ing.xlsx"));
    QString error;
    if (!ing::writeXlsx(e.plan, e.priced, title, path, &error))
        qWarning("not written: %s", qPrintable(error));
    return path;
}

// The package is first turned into canonical text, the form that fromGolden() parses.
formulaeval::Workbook readBook(const QString &path)
{
    return formulaeval::fromGolden(golden::canonicalPackage(workbookBytes(path)));
}

// A missing cell yields an empty formula, so the comparison fails with a readable message. The
// sheet itself must exist, as the result is dereferenced at once.
QString formula(const formulaeval::Workbook &book, const char *cell)
{
    return book.sheet(QStringLiteral("Проектосметка"))->cells.value(QLatin1String(cell)).formula;
}

} // namespace

// The engineering estimate's workbook as saved: rows one below the layout
// (the notice stands in row 1), live formulas whose cached values are what
// they recalculate to, and three sheets against their checked-in form.
// Regenerate the golden files with
//   ZMO_UPDATE_GOLDEN=1 build/tests/ing/tst_ing --class TestIngWorkbook
class TestIngWorkbook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formulas()
    {
        QTemporaryDir dir;
        const formulaeval::Workbook book = readBook(save(dir, fixtureEstimate()));
        // Checked before the at() calls: QCOMPARE leaves the slot on failure, so no index past the
        // end is reached.
        QCOMPARE(book.sheets.size(), 3);
        QCOMPARE(book.sheets.at(0).name, QStringLiteral("Проектосметка"));
        QCOMPARE(book.sheets.at(1).name, QStringLiteral("Допускания"));
        QCOMPARE(book.sheets.at(2).name, QStringLiteral("Покритие на заданието"));
        QCOMPARE(formula(book, "F6"), QStringLiteral("SUBTOTAL(9,F7:F7)"));
        QCOMPARE(formula(book, "F7"), QStringLiteral("ROUND(D7*E7,2)"));
        QCOMPARE(formula(book, "F8"), QStringLiteral("SUBTOTAL(9,F9:F11)"));
        QCOMPARE(formula(book, "F9"), QStringLiteral("SUBTOTAL(9,F10:F11)"));
        // The range takes in the group rows as well as the positions. SUBTOTAL skips cells that
        // are themselves SUBTOTAL results, so this gives 838.10 and not the groups counted again;
        // with SUM it would.
        QCOMPARE(formula(book, "F13"), QStringLiteral("SUBTOTAL(9,F6:F11)"));
        QCOMPARE(formula(book, "F14"), QStringLiteral("ROUND(F13*E14,2)"));
        QCOMPARE(formula(book, "F15"), QStringLiteral("F13+F14"));
        QCOMPARE(formula(book, "F18"), QStringLiteral("F13/F17"));
        QCOMPARE(formula(book, "F19"), QStringLiteral("F17-F13"));
        const auto &cells = book.sheet(QStringLiteral("Проектосметка"))->cells;
        // The second level of "СМР › Покрив" is indented by three spaces and shows only its own
        // name.
        QCOMPARE(cells.value("B9").cached, QStringLiteral("   Покрив"));
        QCOMPARE(cells.value("B13").cached, QStringLiteral("Общо без ДДС"));
        // 40 × 12.35 = 494.00 and 10.5 × 4.2 = 44.10.
        QCOMPARE(cells.value("F8").cached.toDouble(), 538.1);
        QCOMPARE(cells.value("E14").cached.toDouble(), 0.2);
        // Six formulas in rows 6 to 11, three in the totals (F13 to F15) and two in F18 and F19.
        QVERIFY(formulaeval::formulaCount(book) >= 11);
        QCOMPARE(formulaeval::mismatches(book), QStringList());
    }

    // An event adds nothing; a position without a group closes the groups
    // and adds to none; an unset quantity leaves D styled but empty.
    void eventsAndLoosePositions()
    {
        Estimate e = fixtureEstimate();
        kc::Position event = wbPosition("2.3", "СМР › Покрив", 0, 0);
        event.source = kc::Source::Event;
        event.hasQuantity = event.hasUnitPrice = event.hasEstimate = false;
        // Comes right after the event in row 12, so it lands in row 13, and F8 must end at F12.
        // Its price of 5 stays set, but with D13 empty the product is 0.
        kc::Position loose = wbPosition("9", QString(), 1, 5);
        loose.hasQuantity = false;
        e.priced.positions << event << loose;
        QTemporaryDir dir;
        const QString path = save(dir, e, QString());
        const formulaeval::Workbook book = readBook(path);
        const auto &cells = book.sheet(QStringLiteral("Проектосметка"))->cells;
        QCOMPARE(cells.value("A3").cached, QString()); // no object title
        QCOMPARE(cells.value("B12").cached, QStringLiteral("Позиция 2.3"));
        // A cell left out and a cell written without a formula both pass.
        QVERIFY(!cells.contains(QStringLiteral("F12")) || cells.value("F12").formula.isEmpty());
        QCOMPARE(formula(book, "F8"), QStringLiteral("SUBTOTAL(9,F9:F12)"));
        QCOMPARE(cells.value("F8").cached.toDouble(), 538.1);
        QCOMPARE(formula(book, "F13"), QStringLiteral("ROUND(D13*E13,2)"));
        QCOMPARE(cells.value("F13").cached.toDouble(), 0.0);
        QVERIFY(!cells.contains(QStringLiteral("D13")) || cells.value("D13").cached.isEmpty());
        QCOMPARE(formulaeval::mismatches(book), QStringList());

        // The event's name in italics: its style differs from a position's.
        const ZipReader zip(workbookBytes(path));
        const QByteArray sheet = zip.read(QStringLiteral("xl/worksheets/sheet1.xml")).data;
        // Returns the style index of a cell as text. The closing quote in the search keeps "B1"
        // from matching "B12", and 4 is the length of the s attribute's opening. The cell must
        // exist and carry a style, or the search runs on into later text.
        const auto styleOf = [&sheet](const char *ref) {
            const int at = sheet.indexOf(QByteArray("<c r=\"") + ref + '"');
            const int s = sheet.indexOf(" s=\"", at) + 4;
            return sheet.mid(s, sheet.indexOf('"', s) - s);
        };
        // Differing indexes don't say what differs, so the style table is also checked for an
        // italic font.
        QVERIFY(styleOf("B12") != styleOf("B11"));
        const QByteArray styles = zip.read(QStringLiteral("xl/styles.xml")).data;
        QVERIFY(styles.contains("<i/>"));
    }

    void emptyEstimate()
    {
        QTemporaryDir dir;
        const formulaeval::Workbook book = readBook(save(dir, Estimate()));
        // With no positions the range still covers the blank row 6, instead of running backwards
        // from F6 to F5.
        QCOMPARE(formula(book, "F7"), QStringLiteral("SUBTOTAL(9,F6:F6)"));
        QCOMPARE(formula(book, "F9"), QStringLiteral("F7+F8"));
        // The fixture's block at row 17 stands four rows below its total in row 13; here that
        // would be row 11, and without an estimated value it is not written.
        QVERIFY(!book.sheet(QStringLiteral("Проектосметка"))->cells.contains(QStringLiteral("B11")));
        QCOMPARE(book.sheet(QStringLiteral("Покритие на заданието"))->cells.value("A2").cached, QStringLiteral("Т"));
        QVERIFY(!book.sheet(QStringLiteral("Покритие на заданието"))->cells.contains(QStringLiteral("A3")));
        QCOMPARE(formulaeval::mismatches(book), QStringList());
    }

    void unwritable()
    {
        QTemporaryDir dir;
        QString error;
        // The parent folder "няма" is never created, so the write has to fail and say why.
        QVERIFY(!ing::writeXlsx(ing::Plan(), kc::Priced(), QString(), dir.filePath(QStringLiteral("няма/ing.xlsx")),
                                &error));
        QVERIFY(!error.isEmpty());
    }

    void golden_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("parts");
        // Cells refer to styles by index, so the style table is kept in the same golden file as
        // the main sheet.
        QTest::newRow("estimate") << "ing-estimate.xlsx.txt"
                                  << QStringList{"xl/workbook.xml", "xl/styles.xml", "xl/worksheets/sheet1.xml"};
        QTest::newRow("assumptions") << "ing-assumptions.xlsx.txt" << QStringList{"xl/worksheets/sheet2.xml"};
        QTest::newRow("coverage") << "ing-coverage.xlsx.txt" << QStringList{"xl/worksheets/sheet3.xml"};
    }
    void golden()
    {
        // The names fetched must match the columns declared in golden_data().
        QFETCH(QString, file);
        QFETCH(QStringList, parts);
        QTemporaryDir dir;
        const ZipReader zip(workbookBytes(save(dir, fixtureEstimate())));
        QByteArray canonical;
        for (const QString &name : parts) {
            // Headings keep several parts apart in one golden file; their order follows the list
            // in the data row.
            canonical += "=== " + name.toUtf8() + '\n';
            canonical += golden::canonicalXml(zip.read(name).data);
        }
        // An empty result means equal; otherwise the text is the failure message. ING_GOLDEN_DIR
        // must be a string literal for QStringLiteral to accept it. The slot's own name doesn't
        // hide the golden namespace, because lookup before :: ignores functions.
        const QString diff = golden::compare(QStringLiteral(ING_GOLDEN_DIR), file, canonical);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }
};

ZMO_TEST(TestIngWorkbook)
#include "tst_workbook.moc"
