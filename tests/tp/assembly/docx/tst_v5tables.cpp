/*
 * Converts small pieces of table markup and compares the WordprocessingML that comes out: column
 * widths in twips, row and cell properties, captions, counters and error texts. Each test builds
 * its own V5Fixture, stores the JSON files that its {{tablica}} lines name, and passes markup to
 * convert, which returns the body blocks as a list of XML strings. The fixture's result and state
 * carry over from one convert call to the next, so later checks in a test see totals, not the last
 * call alone. Qt Test runs a slot once for each row of its _data partner; the last test calls
 * tp::tableCell directly.
 */
#include "docxtestutil.h"
#include "domains/tp/assembly/v5tables.h"
#include "support/testmain.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

namespace tablesTest {

// The rows of a table, each a string.
QStringList rowsOf(const QString &tableXml)
{
    // The closing bracket in <w:tr> keeps <w:trPr> from matching, and the lazy .*? ends a match at
    // the nearest </w:tr>; a greedy one would return all the rows as a single string. A row with
    // attributes, or one holding a line break, would not be found.
    static const QRegularExpression re(QStringLiteral("<w:tr>.*?</w:tr>"));
    QStringList out;
    auto it = re.globalMatch(tableXml);
    while (it.hasNext())
        out.append(it.next().captured(0));
    return out;
}

// Qt writes a double with enough digits to read it back exactly, so 0.30000000000000004 reaches
// the converter unrounded and the shorter text expected in the cell is the converter's own work.
QByteArray json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace tablesTest

using namespace tablesTest;
using docxtest::gridCols;

// {{tablica}} files, pipe tables and their cells.
class TestV5Tables : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pipeTable()
    {
        docxtest::V5Fixture f;
        const QStringList body = f.convert(QStringLiteral(
            "| Етап | Описание |\n|---|:---:|\n| 1 | Подготовка на строителната площадка и временно захранване |\n"
            "| 2 | **c** |"));
        QCOMPARE(body.size(), 2);
        // The two widths add up to 9354, the text width that the portrait tables here share out.
        // The long description takes most of it, while the column of single digits keeps 731.
        QCOMPARE(gridCols(body.at(0)), (QList<int> {731, 8623}));
        const QStringList rows = rowsOf(body.at(0));
        QCOMPARE(rows.size(), 3);
        QVERIFY(rows.at(0).contains(QStringLiteral(R"(<w:trPr><w:cantSplit w:val="true"/><w:tblHeader w:val="true"/></w:trPr>)")));
        QVERIFY(rows.at(0).contains(QStringLiteral(R"(<w:shd w:val="clear" w:color="auto" w:fill="D9E2F3"/>)")));
        // The :---: in the separator line centres the second column. That line sets alignment only
        // and gives no row, hence three rows from four lines of markup.
        QVERIFY(rows.at(0).contains(QStringLiteral(R"(<w:jc w:val="center"/>)")));
        QVERIFY(!rows.at(1).contains(QStringLiteral("tblHeader")));
        QVERIFY(!rows.at(1).contains(QStringLiteral("w:fill")));
        // Font sizes in w:sz are half-points, so 20 is 10 pt. The plain --- column comes out with
        // an explicit left alignment, not with none.
        QVERIFY(rows.at(2).contains(QStringLiteral(R"(<w:pStyle w:val="TablicaTekst"/><w:jc w:val="left"/></w:pPr><w:r><w:rPr><w:sz w:val="20"/><w:szCs w:val="20"/></w:rPr><w:t xml:space="preserve">2</w:t>)")));
        QVERIFY(rows.at(2).contains(QStringLiteral(R"(<w:b/><w:sz w:val="20"/>)")));
        QVERIFY(!body.at(0).contains(QStringLiteral("tblCellMar")));
        // An empty paragraph without indent follows the table. Word shows two tables as one when
        // no paragraph stands between them.
        QCOMPARE(body.at(1), QStringLiteral(R"(<w:p><w:pPr><w:ind w:firstLine="0"/></w:pPr></w:p>)"));
        QCOMPARE(f.result.tables, 1);

