/*
 * Tests the saving of an order's analyses as .xlsx and .zm7, and the two writers beneath that
 * save. TestAnSave gives each test that needs one a fresh fixture order and temporary folder,
 * fills the order through the agent's tools, saves, then reads the written file back or checks the
 * refusal. TestAnGolden skips the store: it builds a fixed book from text, writes it and compares
 * a canonical form of the output with checked-in files. Its last test checks the canonical form
 * itself, since the golden comparisons are only as strict as what that form keeps.
 */
#include "analyses/anexportfixture.h"
#include "analyses/anfixture.h"
#include "domains/an/export.h"
#include "models/exporters.h"
#include "models/exportresult.h"
#include "support/golden.h"
#include "support/testmain.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The analyses of the order of kAnKssCsv: [3] priced by a plasterer and
// filler at an hourly rate of 15.
const char *const kPlastering =
    R"({"base_version":0,"resources":{"trud":[{"name":"Мазач"}],)"
    R"("materiali":[{"name":"Шпакловъчна смес","unit":"кг","price":0.85}]},)"
    R"("analyses":[{"id":"[3]","trud":[{"name":"Мазач","rn":0.25}],"materiali":[{"name":"Шпакловъчна смес","rn":1.2}]}]})";

// Brings a fresh order to the state a save needs: the bill first, then the hourly rate, then the
// analysis of position 3. The JSON carries base_version 0, so it fits an order whose analyses have
// not been written yet.
void writeAnalyses(OrderToolsFixture &f)
{
    f.attach(QStringLiteral("КСС.csv"), kAnKssCsv);
    setHourlyRate(f, 15);
    const ToolResult r = f.run(QStringLiteral("write_analyses"), jsonObject(kPlastering));
    QVERIFY2(!r.isError, qPrintable(r.text));
}

// Hidden files are listed too, so a leftover dot file in the folder counts as output.
QStringList files(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden);
}

// The wall and three grouped analyses, with every header field.
an::Book goldenBook()
{
    // The profit line lands in the parameters section, right after the hourly rate. The groups
    // cover two subgroups under one parent (А › Б, А › В), an analysis directly in that parent
    // (А), and the wall with no group. Analysis 4 has an empty quantity, so its quantity line is
    // left out altogether.
    return bookOf(wallBookText(QStringLiteral("Печалба, %: 12,5\n"),
                               QStringLiteral("### [2.1] Зидария с тухли\nМярка: м2\nКоличество: 45\n"
                                              "| Труд | Зидар | 1,1 | 1 | |\n| Материали | Тухла | 52 | | |\n"
                                              "| Материали | Разтвор | 0,06 | 1,05 | |\n"
                                              "| Механизация | Бъркачка | 0,015 | | |\n")
                                   + wallAnalysis("3", "10", "А › Б") + wallAnalysis("4", "", "А › В")
                                   + wallAnalysis("5", "2,5", "А")));
}

const an::ExportInfo kHeader{QStringLiteral("Ремонт на училище"), QStringLiteral("Община Пловдив"),
                             QStringLiteral("Строител ООД")};

} // namespace

// The order-level save, as the orders model and zmo-dev call it.
class TestAnSave : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void savesWorkbook()
    {
        OrderToolsFixture f;
        writeAnalyses(f);
        QTemporaryDir out;
        // The path has no suffix; the save adds ".xlsx" from the format.
        const an::SaveResult r = an::saveAnalyses(*f.store, f.order, out.filePath("ksa"), QStringLiteral("xlsx"));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.path, out.filePath("ksa.xlsx"));
        // The bill has three positions and only [3] is analysed, which leaves 3 - 1 = 2 to report.
        QCOMPARE(r.note, QStringLiteral("без анализ: 2 позиции"));
        const auto bill = sheetCells(r.path, 1);
        // The unit price must be a live link into the analyses sheet, with a cached result beside
        // it; 9.9 equals the price the bill gives position 3.
        QCOMPARE(bill.value("F6").formula, QStringLiteral("'Анализи'!$G$30"));
        QCOMPARE(bill.value("F6").value, QStringLiteral("9.9"));
        QCOMPARE(bill.value("A3").value, QStringLiteral("Тест")); // the order's name
    }

    void savesZm7()
    {
        OrderToolsFixture f;
        writeAnalyses(f);
        QTemporaryDir out;
        // A suffix that already matches the format is kept as typed, whatever its case: the result
        // is "ksa.ZM7", not "ksa.ZM7.zm7".
        const an::SaveResult r = an::saveAnalyses(*f.store, f.order, out.filePath("ksa.ZM7"), QStringLiteral("zm7"));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.path, out.filePath("ksa.ZM7"));
        QFile file(r.path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const an::Book back = an::parseZm7Analyses(file.readAll());
        QCOMPARE(back.analyses.size(), 1);
        QCOMPARE(back.analyses.first().code, QStringLiteral("3"));
        // The analysis was written without a group; it reads back under the order's name.
        QCOMPARE(back.analyses.first().group, QStringLiteral("Тест"));
    }

    // The save command of the window and of save_file reach the same save.
    void savesThroughTheExporters()
    {
        OrderToolsFixture f;
        writeAnalyses(f);
        QTemporaryDir out;
        // The exporters work on the fixture's store through a plain pointer, so f is declared
        // first and outlives x.
        ResultExporters x(f.store.get());
        const QVariantMap saved = exportResult(x, f.order, QStringLiteral("ksa"), QStringLiteral("zm7"),
                                               out.filePath(QStringLiteral("ksa")));
        QVERIFY2(saved.value("ok").toBool(), qPrintable(saved.value("error").toString()));
        QCOMPARE(saved.value("path").toString(), out.filePath("ksa.zm7"));
        QVERIFY(QFile::exists(out.filePath("ksa.zm7")));
        // An address that is not a local file is refused with a message that quotes it.
        const QVariantMap web = x.saveAnalyses(f.order, QUrl(QStringLiteral("https://example.com/ksa.xlsx")),
                                               QStringLiteral("xlsx"));
        QCOMPARE(web.value("error").toString(), QStringLiteral("„https://example.com/ksa.xlsx“ не е файл на диска."));
    }

    void refuses_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<bool>("withAnalyses");
        QTest::addColumn<QString>("error");
        // An empty order stands for the fixture's own order, which here has no analyses.
        QTest::newRow("no analyses") << QString() << false << "Още няма анализи.";
        // The fixture does get its analyses here, so the refusal can only come from the unknown
        // id.
        QTest::newRow("unknown order") << "o0000000000000000" << true << "Няма такава поръчка.";
    }
    void refuses()
    {
        QFETCH(QString, order);
        QFETCH(bool, withAnalyses);
        QFETCH(QString, error);
        OrderToolsFixture f;
        if (withAnalyses)
            writeAnalyses(f);
        QTemporaryDir out;
        const an::SaveResult r = an::saveAnalyses(*f.store, order.isEmpty() ? f.order : order,
                                                  out.filePath("ksa.xlsx"), QStringLiteral("xlsx"));
        QVERIFY(!r.ok);
        QCOMPARE(r.error, error);
        // A refused save must leave nothing behind, not even a hidden file.
        QVERIFY(files(out.path()).isEmpty());
    }

    // The header: "Обект", else "Наименование", else the order's name.
    void header()
    {
        OrderToolsFixture f;
        // No object is set in the parameters yet, so the order's name is used.
        QCOMPARE(an::exportInfo(*f.store, f.order).object, QStringLiteral("Тест"));
        QString params = f.store->document(f.order, QStringLiteral("params"));
        // The leading line feed keeps the first added line from running into the last existing
        // one.
        params += QStringLiteral("\nВъзложител: Община\nУчастник: Фирма\nОбект: Ремонт на покрив\n");
        QVERIFY(f.write(QStringLiteral("params"), params));
        const an::ExportInfo info = an::exportInfo(*f.store, f.order);
        QCOMPARE(info.object, QStringLiteral("Ремонт на покрив"));
        QCOMPARE(info.client, QStringLiteral("Община"));
        QCOMPARE(info.participant, QStringLiteral("Фирма"));
    }
};

