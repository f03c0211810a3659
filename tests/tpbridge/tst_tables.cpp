// The generated table files of the proposal read into the view's table map:
// cell texts, both file forms, widths, the minimum column hints and the
// errors of an unreadable or broken file.
#include "models/tptables.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using tptables::columnMinChars;
using tptables::jsonCellText;
using tptables::readTableFile;

// Pure conversions (jsonCellText, columnMinChars) are called directly. What depends on a whole
// file goes through read(), which writes the JSON to disk and loads it, so parsing, padding,
// escaping and width handling are tested together.
class TestTpTables : public QObject
{
    Q_OBJECT

    TempDataRoot m_root;
    // One temporary root serves the whole test object, so the counter gives each written file a
    // new name (t1.json, t2.json, …) and no case can pick up another's content.
    int m_files = 0;

    QVariantMap read(const QByteArray &json, QString *error = nullptr)
    {
        const QString path = m_root.writeFile(QStringLiteral("t%1.json").arg(++m_files), json);
        // The error is collected locally, so callers that don't care may pass nothing; its text is
        // then dropped and a failure shows only in the map.
        QString err;
        const QVariantMap map = readTableFile(path, &err);
        if (error)
            *error = err;
        return map;
    }

    // A missing "cells" entry gives an empty list here, so a malformed row fails on its size or
    // texts.
    static QStringList cellsOf(const QVariant &row) { return row.toMap().value("cells").toStringList(); }

private Q_SLOTS:
    void cellText_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("decimal comma") << QJsonValue(12.5) << "12,5";
        QTest::newRow("whole number") << QJsonValue(3) << "3";
        // Four of the 12 digits stand before the comma, which leaves eight after it: the input's
        // final 345 is cut.
        QTest::newRow("12 significant digits") << QJsonValue(1234.56789012345) << "1234,56789012";
        // Written out, 1e15 needs 16 digits, more than the 12 allowed, so the exponent form takes
        // over.
        QTest::newRow("exponent form") << QJsonValue(1e15) << "1e+15";
        QTest::newRow("small exponent") << QJsonValue(1.5e-7) << "1,5e-07";
        QTest::newRow("true") << QJsonValue(true) << "да";
        QTest::newRow("false") << QJsonValue(false) << "не";
        QTest::newRow("string unchanged") << QJsonValue("B25/30 < C") << "B25/30 < C";
        // Null, arrays and objects have no cell text and give an empty one; an array isn't joined
        // into a list.
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "";
        QTest::newRow("array") << QJsonValue(QJsonArray{1, 2}) << "";
        QTest::newRow("object") << QJsonValue(QJsonObject{{"a", 1}}) << "";
    }
    void cellText()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, text);
        QCOMPARE(jsonCellText(value), text);
    }

    void unreadableOrBrokenFileGivesErrorAndEmptyMap()
    {
        QString error;
        // The text stops after the colon, so parsing fails. The detail inside the brackets is left
        // open: only the fixed start and the closing bracket are checked.
        QVERIFY(read("{\"zaglavie\": ", &error).isEmpty());
        QVERIFY2(error.startsWith(QStringLiteral("невалиден JSON (")), qPrintable(error));
        QVERIFY(error.endsWith(QLatin1Char(')')));

        // Cleared so that the next check can't pass on the text left by the broken file.
        error.clear();
        // The folder exists but the file was never written, so this is the failure to open, with a
        // message of its own and no bracketed detail.
        QVERIFY(readTableFile(m_root.path() + QStringLiteral("/няма.json"), &error).isEmpty());
        QCOMPARE(error, QStringLiteral("не може да се прочете"));
    }

    // The object form: Bulgarian keys win over their aliases, group rows are
    // bold, short rows and header are padded, and every text is escaped.
    void objectFormWithBulgarianKeys()
    {
        QString error;
        // "title" and "header" stand beside their Bulgarian counterparts with other values, so a
        // wrong priority shows at once. The last row has only the aliases "cells" and "group",
        // which must work by themselves.
        const QVariantMap t = read(R"({
            "zaglavie": "Етап <1>", "title": "не това",
            "koloni": ["Дейност", "Дни"], "header": ["x"],
            "redove": [
                {"kletki": ["Участък 1"], "grupa": true},
                ["Изкоп", 9, "м3", "a<b"],
                {"cells": ["Засипка", 2.5], "group": "да"}
            ]})", &error);
        QCOMPARE(error, QString());
        QCOMPARE(t.value("title").toString(), QStringLiteral("Етап &lt;1&gt;"));
        // The widest line decides: the header has 2 cells and the rows 1, 4 and 2, so there are 4
        // columns and the rest is padded to that.
        QCOMPARE(t.value("cols").toInt(), 4);
        QCOMPARE(t.value("header").toStringList(), (QStringList{"Дейност", "Дни", "", ""}));
        const QVariantList rows = t.value("rows").toList();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(cellsOf(rows.at(0)), (QStringList{"Участък 1", "", "", ""}));
        QCOMPARE(rows.at(0).toMap().value("bold").toBool(), true);
        QCOMPARE(cellsOf(rows.at(1)), (QStringList{"Изкоп", "9", "м3", "a&lt;b"}));
        QCOMPARE(rows.at(1).toMap().value("bold").toBool(), false);
        // A group flag that is not a JSON boolean is no group.
        QCOMPARE(cellsOf(rows.at(2)), (QStringList{"Засипка", "2,5", "", ""}));
        QCOMPARE(rows.at(2).toMap().value("bold").toBool(), false);
        // Without "shirini" each column gets an equal share, 1/4. That value is exact in binary,
        // so the lists can be compared directly.
        QCOMPARE(t.value("widths").toList(), (QVariantList{0.25, 0.25, 0.25, 0.25}));
    }

    // The array form: header first; an object in its place gives no header.
    void arrayForm_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cols");
        // The row of three cells is wider than the header of two, so the header gains an empty
        // third text.
        QTest::newRow("header first") << QByteArray(R"([["А", "Б"], ["1", 2, 3], ["4"]])")
                                      << QStringList{"А", "Б", ""} << 2 << 3;
        // The object takes the header's place and is no row either: three elements give two rows,
        // and the column count 2 comes from ["1", 2].
        QTest::newRow("object first") << QByteArray(R"([{"a": 1}, ["1", 2], ["4"]])")
                                      << QStringList() << 2 << 2;
        QTest::newRow("no header, no rows") << QByteArray("[]") << QStringList() << 0 << 0;
    }
    void arrayForm()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, header);
        QFETCH(int, rows);
        QFETCH(int, cols);
        const QVariantMap t = read(json);
        QCOMPARE(t.value("title").toString(), QString());
        QCOMPARE(t.value("header").toStringList(), header);
        QCOMPARE(t.value("rows").toList().size(), rows);
        QCOMPARE(t.value("cols").toInt(), cols);
        // Even the row ["4"] must come out at the full column count.
        for (const QVariant &row : t.value("rows").toList())
            QCOMPARE(cellsOf(row).size(), cols);
    }

    void widths_data()
    {
        QTest::addColumn<QByteArray>("widths");
        QTest::addColumn<QVariantList>("expected");
        const double third = 1.0 / 3;
        // The given 2 and 1 are divided by their sum 3, and the column without an entry gets 1/3.
        // The fractions add up to 4/3 here, so a reader of "widths" can't rely on a sum of 1.
        QTest::newRow("two of three given") << QByteArray("[2, 1]") << QVariantList{2.0 / 3, third, third};
        // A sum of 0 can't be divided by, so the columns fall back to equal shares.
        QTest::newRow("all zero") << QByteArray("[0, 0, 0]") << QVariantList{third, third, third};
        QTest::newRow("none") << QByteArray("null") << QVariantList{third, third, third};
        QTest::newRow("one per column") << QByteArray("[1, 1, 2]") << QVariantList{0.25, 0.25, 0.5};
        // The text still holds its place in the list: 0, 3 and 1 over the sum 4 give 0, 0.75 and
        // 0.25.
        QTest::newRow("a text counts 0") << QByteArray("[\"x\", 3, 1]") << QVariantList{0.0, 0.75, 0.25};
    }
    void widths()
    {
        QFETCH(QByteArray, widths);
        QFETCH(QVariantList, expected);
        // The array is pasted in as raw JSON, so "null" becomes a real null value. There are no
        // rows; the three columns come from the header alone.
        const QVariantMap t = read("{\"koloni\": [\"a\", \"b\", \"c\"], \"shirini\": " + widths + "}");
        const QVariantList got = t.value("widths").toList();
        QCOMPARE(got.size(), expected.size());
        // qFuzzyCompare is relative and useless against 0, which one case expects, so both sides
        // are shifted by 1.
        for (int i = 0; i < got.size(); ++i)
            QVERIFY2(qFuzzyCompare(1 + got.at(i).toDouble(), 1 + expected.at(i).toDouble()),
                     qPrintable(QStringLiteral("column %1: %2").arg(i).arg(got.at(i).toDouble())));
    }

    void minChars_data()
    {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<int>("cols");
        QTest::addColumn<QVariantList>("expected");
        const QString word20 = QString(20, QChar(0x0436)); // ж × 20
        // The slash separates like a blank: the longest piece is "B25", 3 characters, and not the
        // whole text of 6.
        QTest::newRow("B25/30") << QList<QStringList>{{"B25/30"}} << 1 << QVariantList{3};
        QTest::newRow("20 letters capped") << QList<QStringList>{{word20}} << 1 << QVariantList{16};
        QTest::newRow("longest of the column") << QList<QStringList>{{word20}, {"B25/30"}} << 1 << QVariantList{16};
        // The hint never drops to 0, even for a column of empty or blank texts.
        QTest::newRow("empty cells") << QList<QStringList>{{""}, {"  "}} << 1 << QVariantList{1};
        // Column 0 takes 4 from "abcd"; column 1 takes 5 from the word "бетон", not 10 from the
        // whole cell. The nine letters lie in a third column, beyond the asked two.
        QTest::newRow("ragged rows, extra cells ignored")
            << QList<QStringList>{{"ab", "бетон клас"}, {"abcd"}, {"a", "b", "ccccccccc"}} << 2
            << QVariantList{4, 5};
    }
    void minChars()
    {
        QFETCH(QList<QStringList>, rows);
        QFETCH(int, cols);
        QFETCH(QVariantList, expected);
        QCOMPARE(columnMinChars(rows, cols), expected);
    }

    // The hints of a file are taken from the unescaped texts, header included.
    void fileHintsCountUnescapedText()
    {
        // "бетона" and the six "<" both count 6. Counted after escaping, the row would have 24
        // characters and hit the cap of 16.
        const QVariantMap t = read(R"({"koloni": ["Клас на бетона"], "redove": [["<<<<<<"]]})");
        QCOMPARE(t.value("minChars").toList(), QVariantList{6});
        QCOMPARE(read(R"({"koloni": ["Производителност"]})").value("minChars").toList(), QVariantList{16});
    }
};

ZMO_TEST(TestTpTables)
#include "tst_tables.moc"
