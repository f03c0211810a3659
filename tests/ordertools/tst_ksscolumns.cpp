/*
 * Exercises the kss_columns tool from end to end: a file is attached to a fresh order, the tool is
 * called through the executor, and both its answer and the stored input record are checked.
 * Without sheets the tool only shows the rows; with sheets it stores which column holds what,
 * under "columns" in the input record; with reset it removes that again. A refused call must leave
 * the record as it was. Answers are mostly compared word for word, so a change in the tool's
 * wording has to be made here too.
 */
#include "fixture.h"
#include "support/testmain.h"

#include <QTest>

namespace {
// Headings the program does not recognise: the model has to map them.
const QByteArray kssOfferCsv("поз;работа;ед;к-во\n1;Изкоп;м3;12,5\n2;Насип;м3;4\n");
} // namespace

class TestKssColumns : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void notATable_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("pdf") << "x.pdf" << QByteArray("%PDF-1.4\n");
        QTest::newRow("text") << "x.txt" << QByteArray("текст\n");
    }
    void notATable()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        // Each data row gets its own fixture, so no input or mapping carries over from the row
        // before.
        OrderToolsFixture f;
        f.attach(file, bytes);
        const ToolResult r = f.run(QStringLiteral("kss_columns"), QJsonObject{{"file", file}});
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("„%1“ не е таблица (Excel или CSV).").arg(file));
    }

    void missingInputAndMissingCopy()
    {
        OrderToolsFixture f;
        // Nothing is attached yet, so the name matches no input, and this is answered differently
        // from an input that is found but is no table.
        ToolResult r = f.run(QStringLiteral("kss_columns"), jsonObject(R"({"file":"ксс"})"));
        QCOMPARE(r.text, QStringLiteral("Няма входящ документ „ксс“."));
        // A record whose copy is gone, or whose path leads out of the order.
        f.setInputRecords(QJsonArray{
            QJsonObject{{"id", "i00000000000a"}, {"name", "a.csv"}, {"file", "входящи/a.csv"}, {"status", "ok"}},
            QJsonObject{{"id", "i00000000000b"}, {"name", "b.csv"}, {"file", "../../b.csv"}, {"status", "ok"}},
        });
        // A real table outside the order's folder: the record's path climbs out with "..", and the
        // tool must answer as for a file that is no table instead of reading it.
        f.root.writeFile(QStringLiteral("b.csv"), kssOfferCsv);
        r = f.run(QStringLiteral("kss_columns"), jsonObject(R"({"file":"a.csv"})"));
        QCOMPARE(r.text, QStringLiteral("„a.csv“ не е таблица (Excel или CSV)."));
        r = f.run(QStringLiteral("kss_columns"), jsonObject(R"({"file":"b.csv"})"));
        QCOMPARE(r.text, QStringLiteral("„b.csv“ не е таблица (Excel или CSV)."));
    }

    void lookThenMap()
    {
        OrderToolsFixture f;
        const QString id = f.attach(QStringLiteral("оферта.csv"), kssOfferCsv);

        // The name without its extension is enough to find the input.
        ToolResult r = f.run(QStringLiteral("kss_columns"), jsonObject(R"({"file":"оферта"})"));
        QVERIFY2(!r.isError, qPrintable(r.text));
        // The sheet of a CSV is named after the file, and the row count includes the heading: one
        // heading and two positions make 3.
        QVERIFY(r.text.startsWith(QStringLiteral("„оферта.csv“:\n\nЛист „оферта“ (3 реда)\n  ред 1: "
                                                 "A=поз | B=работа | C=ед | D=к-во\n")));
        // Looking alone must not store a mapping.
        QVERIFY(f.store->findInput(f.order, id).value("columns").isUndefined());

        // Sheet names and column letters are matched without regard to case or surrounding spaces:
        // " ОФЕРТА " finds "оферта", and " b " means column B.
        r = f.run(QStringLiteral("kss_columns"),
                  jsonObject(R"({"file":"оферта.csv","sheets":[{"sheet":" ОФЕРТА ","header_row":1,
                     "number":"a","name":" b ","unit":"C","qty":"D"}]})"));
        QVERIFY2(!r.isError, qPrintable(r.text));
        QCOMPARE(r.text, QStringLiteral(
                             "Записано за „оферта.csv“. Свери позициите с листа; при разминаване — наново.\n"
                             "\nЛист „оферта“ (3 реда)\n"
                             "  колоните (определени от теб): № — A, наименование — B, мярка — C, "
                             "количество — D, ед. цена — няма, стойност — няма\n"
                             "  позиции 2, без количество 0, без мярка 0\n"
                             "  · 1 | Изкоп | м3 | 12,5 | цена —\n"
                             "  · 2 | Насип | м3 | 4 | цена —\n"));
        QCOMPARE(r.detail, QStringLiteral("оферта · 2 позиции"));
        // Columns are stored as numbers from 0, so A, B, C and D appear as 0, 1, 2 and 3, and a
        // column that was not given, such as the unit price, is -1.
        QCOMPARE(f.store->findInput(f.order, id).value("columns").toObject(),
                 jsonObject(R"({"оферта":[1,0,-1,1,2,3,-1,-1]})"));

        // Looking again shows the stored mapping, its preview from the heading row.
        r = f.run(QStringLiteral("kss_columns"), jsonObject(R"({"file":"оферта.csv"})"));
        QVERIFY(r.text.contains(QStringLiteral("  колоните (определени от теб)")));

        // With the priced bill in the order the answer points at price_kss.
        QVERIFY(f.write(QStringLiteral("ksc"), QStringLiteral("# Остойностена КСС\n")));
        // Only name and qty are given this time, which is enough for a mapping to be accepted.
        r = f.run(QStringLiteral("kss_columns"),
                  jsonObject(R"({"file":"оферта.csv","sheets":[{"sheet":"оферта","header_row":1,"name":"B","qty":"D"}]})"));
        QVERIFY(r.text.contains(QStringLiteral("\nВече има остойностена КСС — опресни количествата ѝ с "
                                               "price_kss (само base_version); цените остават.\n")));

        // reset without sheets: back to the heading words.
        r = f.run(QStringLiteral("kss_columns"), jsonObject(R"({"file":"оферта.csv","reset":true})"));
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY(r.text.startsWith(QStringLiteral("„оферта.csv“:\n")));
        // The key itself must be gone: an empty object left in its place would not be undefined.
        QVERIFY(f.store->findInput(f.order, id).value("columns").isUndefined());
    }

    void refusedMappingsStoreNothing_data()
    {
        QTest::addColumn<QByteArray>("sheets");
        QTest::addColumn<QString>("error");
        // All sheets are stored or none: the mapping for "оферта" is good by itself, but the
        // unknown "Лист2" beside it stops both.
        QTest::newRow("missing sheet beside a good one")
            << QByteArray(R"([{"sheet":"оферта","header_row":1,"name":"B","qty":"D"},{"sheet":"Лист2","header_row":1,"name":"B"}])")
            << "Нищо не е записано:\n- няма лист „Лист2“";
        // A column has at most two letters, so "ABC" is refused before any row is looked at.
        QTest::newRow("three letters")
            << QByteArray(R"([{"sheet":"оферта","header_row":1,"name":"ABC"}])")
            << "Нищо не е записано:\n- „оферта“: name: „ABC“ не е буква на колона (A, B, … AA)";
        QTest::newRow("a digit")
            << QByteArray(R"([{"sheet":"оферта","header_row":1,"name":"1"}])")
            << "Нищо не е записано:\n- „оферта“: name: „1“ не е буква на колона (A, B, … AA)";
        // The letters are compared after case is evened out, so "B" and "b" are the same column,
        // and one column cannot serve two fields.
        QTest::newRow("one letter twice")
            << QByteArray(R"([{"sheet":"оферта","header_row":1,"name":"B","qty":"b"}])")
            << "Нищо не е записано:\n- „оферта“: колона B е и name, и qty";
        // Row 3 is the last row, so a heading there leaves no rows for positions. The error lists
        // the rows with their letters, so that the model can correct its call.
        QTest::newRow("heading below the data")
            << QByteArray(R"([{"sheet":"оферта","header_row":3,"name":"B","qty":"D"}])")
            << "Нищо не е записано:\n- „оферта“: с тези колони не излиза нито една позиция — виж "
               "реда и буквите:\n  ред 1: A=поз | B=работа | C=ед | D=к-во\n  ред 2: A=1 | "
               "B=Изкоп | C=м3 | D=12,5\n  ред 3: A=2 | B=Насип | C=м3 | D=4\n";
    }
    void refusedMappingsStoreNothing()
    {
        QFETCH(QByteArray, sheets);
        QFETCH(QString, error);
        OrderToolsFixture f;
        const QString id = f.attach(QStringLiteral("оферта.csv"), kssOfferCsv);
        // The sheets are spliced into the call as raw JSON. The joined QByteArray is a temporary
        // that lives to the end of this whole expression, so the pointer from constData stays
        // valid while jsonObject parses it.
        const ToolResult r = f.run(
            QStringLiteral("kss_columns"),
            jsonObject(QByteArray(R"({"file":"оферта.csv","sheets":)" + sheets + "}").constData()));
        QVERIFY(r.isError);
        QCOMPARE(r.text, error);
        // The order is new and had no mapping before, so an undefined value proves that the
        // refused call wrote nothing.
        QVERIFY(f.store->findInput(f.order, id).value("columns").isUndefined());
    }
};

ZMO_TEST(TestKssColumns)
#include "tst_ksscolumns.moc"
