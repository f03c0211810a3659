/*
 * Tests the path from a stored or attached set of unit price analyses to the text of the
 * read_analyses tool. Helper functions build the inputs: a wall book saved as zm7 or xlsx,
 * hand-written sheets turned into workbooks, and files placed straight into an order folder with
 * chosen sizes. The test classes then climb in layers: parsing sheet rows, choosing a source for
 * an order, deriving workers, machines and leading materials, and finally the printed result.
 * Sheets are written as compact text and books are compared as one-line summaries, so a data row
 * shows input and outcome together. Each test that needs an order builds its own fixture, so no
 * order state passes between tests.
 */
#include "analyses/anexportfixture.h"
#include "analyses/anfixture.h"
#include "domains/an/export.h"
#include "domains/an/loader.h"
#include "domains/an/pricing.h"
#include "domains/an/technology.h"
#include "formats/docreader.h"
#include "formats/xlsxbook.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// The plastering analysis [3] of the order of kAnKssCsv, hourly rate 15.
const char *const kLoaderPlastering =
    R"({"base_version":0,"resources":{"trud":[{"name":"Мазач"}],)"
    R"("materiali":[{"name":"Шпакловъчна смес","unit":"кг","price":0.85}]},)"
    R"("analyses":[{"id":"[3]","trud":[{"name":"Мазач","rn":0.25}],"materiali":[{"name":"Шпакловъчна смес","rn":1.2}]}]})";

// Leaves the order with a bill, an hourly rate of 15 and version 1 of the ksa document. The
// base_version 0 of the JSON fits only an order where that document is not yet written, so call
// this once per fixture. A failed QVERIFY2 returns from this helper alone; the calling test runs
// on.
void writePlastering(OrderToolsFixture &f)
{
    f.attach(QStringLiteral("КСС.csv"), kAnKssCsv);
    setHourlyRate(f, 15);
    const ToolResult r = f.run(QStringLiteral("write_analyses"), jsonObject(kLoaderPlastering));
    QVERIFY2(!r.isError, qPrintable(r.text));
}

// The wall [2.1] as a Zamrik file.
QByteArray wallZm7()
{
    return an::zm7Xml(bookOf(wallBookText()), kSchool, an::Zm7Guids());
}

// Gives an empty array both for an empty file and for one that can't be opened, so a wrong path
// shows up only in the caller's later comparisons.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The wall's workbook as the analyses export saves it.
QString wallWorkbook(const QTemporaryDir &dir)
{
    // The file lies inside the caller's temporary directory and is deleted with it, so the
    // returned path is good only while dir lives. A failed export is only a warning here; the test
    // then fails when it reads the workbook.
    const QString path = dir.filePath(QStringLiteral("wall.xlsx"));
    QString error;
    if (!an::writeXlsx(bookOf(wallBookText()), kSchool, path, &error))
        qWarning("%s", qPrintable(error));
    return path;
}

// The size limit of an attached Zamrik file.
constexpr qint64 kZm7Limit = qint64(64) * 1024 * 1024;

// Puts the files into the order folder as the order's inputs, in order; a
// size above the length of the bytes pads the file with zeros (a sparse
// file, nothing written).
void placeInputs(OrderToolsFixture &f, const QStringList &names, const QList<QByteArray> &files,
                 const QList<qint64> &sizes)
{
    // The three lists run in parallel and are indexed by the names, so files and sizes must be at
    // least as long. Writing into the folder directly, rather than through attach, is what lets a
    // test give a file a size of its own.
    const QDir orderDir(f.store->orderDir(f.order));
    QJsonArray records;
    for (int i = 0; i < names.size(); ++i) {
        QFile out(orderDir.filePath(names.at(i)));
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(files.at(i)), files.at(i).size());
        // The short circuit makes 0 mean "leave the file as written". With kZm7Limit + 1 the file
        // grows to 67108865 bytes. The resize must follow the write, as the document has to stand
        // at the start and the zeros after it.
        QVERIFY(sizes.at(i) <= files.at(i).size() || out.resize(sizes.at(i)));
        // The ids count from 1, so the first file is i1. Name and file are the same here;
        // unsafeRecords is the test that lets them differ.
        records << QJsonObject{{"id", QStringLiteral("i%1").arg(i + 1)}, {"name", names.at(i)}, {"file", names.at(i)}};
    }
    f.setInputRecords(records);
}

// Rows written as text: rows split at "\n", cells at "|".
QList<QStringList> rowsOf(const QString &text)
{
    // Splitting never gives an empty list: "" becomes one row with one empty cell. A sheet with no
    // rows at all has to be passed as {} instead. Leading bars give empty cells, so "|Труд" puts
    // its text in the second column.
    QList<QStringList> rows;
    for (const QString &line : text.split(QLatin1Char('\n')))
        rows << line.split(QLatin1Char('|'));
    return rows;
}

// A workbook of text cells: each sheet is a name and its rows as rowsOf reads them.
QByteArray workbookOf(const QList<QPair<QString, QString>> &sheets)
{
    // List positions count from 0 and the book's rows and columns from 1, hence the + 1 on both.
    // For "|Труд" the text goes to column 2.
    XlsxBook book;
    for (const auto &[name, text] : sheets) {
        const int s = book.addSheet(name);
        const QList<QStringList> rows = rowsOf(text);
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < rows.at(r).size(); ++c) {
                // Empty cells are left out rather than stored as empty strings, so the written
                // sheet has real gaps.
                if (!rows.at(r).at(c).isEmpty())
                    book.setString(s, r + 1, c + 1, rows.at(r).at(c));
            }
        }
    }
    // The directory disappears when the function returns. The bytes are read while the return
    // value is made, before that happens, so nothing refers to the deleted file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    if (!book.save(path))
        qWarning("workbook not written");
    return fileBytes(path);
}

