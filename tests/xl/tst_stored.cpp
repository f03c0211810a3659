// The stored workbooks of an order in a real store: names and ids, the
// document kind, the base among the inputs, loading, and the export as a
// new book and as a changed copy of the base, read back with openpyxl.
#include "domains/xl/document.h"
#include "domains/xl/stored.h"
#include "domains/xl/tools.h"
#include "formats/ainotice.h"
#include "orders/orderstore.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <memory>

using namespace xl;

namespace {

// The folder comes from the ZMO_XL_FIXTURES environment variable. When it is unset the path
// becomes "/base.xlsx", which initTestCase() reports before the other tests start.
QString baseFixture(const QString &name)
{
    return qEnvironmentVariable("ZMO_XL_FIXTURES") + QLatin1Char('/') + name;
}

// The workbook file as tests/xl/dump_xl.py reads it with openpyxl.
QJsonObject dump(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(ZMO_XL_SOURCE_DIR "/dump_xl.py"), path});
    // waitForFinished() returns false both when Python cannot be started and when 120 seconds
    // pass. Each failure, like a non-zero exit code, gives an empty object, so the sheet counts
    // and names compared by the tests fail and the script's error text stands in the log beside
    // them.
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        qWarning("dump_xl.py: %s", p.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// The name is compared exactly, letter case included, so a test sees the spelling that stands in
// the file. A missing sheet gives an empty object.
QJsonObject sheetOf(const QJsonObject &book, const QString &name)
{
    for (const QJsonValue &v : book.value(QStringLiteral("sheets")).toArray()) {
        if (v.toObject().value(QStringLiteral("name")).toString() == name)
            return v.toObject();
    }
    return {};
}

// Each step through a missing key gives an empty object, so an absent cell needs no check of its
// own: its texts read as empty and its numbers as 0. The fill checks use this for cells that
// should have no fill.
QJsonObject cellOf(const QJsonObject &sheet, const QString &ref)
{
    return sheet.value(QStringLiteral("cells")).toObject().value(ref).toObject();
}

// Counts the cells that have some fill, whatever its colour. Cells the dump does not list add
// nothing.
int filledCells(const QJsonObject &sheet)
{
    int n = 0;
    const QJsonObject cells = sheet.value(QStringLiteral("cells")).toObject();
    for (auto it = cells.begin(); it != cells.end(); ++it)
        n += it.value().toObject().value(QStringLiteral("fill")).toString().isEmpty() ? 0 : 1;
    return n;
}

// An order in a store of its own for each test, so that no test sees another's documents. The
// member order matters: root is declared before store, so the store is built on a folder that is
// already there and is destroyed before it.
struct Order
{
    TempDataRoot root;
    std::unique_ptr<OrderStore> store;
    QString id;

    Order()
    {
        store = std::make_unique<OrderStore>(root.ordersDir());
        // The kinds are registered before anything is written, because the tests write under ids
        // starting with "tablica/" and expect the checks and file names of that kind.
        addDocumentKinds(*store);
        // Attached files are not read here: only their names and files count.
        store->setInputReader([](const QString &) { return InputReading{true, QStringLiteral("x"), {}, 0, {}, {}}; });
        id = store->create(QStringLiteral("Обект"));
    }
    // The destructor body runs before the members are destroyed, so the wait ends while the store
    // and its folder still exist. Without it, background reading of an attached file could outlive
    // them.
    ~Order() { store->waitForExtractions(); }
    // Attaches a copy of the file under the name given.
    QString attach(const QString &from, const QString &name)
    {
        // The copy goes to a "src" folder beside the orders and carries the wanted name, because
        // addInput() is given just a path and the tests later look the input up by its file name.
        const QString path = root.path() + QStringLiteral("/src/") + name;
        QDir().mkpath(root.path() + QStringLiteral("/src"));
        // QFile::copy() refuses to overwrite an existing file, so a leftover of the same name goes
        // first. When there is none, remove() returns false, which does not matter here.
        QFile::remove(path);
        if (!QFile::copy(from, path))
            return {};
        // An empty result means that the copy or the attaching failed, which is why the callers
        // check for a non-empty one.
        return store->addInput(id, path);
    }
    // The name is turned into a document id without a check here, so a bad one such as "../x"
    // reaches the store unchanged and the refusal under test is the store's own.
    bool write(const QString &name, const QString &text, QString *error = nullptr)
    {
        return store->write(id, bookDocId(name), text, QStringLiteral("тест"), QStringLiteral("x"), -1, error);
    }
    // A missing workbook gives a warning and a default Stored. The QVERIFY macros return without a
    // value on failure, so they cannot be used in a function that returns one.
    Stored load(const QString &name)
    {
        Stored s;
        if (!loadBook(store.get(), id, name, &s))
            qWarning("no workbook %s", qPrintable(name));
        return s;
    }
};

} // namespace

