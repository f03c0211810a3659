// The own workbooks as the orders model serves them: the list with its
// cache, one sheet as a grid (notice, widths, limits, run-on text, merges,
// formula values) over a new book and over a macro workbook base, and the
// workbook's save and file name.
#include "estimatesfixture.h"
#include "support/testmain.h"

#include "domains/xl/refs.h"
#include "formats/ainotice.h"
#include "formats/xlsxbook.h"

#include <QTest>

namespace {

const QString k24 = QStringLiteral("Бетон клас C25/30 XC2 Dm"); // 24 characters

// The grid book: a text of 24 characters in B1 (bold when asked) with C1
// and D1 empty, a merge B2:D3 with a yellow B2, a long text in A3, "=1/0",
// a function the program lacks, and widths 3, 20 and 100 for F to H (a
// number in H4).
QString gridBook(bool bold)
{
    QString t = QStringLiteral("# Таблица: Бетон / кофраж\n\n## Лист: Сетка\nШирини: F=3; G=20; H=100\n"
                               "Сливания: B2:D3\nСтил: B2 = фон FFFF00\n");
    if (bold)
        t += QStringLiteral("Стил: B1 = получер\n");
    t += QStringLiteral("B1 | %1\nE1 | =1/0\nB2 | обединено\nA3 | текст, който не минава върху сливането\n"
                        "E3 | =FOOBAR(1)\nH4 | 1\n")
             .arg(k24);
    return t;
}

// "смета.xlsm": "Лист1" with a title in A1 and a number in CL4500, so
// 4 500 rows and 90 columns are used.
QByteArray macroBase(const QString &dir)
{
    XlsxBook book;
    book.notice = false;
    const int sheet = book.addSheet(QStringLiteral("Лист1"));
    book.setString(sheet, 1, 1, QStringLiteral("Сметка"));
    book.setNumber(sheet, 4500, 90, 1);
    const QString path = dir + QStringLiteral("/смета.xlsm");
    QFile::remove(path);
    QString error;
    if (!book.write(path, &error)) {
        qWarning("%s", qPrintable(error));
        return {};
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An order with the workbooks "nums" (a new book with a number in C2 and
// a formula in D4),
// "grid" (gridBook) and, over "смета.xlsm", "smetka" (B3 changed).
QString bookOrder(ModelFixture &f, bool bold = false)
{
    const QString id = f.newOrder();
    const QByteArray base = macroBase(f.root.path());
    const bool ok = !base.isEmpty() && attachFile(f, id, QStringLiteral("смета.xlsm"), base)
        && f.write(id, QStringLiteral("tablica/nums"), QStringLiteral("# Таблица: Числа\n\n## Лист: Л\nC2 | 5\nD4 | =C2+2\n"))
        && f.write(id, QStringLiteral("tablica/grid"), gridBook(bold))
        && f.write(id, QStringLiteral("tablica/smetka"),
                   QStringLiteral("# Таблица: Сметка\nОснова: смета.xlsm\n\n## Лист: Лист1\nB3 | 5\n"));
    return ok ? id : QString();
}

// The input file of the order's base, as the store keeps it.
QString basePath(ModelFixture &f, const QString &id)
{
    for (const QJsonValue &v : f.store().inputs(id)) {
        const QJsonObject input = v.toObject();
        if (input.value(QStringLiteral("name")).toString() == u"смета.xlsm")
            return f.store().orderDir(id) + QLatin1Char('/') + input.value(QStringLiteral("file")).toString();
    }
    return {};
}

QVariantMap entry(const QVariantMap &grid, int row, int col)
{
    return valueAt(grid, QStringLiteral("rows.%1.c.%2").arg(row - 1).arg(col)).toMap();
}

bool isNull(const QVariantMap &grid, int row, int col)
{
    return valueAt(grid, QStringLiteral("rows.%1.c.%2").arg(row - 1).arg(col)).isNull();
}

} // namespace

class TestWorkbooksView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noWorkbook()
    {
        ModelFixture f;
        const QString id = f.newOrder();
        QCOMPARE(f.model->workbooks(id), (QVariantMap{{"exists", false}, {"books", QVariantList()}}));
        QCOMPARE(f.model->workbooks(QStringLiteral("нищо")), QVariantMap());
        QCOMPARE(f.model->workbookSheet(id, QStringLiteral("nums"), 0), QVariantMap());
    }

    void books()
    {
        ModelFixture f;
        const QString id = bookOrder(f);
        QVERIFY(!id.isEmpty());
        const QVariantMap view = f.model->workbooks(id);
        QCOMPARE(view.value("exists").toBool(), true);
        QCOMPARE(valueAt(view, "books.#").toInt(), 3);
        const QVariantMap grid = valueAt(view, "books.0").toMap();
        QCOMPARE(grid.value("name").toString(), QStringLiteral("grid"));
        QCOMPARE(grid.value("docId").toString(), QStringLiteral("tablica/grid"));
        QCOMPARE(grid.value("title").toString(), QStringLiteral("Бетон / кофраж"));
        QCOMPARE(grid.value("cells").toInt(), 6);
        // B1 breaks the rule that row 1 is the notice's: an error of the
        // check, shown all the same.
        QVERIFY(!grid.value("errors").toList().isEmpty());
        const QVariantMap nums = valueAt(view, "books.1").toMap();
        QCOMPARE(nums.value("formulas").toInt(), 1);
        QCOMPARE(nums.value("errors"), QVariant(QVariantList()));
        QCOMPARE(grid.value("sheets"), QVariant(QVariantList{QVariantMap{{"name", "Сетка"}, {"changed", false}}}));
        const QVariantMap over = valueAt(view, "books.2").toMap();
        QCOMPARE(over.value("base").toString(), QStringLiteral("смета.xlsm"));
        QCOMPARE(over.value("sheets"), QVariant(QVariantList{QVariantMap{{"name", "Лист1"}, {"changed", true}}}));
        QCOMPARE(over.value("errors"), QVariant(QVariantList()));
        QCOMPARE(f.model->workbooks(id, 5), view);
    }

    // The cache serves a book again only under the same document: one
    // rewritten under the same version (as an order made again with the
    // same id and names) is read afresh.
    void cacheStamp()
    {
        ModelFixture f;
        const QString id = f.newOrder();
        QVERIFY(f.write(id, QStringLiteral("tablica/nums"), QStringLiteral("# Таблица: Числа\n\n## Лист: Л\nC2 | 5\n")));
        QCOMPARE(valueAt(f.model->workbooks(id), "books.0.title").toString(), QStringLiteral("Числа"));
        const QString path = f.store().docPath(id, QStringLiteral("tablica/nums"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("# Таблица: Други\n\n## Лист: Л\nC2 | 5\n").toUtf8());
        file.close();
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
        file.close();
        QCOMPARE(valueAt(f.model->workbooks(id), "books.0.title").toString(), QStringLiteral("Други"));
    }

    // The new book's notice in an empty first row, the columns' lower bound
    // and nothing where nothing stands.
    void newBookGrid()
    {
        ModelFixture f;
        const QString id = bookOrder(f);
        QVERIFY(!id.isEmpty());
        const QVariantMap grid = f.model->workbookSheet(id, QStringLiteral("nums"), 0, 3);
        QCOMPARE(valueAt(grid, "rows.#").toInt(), 4);
        QCOMPARE(valueAt(grid, "cols.#").toInt(), 6);
        QCOMPARE(valueAt(grid, "cols.2"), QVariant(QVariantMap{{"l", "C"}, {"w", 93}}));
        QCOMPARE(grid.value("note").toString(), QString());
        QVariantMap notice = entry(grid, 1, 0);
        QCOMPARE(notice.take("sp").toInt(), 6); // the notice runs on over the empty row
        QCOMPARE(notice, (QVariantMap{{"a", "A1"}, {"t", ainotice::text()}, {"f", ""}, {"al", ""}, {"k", "t"},
                                      {"b", true}, {"fg", "C00000"}}));
        for (int x = 1; x < 6; ++x)
            QCOMPARE(entry(grid, 1, x).value("cv").toBool(), true);
        QCOMPARE(entry(grid, 2, 2), (QVariantMap{{"a", "C2"}, {"t", "5"}, {"f", ""}, {"k", "n"}, {"b", false},
                                                 {"i", false}, {"bg", ""}, {"fg", ""}, {"al", ""}, {"ch", false}}));
        QCOMPARE(entry(grid, 4, 3).value("t").toString(), QStringLiteral("7"));
        QCOMPARE(entry(grid, 4, 3).value("f").toString(), QStringLiteral("C2+2"));
        for (int r = 2; r <= 4; ++r)
            for (int x = 0; x < 6; ++x)
                if (!(r == 2 && x == 2) && !(r == 4 && x == 3))
                    QVERIFY2(isNull(grid, r, x), qPrintable(QStringLiteral("%1,%2").arg(r).arg(x)));
        QCOMPARE(valueAt(grid, "rows.3.n").toInt(), 4);
        QCOMPARE(f.model->workbookSheet(id, QStringLiteral("nums"), 1), QVariantMap());
        QCOMPARE(f.model->workbookSheet(id, QStringLiteral("nums"), -1), QVariantMap());
        QCOMPARE(f.model->workbookSheet(id, QStringLiteral("липсва"), 0), QVariantMap());
    }

    // Each row: bold B1 or not, a cell, a key and its value.
    void grid_data()
    {
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("width 3") << false << "cols.5" << "w" << QVariant(44);
        QTest::newRow("width 20") << false << "cols.6" << "w" << QVariant(160);
        QTest::newRow("width 100") << false << "cols.7" << "w" << QVariant(460);
        QTest::newRow("runs on one column") << false << "B1" << "sp" << QVariant(2);
        QTest::newRow("covered by the run") << false << "C1" << "" << QVariant(QVariantMap{
            {"a", "C1"}, {"t", ""}, {"f", ""}, {"al", ""}, {"k", "t"}, {"bg", QVariant()}, {"cv", true}});
        QTest::newRow("not beyond the need") << false << "D1" << "" << QVariant();
        QTest::newRow("bold runs on two") << true << "B1" << "sp" << QVariant(3);
        QTest::newRow("bold covers D1") << true << "D1" << "cv" << QVariant(true);
        QTest::newRow("no notice with content") << false << "A1" << "" << QVariant();
        QTest::newRow("merge spans") << false << "B2" << "sp" << QVariant(3);
        QTest::newRow("merge fill") << false << "B2" << "bg" << QVariant("FFFF00");
        QTest::newRow("covered by the merge") << false << "C2" << "" << QVariant(QVariantMap{
            {"a", "C2"}, {"t", ""}, {"f", ""}, {"al", ""}, {"k", "t"}, {"bg", "FFFF00"}, {"cv", true}});
        QTest::newRow("merge end") << false << "D2" << "bg" << QVariant("FFFF00");
        QTest::newRow("merge, second row") << false << "B3" << "" << QVariant();
        QTest::newRow("no run into a merge") << false << "A3" << "sp" << QVariant();
        QTest::newRow("division by zero") << false << "E1" << "t" << QVariant("#DIV/0!");
        QTest::newRow("error kind") << false << "E1" << "k" << QVariant("e");
        QTest::newRow("formula text") << false << "E1" << "f" << QVariant("1/0");
        QTest::newRow("unknown function") << false << "E3" << "t" << QVariant("?");
        QTest::newRow("not computed kind") << false << "E3" << "k" << QVariant("u");
    }

    void grid()
    {
        QFETCH(bool, bold);
        QFETCH(QString, cell);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        ModelFixture f;
        const QString id = bookOrder(f, bold);
        QVERIFY(!id.isEmpty());
        const QVariantMap grid = f.model->workbookSheet(id, QStringLiteral("grid"), 0);
        QVariant actual;
        if (cell.startsWith(QLatin1String("cols."))) {
            actual = valueAt(grid, cell + QLatin1Char('.') + key);
        } else {
            int row = 0, col = 0;
            QVERIFY(xl::parseCellRef(cell, &row, &col));
            actual = valueAt(grid, QStringLiteral("rows.%1.c.%2").arg(row - 1).arg(col));
            if (!key.isEmpty())
                actual = actual.toMap().value(key);
        }
        QVERIFY2(sameValue(actual, value), qPrintable(shown(actual) + " != " + shown(value)));
    }

    // Over the macro workbook: the grid's limits, the save's extension, and
    // a base that no longer reads.
    void overBase()
    {
        ModelFixture f;
        const QString id = bookOrder(f);
        QVERIFY(!id.isEmpty());
        const QVariantMap grid = f.model->workbookSheet(id, QStringLiteral("smetka"), 0);
        QCOMPARE(valueAt(grid, "rows.#").toInt(), 4000);
        QCOMPARE(valueAt(grid, "cols.#").toInt(), 80);
        QCOMPARE(valueAt(grid, "rows.3999.c.#").toInt(), 80);
        QCOMPARE(grid.value("note").toString(),
                 QStringLiteral("Показани са първите 4000 реда и 80 колони от 4500 × 90 — във файла е всичко."));
        QCOMPARE(entry(grid, 1, 0).value("t").toString(), QStringLiteral("Сметка"));
        QCOMPARE(entry(grid, 1, 0).value("ch").toBool(), false);
        QCOMPARE(entry(grid, 3, 1).value("ch").toBool(), true);
        QVERIFY(isNull(grid, 2, 0));

        const QString dir = f.root.path() + QStringLiteral("/out");
        QVERIFY(QDir().mkpath(dir));
        for (const char *chosen : {"Сметка.XLSX", "Сметка"}) {
            const QVariantMap saved = f.model->saveWorkbook(
                id, QUrl::fromLocalFile(dir + QLatin1Char('/') + QString::fromUtf8(chosen)), QStringLiteral("smetka"));
            QCOMPARE(saved.value("error").toString(), QString());
            QCOMPARE(saved.value("path").toString(), dir + QStringLiteral("/Сметка.xlsm"));
            QCOMPARE(saved.value("note").toString(), QStringLiteral("копие на „смета.xlsm“ с промените"));
        }
        QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList{"Сметка.xlsm"});
        const ToolResult tool = f.saveFile(id, QStringLiteral("tablica/smetka"), QString(), QStringLiteral("с.xlsx"));
        QVERIFY2(!tool.isError, qPrintable(tool.text));
        QVERIFY(QFile::exists(f.outDir() + QStringLiteral("/с.xlsm")));
        QCOMPARE(f.model->saveWorkbook(id, QUrl::fromLocalFile(dir + QStringLiteral("/x")), QStringLiteral("няма"))
                     .value("error")
                     .toString(),
                 QStringLiteral("Няма такава таблица."));
        QCOMPARE(f.model->suggestedWorkbookName(id, QStringLiteral("smetka")), QStringLiteral("Сметка.xlsm"));
        QCOMPARE(f.model->suggestedWorkbookName(id, QStringLiteral("grid")), QStringLiteral("Бетон кофраж.xlsx"));
        QCOMPARE(f.model->suggestedWorkbookName(id, QStringLiteral("a:b")), QStringLiteral("a:b.xlsx"));

        // The base made unreadable: its reason among the errors, the sheet as
        // a new book would show it.
        QFile base(basePath(f, id));
        QVERIFY(base.open(QIODevice::WriteOnly | QIODevice::Truncate));
        base.write("не е работна книга");
        base.close();
        const QStringList errors = valueAt(f.model->workbooks(id), "books.2.errors").toStringList();
        QVERIFY2(!errors.isEmpty() && errors.first().startsWith(QStringLiteral("Основата „смета.xlsm“ не се чете: ")),
                 qPrintable(errors.join(QLatin1Char('\n'))));
        const QVariantMap plain = f.model->workbookSheet(id, QStringLiteral("smetka"), 0);
        QCOMPARE(valueAt(plain, "rows.#").toInt(), 3);
        QCOMPARE(valueAt(plain, "cols.#").toInt(), 6);
        QCOMPARE(entry(plain, 1, 0).value("t").toString(), ainotice::text());
        QCOMPARE(entry(plain, 3, 1).value("t").toString(), QStringLiteral("5"));
        QCOMPARE(entry(plain, 3, 1).value("ch").toBool(), false);
    }
};

ZMO_TEST(TestWorkbooksView)
#include "tst_workbooksview.moc"
