// The schedule reader's workbook source, its row-order restoration and the
// file entry, on workbooks zipped from hand-written parts.
#include "domains/tp/schedule/reader/read.h"
#include "domains/tp/schedule/reader/roworder.h"
#include "domains/tp/schedule/reader/xlsxread.h"
#include "support/testmain.h"
#include "support/xlsxpaket.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tp::g5;

namespace {

// cellXfs: 0 General, 1 "m/d/yy h:mm", 2 "#,##0.00", 3 bold, 4 indent 1,
// 5 indent 2, 6 "0.0".
const QString kStilove = QStringLiteral(
    "<numFmts><numFmt numFmtId=\"164\" formatCode=\"#,##0.00\"/><numFmt numFmtId=\"165\" formatCode=\"0.0\"/>"
    "</numFmts><fonts><font/><font><b/></font></fonts>"
    "<cellXfs><xf/><xf numFmtId=\"22\"/><xf numFmtId=\"164\"/><xf fontId=\"1\"/><xf><alignment indent=\"1\"/></xf>"
    "<xf><alignment indent=\"2\"/></xf><xf numFmtId=\"165\"/></cellXfs>");

// Good for indexes 0 to 25 only: 26 would give the character after Z. A row passed to red can
// therefore have at most 26 cells.
QString kol(int c)
{
    return QString(QChar(u'A' + c));
}

// One sheet row from cell texts, left to right from column A: "" leaves the
// cell out, "=N" is the number N, "=N@S" the number N in style S, "@S|text"
// a text in style S, anything else an inline text.
QString red(int r, const QStringList &cells)
{
    // Each marker is recognised by its first character, so a plain text cannot begin with = or @
    // here.
    QString out = QStringLiteral("<row r=\"%1\">").arg(r);
    for (int c = 0; c < cells.size(); ++c) {
        QString v = cells.at(c);
        // The cell is skipped but the index still moves on, so the cells after it keep their own
        // columns.
        if (v.isEmpty())
            continue;
        const QString ref = kol(c) + QString::number(r);
        if (v.startsWith(u'=')) {
            // "=12.5@2" splits into 12.5 and style 2. The number goes into the markup as spelled,
            // which lets a test tell 1.0 from 1.
            const QStringList p = v.mid(1).split(u'@');
            const QString s = p.size() > 1 ? QStringLiteral(" s=\"%1\"").arg(p.at(1)) : QString();
            out += QStringLiteral("<c r=\"%1\"%2><v>%3</v></c>").arg(ref, s, p.at(0));
            continue;
        }
        QString s;
        if (v.startsWith(u'@')) {
            // For "@3|Б" the bar is at index 2, so one character after the @ is the style. The
            // style has to be taken before the next step cuts the text down to what follows the
            // bar.
            s = QStringLiteral(" s=\"%1\"").arg(v.mid(1, v.indexOf(u'|') - 1));
            v = v.mid(v.indexOf(u'|') + 1);
        }
        // Leading spaces are kept in the markup because the level tests express depth with them.
        // All three arguments are substituted in one call, so a %1 inside a text would not be
        // expanded again.
        out += QStringLiteral("<c r=\"%1\" t=\"inlineStr\"%2><is><t xml:space=\"preserve\">%3</t></is></c>")
                   .arg(ref, s, v.toHtmlEscaped());
    }
    return out + QStringLiteral("</row>");
}

// A sheet from rows given from row 1 down.
QString list(const QList<QStringList> &rows)
{
    // An empty list among the rows still uses up a row number, so the positions in the list match
    // the Excel rows named in the warnings.
    QString out;
    for (int i = 0; i < rows.size(); ++i)
        out += red(i + 1, rows.at(i));
    return out;
}

// Expected whenever the names show no depth, even where no font is bold. Several tests compare the
// full list of warnings, so this text and its place in the list both matter.
const QString kBezOtstap = QStringLiteral("В Excel няма отстъп/ниво – йерархията е възстановена по удебеления "
                                          "шрифт (удебелените редове се приемат за раздели).");

// Comparing the list of names checks the order, the count and the dropped rows at once.
QStringList imena(const Grafik &g)
{
    QStringList out;
    for (const Zadacha &z : g.zadachi)
        out << z.ime;
    return out;
}

QList<int> niva(const Grafik &g)
{
    QList<int> out;
    for (const Zadacha &z : g.zadachi)
        out << z.nivo;
    return out;
}

// A row for testing the restoration without a workbook. Its id is left unset, as the restoration
// assigns ids; the link numbers refer to rows by the numbers they will get there.
SurovRed surov(const QString &ime, int nivo, std::optional<int> ot = {}, std::optional<int> krai = {},
               const QList<int> &vrazki = {})
{
    SurovRed r;
    r.ime = ime;
    r.nivo = nivo;
    r.den_nachalo = ot;
    r.den_krai = krai;
    for (int v : vrazki)
        r.vrazki.append(SurovaVrazka{v, QStringLiteral("FS"), 0, std::nullopt});
    return r;
}

} // namespace