        // A separator alone has no row to show, so it yields no block and the count stays at 1
        // from the conversion above.
        QVERIFY(f.convert(QStringLiteral("|---|---|")).isEmpty());
        QCOMPARE(f.result.tables, 1);
        // An escaped pipe is cell text and not a column border: the first cell reads "a | b". The
        // line also becomes a table with no separator under it.
        QVERIFY(f.convert(QStringLiteral("| a \\| b | c |")).first().contains(QStringLiteral(">a | b</w:t>")));
    }

    // Worked numbers for "header only": the titles have 6 and 33 characters, so the weights are
    // 3.6 and 19.8, and 3.6 / 23.4 of 9354 is 1439. The second column gets the remaining 7915. For
    // "long word", 4.5 cm is 2551 twips, which leaves 6803 for the 80-letter neighbour.
    void pipeWidths_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QList<int>>("widths");
        // Empty body cells: weights from the header (0.6 × length, at least 3).
        QTest::newRow("header only") << QStringLiteral("| Кратко | Много по-дълго заглавие на колона |\n| | |")
                                     << QList<int> {1439, 7915};
        // A 25-letter word holds its column at 4.5 cm.
        QTest::newRow("long word") << QStringLiteral("| А | Б |\n| Аааааааааааааааааааааааа | %1 |").arg(QString(80, QChar(u'б')))
                                   << QList<int> {2551, 6803};
        // The widest row sets the number of columns, here three under a header of one cell.
        // One-character texts all fall to the least weight of 3, so the columns are equal: 9354 /
        // 3 = 3118.
        QTest::newRow("ragged rows") << QStringLiteral("| А |\n| 1 | 2 | 3 |") << QList<int> {3118, 3118, 3118};
    }
    void pipeWidths()
    {
        QFETCH(QString, markup);
        QFETCH(QList<int>, widths);
        docxtest::V5Fixture f;
        QCOMPARE(gridCols(f.convert(markup).first()), widths);
    }

    // The list form with groups, and a pending caption line above it.
    void listForm()
    {
        docxtest::V5Fixture f;
        f.file(QStringLiteral("grafik/etap-1.json"),
               R"({"koloni":["№","Дейност"],"shirini":[1,3],"redove":[["1","Изкоп"],{"kletki":["","Общо"],"grupa":true}]})");
        QStringList body = f.convert(QStringLiteral("{{tablica: grafik/etap-1.json}}"));
        QCOMPARE(body.size(), 2);
        // The numbers in shirini are shares, not lengths: 1 and 3 split 9354 into 2338.5 and
        // 7015.5. The expected 2338 and 7016 are whole twips that still add up to the full width.
        QCOMPARE(gridCols(body.at(0)), (QList<int> {2338, 7016}));
        // Tables from a file carry their own cell margins, 57 twips or about 1 mm at the left,
        // while pipe tables must have none.
        QVERIFY(body.at(0).contains(QStringLiteral(R"(<w:tblCellMar><w:left w:w="57" w:type="dxa"/>)")));
        const QStringList rows = rowsOf(body.at(0));
        QCOMPARE(rows.size(), 3);
        QVERIFY(rows.at(0).contains(QStringLiteral(R"(<w:rFonts w:ascii="Arial Narrow" w:hAnsi="Arial Narrow" w:cs="Arial Narrow"/><w:b/><w:sz w:val="18"/>)")));
        QVERIFY(rows.at(1).contains(QStringLiteral(R"(<w:jc w:val="left"/>)")));
        QVERIFY(!rows.at(1).contains(QStringLiteral("<w:b/>")));
        // A row given as an object with "grupa" set gets a fill and bold text; the plain array row
        // before it gets no bold.
        QVERIFY(rows.at(2).contains(QStringLiteral(R"(w:fill="F1F4F8")")));
        QVERIFY(rows.at(2).contains(QStringLiteral("<w:b/>")));
        // Only a captioned table takes a number, so the counter is still 0 after a table without a
        // caption.
        QCOMPARE(f.state->tableNo, 0);

        body = f.convert(QStringLiteral("Таблица 2. Обем\n{{tablica: grafik/etap-1.json}}"));
        QVERIFY(body.at(0).contains(QStringLiteral(R"(<w:pStyle w:val="Caption"/>)")));
        QVERIFY(body.at(0).contains(QStringLiteral(". Обем")));
        // A caption line after a {{tablica}} table is not moved above it.
        f.convert(QStringLiteral("{{tablica: grafik/etap-1.json}}\nТаблица: После"));
        // Warnings add up over the three conversions, so a count of 1 also shows that the first
        // two gave none.
        QCOMPARE(f.result.warnings.size(), 1);
        QVERIFY(f.result.errors.isEmpty());
    }

    void columnForm_data()
    {
        QTest::addColumn<QJsonObject>("table");
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<QStringList>("fragments");
        QTest::addColumn<QStringList>("absent");
        // Neither column has a width_cm, so both weigh the same and get 9354 / 2 = 4677. The
        // second one's "justify" must come out as "both", the WordprocessingML word for justified
        // text.
        const QJsonArray two {QJsonObject {{QStringLiteral("title"), QStringLiteral("А")}},
                              QJsonObject {{QStringLiteral("title"), QStringLiteral("Б")}, {QStringLiteral("align"), QStringLiteral("justify")}}};
        // Builds a row object; by default it is neither a summary row nor on a level above 0.
        // Cells may be fewer than the columns, as in the rows below that pass one cell for two
        // columns.
        const auto row = [](const QJsonArray &cells, bool summary = false, int level = 0) {
            return QJsonObject {{QStringLiteral("cells"), cells}, {QStringLiteral("obobshtavashta"), summary},
                                {QStringLiteral("nivo"), level}};
        };
        QTest::newRow("defaults") << QJsonObject {{QStringLiteral("columns"), two},
                                                  {QStringLiteral("rows"), QJsonArray {row({0.30000000000000004, 12.0})}}}
                                  << QList<int> {4677, 4677}
                                  << QStringList {QStringLiteral(">0.3<"), QStringLiteral(">12<"), QStringLiteral(R"(<w:jc w:val="both"/>)"),
                                                  QStringLiteral("tblHeader"), QStringLiteral(R"(w:fill="D9E2F3")")}
                                  << QStringList {QStringLiteral("Caption")};
        // The number 1e15 must print as 1e+15 and, in the row above, 0.30000000000000004 as 0.3. A
        // general number format of at most 15 significant digits gives both; with 16 or more, 1e15
        // would be written out in full. A numeric caption still makes a caption paragraph, and
        // turning off the repeated header must not remove cantSplit.
        QTest::newRow("size 8, no repeat, caption") << QJsonObject {{QStringLiteral("columns"), two}, {QStringLiteral("size_pt"), 8},
                                                          {QStringLiteral("repeat_header"), false}, {QStringLiteral("caption"), 5},
                                                          {QStringLiteral("rows"), QJsonArray {row({1e15})}}}
                                        << QList<int> {4677, 4677}
                                        << QStringList {QStringLiteral(R"(<w:b/><w:sz w:val="16"/>)"), QStringLiteral(">1e+15<"),
                                                        QStringLiteral(R"(<w:pStyle w:val="Caption"/>)"), QStringLiteral("cantSplit")}
                                        << QStringList {QStringLiteral("tblHeader")};
        // Bold text is one point below the table size here: 12 pt gives 22 half-points, as the
        // default of 10 gives 18. At size 8 it stays at 16, so it does not shrink further. The
        // level fills are looked up by the level written as a string; level 2 has no entry.
        QTest::newRow("size 12, level fills") << QJsonObject {{QStringLiteral("columns"), two}, {QStringLiteral("size_pt"), 12},
                                                    {QStringLiteral("header_fill"), QStringLiteral("AABBCC")},
                                                    {QStringLiteral("level_fills"), QJsonObject {{QStringLiteral("1"), QStringLiteral("112233")}}},
                                                    {QStringLiteral("rows"), QJsonArray {row({QStringLiteral("x")}, true, 1),
                                                                                         row({QStringLiteral("y")}, true, 2)}}}
                                  << QList<int> {4677, 4677}
                                  << QStringList {QStringLiteral(R"(<w:b/><w:sz w:val="22"/>)"), QStringLiteral(R"(w:fill="AABBCC")"),
                                                  QStringLiteral(R"(w:fill="112233")")}
                                  << QStringList();
        // Values out of range fall back to their defaults.
        QTest::newRow("unsound values") << QJsonObject {{QStringLiteral("columns"), QJsonArray {
                                                             QJsonObject {{QStringLiteral("width_cm"), -1}, {QStringLiteral("title"), QStringLiteral("А")}},
                                                             QJsonObject {{QStringLiteral("width_cm"), 6}}}},
                                                         {QStringLiteral("size_pt"), 200},
                                                         {QStringLiteral("header_fill"), QStringLiteral("red\"/>")},
                                                         {QStringLiteral("level_fills"), QJsonObject {{QStringLiteral("0"), QStringLiteral("12345")}}},
                                                         {QStringLiteral("rows"), QJsonArray {row({QStringLiteral("z")}, true), 7}}}
                                        << QList<int> {2338, 7016}
                                        << QStringList {QStringLiteral(R"(w:fill="D9E2F3")"), QStringLiteral(R"(<w:b/><w:sz w:val="18"/>)"),
                                                        QStringLiteral(R"(<w:sz w:val="20"/>)")}
                                        << QStringList {QStringLiteral("red"), QStringLiteral("12345")};
    }
    // In the "unsound values" row the width of -1 counts as 2 beside the 6, so the first column
    // gets 2 / 8 of 9354, or 2338. A size of 200 falls back to 10 pt, fills that are not six hex
    // digits are ignored, and the 7 among the rows is no object. None of this may raise an error.
    void columnForm()
    {
        QFETCH(QJsonObject, table);
        QFETCH(QList<int>, widths);
        QFETCH(QStringList, fragments);
        QFETCH(QStringList, absent);
        docxtest::V5Fixture f;
        f.file(QStringLiteral("t.json"), json(table));
        // The blocks are joined so that one search covers the caption as well as the table, and
        // absent strings are ruled out in both.
        const QString xml = f.convert(QStringLiteral("{{tablica: t.json}}")).join(QString());
        QVERIFY(f.result.errors.isEmpty());
        QCOMPARE(gridCols(xml), widths);
        for (const QString &s : fragments)
            QVERIFY2(xml.contains(s), qPrintable(s));
        for (const QString &s : absent)
            QVERIFY2(!xml.contains(s), qPrintable(s));
    }

    // A typed caption line takes the place of the file's own zaglavie, and the two together use up
    // one table number, not two. The file has no redove, so a table of headers alone is also
    // accepted.
    void pendingCaptionWins()
    {
        docxtest::V5Fixture f;
        f.file(QStringLiteral("t.json"), R"({"koloni":["А"],"zaglavie":"Своe"})");
        const QStringList body = f.convert(QStringLiteral("Таблица: Над\n{{tablica: t.json}}"));
        QCOMPARE(body.size(), 3);
        QVERIFY(body.at(0).contains(QStringLiteral(". Над")));
        QCOMPARE(f.state->tableNo, 1);
        f.state->wantLandscape = true;
        // In landscape the single column takes 14287 twips instead of 9354. The landscape line
        // puts one more block ahead of the table, so its grid is read from index 2.
        QCOMPARE(gridCols(f.convert(QStringLiteral("<!-- landscape -->\n{{tablica: t.json}}")).at(2)), QList<int> {14287});
    }

    void failures_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("error");
        // The bracketed placeholder is recognised before a file is looked up; otherwise the error
        // would be the one for a missing file.
        QTest::newRow("old schedule")
            << QStringLiteral("{{tablica: ⟦ГРАФИК: x⟧}}")
            << QStringLiteral("Заместител на таблица от СТАРИЯ график (⟦ГРАФИК: x⟧) – генерирай таблицата от новия график "
                              "(schedule_table) и замени реда с {{tablica: etap-N.json}}.");
        QTest::newRow("missing") << QStringLiteral("{{tablica: няма.json}}") << QStringLiteral("Липсва таблицата „няма.json“ (от графика).");
        QTest::newRow("not json") << QStringLiteral("{{tablica: bad.json}}")
                                  << QStringLiteral("Таблицата „bad.json“ не е валиден JSON или няма колони.");
        // Rows and a caption do not save a table whose column list is empty: it gets the same
        // message as broken JSON.
        QTest::newRow("no columns") << QStringLiteral("{{tablica: empty.json}}")
                                    << QStringLiteral("Таблицата „empty.json“ не е валиден JSON или няма колони.");
    }
    void failures()
    {
        QFETCH(QString, line);
        QFETCH(QString, error);
        docxtest::V5Fixture f;
        f.file(QStringLiteral("bad.json"), "{\"koloni\": [");
        f.file(QStringLiteral("empty.json"), R"({"columns":[],"rows":[["1"]],"caption":"x"})");
        // The caption above a failed table goes with it: no block is left, no number is used and
        // the table is not counted. Otherwise the document would show a caption with nothing under
        // it and a gap in the numbering.
        QVERIFY(f.convert(QStringLiteral("Таблица: Надпис\n") + line).isEmpty());
        QCOMPARE(f.result.errors, QStringList {error});
        QCOMPARE(f.state->tableNo, 0);
        QCOMPARE(f.result.tables, 0);
    }

    void cell()
    {
        docxtest::V5Fixture f;
        // The cell is filled by position, so a change in the order of the struct's fields changes
        // what these values mean. 9.5 pt becomes 19 half-points, "Left" is lowered to "left", and
        // the empty fill leaves out w:shd.
        const QString xml = tp::tableCell(*f.state, {100, QStringLiteral("а<br><br> *б* "), false, QStringLiteral("Left"),
                                                     QString(), QString(), 9.5, QString(), 3, true});
        // Two <br> in a row give an empty paragraph between the texts, and it carries keepNext
        // like its neighbours, so the chain to the next row is not broken. The spaces around *б*
        // are trimmed. Comparing the whole string also fixes the order of the elements, which the
        // format prescribes.
        QCOMPARE(xml, QStringLiteral(
            R"(<w:tc><w:tcPr><w:tcW w:w="100" w:type="dxa"/><w:gridSpan w:val="2"/></w:tcPr>)"
            R"(<w:p><w:pPr><w:pStyle w:val="TablicaTekst"/><w:keepNext/><w:jc w:val="left"/></w:pPr><w:r><w:rPr><w:sz w:val="19"/><w:szCs w:val="19"/></w:rPr><w:t xml:space="preserve">а</w:t></w:r></w:p>)"
            R"(<w:p><w:pPr><w:pStyle w:val="TablicaTekst"/><w:keepNext/><w:jc w:val="left"/></w:pPr></w:p>)"
            R"(<w:p><w:pPr><w:pStyle w:val="TablicaTekst"/><w:keepNext/><w:jc w:val="left"/></w:pPr><w:r><w:rPr><w:i/><w:sz w:val="19"/><w:szCs w:val="19"/></w:rPr><w:t xml:space="preserve">б</w:t></w:r></w:p></w:tc>)"));
    }
};

// A Q_OBJECT class defined in a .cpp file needs its moc output included after the class, as the
// next line does.
ZMO_TEST(TestV5Tables)
#include "tst_v5tables.moc"