// One analysis with one line of labour, as a sheet reads it.
const QString kOneAnalysisSheet = QStringLiteral("7. Полагане на плочки||||||за м2\n|Труд\n|Плочкаджия|ч.ч.|0,8|1|14");

// A book as a line: each analysis "code name [unit]: kind resource norm×coefficient; …",
// analyses joined by " / ".
QString bookSummary(const an::Book &book)
{
    // Prices, resource units and parameters are not part of the line. A test that cares about them
    // has to check them separately, as savedWorkbook does.
    QStringList out;
    for (const an::Analysis &a : book.analyses) {
        QStringList lines;
        for (const an::Line &l : a.lines)
            lines << QStringLiteral("%1 %2 %3×%4")
                         .arg(an::kindName(l.kind), l.resource, an::num(l.norm, -1), an::num(l.coefficient, -1));
        // The four values go into one arg call, which replaces all markers in a single pass. With
        // chained calls, a "%1" inside a name would itself be replaced.
        out << QStringLiteral("%1 %2 [%3]: %4").arg(a.code, a.name, a.unit, lines.join(QStringLiteral("; ")));
    }
    return out.join(QStringLiteral(" / "));
}

} // namespace

// The analyses sheet of a workbook read back into a book.
class TestAnSheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The sheet the analyses export writes, read through the office reader
    // (formula cells by their cached values), gives the wall back.
    void savedWorkbook()
    {
        QTemporaryDir dir;
        const DocContent content = DocReader::read(wallWorkbook(dir));
        QVERIFY2(content.ok, qPrintable(content.error));
        // The sheet is found by its name and not by its position, so other sheets may stand before
        // or after it.
        const auto sheet = std::find_if(content.sheets.cbegin(), content.sheets.cend(),
                                        [](const DocSheet &s) { return s.name == QStringLiteral("Анализи"); });
        QVERIFY(sheet != content.sheets.cend());
        const an::Book book = an::parseAnalysesSheet(sheet->rows);
        // The coefficient 1,05 of Разтвор must come back beside its norm 0,06, not multiplied into
        // it as 0,063.
        QCOMPARE(bookSummary(book), QStringLiteral("2.1 Зидария с тухли [м2]: Труд Зидар 1,1×1; Труд Общ работник 0,4×1; "
                                               "Материали Тухла 52×1; Материали Разтвор 0,06×1,05; "
                                               "Механизация Бъркачка 0,015×1"));
        QCOMPARE(book.params.hourlyRate, 15.0);
        QCOMPARE(book.resource(an::Kind::Materials, QStringLiteral("Разтвор"))->price, 95.0);
        QCOMPARE(book.resource(an::Kind::Machinery, QStringLiteral("Бъркачка"))->unit, QStringLiteral("мсм"));
        // The default parameters and the read prices give the exported price.
        QCOMPARE(an::compute(book, book.analyses.first()).unitPrice, 84.36);
    }

    // Qt Test pairs this function with rows() by the name and the _data suffix alone; renaming one
    // of them breaks the link.
    void rows_data()
    {
        // Columns as these rows use them: A holds "code. name" of a header and G its unit after
        // "за"; a resource line has its name in B, unit in C, norm in D, coefficient in E and
        // price in F. A kind row has only B.
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("expected");
        QTest::newRow("header with its unit")
            << "1.2. Изкоп с багер||||||за м3\n|Механизация\n|Багер|мсм|0,05"
            << "1.2 Изкоп с багер [м3]: Механизация Багер 0,05×1";
        // The code "А-1" ends at the dot, runs of blanks in the name shrink to one, and a row too
        // short to reach G gives an empty unit.
        QTest::newRow("blanks in the name, no unit")
            << "А-1.  Зидария   с  тухли\n|Труд\n|Зидар|ч.ч.|1" << "А-1 Зидария с тухли []: Труд Зидар 1×1";
        // The row "2. Втора" looks like a header, but B is filled and G is not, so it is read as a
        // line of Общ работник with norm 2. All three lines stay in analysis 1.
        QTest::newRow("filled B and empty G start nothing")
            << "1. Първа\n|Труд\n|Зидар||1\n2. Втора|Общ работник||2\n|Общ работник||3"
            << "1 Първа []: Труд Зидар 1×1; Труд Общ работник 2×1; Труд Общ работник 3×1";
        // The same shape with "за м3" in G does open analysis 2, and the remark in B is dropped.
        QTest::newRow("filled B with a unit is a header")
            << "1. Първа||||||за м2\n|Труд\n|Зидар||1\n2. Втора|бележка|||||за м3\n|Труд\n|Зидар||2"
            << "1 Първа [м2]: Труд Зидар 1×1 / 2 Втора [м3]: Труд Зидар 2×1";
        // Norm 5 has a kind but no analysis yet, and norm 6 has an analysis but no kind, since the
        // Труд above the header doesn't carry over. Only Тухла has both.
        QTest::newRow("rows before a kind row and kinds before a header")
            << "|Труд\n|Зидар||5\n1. Първа\n|Зидар||6\n|Материали\n|Тухла|бр|50|1|0,4"
            << "1 Първа []: Материали Тухла 50×1";
        // The surcharge row closes the labour section, so Общ работник with 2 is lost. Механизация
        // opens a new one, and "Общо" closes that before the row "преки".
        QTest::newRow("closing rows end the section")
            << "1. Първа\n|Труд\n|Зидар||1\n|Допълнителни разходи върху Труд||100\n|Общ работник||2\n"
               "|Механизация\n|Багер||0,1\n|Общо\n|преки||3"
            << "1 Първа []: Труд Зидар 1×1; Механизация Багер 0,1×1";
        // An empty norm or "ок" drops the whole line, while a coefficient of 0 or "x" is replaced
        // by 1 and the line stays: 1,5 and 2 both come out as ×1.
        QTest::newRow("norms that are no number, coefficients 0 or text")
            << "1. Първа\n|Труд\n|Зидар||\n|Зидар||ок\n|Общ работник||1,5|0\n|Мазач||2|x"
            << "1 Първа []: Труд Общ работник 1,5×1; Труд Мазач 2×1";
        QTest::newRow("a header without lines gives nothing")
            << "1. Първа\n2. Втора\n|Труд\n|Зидар||1" << "2 Втора []: Труд Зидар 1×1";
        // Neither spelling opens a section, so both Зидар rows have no kind, the analysis has no
        // lines and the book is empty.
        QTest::newRow("case matters") << "1. Първа\n|труд\n|Зидар||1\n|ТРУД\n|Зидар||1" << "";
        QTest::newRow("empty sheet") << "" << "";
    }
    void rows()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, expected);
        const an::Book book = an::parseAnalysesSheet(rowsOf(sheet));
        QCOMPARE(bookSummary(book), expected);
        // Rows that are dropped leave no message behind; this holds for every data row above.
        QVERIFY(book.messages.isEmpty());
    }

    // The hourly rate is the last labour price above 0; resources keep their
    // first registration.
    void rateAndResources()
    {
        // The labour prices come in the order 12, 15, 0. The zero must not overwrite the 15, and
        // the 12 must not win for being first.
        const an::Book book = an::parseAnalysesSheet(
            rowsOf("1. Първа\n|Труд\n|Зидар|ч.ч.|1|1|12\n|Материали\n|Тухла|бр|10|1|0,42\n"
                   "2. Втора\n|Труд\n|Мазач|ч.ч.|1|1|15\n|Зидар|ч.ч.|1|1|0\n|Материали\n|Тухла|хил.бр|5|1|500"));
        QCOMPARE(book.params.hourlyRate, 15.0);
        // A sheet sets no percentages, so these keep the values of a default Params.
        QCOMPARE(book.params.profitPercent, an::Params().profitPercent);
        // Зидар, Тухла and Мазач. The second Зидар and the second Тухла add lines but no
        // resources.
        QCOMPARE(book.resources.size(), 3);
        const an::Resource *brick = book.resource(an::Kind::Materials, QStringLiteral("Тухла"));
        // The second analysis names the brick at 500 per хил.бр; price and unit both stay with the
        // first mention. Taking only one of them from the later row would mix 0,42 with the wrong
        // unit.
        QCOMPARE(brick->price, 0.42);
        QCOMPARE(brick->unit, QStringLiteral("бр"));

        // No rows at all, unlike rowsOf(""), which passes one blank row. The rate is then 0 while
        // the percentages still have their defaults.
        const an::Book empty = an::parseAnalysesSheet({});
        QVERIFY(empty.analyses.isEmpty());
        QCOMPARE(empty.params.hourlyRate, 0.0);
        QCOMPARE(empty.params.labourPercent, 100.0);
    }
};