// Both writers against checked-in files (tests/analyses/golden). Regenerate
// them with:
//   ZMO_UPDATE_GOLDEN=1 build/tests/analyses/tst_analyses --class TestAnGolden
class TestAnGolden : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void workbook()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("ksa.xlsx");
        QString error;
        QVERIFY2(an::writeXlsx(goldenBook(), kHeader, path, &error), qPrintable(error));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The package is reduced to canonical text before comparing; an empty diff means it
        // matches the golden file.
        const QString diff = golden::compare(QStringLiteral(ZMO_GOLDEN_DIR), QStringLiteral("ksa.xlsx.txt"),
                                             golden::canonicalPackage(f.readAll()));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    void zm7()
    {
        // The same book goes to both zm7Guids and zm7Xml, so the identifiers belong to the
        // analyses being written. Their values do not reach the comparison, only the pattern in
        // which they repeat.
        const an::Book book = goldenBook();
        const QString diff =
            golden::compare(QStringLiteral(ZMO_GOLDEN_DIR), QStringLiteral("ksa.zm7"),
                            golden::canonicalXml(an::zm7Xml(book, kHeader, an::zm7Guids(book))));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // The canonical form hides attribute order, white space between elements
    // and GUID values, and nothing else.
    void canonicalForm_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("same");
        const QByteArray g1 = "0f8fad5b-d9cb-469f-a165-70867728950e";
        const QByteArray g2 = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
        QTest::newRow("attribute order") << QByteArray("<a x=\"1\" y=\"2\"/>") << QByteArray("<a y=\"2\"  x=\"1\"/>")
                                         << true;
        QTest::newRow("white space between elements")
            << QByteArray("<a>\n  <b>t</b>\n</a>") << QByteArray("<a><b>t</b></a>") << true;
        // The counterpart of the row above: a space that is an element's whole content must
        // survive.
        QTest::newRow("white space as content") << QByteArray("<a><b> </b></a>") << QByteArray("<a><b/></a>")
                                                << false;
        // Each side repeats one GUID, as text and as an attribute, so the two match although the
        // values differ.
        QTest::newRow("GUIDs by appearance") << "<a><g>" + g1 + "</g><h k=\"" + g1 + "\"/></a>"
                                             << "<a><g>" + g2 + "</g><h k=\"" + g2 + "\"/></a>" << true;
        // One side repeats a GUID and the other uses two different ones; a broken reference must
        // still show.
        QTest::newRow("GUIDs that differ in pattern") << "<a><g>" + g1 + "</g><h>" + g1 + "</h></a>"
                                                      << "<a><g>" + g1 + "</g><h>" + g2 + "</h></a>" << false;
        QTest::newRow("text") << QByteArray("<a>1</a>") << QByteArray("<a>2</a>") << false;
    }
    void canonicalForm()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, same);
        // Comparing the equality with the expected flag lets one body serve both the rows that
        // must match and those that must differ.
        QCOMPARE(golden::canonicalXml(a) == golden::canonicalXml(b), same);
    }
};

ZMO_TEST(TestAnSave)
ZMO_TEST(TestAnGolden)
#include "tst_ansave.moc"