// Most tests go from row texts through red, list and a zipped workbook to the finished schedule;
// the cell readings and the order restoration are also called directly on values built in memory.
class TestG5Xlsx : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_files = 0;

    // A given name is used as is and does not raise the counter. A second call with the same name
    // would write to the same path, so the named files in fileEntry all differ.
    QString put(const QByteArray &bytes, const QString &name = {})
    {
        const QString path = m_dir.filePath(name.isEmpty() ? QStringLiteral("grafik%1.xlsx").arg(++m_files) : name);
        if (!xlsxpaket::zapishi(path, bytes))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    QString kniga(const QList<QPair<QString, QString>> &listove, const QString &extra = {},
                  const QString &name = {})
    {
        // No shared strings are passed, so the sheets built here must carry their texts inline.
        // longSharedTextInManyCells builds its own workbook for this reason.
        return put(xlsxpaket::paket(xlsxpaket::kniga(listove, {}, kStilove, extra)), name);
    }
    Grafik cheti1(const QList<QStringList> &rows)
    {
        return chetiXlsx(kniga({{QStringLiteral("График"), list(rows)}}));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void refusals()
    {
        const QString header = QStringLiteral("Не е намерен заглавен ред с колони „Описание“, „Дни“ (или "
                                              "„Продължителност“) и „Връзки“ (или „Предшественици“/„Технологична "
                                              "връзка“).");
        // The file does not exist, yet the answer is about the format: the suffix is tested before
        // anything is opened, without regard to case.
        QCOMPARE(chetiXlsx(QStringLiteral("/nyama/plan.XLS")).greshka,
                 QStringLiteral("Форматът .xls не се поддържа – запишете файла като .xlsx."));
        const QString text = put("ne e zip");
        QCOMPARE(chetiXlsx(text).greshka,
                 QStringLiteral("Excel файлът „%1“ не може да бъде отворен: не е .xlsx").arg(text));
        // A workbook with no sheets opens without an error of its own, so the message ends after
        // the colon with nothing to add.
        const QString bezListove = kniga({});
        QCOMPARE(chetiXlsx(bezListove).greshka,
                 QStringLiteral("Excel файлът „%1“ не може да бъде отворен: ").arg(bezListove));
        QCOMPARE(cheti1({{"Описание", "Дни", "Бележка"}, {"Изкоп", "=3"}}).greshka, header);
        // The header is found, but below it are an empty row and a row holding nothing but a
        // number of days. A row without a name does not count as data.
        const Grafik samoZaglavie = cheti1({{"№", "Описание", "Дни", "Връзки"}, {}, {"", "", "=2"}});
        QCOMPARE(samoZaglavie.greshka, QStringLiteral("Под заглавния ред няма данни."));
        QVERIFY(samoZaglavie.zadachi.isEmpty() && samoZaglavie.preduprezhdeniya.isEmpty());
        // Key columns past column 120 or a header below row 2000 are not found.
        QString far = red(1, {"Описание", "Дни"})
                      + QStringLiteral("<row r=\"1\"><c r=\"DR1\" t=\"inlineStr\"><is><t>Връзки</t></is></c></row>")
                      + QStringLiteral("<row r=\"2001\"><c r=\"A2001\" t=\"inlineStr\"><is><t>Описание</t></is></c>"
                                       "<c r=\"B2001\" t=\"inlineStr\"><is><t>Дни</t></is></c>"
                                       "<c r=\"C2001\" t=\"inlineStr\"><is><t>Връзки</t></is></c></row>")
                      + red(2002, {"Изкоп", "=3"});
        // DR is column 4*26+18 = 122, so row 1 shows just two of the three key columns. Row 2001
        // has all three but lies too deep. Either limit alone would let the header be found if it
        // were raised.
        QCOMPARE(chetiXlsx(kniga({{QStringLiteral("Л"), far}})).greshka, header);
    }

    void gapInsideTable_data()
    {
        QTest::addColumn<int>("gap");
        QTest::addColumn<int>("tasks");
        QTest::newRow("200 empty rows are crossed") << 200 << 2;
        QTest::newRow("the 201st ends the table") << 201 << 1;
    }
    void gapInsideTable()
    {
        QFETCH(int, gap);
        QFETCH(int, tasks);
        // Row 2 holds the first task and the next is at 3+gap, so a gap of 200 puts it in row 203
        // and one of 201 in row 204. The rows between are absent from the XML, not written empty.
        const QString sheet = red(1, {"Описание", "Дни", "Връзки"}) + red(2, {"Изкоп", "=3"})
                              + red(3 + gap, {"Насип", "=2"});
        const Grafik g = chetiXlsx(kniga({{QStringLiteral("Л"), sheet}}));
        QVERIFY2(g.greshka.isEmpty(), qPrintable(g.greshka));
        QCOMPARE(g.zadachi.size(), tasks);
    }

    void sectionTitles()
    {
        // Titles sit in the number column with no other cell filled. The two total lines must
        // vanish, and the header broken by a hyphen and a line feed must still be recognised as
        // the links column.
        const Grafik g = cheti1({
            {"№", "Описание", "Дни", "Техно-\n  логична връзка", "Ден начало", "Ден край"},
            {"Раздел А"},
            {"2. Земни работи дни 5–12"},
            {"=1", "Изкоп", "=3", "", "=1", "=3"},
            {"ОБЩО за раздела"},
            {"=2", "Насип", "=2", "=1.0", "=4", "=5"},
            {"Всичко за обекта"},
            {"3. Покрив дни 20–25"},
        });
        QVERIFY2(g.greshka.isEmpty(), qPrintable(g.greshka));
        QCOMPARE(imena(g), QStringList({"Раздел А", "2. Земни работи дни 5–12", "Изкоп", "Насип",
                                        "3. Покрив дни 20–25"}));
        // The unnumbered title stands at level 1 and those beginning with a number and a dot at
        // level 2. Tasks go one below the title above them, which makes 3 here, and the last title
        // returns to 2.
        QCOMPARE(niva(g), QList<int>({1, 2, 3, 3, 2}));
        // Titles have no number of their own. They get consecutive ids from 1003 on, clear of the
        // task numbers 1 and 2 to which links refer.
        QCOMPARE(g.zadachi.at(0).id, 1003);
        QCOMPARE(g.zadachi.at(1).id, 1004);
        QCOMPARE(g.zadachi.at(4).id, 1005);
        QVERIFY(g.zadachi.at(1).bez_nomer);
        // The days in the title give way to the rows beneath it, and stay
        // on a title without rows.
        QCOMPARE(g.zadachi.at(1).den_nachalo.value_or(-1), 1);
        // The first and last day come from the two tasks, 1 to 3 and 4 to 5, giving 1 to 5 in
        // place of the 5 to 12 in the title. An unset day would show as -1.
        QCOMPARE(g.zadachi.at(1).den_krai.value_or(-1), 5);
        QCOMPARE(g.zadachi.at(4).den_nachalo.value_or(-1), 20);
        QCOMPARE(g.zadachi.at(4).den_krai.value_or(-1), 25);
        QCOMPARE(g.zadachi.at(3).vrazki.size(), 1);
        // The cell holds 1.0, which must resolve to task 1, while the original spelling is kept in
        // vrazki_text.
        QCOMPARE(g.zadachi.at(3).vrazki.first().id, 1);
        QCOMPARE(g.zadachi.at(3).vrazki_text, QStringLiteral("1.0"));
        QCOMPARE(g.kolona_vrazki, QStringLiteral("Технологична връзка"));
        QVERIFY2(g.preduprezhdeniya.isEmpty(), qPrintable(g.preduprezhdeniya.join(u'\n')));
    }

    void levels_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("nivoColumn");
        QTest::addColumn<QList<int>>("levels");
        QTest::addColumn<bool>("boldWarning");
        // Depth is the leading space divided by the unit: 2/2 = 1, 4/2 = 2 and 5/2 = 2.5, which
        // rounds to 2. The shallowest name here gets level 1.
        QTest::newRow("spaces 2, 4, 5: unit 2, 2.5 to even")
            << QStringList{"  а", "    б", "     в"} << QString() << QList<int>{1, 2, 2} << false;
        QTest::newRow("spaces 0, 3, 6: unit 3") << QStringList{"а", "   б", "      в"} << QString()
                                                << QList<int>{1, 2, 3} << false;
        // The single tab counts 3 and makes the unit. The last name has two tabs and a no-break
        // space, which still rounds to two steps and so gives level 3.
        QTest::newRow("a tab is three spaces") << QStringList{"а", "\tб", "\u00a0\t\tв"} << QString()
                                               << QList<int>{1, 2, 3} << false;
        QTest::newRow("indent") << QStringList{"@4|а", "@5|б", "@5|в"} << QString() << QList<int>{1, 2, 2}
                                << false;
        // Levels from a column are taken as written: the jump from 1 to 3 is not closed up, and
        // the names are not measured.
        QTest::newRow("level column") << QStringList{"а", "б", "в"} << QStringLiteral("1,3,2")
                                      << QList<int>{1, 3, 2} << false;
        // A bold row is a section at level 1 and the plain rows after it are level 2. The plain
        // row before the first bold one has no section and stays at level 1.
        QTest::newRow("bold fonts") << QStringList{"а", "@3|Б", "в", "@3|Г", "д"} << QString()
                                    << QList<int>{1, 1, 2, 1, 2} << true;
    }
    void levels()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, nivoColumn);
        QFETCH(QList<int>, levels);
        QFETCH(bool, boldWarning);
        // An empty header text leaves the cell out altogether, so in the other cases there is no
        // level column to be found.
        QList<QStringList> rows{{"№", "Описание", "Дни", "Връзки", nivoColumn.isEmpty() ? "" : "Ниво"}};
        const QStringList nivo = nivoColumn.split(u',');
        for (int i = 0; i < names.size(); ++i)
            rows.append({QStringLiteral("=%1").arg(i + 1), names.at(i), "=1", "",
                         nivoColumn.isEmpty() ? "" : QStringLiteral("=%1").arg(nivo.at(i))});
        const Grafik g = cheti1(rows);
        QVERIFY2(g.greshka.isEmpty(), qPrintable(g.greshka));
        QCOMPARE(niva(g), levels);
        QCOMPARE(g.preduprezhdeniya.contains(kBezOtstap), boldWarning);
    }

    void numberColumn()
    {
        // The tasks come out sorted by number and not by place in the sheet; "2." counts as 2. The
        // row with days but no number is dropped, and only the unreadable half of the link text
        // "2; 9x" is lost.
        const Grafik g = cheti1({
            {"№", "Описание", "Дни", "Връзки"},
            {"=3", "в", "=1", "2; 9x"},
            {"", "без номер", "=1"},
            {"=1", "а", "=1"},
            {"2.", "б", "=1"},
        });
        QVERIFY2(g.greshka.isEmpty(), qPrintable(g.greshka));
        QCOMPARE(imena(g), QStringList({"а", "б", "в"}));
        QCOMPARE(g.zadachi.at(1).id, 2);
        // The list is compared whole, so the order of the warnings is part of the expectation.
        // Excel rows count from 1 with the header included, which makes the first task row 2.
        QCOMPARE(g.preduprezhdeniya, QStringList({kBezOtstap,
                                                  "Връзката „9x“ (Excel ред 2) не е номер на ред – пропусната.",
                                                  "1 ред без № в Excel – пропуснати."}));
    }

    void quantities_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("kvo");
        // The number of decimals follows the cell's format: 12.5 in #,##0.00 gives 12.50 and 12 in
        // 0.0 gives 12.0. Under General the value is written as short as possible, so even 12.0
        // becomes 12.
        QTest::newRow("two decimals of the format") << "=12.5@2" << "12.50";
        QTest::newRow("general") << "=12.5" << "12.5";
        QTest::newRow("whole number in 0.0") << "=12@6" << "12.0";
        QTest::newRow("whole real in general") << "=12.0" << "12";
        // A quantity written as text is not parsed; its runs of spaces are reduced to one.
        QTest::newRow("text") << "ок.  5 м3" << "ок. 5 м3";
    }
    void quantities()
    {
        QFETCH(QString, cell);
        QFETCH(QString, kvo);
        const Grafik g = cheti1({{"№", "Описание", "Дни", "Връзки", "Количество"}, {"=1", "Изкоп", "=2", "", cell}});
        QVERIFY2(g.greshka.isEmpty(), qPrintable(g.greshka));
        QCOMPARE(g.zadachi.first().kvo, kvo);
    }

    void datesToDays()
    {
        // 45352 is 2024-03-01; 1/3 of a day is 08:00, 17/24 is 17:00.
        const Grafik g = cheti1({
            {"№", "Описание", "Дни", "Връзки", "Начало", "Край", "Ден начало"},
            {"=1", "а", "", "", "=45352.333333333336@1", "=45361@1"},
            {"=2", "б", "", "", "=45353@1", "=45361.708333333336@1"},
            {"=3", "в", "", "", "=45354@1", "=45352@1"},
            {"=4", "г", "", "", "01.03.2024", "=45361@1", "=7"},
        });
        QVERIFY2(g.greshka.isEmpty(), qPrintable(g.greshka));
        QCOMPARE(g.nachalna_data, QStringLiteral("2024-03-01"));
        // Day 1 is the earliest date, 2024-03-01. An end at midnight on 10 March closes the day
        // before, giving 9, while 17:00 that day gives 10. For the third task the same step back
        // would give 0, and 1 is expected. The fourth has a day column, and its 7 wins over the
        // date, which would give 1.
        const QList<std::pair<int, int>> days = {{1, 9}, {2, 10}, {3, 1}, {7, 9}};
        QCOMPARE(g.zadachi.size(), days.size());
        for (int i = 0; i < days.size(); ++i) {
            QCOMPARE(g.zadachi.at(i).den_nachalo.value_or(-1), days.at(i).first);
            QCOMPARE(g.zadachi.at(i).den_krai.value_or(-1), days.at(i).second);
        }
    }

    void cellReadings_data()
    {
        QTest::addColumn<int>("vid");
        QTest::addColumn<QString>("tekst");
        QTest::addColumn<double>("chislo");
        QTest::addColumn<QString>("asText");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("number"); // NaN: no number
        // NaN marks the rows without a number, as no cell here holds it. It has to be tested with
        // qIsNaN because it is unequal even to itself.
        const double none = qQNaN();
        const auto T = int(VidKletka::Tekst), R = int(VidKletka::Realno);
        QTest::newRow("empty") << 0 << "" << 0.0 << "None" << "" << none;
        QTest::newRow("text with a number") << T << " ок.\t12,5\u00a0 дни" << 0.0 << " ок.\t12,5\u00a0 дни"
                                            << "ок. 12,5 дни" << 12.5;
        // Reading stops at the space, so "1 234" gives 1 and not 1234. The row before shows the
        // comma accepted as a decimal sign and the text in front of the number passed over.
        QTest::newRow("grouped digits") << T << "1 234" << 0.0 << "1 234" << "1 234" << 1.0;
        QTest::newRow("text without number") << T << "няма" << 0.0 << "няма" << "няма" << none;
        QTest::newRow("integer") << int(VidKletka::Cialo) << "" << 42.0 << "42" << "42" << 42.0;
        // The plain text keeps the mark of a real number, 12.0, while the shown form drops it.
        // Code that compares one with the other would miss equal cells.
        QTest::newRow("whole real") << R << "" << 12.0 << "12.0" << "12" << 12.0;
        QTest::newRow("real") << R << "" << 2.5 << "2.5" << "2.5" << 2.5;
        // The shown form has at most six decimals: 0.1234567 becomes 0.123457, and -1e-10 further
        // down becomes 0 with no minus sign left over.
        QTest::newRow("six decimals shown") << R << "" << 0.1234567 << "0.1234567" << "0.123457" << 0.1234567;
        QTest::newRow("binary noise") << R << "" << 0.30000000000000004 << "0.3" << "0.3" << 0.30000000000000004;
        QTest::newRow("huge real") << R << "" << 1e20 << "1e+20" << "100000000000000000000" << 1e20;
        QTest::newRow("nearly zero below") << R << "" << -1e-10 << "-1e-10" << "0" << -1e-10;
        // The two text forms differ for booleans as well: false is shown as nothing. Neither value
        // counts as a number, though both are stored as 1 and 0.
        QTest::newRow("true") << int(VidKletka::Logichesko) << "" << 1.0 << "True" << "да" << none;
        QTest::newRow("false") << int(VidKletka::Logichesko) << "" << 0.0 << "False" << "" << none;
        // A date-time is no number: its year would read as one.
        QTest::newRow("date-time") << int(VidKletka::DataChas) << "" << 45361.708333333336 << "2024-03-10 17:00:00"
                                   << "10.03.2024" << none;
    }
    void cellReadings()
    {
        QFETCH(int, vid);
        QFETCH(QString, tekst);
        QFETCH(double, chislo);
        QFETCH(QString, asText);
        QFETCH(QString, shown);
        QFETCH(double, number);
        XlsxKletka k;
        k.vid = VidKletka(vid);
        k.tekst = tekst;
        k.chislo = chislo;
        // Only the date-time kind gets a date, matching what the reader produces; the raw serial
        // remains in chislo and must not be returned as the number.
        if (k.vid == VidKletka::DataChas)
            k.data_chas = QDateTime(QDate(2024, 3, 10), QTime(17, 0));
        QCOMPARE(tekstKletka(k), asText);
        QCOMPARE(pokazKletka(k), shown);
        const std::optional<double> n = chisloKletka(k);
        QCOMPARE(n.has_value(), !qIsNaN(number));
        if (n)
            QCOMPARE(*n, number);
    }

    void activeSheetFirst()
    {
        const QString a = list({{"Описание", "Дни", "Връзки"}, {"от първия", "=1"}});
        const QString b = list({{"Описание", "Дни", "Връзки"}, {"от втория", "=1"}});
        // Both sheets hold a complete table, so finding a header cannot decide between them. Index
        // 1 must bring the second sheet's task, and the first sheet's rows are not added to it.
        const Grafik g = chetiXlsx(kniga({{QStringLiteral("А"), a}, {QStringLiteral("Б"), b}},
                                         QStringLiteral("<bookViews><workbookView activeTab=\"1\"/></bookViews>")));
        QCOMPARE(imena(g), QStringList{"от втория"});
    }

    // Without a № column the links decide the order; these fit the sheet's
    // own order, which is kept and reported.
    void orderFromLinks()
    {
        // Task 1 ends on day 2 and its follower starts on day 3; task 2 ends on day 4 and the
        // third starts on day 5. Reversed, link 1 of the middle row would point to a task ending
        // on day 6, after that row starts.
        const Grafik g = cheti1({
            {"Описание", "Дни", "Връзки", "Ден начало", "Ден край"},
            {"а", "=2", "", "=1", "=2"},
            {"б", "=2", "1", "=3", "=4"},
            {"в", "=2", "2", "=5", "=6"},
        });
        QVERIFY2(g.greshka.isEmpty(), qPrintable(g.greshka));
        QCOMPARE(imena(g), QStringList({"а", "б", "в"}));
        QCOMPARE(g.zadachi.at(2).id, 3);
        QCOMPARE(g.preduprezhdeniya,
                 QStringList({kBezOtstap,
                              "Excel без колона № – редът НЕ е обърнат (връзките съвпадат с дните при прекия ред)."}));
    }

    void restoration()
    {
        QStringList warnings;
        // An empty list is returned as it is, with no warning. The same warnings list is used for
        // the next call and checked after it, so this call has to leave it empty too.
        QVERIFY(vazstanoviRed({}, &warnings).isEmpty());
        // Without links every try scores 0 and the reversed order wins.
        QList<SurovRed> rows = {surov("r1", 2), surov("r2", 3), surov("r3", 3), surov("r4", 2)};
        // Set on r3 so that the check at its new place shows the other fields travelling with the
        // row.
        rows[2].uid = 77;
        QList<SurovRed> out = vazstanoviRed(rows, &warnings);
        QStringList names;
        QList<int> levels, ids;
        for (const SurovRed &r : out) {
            names << r.ime;
            levels << r.nivo;
            ids << r.id;
        }
        // Reversing works among siblings: r4 comes before r1, and r3 before r2 beneath r1. Turning
        // the flat list round would place the children above their parent. Levels 2 and 3 shift to
        // 1 and 2, and ids are given in the new order.
        QCOMPARE(names, QStringList({"r4", "r1", "r3", "r2"}));
        QCOMPARE(levels, QList<int>({1, 1, 2, 2}));
        QCOMPARE(ids, QList<int>({1, 2, 3, 4}));
        QCOMPARE(out.at(2).uid, qint64(77));
        QVERIFY(warnings.isEmpty());
        // The warnings pointer may be null. A single row at level 4 has nothing above it and moves
        // up to level 1.
        out = vazstanoviRed({surov("сам", 4)}, nullptr);
        QCOMPARE(out.size(), 1);
        QCOMPARE(out.first().id, 1);
        QCOMPARE(out.first().nivo, 1);
    }

    // A project row over the rest, with links written against numbers from
    // 0: the try with the project row numbered 0 fits best.
    void restorationSummaryRoot()
    {
        QStringList warnings;
        // With P as 0, A is 1 and B is 2: link 1 ends on day 3 and B starts on 4, link 2 ends on
        // day 6 and C starts on 7. Numbered from 1, B would follow P itself, which ends on day 10.
        const QList<SurovRed> out = vazstanoviRed(
            {surov("P", 0, 1, 10), surov("A", 1, 1, 3), surov("B", 1, 4, 6, {1}), surov("C", 1, 7, 9, {2})},
            &warnings);
        QList<int> ids, levels;
        for (const SurovRed &r : out) {
            ids << r.id;
            levels << r.nivo;
        }
        QCOMPARE(out.first().ime, QStringLiteral("P"));
        QCOMPARE(out.last().ime, QStringLiteral("C"));
        QCOMPARE(ids, QList<int>({0, 1, 2, 3}));
        // The project row keeps level 0, and the rest stay at 1, unlike the case above where the
        // shallowest rows moved to 1.
        QCOMPARE(levels, QList<int>({0, 1, 1, 1}));
        QCOMPARE(warnings.size(), 1);
    }

    void fileEntry()
    {
        // A folder with a fitting suffix: the path exists but is no file, and the entry reports it
        // as missing instead of trying to parse it.
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("x.xml")));
        const QString folder = m_dir.filePath(QStringLiteral("x.xml"));
        QCOMPARE(cheti(folder).greshka, QStringLiteral("Файлът „%1“ не съществува.").arg(folder));
        QCOMPARE(cheti(QStringLiteral("nyama.xlsx")).greshka, QStringLiteral("Файлът „nyama.xlsx“ не съществува."));
        QCOMPARE(cheti(put("a;b", QStringLiteral("plan.csv"))).greshka,
                 QStringLiteral("Неподдържан формат „.csv“ – подайте .xml или .xlsx."));
        // A name without a suffix goes through the same message, with just the dot between the
        // quotes.
        QCOMPARE(cheti(put("a;b", QStringLiteral("plan"))).greshka,
                 QStringLiteral("Неподдържан формат „.“ – подайте .xml или .xlsx."));
        QCOMPARE(cheti(put("x", QStringLiteral("plan.xls"))).greshka,
                 QStringLiteral("Форматът .xls не се поддържа – запишете файла като .xlsx."));
        // The suffix is matched without regard to case, so this reaches the workbook reader and
        // fails there on the content. The path is repeated with its own spelling.
        const QString textXlsx = put("x", QStringLiteral("text.XLSX"));
        QCOMPARE(cheti(textXlsx).greshka,
                 QStringLiteral("Excel файлът „%1“ не може да бъде отворен: не е .xlsx").arg(textXlsx));
        const Grafik g = cheti(kniga({{QStringLiteral("Л"), list({{"Описание", "Дни", "Връзки"}, {"Изкоп", "=3"}})}},
                                     {}, QStringLiteral("plan.XLSX")));
        QVERIFY2(g.greshka.isEmpty(), qPrintable(g.greshka));
        QCOMPARE(imena(g), QStringList{"Изкоп"});
        // The schedule records the path as it was passed in, upper-case suffix included.
        QCOMPARE(g.iztochnik, m_dir.filePath(QStringLiteral("plan.XLSX")));
        // The document is well-formed but holds no schedule. The text must only mention XML, which
        // shows that the suffix led to the other reader.
        QVERIFY(cheti(put("<Project/>", QStringLiteral("plan.xml"))).greshka.contains(QStringLiteral("XML")));
    }

    // One text of 1 Mi characters shared by 12 000 cells: the header search
    // looks at the start of each cell only, so the reading ends well within
    // a processor-time cap set in a child process (it once normalised every
    // cell's whole text, minutes of work).
    void longSharedTextInManyCells()
    {
        QString rows;
        for (int r = 1; r <= 100; ++r) {
            rows += QStringLiteral("<row r=\"%1\">").arg(r);
            // The 120 columns have two-letter names from AA to EP, since both letters are computed
            // for every index.
            for (int c = 0; c < 120; ++c)
                rows += QStringLiteral("<c r=\"%1%2\" t=\"s\"><v>0</v></c>")
                            .arg(QString(QChar(u'A' + c / 26)) + QChar(u'A' + c % 26), QString::number(r));
            rows += QStringLiteral("</row>");
        }
        // The text is stored once, about a megabyte, and every cell refers to it. Work on each
        // cell's full text would touch some 12.6 billion characters.
        const QString shared = QStringLiteral("<si><t>%1</t></si>").arg(QString(1024 * 1024, QLatin1Char('x')));
        const QString path = put(xlsxpaket::paket(xlsxpaket::kniga({{QStringLiteral("График"), rows}}, shared)));
        // The processor-time limit applies to a whole process and could not be raised again
        // afterwards without privileges, so a child takes it and the remaining tests run without
        // one.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            const rlimit cpu{30, 30};
            (void)::setrlimit(RLIMIT_CPU, &cpu);
            // The child leaves through _exit, so no destructors run: the temporary folder still
            // belongs to the parent, and the child must not go on with the test run. Its exit code
            // 0 stands for the expected refusal.
            const Grafik g = chetiXlsx(path);
            ::_exit(g.greshka.startsWith(QStringLiteral("Не е намерен заглавен ред")) ? 0 : 1);
        }
        int status = 0;
        // Waits until the child has ended, which the processor-time limit forces if the reading
        // keeps computing.
        QCOMPARE(::waitpid(child, &status, 0), child);
        // Must come before the exit code is read, since that means something only after a normal
        // exit. A child stopped by the limit dies from a signal and fails here.
        QVERIFY2(WIFEXITED(status), qPrintable(QStringLiteral("signal %1").arg(WTERMSIG(status))));
        QCOMPARE(WEXITSTATUS(status), 0);
    }
};

ZMO_TEST(TestG5Xlsx)
#include "tst_xlsxread.moc"
