// The schedule reader's workbook reader and the rows-as-values reading, on
// packages zipped from hand-written parts. The tests run with TZ pinned to
// Europe/Sofia (tests/tp/schedule/reader/CMakeLists.txt), where 2024-03-31 has no 03:00.
#include "domains/tp/schedule/reader/xlsxbook.h"
#include "domains/tp/schedule/reader/xlsxrows.h"
#include "support/testmain.h"
#include "support/xlsxpaket.h"

#include <QTemporaryDir>
#include <QTest>

using namespace tp::g5;

namespace {

using Listove = QList<QPair<QString, QString>>;

// A style list: cellXfs entry 0 General, 1 built-in 14 (date), 2 the custom
// format 164, 3 bold font, 4 indent 2.
QString stilove(const QString &format164)
{
    // A cell's s attribute counts the xf entries of cellXfs from 0, so their order is what gives
    // s="1" the date format and s="2" the custom one; an entry inserted in the middle shifts every
    // later case. Escaping turns the quotes of a format such as 0.00" дни" into entities; left
    // raw, the first one would end the formatCode attribute.
    return QStringLiteral("<numFmts><numFmt numFmtId=\"164\" formatCode=\"%1\"/></numFmts>"
                          "<fonts><font/><font><b/></font></fonts>"
                          "<cellXfs><xf numFmtId=\"0\" fontId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/>"
                          "<xf fontId=\"1\"/><xf><alignment indent=\"2\"/></xf></cellXfs>")
        .arg(format164.toHtmlEscaped());
}

// Cells with t="s" point into this list by position from 0, so new entries belong at the end.
// Entry 3 splits one word over two runs and must read as "богат". Entry 4 carries a phonetic guide
// in rPh, whose text must not be joined to the string proper.
const QString kNizove = QStringLiteral("<si><t>едно</t></si><si><t>две</t></si><si><t>три</t></si>"
                                       "<si><r><t>бо</t></r><r><rPr><b/></rPr><t>гат</t></r></si>"
                                       "<si><t>漢字</t><rPh sb=\"0\" eb=\"2\"><t>かんじ</t></rPh></si>");

} // namespace