// The order's analyses wherever they are.
class TestAnLoader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The document wins over an attached file while it holds analyses, with
    // the order's rate; without them the file's book, numbered by the bill,
    // with the file's own rate.
    void documentThenFile()
    {
        // The steps build on each other: the file is attached while the document still holds
        // analyses, so the first load has two sources to choose from.
        OrderToolsFixture f;
        writePlastering(f);
        f.attach(QStringLiteral("Стена.zm7"), wallZm7());
        // The rate changes after the document was written and no new version is made. The source
        // below still says version 1, yet the book must carry 20, so the rate is taken at loading.
        setHourlyRate(f, 20);
        an::Sourced s = an::loadOrderAnalyses(f.store.get(), f.order);
        QCOMPARE(s.source, QStringLiteral("КСС с анализи (документът ksa, версия 1)"));
        QCOMPARE(analysisCodes(s.book), QStringList{QStringLiteral("3")});
        QCOMPARE(s.book.params.hourlyRate, 20.0);

        // A second version with parameters but no analyses. The document exists and even names a
        // rate, but it no longer counts as a source, and the loader goes on to the file.
        QVERIFY(f.write(QStringLiteral("ksa"), QStringLiteral("## Параметри\nЧасова ставка, €/ч.ч.: 15\n")));
        QCOMPARE(f.store->version(f.order, QStringLiteral("ksa")), 2);
        s = an::loadOrderAnalyses(f.store.get(), f.order);
        QCOMPARE(s.source, QStringLiteral("Стена.zm7"));
        // The file's wall is 2.1; with the bill attached it comes out under the number 2.
        QCOMPARE(analysisCodes(s.book), QStringList{QStringLiteral("2")});
        QCOMPARE(s.book.analyses.first().name, QStringLiteral("Зидария с тухли"));
        // The order's rate is 20 at this point, so 15 can't have come from there.
        QCOMPARE(s.book.params.hourlyRate, 15.0);
    }

    void nothingFound()
    {
        OrderToolsFixture f;
        // A null store is an allowed argument and gives the same empty source as an order without
        // analyses.
        QVERIFY(an::loadOrderAnalyses(nullptr, f.order).source.isEmpty());
        const an::Sourced unknown = an::loadOrderAnalyses(f.store.get(), QStringLiteral("o0000000000000000"));
        QVERIFY(unknown.book.analyses.isEmpty());
        QVERIFY(unknown.source.isEmpty());
        // With only a bill attached the source stays empty: a bill by itself is no source of
        // analyses.
        f.attach(QStringLiteral("КСС.csv"), kAnKssCsv);
        const an::Sourced none = an::loadOrderAnalyses(f.store.get(), f.order);
        QVERIFY(none.book.analyses.isEmpty());
        QVERIFY(none.source.isEmpty());
        // Even with nothing found the book has its default parameters, so a caller can read them
        // without checking the source first.
        QCOMPARE(none.book.params.materialsPercent, 10.0);
    }

    // Inputs are tried in the order of attaching, by the suffix of their name.
    void attachedFiles_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<QByteArray>>("files");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("codes");
        const QByteArray zm7 = wallZm7();
        // The analyses sheet is last, and its name has blanks around it and capitals. Code 7
        // stands only there, so finding it proves that this sheet was matched and read.
        const QByteArray sheets = workbookOf({{QStringLiteral("КСС"), QStringLiteral("1|Нещо|м2|5")},
                                              {QStringLiteral("Анализ 1"), QStringLiteral("1. Празен||||||за м2")},
                                              {QStringLiteral(" АНАЛИЗИ "), kOneAnalysisSheet}});
        // A header without lines gives no analysis. The workbook can be opened but has nothing to
        // offer, and the next input must be tried.
        const QByteArray emptySheet = workbookOf({{QStringLiteral("Анализи"), QStringLiteral("1. Празен")}});
        QTest::newRow("workbook before zm7") << QStringList{"Анализи.xlsx", "Стена.zm7"}
                                             << QList<QByteArray>{sheets, zm7} << "Анализи.xlsx"
                                             << QStringList{"7"};
        QTest::newRow("zm7 before workbook") << QStringList{"Стена.zm7", "Анализи.xlsx"}
                                             << QList<QByteArray>{zm7, sheets} << "Стена.zm7"
                                             << QStringList{"2"};
        QTest::newRow("upper-case suffix") << QStringList{"x.XLSX"} << QList<QByteArray>{sheets} << "x.XLSX"
                                           << QStringList{"7"};
        QTest::newRow("autosave after an empty sheet")
            << QStringList{"Празни.xlsm", "Стена.zm7autosave"} << QList<QByteArray>{emptySheet, zm7}
            << "Стена.zm7autosave" << QStringList{"2"};
        // Here and in the next row the bytes are the same zm7 that is read elsewhere. Only the
        // name differs, which shows that the content is not used to recognise a file.
        QTest::newRow("no suffix") << QStringList{"Стена"} << QList<QByteArray>{zm7} << "" << QStringList();
        QTest::newRow("other suffix") << QStringList{"Стена.xml"} << QList<QByteArray>{zm7} << ""
                                      << QStringList();
    }
    void attachedFiles()
    {
        QFETCH(QStringList, names);
        QFETCH(QList<QByteArray>, files);
        QFETCH(QString, source);
        QFETCH(QStringList, codes);
        OrderToolsFixture f;
        // The bill goes in first in each case. It gives the wall its number 2 and puts an input
        // without analyses ahead of the files under test.
        f.attach(QStringLiteral("КСС.csv"), kAnKssCsv);
        for (int i = 0; i < names.size(); ++i)
            f.attach(names.at(i), files.at(i));
        const an::Sourced s = an::loadOrderAnalyses(f.store.get(), f.order);
        QCOMPARE(s.source, source);
        QCOMPARE(analysisCodes(s.book), codes);
    }

    // The saved analyses workbook attached to an order gives its analyses.
    void savedWorkbookAttached()
    {
        // No bill is attached here, so the code stays 2.1 as the workbook has it.
        OrderToolsFixture f;
        QTemporaryDir dir;
        f.attach(QStringLiteral("Стена.xlsx"), fileBytes(wallWorkbook(dir)));
        const an::Sourced s = an::loadOrderAnalyses(f.store.get(), f.order);
        QCOMPARE(s.source, QStringLiteral("Стена.xlsx"));
        QCOMPARE(analysisCodes(s.book), QStringList{QStringLiteral("2.1")});
        // Two labour lines, two materials and one machine, as in the summary that savedWorkbook
        // checks.
        QCOMPARE(s.book.analyses.first().lines.size(), 5);
    }

    // Records that name a file out of the order, or one over the size limit,
    // are passed over like unreadable files.
    void unsafeRecords_data()
    {
        // The path written to the record's "file" field; the "name" field is the same in all rows,
        // so the suffix is right each time and only the path or size decides.
        QTest::addColumn<QString>("file");
        // 0 leaves the file as written, a positive size pads it up to that length, and -1 makes a
        // folder in place of a file.
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QStringList>("skipped");
        const qint64 limit = kZm7Limit;
        // The casts are needed: Qt Test checks the type of each value against its column, and a
        // plain 0 would be an int.
        QTest::newRow("plain") << "стена.zm7" << qint64(0) << true << QStringList();
        // The limit itself is allowed: 67108864 bytes are read and still give the analysis in
        // spite of the zeros after it. One byte more is refused, and this refusal gives a reason
        // to show the user.
        QTest::newRow("at the limit") << "стена.zm7" << limit << true << QStringList();
        QTest::newRow("over the limit") << "стена.zm7" << limit + 1 << false
                                        << QStringList{"„Стена.zm7“ — файлът е по-голям от 64 МБ"};
        // A path that leaves the order folder is passed over without an entry in skipped, as is a
        // folder in the next row.
        QTest::newRow("out of the order") << "../стена.zm7" << qint64(0) << false << QStringList();
        QTest::newRow("a folder") << "папка.zm7" << qint64(-1) << false << QStringList();
    }
    void unsafeRecords()
    {
        QFETCH(QString, file);
        QFETCH(qint64, size);
        QFETCH(bool, read);
        QFETCH(QStringList, skipped);
        OrderToolsFixture f;
        const QDir orderDir(f.store->orderDir(f.order));
        // The ".." is resolved, so the file really exists beside the order folder. Without that
        // the test would pass merely because nothing was there to read.
        const QString path = QDir::cleanPath(orderDir.filePath(file));
        if (size < 0) {
            QVERIFY(QDir().mkpath(path));
        } else {
            // The inner scope closes the file and flushes it before the loader opens it.
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            QVERIFY(out.write(wallZm7()) > 0);
            // Zeros after the document's end (a sparse file, nothing written).
            QVERIFY(size == 0 || out.resize(size));
        }
        // The records are set directly so that the file field can hold a path of the test's
        // choosing.
        f.setInputRecords(QJsonArray{QJsonObject{{"id", "i1"}, {"name", "Стена.zm7"}, {"file", file}}});
        const an::Sourced s = an::loadOrderAnalyses(f.store.get(), f.order);
        QCOMPARE(s.source, read ? QStringLiteral("Стена.zm7") : QString());
        QCOMPARE(s.book.analyses.size(), read ? 1 : 0);
        QCOMPARE(s.skipped, skipped);
    }
};