class TestXlStored : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before the first test and skips the rest when it fails, so missing
    // fixtures show up as one clear message and not as many unrelated failures.
    void initTestCase()
    {
        QVERIFY2(QFile::exists(baseFixture(QStringLiteral("base.xlsx"))), "run make_xl_fixtures.py first (ctest does)");
    }

    // The name and the ownership are separate columns because they can differ: an id may give a
    // name and still not belong to the kind.
    void names_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("owned");
        QTest::newRow("workbook") << "tablica/armirovka-plochi" << "armirovka-plochi" << true;
        QTest::newRow("prefix alone") << "tablica" << "" << false;
        QTest::newRow("empty name") << "tablica/" << "" << false;
        QTest::newRow("capital T") << "Tablica/x" << "" << false;
        QTest::newRow("other kind") << "ksa" << "" << false;
        // bookName() just cuts the prefix off, so "tablica/../x" gives "../x". Refusing such a
        // name is left to owns(), and the same holds for the subfolder below.
        QTest::newRow("parent folder") << "tablica/../x" << "../x" << false;
        QTest::newRow("subfolder") << "tablica/a/b" << "a/b" << false;
    }

    void names()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(bool, owned);
        QCOMPARE(bookName(id), name);
        QCOMPARE(TablicaDocument().owns(id), owned);
        // The way back from name to id is checked for owned ids alone, as the other rows have an
        // empty name or one that is not allowed.
        if (!name.isEmpty() && owned)
            QCOMPARE(bookDocId(name), id);
    }

    void documentKind()
    {
        const TablicaDocument kind;
        QCOMPARE(kind.fileName(QStringLiteral("tablica/obekt-1")), QStringLiteral("таблици/obekt-1.md"));
        QCOMPARE(kind.titleFor(QStringLiteral("tablica/obekt-1")), QStringLiteral("Таблица „obekt-1“"));
        // An empty text is a valid workbook, and validate() accepts a null pointer for the error
        // when the caller wants no reason.
        QVERIFY(kind.validate(QString(), nullptr));
        QVERIFY(!kind.validate(QStringLiteral("## Лист: Л\nШирини: A=0\n"), nullptr));

        Order o;
        QString error;
        QVERIFY(!o.write(QStringLiteral("x"), QStringLiteral("# Таблица: x\n\n## Лист: Л\nШирини: A=0\nA2 | 1\n"),
                         &error));
        QCOMPARE(error, QStringLiteral("Документът „Таблица x“ не е записан: ред 4: ширина „A=0“ — очаква се „B=12“ или "
                                       "„C:E=10“"));
        QVERIFY2(o.write(QStringLiteral("prazna"), QString(), &error), qPrintable(error));
        QVERIFY(!o.write(QStringLiteral("../x"), QStringLiteral("## Лист: Л\n"), &error));
        QVERIFY2(error.contains(QStringLiteral("„tablica/../x“")), qPrintable(error));
        // With the kind's folder in front, "../x" would lead one level up, to x.md in the order's
        // own folder. The check shows that the refused write left nothing there.
        QVERIFY(!QFile::exists(o.store->orderDir(o.id) + QStringLiteral("/x.md")));
        QVERIFY(o.write(QStringLiteral("obekt-1"), QStringLiteral("## Лист: Л\nA2 | 1\n"), &error));
        QVERIFY(QFile::exists(o.store->docPath(o.id, QStringLiteral("tablica/obekt-1"))));
        QVERIFY(o.store->docPath(o.id, QStringLiteral("tablica/obekt-1")).endsWith(QStringLiteral("таблици/obekt-1.md")));
    }

    void baseAmongInputs()
    {
        Order o;
        QVERIFY(!o.attach(baseFixture(QStringLiteral("base.xlsx")), QStringLiteral("смета.xlsx")).isEmpty());
        // The same name in capitals, with other contents. A lookup that ignores case finds two
        // candidates, so this input shows which of them is taken.
        QVERIFY(!o.attach(baseFixture(QStringLiteral("cells.xlsx")), QStringLiteral("СМЕТА.xlsx")).isEmpty());
        // The contents are CSV and the name says .xls. The refusal expected below goes by the
        // extension.
        QVERIFY(!o.attach(baseFixture(QStringLiteral("values.csv")), QStringLiteral("Оферта.xls")).isEmpty());
        const QJsonArray inputs = o.store->inputs(o.id);
        QCOMPARE(inputs.size(), 3);
        // The "file" entry of an input is relative to the order's folder, so the folder is put in
        // front to get the full path that basePathFor() returns.
        const QString first = o.store->orderDir(o.id) + QLatin1Char('/')
            + inputs.at(0).toObject().value(QStringLiteral("file")).toString();

        // The old text in error must survive a successful lookup. The name is found despite the
        // spaces around it and the different case, and the first attached of the two matches wins.
        QString error = QStringLiteral("было");
        QCOMPARE(basePathFor(o.store.get(), o.id, QStringLiteral(" Смета.XLSX "), &error), first);
        QCOMPARE(error, QStringLiteral("было"));
        QVERIFY(basePathFor(o.store.get(), o.id, QStringLiteral("Оферта.xls"), &error).isEmpty());
        QCOMPARE(error, QStringLiteral("Основата „Оферта.xls“ е .xls — върху копие се пише само в .xlsx и .xlsm. "
                                       "Направи нова таблица по данните ѝ (read_excel)."));
        // A name that matches no input has a message of its own, so the user can tell a missing
        // base from one of an unsupported type.
        QVERIFY(basePathFor(o.store.get(), o.id, QStringLiteral("x.xlsx"), &error).isEmpty());
        QCOMPARE(error, QStringLiteral("Основата „x.xlsx“ не е сред входящите документи на обекта."));
    }

    void loading()
    {
        Order o;
        QVERIFY(!o.attach(baseFixture(QStringLiteral("base.xlsx")), QStringLiteral("смета.xlsx")).isEmpty());
        // A copy of the .xlsx fixture under an .xlsm name is enough, since this test looks at the
        // extension and does not export the workbook.
        QVERIFY(!o.attach(baseFixture(QStringLiteral("base.xlsx")), QStringLiteral("Модел.xlsm")).isEmpty());
        QVERIFY(o.write(QStringLiteral("nova"), QStringLiteral("## Лист: Л\nA2 | 1\n")));
        QVERIFY(o.write(QStringLiteral("vyrhu"), QStringLiteral("Основа: Смета.XLSX\n## Лист: Данни\nB4 | 7\n")));
        QVERIFY(o.write(QStringLiteral("model"), QStringLiteral("Основа: Модел.XLSM\n## Лист: Данни\nA2 | 7\n")));
        QVERIFY(o.write(QStringLiteral("lipsva"), QStringLiteral("Основа: x.xlsx\n## Лист: Л\nA2 | 1\n")));
        // The second write under the same name makes version 2. The checks below expect that
        // version number and the new cell value 2.
        QVERIFY(o.write(QStringLiteral("nova"), QStringLiteral("## Лист: Л\nA2 | 2\n")));

        Stored s;
        // The old name in s shows that a failed load leaves the caller's object as it was, for an
        // unknown name as well as for one with a parent folder.
        s.name = QStringLiteral("старо");
        QVERIFY(!loadBook(o.store.get(), o.id, QStringLiteral("nyama"), &s));
        QVERIFY(!loadBook(o.store.get(), o.id, QStringLiteral("../nova"), &s));
        QCOMPARE(s.name, QStringLiteral("старо"));

        const QList<Stored> all = loadBooks(o.store.get(), o.id);
        QStringList names;
        for (const Stored &b : all)
            names << b.name;
        // The books come sorted by name although they were written in another order, starting with
        // "nova". The indexes used below rely on this: 0 is "lipsva", 1 "model", 2 "nova" and 3
        // "vyrhu".
        QCOMPARE(names, (QStringList{"lipsva", "model", "nova", "vyrhu"}));
        const Stored &lipsva = all.at(0);
        QCOMPARE(lipsva.id, QStringLiteral("tablica/lipsva"));
        // A workbook whose base is missing still loads and stays in the list. The problem is kept
        // in baseError with an empty basePath, and it stops the export later.
        QVERIFY(lipsva.basePath.isEmpty());
        QCOMPARE(lipsva.baseError, QStringLiteral("Основата „x.xlsx“ не е сред входящите документи на обекта."));
        QCOMPARE(all.at(2).version, 2);
        QCOMPARE(all.at(2).book.sheets.first().cells.first().number, 2.0);
        QVERIFY(all.at(3).baseError.isEmpty());
        QVERIFY(QFile::exists(all.at(3).basePath));
        // The copy keeps the type of its base, written in small letters even though the text says
        // "Модел.XLSM". A workbook without a base gets xlsx.
        QCOMPARE(exportExtension(all.at(1)), QStringLiteral("xlsm"));
        QCOMPARE(exportExtension(all.at(2)), QStringLiteral("xlsx"));
        QCOMPARE(exportExtension(all.at(3)), QStringLiteral("xlsx"));

        // A base that cannot be used refuses the export with its reason.
        const QString out = o.root.path() + QStringLiteral("/out.xlsx");
        QString error;
        // The note has a starting value so that the test can tell "left alone" from "set to empty"
        // after the refused export.
        QString note = QStringLiteral("непипнато");
        QVERIFY(!exportBook(lipsva, out, &error, &note));
        QCOMPARE(error, lipsva.baseError);
        QCOMPARE(note, QStringLiteral("непипнато"));
        QVERIFY(!QFile::exists(out));
    }

    void exportNewBook()
    {
        Order o;
        // The formulas of row 3 give a plain result, an error, a truth value and an unknown
        // function, and those of row 7 include functions that need a prefix in the file. The last
        // two sheets differ by one styled row, to test the limit on styled empty cells from both
        // sides.
        const QString text = QStringLiteral(
            "# Таблица: Опис\n"
            "## Лист: Опис\n"
            "Ширини: B=20\n"
            "Замразени: A3\n"
            "Сливания: A2:B2\n"
            "Стил: C:D = фон FFFF00\n"
            "Стил: A3:B3 = получер; цвят 112233; размер 12\n"
            "A2 | Заглавие\n"
            "A3 | 5 | =A3*2 | =1/0 | =1=1 | =XYZ(1)\n"
            "A7 | =\"а\"&\"б\" | =CONCAT(\"а\",A2) | =IFNA(1/0,5) | =ROUND(6000000,2)\n"
            "## Лист: Голям\n"
            "Стил: A2:GR102 = фон 00FF00\n"
            "A2 | 1\n"
            "## Лист: Точен\n"
            "Стил: A2:GR101 = рамка; фон 00FF00\n"
            "A2 | 1\n");
        QVERIFY(o.write(QStringLiteral("opis"), text));
        const QString out = o.root.path() + QStringLiteral("/опис.xlsx");
        QString error;
        QString note = QStringLiteral("непипнато");
        QVERIFY2(exportBook(o.load(QStringLiteral("opis")), out, &error, &note), qPrintable(error));
        // A new book leaves the note alone. In exportCopy() the note is filled in, to say that the
        // file is a changed copy.
        QCOMPARE(note, QStringLiteral("непипнато"));

        const QJsonObject book = dump(out);
        const QJsonArray sheets = book.value(QStringLiteral("sheets")).toArray();
        QCOMPARE(sheets.size(), 3);
        for (const QJsonValue &v : sheets) {
            const QJsonObject a1 = cellOf(v.toObject(), QStringLiteral("A1"));
            // Each sheet gets the notice in A1, not just the first one. This is why the own cells
            // of a new book start at row 2.
            QCOMPARE(a1.value(QStringLiteral("value")).toString(), ainotice::text());
            QVERIFY(a1.value(QStringLiteral("bold")).toBool());
            QCOMPARE(a1.value(QStringLiteral("size")).toDouble(), 10.0);
            QCOMPARE(a1.value(QStringLiteral("color")).toString(), QStringLiteral("C00000"));
        }
        const QJsonObject opis = sheetOf(book, QStringLiteral("Опис"));
        // Takes the stored result of a formula. openpyxl does not calculate, so a value found here
        // must have been written into the file by the export.
        auto cached = [&](const char *ref) { return cellOf(opis, QLatin1String(ref)).value(QStringLiteral("cached")); };
        QCOMPARE(cellOf(opis, QStringLiteral("B3")).value(QStringLiteral("value")).toString(), QStringLiteral("=A3*2"));
        QCOMPARE(cached("B3").toDouble(), 10.0);
        QCOMPARE(cached("C3").toDouble(), 0.0); // an error result
        QCOMPARE(cached("D3").toDouble(), 1.0); // TRUE
        QCOMPARE(cached("E3").toDouble(), 0.0); // not computed
        QCOMPARE(cached("A7").toString(), QStringLiteral("аб"));
        // The newer functions carry the file format's prefix, and the book
        // read back computes them under their own names.
        QCOMPARE(cellOf(opis, QStringLiteral("B7")).value(QStringLiteral("value")).toString(),
                 QStringLiteral("=_xlfn.CONCAT(\"а\",A2)"));
        // The literal "а" joined with the text of A2, "Заглавие".
        QCOMPARE(cached("B7").toString(), QStringLiteral("аЗаглавие"));
        QCOMPARE(cellOf(opis, QStringLiteral("C7")).value(QStringLiteral("value")).toString(),
                 QStringLiteral("=_xlfn.IFNA(1/0,5)"));
        QCOMPARE(cached("C7").toDouble(), 5.0);
        QCOMPARE(cached("D7").toDouble(), 6000000.0);
        {
            // The exported file is also read with the program's own reader. The source points to
            // the book and the calculator to the source, so they are declared in this order and
            // the book outlives both.
            const BookData back = readBook(out);
            QVERIFY2(back.ok, qPrintable(back.error));
            FileSource source(&back);
            Calc calc(&source);
            // cellKey() takes the row counted from 1 and the column counted from 0, so (7, 1) is
            // B7 and (7, 2) is C7.
            QCOMPARE(calc.evaluate(back.sheets.first().cells.value(cellKey(7, 1)).formula, 0),
                     Value::str(QStringLiteral("аЗаглавие")));
            QCOMPARE(calc.evaluate(back.sheets.first().cells.value(cellKey(7, 2)).formula, 0), Value::num(5));
            // This list fills while formulas are evaluated, so the check has to come after both
            // calls. A prefix left on a name would put that function here.
            QVERIFY(calc.unknownFunctions.isEmpty());
        }
        const QJsonObject a3 = cellOf(opis, QStringLiteral("A3"));
        QVERIFY(a3.value(QStringLiteral("bold")).toBool());
        QCOMPARE(a3.value(QStringLiteral("size")).toDouble(), 12.0);
        QCOMPARE(a3.value(QStringLiteral("color")).toString(), QStringLiteral("112233"));
        // The whole-column fill covers rows 2 to the last row, never row 1.
        for (const char *col : {"C", "D"}) {
            // The last row with content is 7, because of A7. Row 8 must therefore stay without a
            // fill, while empty cells in between, such as C5, must have it.
            for (int r = 1; r <= 8; ++r) {
                const QString ref = QLatin1String(col) + QString::number(r);
                const bool filled = r >= 2 && r <= 7;
                QCOMPARE(cellOf(opis, ref).value(QStringLiteral("fill")).toString(),
                         filled ? QStringLiteral("FFFF00") : QString());
            }
        }
        QCOMPARE(opis.value(QStringLiteral("widths")).toObject().value(QStringLiteral("B")).toDouble(), 20.0);
        QCOMPARE(opis.value(QStringLiteral("merges")).toArray(), QJsonArray{QStringLiteral("A2:B2")});
        QCOMPARE(opis.value(QStringLiteral("freeze")).toString(), QStringLiteral("A3"));
        // 200 columns by 101 rows: only the cell with content; by 100 rows: all.
        QCOMPARE(filledCells(sheetOf(book, QStringLiteral("Голям"))), 1);
        // Rows 2 to 101 are 100, so the range has exactly 200 * 100 = 20000 cells and is still
        // written in full.
        QCOMPARE(filledCells(sheetOf(book, QStringLiteral("Точен"))), 20000);
    }

    void exportRefused()
    {
        Order o;
        // Saving accepts a cell in row 1 and the export refuses it. The rule is for books without
        // a base: the new sheet in exportCopy() starts at A1 and is exported.
        QVERIFY(o.write(QStringLiteral("losha"), QStringLiteral("## Лист: Л\nA1 | 1\n")));
        const QString out = o.root.path() + QStringLiteral("/x.xlsx");
        QString error;
        QVERIFY(!exportBook(o.load(QStringLiteral("losha")), out, &error));
        QCOMPARE(error, QStringLiteral("Таблицата е с грешки: Лист „Л“: ред 1 е за бележката за ИИ, която "
                                       "програмата слага — започни от ред 2."));
        // The check of the workbook comes before the writing, so a refusal leaves no half-made
        // file.
        QVERIFY(!QFile::exists(out));
    }

    void exportCopy()
    {
        Order o;
        QVERIFY(!o.attach(baseFixture(QStringLiteral("base.xlsx")), QStringLiteral("смета.xlsx")).isEmpty());
        // The own sheet's name differs from the base's in case only.
        QVERIFY(o.write(QStringLiteral("promeni"), QStringLiteral("Основа: смета.xlsx\n"
                                                                  "## Лист: данни\n"
                                                                  "Изчистени: C2:C3\n"
                                                                  "A2 | 7 | =A2*3\n"
                                                                  "## Лист: Нов\n"
                                                                  "A1 | нов | =Данни!B3+1 | =CONCAT(A1,\"x\")\n")));
        const QString out = o.root.path() + QStringLiteral("/копие.xlsx");
        QString error;
        QString note;
        QVERIFY2(exportBook(o.load(QStringLiteral("promeni")), out, &error, &note), qPrintable(error));
        QCOMPARE(note, QStringLiteral("копие на „смета.xlsx“ с промените"));

        const QJsonObject book = dump(out);
        QStringList names;
        for (const QJsonValue &v : book.value(QStringLiteral("sheets")).toArray())
            names << v.toObject().value(QStringLiteral("name")).toString();
        // The base's sheets keep their order and spelling and the new sheet goes last. "данни" was
        // matched to "Данни", otherwise there would be a fourth sheet.
        QCOMPARE(names, (QStringList{"Лист1", "Данни", "Нов"}));
        const QJsonObject newSheet = sheetOf(book, QStringLiteral("Нов"));
        QCOMPARE(cellOf(newSheet, QStringLiteral("C1")).value(QStringLiteral("value")).toString(),
                 QStringLiteral("=_xlfn.CONCAT(A1,\"x\")"));
        QCOMPARE(cellOf(newSheet, QStringLiteral("C1")).value(QStringLiteral("cached")).toString(), QStringLiteral("новx"));
        const QJsonObject data = sheetOf(book, QStringLiteral("Данни"));
        const QJsonObject a2 = cellOf(data, QStringLiteral("A2"));
        QCOMPARE(a2.value(QStringLiteral("value")).toDouble(), 7.0);
        // The new value replaces the old one inside the base's cell, so the fill the cell had
        // there stays.
        QCOMPARE(a2.value(QStringLiteral("fill")).toString(), QStringLiteral("FFFF00"));
        QCOMPARE(cellOf(data, QStringLiteral("B2")).value(QStringLiteral("value")).toString(), QStringLiteral("=A2*3"));
        // The result is computed with the changed cell: A2 is now 7, so 7 * 3 = 21.
        QCOMPARE(cellOf(data, QStringLiteral("B2")).value(QStringLiteral("cached")).toDouble(), 21.0);
        for (const char *ref : {"C2", "C3"}) {
            const QJsonObject c = cellOf(data, QLatin1String(ref));
            // Clearing takes the value and keeps the formatting. isNull() is false for a missing
            // key, so this also shows that the cell is still listed in the sheet and was not
            // removed with its value.
            QVERIFY2(c.value(QStringLiteral("value")).isNull(), ref);
            QCOMPARE(c.value(QStringLiteral("fill")).toString(), QStringLiteral("FFFF00"));
        }
        // The followers of the broken shared formula carry their own formulas.
        QCOMPARE(cellOf(data, QStringLiteral("B3")).value(QStringLiteral("value")).toString(), QStringLiteral("=A3*2"));
        // B3 was not edited. Its formula =A3*2 gives 4, and the new sheet below builds on this
        // result.
        QCOMPARE(cellOf(data, QStringLiteral("B3")).value(QStringLiteral("cached")).toDouble(), 4.0);
        QCOMPARE(cellOf(data, QStringLiteral("B4")).value(QStringLiteral("value")).toString(), QStringLiteral("=A4*2"));
        // openpyxl turns shared formulas into ordinary ones while reading, so the cell values
        // above cannot show how they are stored. The raw XML of the second sheet can.
        const QString part = book.value(QStringLiteral("parts")).toObject().value(QStringLiteral("xl/worksheets/sheet2.xml")).toString();
        QVERIFY2(part.contains(QStringLiteral("<f>A3*2</f>")) && part.contains(QStringLiteral("<f>A4*2</f>")),
                 qPrintable(part));
        QVERIFY(!part.contains(QStringLiteral("t=\"shared\"")));
        // Untouched sheets and cells stay as the base has them.
        QCOMPARE(cellOf(sheetOf(book, QStringLiteral("Лист1")), QStringLiteral("B2")).value(QStringLiteral("cached")).toDouble(), 42.0);
        const QJsonObject added = sheetOf(book, QStringLiteral("Нов"));
        QCOMPARE(cellOf(added, QStringLiteral("A1")).value(QStringLiteral("value")).toString(), QStringLiteral("нов"));
        // The new sheet's formula reaches into a sheet of the base: Данни!B3 is 4, and 4 + 1 = 5.
        QCOMPARE(cellOf(added, QStringLiteral("B1")).value(QStringLiteral("cached")).toDouble(), 5.0);
    }
};

ZMO_TEST(TestXlStored)
#include "tst_stored.moc"