// The tests share one temporary folder, removed together with the object, and the helpers write a
// new file there on every call, so no case can read what another one left behind.
class TestG5Kniga : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Raised before use, so the names run kniga1, kniga2 and so on. It is kept across the rows of
    // a data-driven test, which run on the same object.
    int m_files = 0;

    // Failure here ends the whole program through qFatal: QVERIFY leaves by a bare return and so
    // cannot stand in a function that returns a value.
    QString file(const QByteArray &bytes, const QString &suffix = QStringLiteral("xlsx"))
    {
        const QString path = m_dir.filePath(QStringLiteral("kniga%1.%2").arg(++m_files).arg(suffix));
        if (!xlsxpaket::zapishi(path, bytes))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // Each pair holds a sheet's name and the row elements inside its sheet data. The extra text
    // carries workbook-level elements such as bookViews or workbookPr. The shared strings are the
    // same for every workbook built here.
    QString kniga(const Listove &listove, const QString &stil = stilove(QStringLiteral("0.00")),
                  const QString &extra = {})
    {
        return file(xlsxpaket::paket(xlsxpaket::kniga(listove, kNizove, stil, extra)));
    }
    // The one cell of a one-cell sheet at A1.
    XlsxKletka edna(const QString &cell, const QString &stil = stilove(QStringLiteral("0.00")),
                    const QString &extra = {})
    {
        // The cell markup is put in row 1 and looked up under row 1, column 1, so a case must
        // place its cell at A1. A lookup that finds nothing gives a default cell, which a case
        // expecting no value cannot tell from a stored empty one.
        const XlsxKniga k = chetiKniga(kniga({{QStringLiteral("Л"), QStringLiteral("<row r=\"1\">") + cell
                                                                        + QStringLiteral("</row>")}},
                                             stil, extra));
        // Checked before first() is called, since that needs a list with at least one element. A
        // broken helper thus stops the run instead of passing as an empty cell.
        if (k.listove.size() != 1 || !k.greshka.isEmpty())
            qFatal("the workbook was not read");
        return k.listove.first().kletki.value(kluchKletka(1, 1));
    }

private Q_SLOTS:
    // When this fails, Qt Test runs none of the other test functions, so they may all rely on the
    // folder being there.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void notAPackage()
    {
        // The name ends in xlsx although the content is plain text, so the refusal has to come
        // from the bytes and not from the suffix.
        const QString path = file("obiknoven tekst, ne e zip", QStringLiteral("xlsx"));
        const XlsxKniga k = chetiKniga(path);
        QCOMPARE(k.greshka, QStringLiteral("не е .xlsx"));
        QVERIFY(k.listove.isEmpty());
        QVERIFY(k.stilove.isEmpty());
        // The old text shows that a failed read overwrites the caller's message. rowsAsValues
        // holds the other half of the rule: a successful read leaves the text as it was. The null
        // pointer below means the message may be declined.
        QString error = QStringLiteral("старо");
        QVERIFY(xlsxRedove(path, &error).isEmpty());
        QCOMPARE(error, QStringLiteral("не е .xlsx"));
        QVERIFY(xlsxRedove(path, nullptr).isEmpty());
        // A package without a workbook part opens, with no sheets.
        const XlsxKniga prazna = chetiKniga(file(xlsxpaket::paket({{QStringLiteral("a.txt"), "x"}})));
        QVERIFY(prazna.greshka.isEmpty());
        QVERIFY(prazna.listove.isEmpty());
    }

    // activeTab counts from 0, so 1 means the second sheet. With three sheets the usable values
    // are 0 to 2; 5 and -1 fall back to the first sheet, as does a workbook with no view at all.
    // Of several views the last one decides.
    void activeSheet_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<int>("aktiven");
        QTest::newRow("second of three") << QStringLiteral("<bookViews><workbookView activeTab=\"1\"/></bookViews>")
                                         << 1;
        QTest::newRow("past the sheets") << QStringLiteral("<bookViews><workbookView activeTab=\"5\"/></bookViews>")
                                         << 0;
        QTest::newRow("negative") << QStringLiteral("<bookViews><workbookView activeTab=\"-1\"/></bookViews>") << 0;
        QTest::newRow("the last view counts")
            << QStringLiteral("<bookViews><workbookView activeTab=\"1\"/><workbookView activeTab=\"2\"/></bookViews>")
            << 2;
        QTest::newRow("none") << QString() << 0;
    }
    void activeSheet()
    {
        QFETCH(QString, extra);
        QFETCH(int, aktiven);
        // The sheets are empty and still count, because the active index is a position in the full
        // list. The empty braces in second place pass an empty style text in place of the default
        // one.
        const XlsxKniga k = chetiKniga(kniga({{QStringLiteral("А"), QString()},
                                              {QStringLiteral("Б"), QString()},
                                              {QStringLiteral("В"), QString()}},
                                             {}, extra));
        QCOMPARE(k.listove.size(), 3);
        QCOMPARE(k.listove.at(1).ime, QStringLiteral("Б"));
        QCOMPARE(k.aktiven_list, aktiven);
    }

    // A kind of 0 is expected where a cell yields no value. The text and number columns are
    // checked for every row, so a text cell must also leave its number at 0 and a numeric cell its
    // text empty.
    void values_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<int>("vid");
        QTest::addColumn<QString>("tekst");
        QTest::addColumn<double>("chislo");
        const auto T = int(VidKletka::Tekst);
        QTest::newRow("shared string") << "<c r=\"A1\" t=\"s\"><v>1</v></c>" << T << "две" << 0.0;
        // The list has five entries, so index 7 finds nothing: the cell stays a text cell with
        // empty text and is not dropped. The next row shows that a missing v element reads as
        // index 0, hence "едно".
        QTest::newRow("shared index past the list") << "<c r=\"A1\" t=\"s\"><v>7</v></c>" << T << "" << 0.0;
        QTest::newRow("shared without value") << "<c r=\"A1\" t=\"s\"/>" << T << "едно" << 0.0;
        QTest::newRow("rich runs joined") << "<c r=\"A1\" t=\"s\"><v>3</v></c>" << T << "богат" << 0.0;
        QTest::newRow("phonetic guide left out") << "<c r=\"A1\" t=\"s\"><v>4</v></c>" << T << "漢字" << 0.0;
        // An inline string is taken from its is element, and the 9 in v plays no part. The space
        // before "б" survives, so the joined runs give "а б" and not "аб".
        QTest::newRow("inline runs, value ignored")
            << "<c r=\"A1\" t=\"inlineStr\"><v>9</v><is><r><t>а</t></r><r><t xml:space=\"preserve\"> б</t></r></is></c>"
            << T << "а б" << 0.0;
        // Formulas are not calculated: the stored result in v is what is read. The row below has a
        // formula and no stored result, and so comes out with no value at all.
        QTest::newRow("formula text") << "<c r=\"A1\" t=\"str\"><f>A2&amp;\"x\"</f><v>ок</v></c>" << T << "ок" << 0.0;
        QTest::newRow("formula without cache") << "<c r=\"A1\"><f>1+1</f></c>" << 0 << "" << 0.0;
        QTest::newRow("error value") << "<c r=\"A1\" t=\"e\"><v>#N/A</v></c>" << T << "#N/A" << 0.0;
        QTest::newRow("integer") << "<c r=\"A1\"><v>3</v></c>" << int(VidKletka::Cialo) << "" << 3.0;
        // The spelling decides between whole and real, not the value: 3 is whole, 3.0 and 1E3 are
        // real. This matters later on, where the kind chooses the type of the value and how it is
        // written as text.
        QTest::newRow("real with point") << "<c r=\"A1\"><v>3.0</v></c>" << int(VidKletka::Realno) << "" << 3.0;
        QTest::newRow("real with exponent") << "<c r=\"A1\"><v>1E3</v></c>" << int(VidKletka::Realno) << "" << 1000.0;
        // Text that does not parse gives a whole number 0 and no error. The infinite value in the
        // next row ends the same way, so later arithmetic and day counts do not meet an infinity.
        QTest::newRow("not a number") << "<c r=\"A1\"><v>abc</v></c>" << int(VidKletka::Cialo) << "" << 0.0;
        QTest::newRow("infinite as 0") << "<c r=\"A1\"><v>inf</v></c>" << int(VidKletka::Cialo) << "" << 0.0;
        QTest::newRow("boolean 1") << "<c r=\"A1\" t=\"b\"><v> 1 </v></c>" << int(VidKletka::Logichesko) << "" << 1.0;
        QTest::newRow("boolean true") << "<c r=\"A1\" t=\"b\"><v>true</v></c>" << int(VidKletka::Logichesko) << ""
                                      << 0.0;
        QTest::newRow("boolean without value") << "<c r=\"A1\" t=\"b\"/>" << 0 << "" << 0.0;
        // The style list has five entries, so index 99 names none of them. The cell then counts as
        // unstyled and 45292 stays a number, though a date style would turn it into 2024-01-01.
        QTest::newRow("date style on a bad style index") << "<c r=\"A1\" s=\"99\"><v>45292</v></c>"
                                                         << int(VidKletka::Cialo) << "" << 45292.0;
    }
    void values()
    {
        QFETCH(QString, cell);
        QFETCH(int, vid);
        QFETCH(QString, tekst);
        QFETCH(double, chislo);
        const XlsxKletka k = edna(cell);
        QCOMPARE(int(k.vid), vid);
        QCOMPARE(k.tekst, tekst);
        QCOMPARE(k.chislo, chislo);
        QVERIFY(!k.data_chas.isValid());
    }

    void dates_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("format164");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("expected"); // empty: stays a number
        const QString d1904 = QStringLiteral("<workbookPr date1904=\"true\"/>");
        // Style 1 tests the built-in date format and ignores the format164 column; style 2 uses
        // that column. The "0" given beside the b14 rows therefore has no influence on them.
        const auto b14 = [](const char *v) { return QStringLiteral("<c r=\"A1\" s=\"1\"><v>%1</v></c>").arg(v); };
        const auto c164 = [](const char *v) { return QStringLiteral("<c r=\"A1\" s=\"2\"><v>%1</v></c>").arg(v); };
        QTest::newRow("built-in 14") << b14("45292") << "0" << "" << "2024-01-01 00:00:00";
        QTest::newRow("1904 system") << b14("45292") << "0" << d1904 << "2028-01-02 00:00:00";
        // The attribute's value counts and not its presence: "0" keeps the 1900 system. With the
        // 1904 system on, the same serial lands 1462 days later, so 45292 moves from 2024-01-01 to
        // 2028-01-02.
        QTest::newRow("1904 off by 0") << b14("45292") << "0" << "<workbookPr date1904=\"0\"/>"
                                       << "2024-01-01 00:00:00";
        QTest::newRow("three quarters") << b14("45292.75") << "0" << "" << "2024-01-01 18:00:00";
        // Days are counted from 1899-12-30 with no correction for early serials: 1 gives
        // 1899-12-31, 60 gives 1900-02-28 and 61 gives 1900-03-01. Adding a leap-day adjustment
        // would move the first two.
        QTest::newRow("serial 1") << b14("1") << "0" << "" << "1899-12-31 00:00:00";
        QTest::newRow("serial 60") << b14("60") << "0" << "" << "1900-02-28 00:00:00";
        QTest::newRow("serial 61") << b14("61") << "0" << "" << "1900-03-01 00:00:00";
        // The clock goes forward at 03:00 that day: noon stays noon.
        QTest::newRow("clock change day") << b14("45382.5") << "0" << "" << "2024-03-31 12:00:00";
        // The serial is about nine microseconds short of midnight. Rounding has to carry into the
        // date as well; cutting off the fraction would leave 2023-12-31 23:59:59.
        QTest::newRow("rounds up to the next day") << b14("45291.9999999999") << "0" << "" << "2024-01-01 00:00:00";
        QTest::newRow("locale and dd.mm.yyyy") << c164("45292") << "[$-402]dd.mm.yyyy" << "" << "2024-01-01 00:00:00";
        QTest::newRow("d mmmm yyyy") << c164("45292") << "[$-F800]d mmmm yyyy" << "" << "2024-01-01 00:00:00";
        // Square brackets are not all alike: [h] is elapsed time and makes the format a date,
        // while the locale brackets above and [Red] below are passed over. Searching the raw
        // format for letters would take the d of Red for a day.
        QTest::newRow("elapsed hours") << c164("1.5") << "[h]:mm:ss" << "" << "1899-12-31 12:00:00";
        // Text in quotes and a character after a backslash are literals, so the h in 0\h is no
        // hour. In a format of several sections just the first is looked at, which keeps the one
        // with dates for negatives a number.
        QTest::newRow("unit in quotes") << c164("12") << "0.00\" дни\"" << "" << "";
        QTest::newRow("unit after backslash") << c164("12") << "0\\h" << "" << "";
        QTest::newRow("colour before 0.00") << c164("12") << "[Red]0.00" << "" << "";
        QTest::newRow("exponent") << c164("12") << "0.00E+00" << "" << "";
        QTest::newRow("date only for negatives") << c164("12") << "0.00;dd.mm.yyyy" << "" << "";
        QTest::newRow("text format") << c164("12") << "@" << "" << "";
        QTest::newRow("past year 9999") << c164("1e9") << "dd.mm.yyyy" << "" << "";
    }
    void dates()
    {
        QFETCH(QString, cell);
        QFETCH(QString, format164);
        QFETCH(QString, extra);
        QFETCH(QString, expected);
        const XlsxKletka k = edna(cell, stilove(format164), extra);
        // An empty expectation accepts both number kinds, because 12 is spelled whole while 1e9 is
        // spelled real. The date must be unset too, not merely ignored.
        if (expected.isEmpty()) {
            QVERIFY(k.vid == VidKletka::Cialo || k.vid == VidKletka::Realno);
            QVERIFY(!k.data_chas.isValid());
            return;
        }
        QCOMPARE(int(k.vid), int(VidKletka::DataChas));
        // The date-time is local wall-clock time. On 2024-03-31 the day has 23 hours, so adding 12
        // elapsed hours to midnight would give 13:00; the time has to be set from the fraction of
        // the day.
        QCOMPARE(k.data_chas.timeSpec(), Qt::LocalTime);
        QCOMPARE(k.data_chas.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), expected);
    }

    void styles()
    {
        // Bold is off for "0" and "false" but on for an empty val. The xf in cellStyleXfs must not
        // enter the list, or all indexes would shift by one. Format 164 is defined twice, and the
        // later code, 0.000 inside dxfs, is the one expected. The last two xf entries name a font
        // past the list, a font id that is no number, and a format id too large for an int.
        const QString stil = QStringLiteral(
            "<numFmts><numFmt numFmtId=\"164\" formatCode=\"0.0\"/></numFmts>"
            "<fonts><font><b val=\"0\"/></font><font><b val=\"false\"/></font><font><b val=\"\"/></font>"
            "<font><b val=\"1\"/></font></fonts>"
            "<cellStyleXfs><xf numFmtId=\"14\" fontId=\"3\"/></cellStyleXfs>"
            "<cellXfs><xf fontId=\"0\"/><xf fontId=\"1\"/><xf fontId=\"2\" numFmtId=\"164\"/>"
            "<xf fontId=\"3\" numFmtId=\"22\"><alignment indent=\"3\"/></xf><xf fontId=\"9\" numFmtId=\"7\"/>"
            "<xf fontId=\"x\" numFmtId=\"99999999999\"><alignment/></xf></cellXfs>"
            "<dxfs><dxf><font><b/></font><numFmt numFmtId=\"164\" formatCode=\"0.000\"/></dxf></dxfs>");
        const XlsxKniga k = chetiKniga(kniga({{QStringLiteral("Л"), QString()}}, stil));
        QCOMPARE(k.stilove.size(), 6);
        const QList<bool> bold = {false, false, true, true, false, false};
        // Index 3 takes 22, a built-in id with a known code. Ids for which no code is found, 7 and
        // the overflowing one, read as General, so the format text is not empty for any entry.
        const QStringList formats = {QStringLiteral("General"), QStringLiteral("General"), QStringLiteral("0.000"),
                                     QStringLiteral("m/d/yy h:mm"), QStringLiteral("General"),
                                     QStringLiteral("General")};
        const QList<int> indent = {0, 0, 0, 3, 0, 0};
        for (int i = 0; i < k.stilove.size(); ++i) {
            QCOMPARE(k.stilove.at(i).udebelen, bold.at(i));
            QCOMPARE(k.stilove.at(i).format, formats.at(i));
            QCOMPARE(k.stilove.at(i).otstap, indent.at(i));
        }
    }

    void positions()
    {
        // A cell's reference beats the number of its row element, so c5 inside row 2 lands in row
        // 5, lower case included. Without a reference a cell takes the next column, and a row
        // without a number follows the row before. XFE is column 16385, one past the last, and is
        // refused like the malformed references after it.
        const QString sheet = QStringLiteral(
            "<row r=\"2\"><c r=\"c5\"><v>1</v></c><c r=\"AB12\"><v>2</v></c></row>"
            "<row r=\"4\"><c r=\"A4\"><v>3</v></c><c r=\"B4\"><v>4</v></c><c><v>5</v></c></row>"
            "<row><c><v>6</v></c><c r=\"A5\"><v>7</v></c></row>"
            "<row r=\"7\"><c r=\"ZZZZ1\"><v>8</v></c><c r=\"XFE1\"><v>8</v></c><c r=\"A0\"><v>8</v></c>"
            "<c r=\"5\"><v>8</v></c><c r=\"Я3\"><v>8</v></c><c><v>9</v></c></row>"
            "<row r=\"9\"><c r=\"F20\" s=\"3\"/></row>");
        const XlsxList l = chetiKniga(kniga({{QStringLiteral("Л"), sheet}})).listove.first();
        // A missing cell reads as 0, and no expected value below is 0, so a lost cell cannot pass.
        // For AB12 the column is 1*26+2 = 28.
        const auto value = [&l](int r, int c) { return l.kletki.value(kluchKletka(r, c)).chislo; };
        QCOMPARE(value(5, 3), 1.0);
        QCOMPARE(value(12, 28), 2.0);
        QCOMPARE(value(4, 3), 5.0); // after A4 and B4
        QCOMPARE(value(5, 1), 7.0); // a later cell replaces one at the same place
        QCOMPARE(value(7, 1), 9.0); // the refused references leave the column alone
        // C5, AB12, A4, B4, C4, A5, A7 and F20 make eight. The two cells written to A5 count once,
        // and the five refused ones leave nothing behind.
        QCOMPARE(l.kletki.size(), 8);
        // A cell with a style and no content is still stored, keeps its style index and stretches
        // the sheet: the last row is 20 because of F20 alone.
        const XlsxKletka f20 = l.kletki.value(kluchKletka(20, 6));
        QCOMPARE(int(f20.vid), int(VidKletka::Prazna));
        QCOMPARE(f20.stil, 3);
        QCOMPARE(l.posleden_red, 20);
        QCOMPARE(l.posledna_kolona, 28);
    }

    void partsAndDamage()
    {
        xlsxpaket::Chasti chasti = xlsxpaket::kniga({{QStringLiteral("А"), QString()},
                                                     {QStringLiteral("Б"), QString()},
                                                     {QStringLiteral("В"), QString()}},
                                                    kNizove, stilove(QStringLiteral("0")));
        // Sheet 1 by an absolute target, sheet 2 cut off inside its XML,
        // sheet 3 with no part at all.
        chasti[1].second.replace("Target=\"worksheets/sheet1.xml\"", "Target=\"/xl/worksheets/abs.xml\"");
        // Added under the name that the rewritten relationship points to. The element at index 1
        // must be the part holding the relationships; if the order of the parts changes, the
        // replacement finds nothing and the check of B1 fails.
        chasti.append({QStringLiteral("xl/worksheets/abs.xml"),
                       "<worksheet><sheetData><row r=\"1\"><c r=\"B1\"><v>1</v></c></row></sheetData></worksheet>"});
        // Sheet 2 breaks where a row closes while cell A4 is still open. The three cells finished
        // before that point are kept, and A5 after it is not read.
        for (auto &c : chasti) {
            if (c.first == u"xl/worksheets/sheet2.xml")
                c.second = "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"A2\"><v>2</v></c>"
                           "<c r=\"A3\"><v>3</v></c><c r=\"A4\"></row><c r=\"A5\"><v>5</v></c>";
        }
        // The workbook part still lists the third sheet, so it must appear with its name and no
        // cells. Dropping it would shift the indexes of any sheets after it.
        chasti.removeIf([](const auto &c) { return c.first == u"xl/worksheets/sheet3.xml"; });
        const XlsxKniga k = chetiKniga(file(xlsxpaket::paket(chasti)));
        QVERIFY(k.greshka.isEmpty());
        QCOMPARE(k.listove.size(), 3);
        QCOMPARE(k.listove.at(0).kletki.value(kluchKletka(1, 2)).chislo, 1.0);
        QCOMPARE(k.listove.at(1).kletki.size(), 3);
        QCOMPARE(k.listove.at(1).posleden_red, 3);
        QCOMPARE(k.listove.at(2).ime, QStringLiteral("В"));
        QVERIFY(k.listove.at(2).kletki.isEmpty());
    }

    void rowsAsValues()
    {
        // The grid reaches to the last row and column in use: A1 and C4 span 4 rows by 3 columns,
        // 12 places with 2 filled, which is where the 10 invalid values below come from.
        const QString sheet = QStringLiteral(
            "<row r=\"1\"><c r=\"A1\"><v>7</v></c></row>"
            "<row r=\"4\"><c r=\"C4\" t=\"s\"><v>0</v></c></row>");
        // One cell for each type a value can take. F1 does not fit in 32 bits, so whole numbers
        // have to be carried as qlonglong; B1 is spelled 3.0 and must stay a double.
        const QString types = QStringLiteral(
            "<row r=\"1\"><c r=\"A1\"><v>7.5</v></c><c r=\"B1\"><v>3.0</v></c><c r=\"C1\" t=\"b\"><v>1</v></c>"
            "<c r=\"D1\" s=\"1\"><v>45292</v></c><c r=\"E1\" t=\"inlineStr\"><is><t>т</t></is></c>"
            "<c r=\"F1\"><v>-12345678901</v></c><c r=\"G1\" t=\"b\"><v>0</v></c></row>");
        QString error = QStringLiteral("старо");
        const QList<XlsxRedoveList> r = xlsxRedove(kniga({{QStringLiteral("А"), sheet},
                                                          {QStringLiteral("Б"), QString()},
                                                          {QStringLiteral("В"), types}}),
                                                   &error);
        QCOMPARE(error, QStringLiteral("старо"));
        QCOMPARE(r.size(), 3);
        const XlsxRedoveList &a = r.at(0);
        QCOMPARE(a.size(), 4);
        for (const QList<QVariant> &row : a)
            QCOMPARE(row.size(), 3);
        // The type is checked apart from the value, because comparing two QVariants converts
        // between number types: a double 7.0 would equal a whole 7.
        QCOMPARE(a.at(0).at(0).metaType().id(), QMetaType::LongLong);
        QCOMPARE(a.at(0).at(0).toLongLong(), 7);
        QCOMPARE(a.at(3).at(2), QVariant(QStringLiteral("едно")));
        int nulls = 0;
        for (const QList<QVariant> &row : a)
            nulls += int(std::count_if(row.cbegin(), row.cend(), [](const QVariant &v) { return !v.isValid(); }));
        QCOMPARE(nulls, 10);
        // A sheet without cells gives an empty list and keeps its place, so the result can still
        // be matched to the workbook's sheets by index.
        QVERIFY(r.at(1).isEmpty());
        const QList<QVariant> &t = r.at(2).first();
        QCOMPARE(t.at(0), QVariant(7.5));
        QCOMPARE(t.at(1).metaType().id(), QMetaType::Double);
        QCOMPARE(t.at(1).toDouble(), 3.0);
        QCOMPARE(t.at(2), QVariant(true));
        QCOMPARE(t.at(3), QVariant(QDateTime(QDate(2024, 1, 1), QTime(0, 0))));
        QCOMPARE(t.at(4), QVariant(QStringLiteral("т")));
        QCOMPARE(t.at(5), QVariant(qlonglong(-12345678901)));
        QCOMPARE(t.at(6), QVariant(false));
    }

    // A lone styled cell in the last place of the sheet: the grid keeps
    // whole rows within its bound instead of 17 billion values.
    void farCellBounded()
    {
        // 1048576 rows by 16384 columns would be 17179869184 values. The sheet itself stores just
        // two cells, so the danger lies in building the grid and not in reading the workbook.
        const QString sheet = QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                                             "<row r=\"1048576\"><c r=\"XFD1048576\" s=\"3\"/></row>");
        const XlsxKniga k = chetiKniga(kniga({{QStringLiteral("Л"), sheet}}));
        QCOMPARE(k.listove.first().posleden_red, kMaxRed);
        QCOMPARE(k.listove.first().posledna_kolona, kMaxKolona);
        const QList<XlsxRedoveList> r = xlsxRedoveKniga(k);
        QCOMPARE(r.size(), 1);
        // The bound is spent on full-width rows: the division drops the remainder and rows are cut
        // from the bottom. Columns are not narrowed, and A1 at the top is still there.
        QCOMPARE(r.first().size(), int(kMaxStoinostiList / kMaxKolona));
        QCOMPARE(r.first().first().size(), kMaxKolona);
        QCOMPARE(r.first().first().first(), QVariant(qlonglong(1)));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included below it
// or the test would not link.
ZMO_TEST(TestG5Kniga)
#include "tst_xlsxbook.moc"