// The technology of an analysis and the key words of resource names.
class TestAnTechnology : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Materials given as "name:value" lines (norm 1, price = value).
    void leadingMaterials_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("materials");
        QTest::addColumn<QStringList>("leading");
        // The values add up to 100. Sorted by value, А with 50 and Б with 30 reach exactly 80, and
        // there the list stops; reaching the share is enough.
        QTest::newRow("80 % covered") << QStringList{"Г:15", "А:50", "В:5", "Б:30"}
                                      << QStringList{"А", "Б", "Г", "В"} << QStringList{"А", "Б"};
        // Each is 10 of 60, so four cover only 40, about 67 %. The cap of four ends the list
        // before the share is reached, and equal values keep their line order.
        QTest::newRow("at most four") << QStringList{"А:10", "Б:10", "В:10", "Г:10", "Д:10", "Е:10"}
                                      << QStringList{"А", "Б", "В", "Г", "Д", "Е"}
                                      << QStringList{"А", "Б", "В", "Г"};
        // With a total of 0 there is no share to measure. The first four in line order are taken
        // rather than none.
        QTest::newRow("without prices") << QStringList{"А:0", "Б:0", "В:0", "Г:0", "Д:0"}
                                        << QStringList{"А", "Б", "В", "Г", "Д"}
                                        << QStringList{"А", "Б", "В", "Г"};
        // The two lines of А add up to 40 and put it behind Б with 50. Б alone is short of 80, and
        // both together make 90. А is listed once.
        QTest::newRow("a material twice counts twice") << QStringList{"А:20", "Б:50", "А:20", "В:10"}
                                                       << QStringList{"Б", "А", "В"} << QStringList{"Б", "А"};
        QTest::newRow("none") << QStringList() << QStringList() << QStringList();
    }
    void leadingMaterials()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, materials);
        QFETCH(QStringList, leading);
        an::Book book;
        an::Analysis a;
        a.code = QStringLiteral("5");
        for (const QString &line : lines) {
            const QString name = line.section(QLatin1Char(':'), 0, 0);
            an::addResource(book, an::Kind::Materials, name, QStringLiteral("бр"), line.section(QLatin1Char(':'), 1).toDouble());
            // Norm and coefficient are 1, so the value of a line is simply the price of its
            // resource.
            a.lines << an::Line{an::Kind::Materials, name, 1, 1, false};
        }
        const an::Technology t = an::technology(book, a);
        QCOMPARE(t.code, QStringLiteral("5"));
        QCOMPARE(t.materials, materials);
        QCOMPARE(t.leading, leading);
    }

    // Workers and machines each once, in line order, case kept apart.
    void workersAndMachinery()
    {
        const an::Book book = bookOf(wallBookText(
            {}, QStringLiteral("### [1] Изкоп\nМярка: м3\n| Механизация | Бъркачка | 0,1 | | |\n"
                               "| Труд | Общ работник | 1 | | |\n| Труд | Зидар | 1 | | |\n"
                               "| Механизация | Бъркачка | 0,2 | | |\n| Труд | Общ работник | 1 | | |\n")));
        const an::Technology t = an::technology(book, book.analyses.first());
        // Общ работник stands before Зидар in the text and must stay there; sorting by name would
        // turn them round. His second line adds nothing, nor does the second one of Бъркачка.
        QCOMPARE(t.workers, (QStringList{"Общ работник", "Зидар"}));
        QCOMPARE(t.machinery, QStringList{"Бъркачка"});
        QVERIFY(t.materials.isEmpty());
    }

    // In the rows where an ordinary word gives the key, five and six letters are cut to four
    // ("багер", "тёмпер") and four are kept. The shortened key lets other endings of the word
    // still match.
    void techKey_data()
    {
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<QString>("key");
        QTest::newRow("operator skipped, five letters cut") << "Машинист на багер" << "баге";
        // If every word is a stop word, the first one serves after all: eight letters of
        // "доставка" become six.
        QTest::newRow("only stop words") << "Доставка и монтаж" << "достав";
        QTest::newRow("four letters") << "Кран" << "кран";
        // The single letter before the digit is too short to be a word, so the key is empty.
        QTest::newRow("no word") << "12 м3" << "";
        QTest::newRow("stop word first") << "Голям КРАН 25 т" << "кран";
        // As a fallback, a five-letter stop word stays whole, whereas the ordinary "багер" is cut
        // to four letters.
        QTest::newRow("only stop words of five") << "Малка машина" << "малка";
        // The ё is folded to е, and blanks before and between words don't matter.
        QTest::newRow("ё and blanks") << "  Тёмпер   бетон" << "темп";
        QTest::newRow("digits end a word") << "Бетон В25" << "бето";
        QTest::newRow("operator alone") << "Машиниста" << "машинис";
    }
    void techKey()
    {
        QFETCH(QString, phrase);
        QFETCH(QString, key);
        QCOMPARE(an::techKey(phrase), key);
    }

    void mentions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<bool>("named");
        QTest::newRow("inside a word") << "Изкопът се прави с багер." << "Багер 0,6 м3" << true;
        // A phrase without a key counts as mentioned, so a caller that looks for missing resources
        // won't report one that can't be searched for.
        QTest::newRow("no key") << "Нищо общо." << "12 м3" << true;
        // Both sides are folded: the text has capitals and Ё, the phrase small letters and Е.
        QTest::newRow("case and ё") << "ДОСТАВКА НА ЁЛХОВИ ДЪСКИ" << "Елхови дъски" << true;
        QTest::newRow("not named") << "Бетонът се полага с помпа." << "Автокран 25 т" << false;
    }
    void mentions()
    {
        QFETCH(QString, text);
        QFETCH(QString, phrase);
        QFETCH(bool, named);
        QCOMPARE(an::mentions(text, phrase), named);
    }
};

// read_analyses through the executor.
class TestReadAnalyses : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void plasteringOrder()
    {
        OrderToolsFixture f;
        writePlastering(f);
        const ToolResult r = f.run(QStringLiteral("read_analyses"), {});
        QVERIFY2(!r.isError, qPrintable(r.text));
        // Нвр is a computed value, 0,2627, and not the 0,25 entered for Мазач. The only material
        // is a leading one, so the line with all materials is left out; blocksOfAFile has the case
        // where it is printed.
        QCOMPARE(r.text, QStringLiteral("Анализи: КСС с анализи (документът ksa, версия 1) (1 позиция). "
                                        "Технологията в ТП следва тези ресурси.\n\n"
                                        "[3] Шпакловка по стени (м2)\n"
                                        "  изпълнители: Мазач · Нвр 0,2627 ч.ч./м2\n"
                                        "  водещи материали: Шпакловъчна смес\n"));
        QCOMPARE(r.detail, QStringLiteral("КСС с анализи (документът ksa, версия 1) · 1 позиция"));
    }

    void nothingAnywhere()
    {
        OrderToolsFixture f;
        f.attach(QStringLiteral("КСС.csv"), kAnKssCsv);
        const ToolResult r = f.run(QStringLiteral("read_analyses"), {});
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("По поръчката няма анализи на единичните цени — нито в програмата (КСС с "
                                        "анализи), нито в прикачен файл (.zm7, Excel с лист „Анализи“). "
                                        "Технологията се взима от базата и ТС."));
        // For an error, detail repeats the text; on success it is the short form with source and
        // count.
        QCOMPARE(r.detail, r.text);
    }

    // An attached file names its source; machinery, all materials and an
    // analysis without labour.
    void blocksOfAFile()
    {
        // Without a labour line the block has no line for workers. Тухла alone is leading, so the
        // second material, Разтвор, appears only in the full list, and that list is printed
        // because it is longer than the leading one.
        OrderToolsFixture f;
        f.attach(QStringLiteral("Стена.zm7"),
                 an::zm7Xml(bookOf(wallBookText(
                                {}, QStringLiteral("### [4] Доставка\nМярка: бр\n| Материали | Тухла | 100 | | |\n"
                                                   "| Материали | Разтвор | 0,03 | | |\n"
                                                   "| Механизация | Бъркачка | 0,01 | | |\n"))),
                            kSchool, an::Zm7Guids()));
        const ToolResult r = f.run(QStringLiteral("read_analyses"), QJsonObject{{"pozicii", "4"}});
        QVERIFY2(!r.isError, qPrintable(r.text));
        QCOMPARE(r.text, QStringLiteral("Анализи: Стена.zm7 (1 позиция). Технологията в ТП следва тези ресурси.\n\n"
                                        "[4] Доставка (бр)\n"
                                        "  механизация: Бъркачка\n"
                                        "  водещи материали: Тухла\n"
                                        "  всички материали: Тухла; Разтвор\n"));
        QCOMPARE(r.detail, QStringLiteral("Стена.zm7 · 1 позиция"));
    }

    void selection_data()
    {
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<QStringList>("printed");
        QTest::addColumn<QString>("more");
        // Commas, semicolons, blanks and tabs all separate, and brackets are stripped. Position 3
        // is asked for twice and printed twice, while the unknown x9 is dropped silently.
        QTest::newRow("named twice, unknown dropped")
            << QJsonObject{{"pozicii", " [3], 3; x9\t[5] "}} << QStringList{"3", "3", "5"} << "";
        // A selection without a single known position is no error; only the heading is printed.
        QTest::newRow("nothing known") << QJsonObject{{"pozicii", "x9"}} << QStringList() << "";
        // from counts from 1 within the selection. Starting at 2 with two items prints 2 and 3,
        // leaves 4 and 5, and names 2 + 2 = 4 as the next start.
        QTest::newRow("a page of the selection")
            << QJsonObject{{"pozicii", "1,2,3,4,5"}, {"from", 2}, {"count", 2}} << QStringList{"2", "3"}
            << "\n… още 2 — from: 4\n";
    }
    void selection()
    {
        QFETCH(QJsonObject, input);
        QFETCH(QStringList, printed);
        QFETCH(QString, more);
        OrderToolsFixture f;
        QString analyses;
        for (int i = 1; i <= 5; ++i)
            analyses += wallAnalysis(QString::number(i), QString());
        QVERIFY(f.write(QStringLiteral("ksa"), wallBookText({}, analyses)));
        const ToolResult r = f.run(QStringLiteral("read_analyses"), input);
        QVERIFY2(!r.isError, qPrintable(r.text));
        // The heading counts the whole book, so it says 5 even where the selection prints fewer or
        // nothing.
        QVERIFY(r.text.startsWith(QStringLiteral("Анализи: КСС с анализи (документът ksa, версия 1) (5 позиции).")));
        QStringList codes;
        for (const QString &line : r.text.split(QLatin1Char('\n'))) {
            // Only block headings start with a bracket. For "[3] …" the closing one is at index 2,
            // so one character is taken.
            if (line.startsWith(QLatin1Char('[')))
                codes << line.mid(1, line.indexOf(QLatin1Char(']')) - 1);
        }
        QCOMPARE(codes, printed);
        QCOMPARE(r.text.contains(QStringLiteral("… още")), !more.isEmpty());
        QVERIFY(r.text.endsWith(more.isEmpty() ? QStringLiteral("\n") : more));
    }

    // 120 analyses: 60 a page by default, the rest from 61.
    void pages()
    {
        OrderToolsFixture f;
        QString analyses;
        for (int i = 1; i <= 120; ++i)
            analyses += wallAnalysis(QString::number(i), QString());
        QVERIFY(f.write(QStringLiteral("ksa"), wallBookText({}, analyses)));
        ToolResult r = f.run(QStringLiteral("read_analyses"), {});
        // Each block heading follows a line break, so counting the pair counts the blocks.
        QCOMPARE(r.text.count(QStringLiteral("\n[")), 60);
        QVERIFY(r.text.contains(QStringLiteral("\n[60] Зидария 60 (м2)\n")));
        QVERIFY(r.text.endsWith(QStringLiteral("\n\n… още 60 — from: 61\n")));
        // 200 is the largest count that passes; 201 is refused below. Only 60 analyses are left
        // from 61 on, so there is no line about more.
        r = f.run(QStringLiteral("read_analyses"), QJsonObject{{"from", 61}, {"count", 200}});
        QCOMPARE(r.text.count(QStringLiteral("\n[")), 60);
        QVERIFY(r.text.contains(QStringLiteral("\n[61] Зидария 61 (м2)\n")));
        QVERIFY(!r.text.contains(QStringLiteral("още")));
        // A start beyond the end gives the heading alone and no error.
        r = f.run(QStringLiteral("read_analyses"), QJsonObject{{"from", 500}});
        QVERIFY(!r.isError);
        QCOMPARE(r.text, QStringLiteral("Анализи: КСС с анализи (документът ksa, версия 1) (120 позиции). "
                                        "Технологията в ТП следва тези ресурси.\n"));
        r = f.run(QStringLiteral("read_analyses"), QJsonObject{{"count", 201}});
        QVERIFY(r.isError);
    }

    // Labour is priced with the one hourly rate; the imported labour prices
    // that it replaced are named in the line after the first.
    void replacedLabourPrices_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("line");
        // With an empty price the UnitPrice element is left out entirely, which is not the same
        // input as a price of 0.
        const auto work = [](const QString &name, const QString &price) {
            return zm7Res(name, QStringLiteral("Work"),
                          QStringLiteral("<Quantity>0,5</Quantity>")
                              + (price.isEmpty() ? QString() : QStringLiteral("<UnitPrice>%1</UnitPrice>").arg(price)));
        };
        const QString hour = QStringLiteral("<RecommendedHourPrice>10</RecommendedHourPrice>");
        // Only a price that differs from the rate is named: Бригадир with 12 is, Зидар with 10 is
        // not.
        QTest::newRow("an own price above the rate")
            << "Стена.zm7"
            << zm7Doc(zm7Row("Зидария", "№ по КСС: 2", work("Бригадир", "12") + work("Зидар", "10")), hour)
            << "Трудът е остойностен с часовата ставка 10,00 €/ч, а не със собствените цени на 1 трудов ресурс: "
               "Бригадир 12,00 €/ч.";
        // Without an hour price in the file the rate is 0, so any price above it is a replaced
        // one.
        QTest::newRow("no hour price") << "Стена.zm7" << zm7Doc(zm7Row("Зидария", "№ по КСС: 2", work("Зидар", "11,5")))
                                       << "Трудът е остойностен с часовата ставка 0,00 €/ч, а не със собствените цени "
                                          "на 1 трудов ресурс: Зидар 11,50 €/ч.";
        // An empty expected line is the blank line between heading and first block: nothing was
        // inserted there.
        QTest::newRow("prices at the rate or none")
            << "Стена.zm7" << zm7Doc(zm7Row("Зидария", "№ по КСС: 2", work("Зидар", "10") + work("Общ работник", "")), hour)
            << "";
        QString first, second;
        // The prices run from 11 to 22, six in each of two analyses. The notice covers the whole
        // book, names the first ten in order and sums up the rest as 2.
        for (int i = 1; i <= 12; ++i)
            (i <= 6 ? first : second) += work(QStringLiteral("Р%1").arg(i), QString::number(10 + i));
        QTest::newRow("more than ten")
            << "Стена.zm7" << zm7Doc(zm7Row("А", "№ по КСС: 1", first) + zm7Row("Б", "№ по КСС: 2", second), hour)
            << "Трудът е остойностен с часовата ставка 10,00 €/ч, а не със собствените цени на 12 трудови ресурса: "
               "Р1 11,00 €/ч; Р2 12,00 €/ч; Р3 13,00 €/ч; Р4 14,00 €/ч; Р5 15,00 €/ч; Р6 16,00 €/ч; Р7 17,00 €/ч; "
               "Р8 18,00 €/ч; Р9 19,00 €/ч; Р10 20,00 €/ч и още 2.";
        // The sheet's rate is its last labour price.
        QTest::newRow("an analyses sheet")
            << "Анализи.xlsx"
            << workbookOf({{QStringLiteral("Анализи"),
                            QStringLiteral("1. Първа||||||за м2\n|Труд\n|Зидар|ч.ч.|1|1|12\n|Мазач|ч.ч.|1|1|15")}})
            << "Трудът е остойностен с часовата ставка 15,00 €/ч, а не със собствените цени на 1 трудов ресурс: "
               "Зидар 12,00 €/ч.";
    }
    void replacedLabourPrices()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, file);
        QFETCH(QString, line);
        OrderToolsFixture f;
        f.attach(name, file);
        const ToolResult r = f.run(QStringLiteral("read_analyses"), {});
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY(r.text.startsWith(QStringLiteral("Анализи: %1 (").arg(name)));
        // Takes the second line of the text and nothing after it.
        QCOMPARE(r.text.section(QLatin1Char('\n'), 1, 1), line);
    }

    // A Zamrik file passed over for its size, or read without its deepest
    // folders, is named with the reason, whether or not analyses were found.
    void skippedFiles_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<QByteArray>>("files");
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("expected"); // the error, or the second line of the text
        const QByteArray wall = wallZm7();
        // 65 folders are one more than the 64 that are read, so the row inside can't be reached.
        const QString deepRow = zm7InFolders(65, zm7Row("Р", "№ по КСС: 5", zm7Res("Зидар", "Work")));
        const QByteArray deep = zm7Doc(deepRow);
        // The first row lies outside the folders and is read, so this file gives analyses and is
        // still reported as read in part.
        const QByteArray partly = zm7Doc(zm7Row("Плитък", "№ по КСС: 4", zm7Res("Зидар", "Work")) + deepRow);
        const QString tooLarge = QStringLiteral("„Голям.zm7“ — файлът е по-голям от 64 МБ");
        const QString tooDeep =
            QStringLiteral("„Дълбок.zm7“ — папките са вложени на повече от 64 нива (по-дълбоките не са прочетени)");
        QTest::newRow("too large") << QStringList{"Голям.zm7"} << QList<QByteArray>{wall}
                                   << QList<qint64>{kZm7Limit + 1} << false
                                   << "По поръчката няма анализи на единичните цени — нито в програмата (КСС с "
                                      "анализи), нито в прочетен прикачен файл, а прикаченият файл е пропуснат: "
                                      + tooLarge + ". Технологията се взима от базата и ТС.";
        // The reasons follow the order of the inputs, and the sentence switches to the plural for
        // two files.
        QTest::newRow("too deep and too large")
            << QStringList{"Дълбок.zm7", "Голям.zm7"} << QList<QByteArray>{deep, wall}
            << QList<qint64>{0, kZm7Limit + 1} << false
            << "По поръчката няма анализи на единичните цени — нито в програмата (КСС с анализи), нито в прочетен "
               "прикачен файл, а прикачените файлове са пропуснати: "
                   + tooDeep + "; " + tooLarge + ". Технологията се взима от базата и ТС.";
        // The search goes on after the large file and succeeds, but the reason for passing it over
        // must not get lost.
        QTest::newRow("another file gives the analyses")
            << QStringList{"Голям.zm7", "Стена.zm7"} << QList<QByteArray>{wall, wall}
            << QList<qint64>{kZm7Limit + 1, 0} << true
            << "Прикачени файлове, пропуснати изцяло или отчасти: " + tooLarge + ".";
        QTest::newRow("read in part") << QStringList{"Дълбок.zm7"} << QList<QByteArray>{partly} << QList<qint64>{0}
                                      << true << "Прикачени файлове, пропуснати изцяло или отчасти: " + tooDeep + ".";
    }
    void skippedFiles()
    {
        QFETCH(QStringList, names);
        QFETCH(QList<QByteArray>, files);
        QFETCH(QList<qint64>, sizes);
        QFETCH(bool, found);
        QFETCH(QString, expected);
        OrderToolsFixture f;
        // The files are placed directly because the sizes matter; attach takes only the bytes.
        placeInputs(f, names, files, sizes);
        const ToolResult r = f.run(QStringLiteral("read_analyses"), {});
        QCOMPARE(r.isError, !found);
        // An error is compared as a whole. With analyses found, the notice stands in the second
        // line, where the other tests expect the labour notice or a blank.
        QCOMPARE(found ? r.text.section(QLatin1Char('\n'), 1, 1) : r.text, expected);
    }

    void outsideAnOrder()
    {
        OrderToolsFixture f;
        // A chat without an order gets its own error text, distinct from that for an order without
        // analyses.
        const ToolResult r = f.runIn(QStringLiteral("нищо"), QStringLiteral("read_analyses"), {});
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Този чат не е свързан с поръчка."));
    }

    void properties()
    {
        OrderToolsFixture f;
        Tool *tool = f.registry.find(QStringLiteral("read_analyses"));
        QVERIFY(tool);
        QCOMPARE(tool->icon(), QStringLiteral("receipt_long"));
        QCOMPARE(tool->title({}), QStringLiteral("Чете технологията от анализите"));
        // The tool only reads, so it must name no document that it writes.
        QVERIFY(tool->writesDocument({}, {}).isEmpty());
        QVERIFY(tool->description().startsWith(QStringLiteral("Технологията на позициите по анализите")));
    }
};

// Each test class has its own line here. The moc include has to follow, since classes with
// Q_OBJECT declared in a .cpp file need their generated code in the same unit.
ZMO_TEST(TestAnSheet)
ZMO_TEST(TestAnLoader)
ZMO_TEST(TestAnTechnology)
ZMO_TEST(TestReadAnalyses)
#include "tst_anloader.moc"
