/*
 * Checks the zm7 export of a book of analyses and the reader that turns such XML back into a book.
 * The export tests build a book, usually from the shared wall text, and compare the texts of named
 * elements in document order, or search the raw bytes where nesting and position matter. The
 * reading tests feed in the program's own export, small hand-made documents, and input that is cut
 * short or nested very deeply. GUIDs come either from a set derived from the book or, when that
 * set is empty, fresh for each row, so exact GUIDs can be compared only with a set.
 */
#include "analyses/anexportfixture.h"
#include "domains/an/export.h"
#include "support/testmain.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <QXmlStreamWriter>

namespace {

// The texts of every element of that name, in document order; "!" when the
// document is not well-formed.
QStringList texts(const QByteArray &xml, const QString &name)
{
    QXmlStreamReader r(xml);
    QStringList out;
    while (!r.atEnd()) {
        r.readNext();
        // readElementText moves the reader to the closing tag, so an element of the same name
        // nested inside is read as part of the outer text and gets no entry of its own.
        if (r.isStartElement() && r.name() == name)
            out << r.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    // The extra entry makes a comparison with the expected list fail on broken XML even when the
    // texts before the error are right.
    if (r.hasError())
        out << QStringLiteral("!") + r.errorString();
    return out;
}

// The GUIDs of the analysis rows, in document order.
QStringList rowGuids(const QByteArray &xml)
{
    QXmlStreamReader r(xml);
    QStringList out;
    bool inRow = false;
    while (!r.atEnd()) {
        r.readNext();
        // Each RowBase start decides anew whether the Guid elements after it count, which leaves
        // out those of folders and flat rows.
        if (r.isStartElement() && r.name() == u"RowBase")
            inRow = r.attributes().value(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"),
                                         QStringLiteral("type"))
                    == u"RowModel";
        else if (inRow && r.isStartElement() && r.name() == u"Guid")
            out << r.readElementText();
    }
    return out;
}

// The document up to the first occurrence of the marker.
QByteArray cutAt(QByteArray xml, const char *marker)
{
    // The marker has to occur in the document: indexOf gives -1 otherwise, which is not a usable
    // length.
    xml.truncate(xml.indexOf(marker));
    return xml;
}

// Three analyses: the first in А › Б, the second in В, the third without a quantity. The tests
// rely on this order and on the third one joining the folder of the first.
an::Book groupedBook()
{
    an::Book book = bookOf(wallBookText({}, wallAnalysis("1", "1", "А › Б") + wallAnalysis("2", "2", "В")
                                                + wallAnalysis("3", "")));
    // Set on the struct after reading, so the exporter itself receives the empty parts and stray
    // spaces and has to reduce them to А › Б.
    book.analyses[2].group = QStringLiteral(" › А ›  › Б ");
    return book;
}

} // namespace

class TestAnZm7 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wallDocument()
    {
        const QByteArray xml = an::zm7Xml(bookOf(wallBookText()), kSchool, an::Zm7Guids());
        QVERIFY(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<EstimatingModel "
                               "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                               "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"));
        // A folder writes its path before its items and its name after them, so the names run from
        // the inside out while the paths below start at the root.
        QCOMPARE(texts(xml, "RowName"), QStringList({"Зидария с тухли", "Ремонт на училище"}));
        QCOMPARE(texts(xml, "Path"), QStringList({"1", "1.1"}));
        QCOMPARE(texts(xml, "Notes"), QStringList({"№ по КСС: 2.1", ""}));
        QCOMPARE(texts(xml, "UnitPriceWithProfitRate"), QStringList({"84.36", ""}));
        // texts() gives the same empty string for an empty element and a nil one, so the nil mark
        // on the folder's price is looked for in the raw bytes.
        QVERIFY(xml.contains("<UnitPriceWithProfitRate xsi:nil=\"true\"/>"));
        // Percentages are written as fractions: 100 % of labour becomes 1 and 10 % of materials
        // 0.1.
        QCOMPARE(texts(xml, "WorkRate"), QStringList({"1", "1"}));
        QCOMPARE(texts(xml, "MaterialRate").first(), QStringLiteral("0.1"));
        QCOMPARE(texts(xml, "ResourceName"),
                 QStringList({"Зидар", "Общ работник", "Тухла", "Разтвор", "Бъркачка"}));
        QCOMPARE(texts(xml, "UnitPrice"), QStringList({"15", "15", "0.42", "95", "60"}));
        QCOMPARE(texts(xml, "K"), QStringList({"1", "1", "1", "1.05", "1"}));
        QCOMPARE(texts(xml, "RecommendedHourPrice"), QStringList({"15"}));
        QCOMPARE(texts(xml, "Title"), QStringList({"Ремонт на училище"}));
        QCOMPARE(texts(xml, "Investor"), QStringList({"[инвеститор]"}));
        QCOMPARE(texts(xml, "Quantity").first(), QStringLiteral("45"));
        const qsizetype addOns = xml.indexOf("</AddOns>");
        // The order of these blocks is part of the check: the numeration sits before the end of
        // AddOns, the custom resources after it.
        QVERIFY(addOns > xml.indexOf("<NumerationModel>"));
        QVERIFY(xml.indexOf("<CustomResourcesModel/>") > addOns);
    }

    void profitFraction()
    {
        const QByteArray xml = an::zm7Xml(
            bookOf(wallBookText(QStringLiteral("Печалба, %: 12,5\n"))), kSchool, an::Zm7Guids());
        // Profit contains an element of its own name, which texts() would merge into the outer
        // one, so the raw text is compared together with its line break and indentation.
        QVERIFY(xml.contains("<Profit xsi:type=\"ProfitModel\">\n      <Profit>0.125</Profit>"));
    }

    // Rows find their analysis by code: with a GUID set both rows of one
    // code share its GUID, without one each row has its own.
    void sharedRowGuid()
    {
        const an::Book book = bookOf(wallBookText({}, wallAnalysis("4", "1") + wallAnalysis("4", "7")));
        // The set keys rows by analysis code, so the two analyses with code 4 have one entry
        // between them.
        const an::Zm7Guids guids = an::zm7Guids(book);
        const QByteArray with = an::zm7Xml(book, kSchool, guids);
        QCOMPARE(rowGuids(with), QStringList({guids.rows.value("4"), guids.rows.value("4")}));
        QCOMPARE(texts(with, "Guid").first(), guids.document);
        // The second analysis has quantity 7, but a lookup by code stops at the first one, so 7
        // must not appear anywhere.
        QVERIFY(!texts(with, "Quantity").contains(QStringLiteral("7"))); // both show the first
        const QStringList without = rowGuids(an::zm7Xml(book, kSchool, an::Zm7Guids()));
        QCOMPARE(without.size(), 2);
        QVERIFY(without[0] != without[1]);
        // Generated GUIDs are random ones, so the test can check their kind and that they differ,
        // but not their values.
        QVERIFY(QUuid::fromString(without[0]).version() == QUuid::Random);
    }

    // Folders stand where their first member stood; empty parts are dropped.
    void folders()
    {
        const an::Book book = groupedBook();
        const an::Zm7Guids guids = an::zm7Guids(book);
        QCOMPARE(guids.groups.size(), 3); // А, А › Б, В
        const QByteArray xml = an::zm7Xml(book, an::ExportInfo(), guids);
        QCOMPARE(texts(xml, "Path"), QStringList({"1", "1.1", "1.1.1", "1.1.1.1", "1.1.1.2", "1.2", "1.2.1"}));
        // The names follow their items, so the root comes last. Without an object name in the
        // export info it is called „КСС с анализи“.
        QCOMPARE(texts(xml, "RowName"),
                 QStringList({"Зидария 1", "Зидария 3", "Б", "А", "Зидария 2", "В", "КСС с анализи"}));
        // The GUID of a folder is looked up by its whole path and not by its own name, which keeps
        // folders named alike under different parents apart.
        QVERIFY(texts(xml, "Guid").contains(guids.groups.value(QStringLiteral("А › Б"))));
        QVERIFY(xml.contains("<Quantity xsi:nil=\"true\"/>"));
        QCOMPARE(texts(xml, "Author"), QStringList({"[автор на сметката]"}));
    }

    // Positions without an analysis are flat rows; the callback writes once,
    // after "AddOns".
    void flatRowsAndExtra()
    {
        an::Zm7Position flat;
        // The book is empty, so this code matches no analysis and the position has to rely on its
        // own name, code, note and price.
        flat.analysis = QStringLiteral("липсва");
        flat.number = QStringLiteral("7");
        flat.name = QStringLiteral("Доставка");
        flat.code = QStringLiteral("К-1");
        flat.note = QStringLiteral("от оферта");
        flat.unitPrice = 12.5;
        int calls = 0;
        // The callback gets the exporter's own writer, so its elements land at the point where the
        // exporter has just arrived.
        const QByteArray xml = an::zm7XmlPositions(an::Book(), {flat}, kSchool, an::Zm7Guids(),
                                                   [&calls](QXmlStreamWriter &w) {
                                                       ++calls;
                                                       w.writeTextElement(QStringLiteral("Gantt"), QStringLiteral("x"));
                                                   });
        QCOMPARE(calls, 1);
        QVERIFY(xml.contains("<RowBase xsi:type=\"FlatRowModel\">"));
        // The position's number and its note share one element, joined by a middle dot.
        QCOMPARE(texts(xml, "Notes").first(), QStringLiteral("№ по КСС: 7 · от оферта"));
        QCOMPARE(texts(xml, "Code").first(), QStringLiteral("К-1"));
        QCOMPARE(texts(xml, "UnitPriceWithProfitRate").first(), QStringLiteral("12.5"));
        QVERIFY(xml.indexOf("<Gantt>") > xml.indexOf("</AddOns>"));
        QVERIFY(xml.indexOf("<Gantt>") < xml.indexOf("<CustomResourcesModel/>"));
    }

    // A line whose resource the book lacks, and an empty book.
    void missingResourceAndEmptyBook()
    {
        const QByteArray xml = an::zm7Xml(
            bookOf(wallBookText({}, QStringLiteral("### [1] Х\n| Материали | Непознат | 2 | | |\n"
                                                   "| Труд | Чирак | 1 | | |\n"))),
            kSchool, an::Zm7Guids());
        // The text lists the material first, yet labour comes out first: lines are written by
        // kind, not in the order of the text.
        QCOMPARE(texts(xml, "ResourceName"), QStringList({"Чирак", "Непознат"}));
        // A labourer the book does not know is priced at the hourly rate of 15, while an unknown
        // material has nothing to fall back on and gets 0.
        QCOMPARE(texts(xml, "UnitPrice"), QStringList({"15", "0"}));
        QCOMPARE(texts(xml, "ResourceDimension"), QStringList({"", ""}));
        const QByteArray empty = an::zm7Xml(an::Book(), an::ExportInfo(), an::Zm7Guids());
        // An empty book still gives a whole document: the root row with path 1 and an empty list
        // of items.
        QVERIFY(empty.contains("<Items/>"));
        QCOMPARE(texts(empty, "Path"), QStringList({"1"}));
        // Element names are matched letter for letter as the exporter writes them, so these
        // spellings must not be tidied up.
        QCOMPARE(texts(empty, "Lenght"), QStringList({"1", "1", "2", "1"}));
        QCOMPARE(texts(empty, "Percentege"), QStringList({"0.2"}));
    }

    // Characters XML cannot hold are dropped, the rest of the text kept.
    void controlCharacters()
    {
        an::Book book;
        // The escape ends before the Cyrillic letter, which is not a hex digit. The resource and
        // the line below carry the same characters, so their names still match each other.
        book.resources.append({an::Kind::Materials, {}, QStringLiteral("Ту\x01хла\x0b"), QStringLiteral("бр"), 1});
        an::Analysis a;
        a.code = QStringLiteral("1");
        a.name = QStringLiteral("Стена\x1f");
        a.lines.append({an::Kind::Materials, QStringLiteral("Ту\x01хла\x0b"), 2, 1, false});
        book.analyses.append(a);
        const QByteArray xml = an::zm7Xml(book, kSchool, an::Zm7Guids());
        // XML 1.0 does not allow these characters, so if one stayed in, texts() would add its
        // error entry and the comparison would fail.
        QCOMPARE(texts(xml, "ResourceName"), QStringList({"Тухла"}));
        QCOMPARE(texts(xml, "RowName").first(), QStringLiteral("Стена"));
    }

    void writeFails()
    {
        QTemporaryDir dir;
        QString error;
        QVERIFY(!an::writeZm7(an::Book(), kSchool, dir.filePath("missing/a.zm7"), &error));
        QVERIFY2(error.startsWith(QStringLiteral("Файлът не може да се запише: ")), qPrintable(error));
        // A target that cannot be replaced stays as it was, with nothing left beside it.
        QVERIFY(QDir(dir.path()).mkpath("busy.zm7/inside"));
        // A folder with something inside cannot be replaced by a file, which forces the last step
        // of saving to fail. The null pointer also checks that a caller may do without the error
        // text.
        QVERIFY(!an::writeZm7(an::Book(), kSchool, dir.filePath("busy.zm7"), nullptr));
        QVERIFY(QFileInfo(dir.filePath("busy.zm7/inside")).isDir());
        // Hidden entries are listed too, so a temporary file left behind under a dotted name would
        // show up.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({"busy.zm7"}));
        QVERIFY(an::writeZm7(an::Book(), kSchool, dir.filePath("a.zm7"), &error));
        QFile f(dir.filePath("a.zm7"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(texts(f.readAll(), "Title"), QStringList({"Ремонт на училище"}));
    }
};

// Covers reading: which rows become analyses, where code, group and rates come from, and what
// survives broken, cut or very deep input. Expected books are mostly flattened into short strings
// so that a whole result fits on one line of a data table.
class TestAnZm7Read : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The program's own export read back.
    void roundTrip()
    {
        const an::Book book = an::parseZm7Analyses(an::zm7Xml(bookOf(wallBookText()), kSchool, an::Zm7Guids()));
        QCOMPARE(book.analyses.size(), 1);
        const an::Analysis &a = book.analyses.first();
        QCOMPARE(a.code, QStringLiteral("2.1"));
        QCOMPARE(a.name, QStringLiteral("Зидария с тухли"));
        QCOMPARE(a.unit, QStringLiteral("м2"));
        QVERIFY(a.hasQuantity);
        QCOMPARE(a.quantity, 45.0);
        // The exporter puts all rows under one root row named after the object, and the reader
        // takes that root for an ordinary folder.
        QCOMPARE(a.group, QStringLiteral("Ремонт на училище"));
        QStringList lines;
        // The first number is the kind as an integer: 0 for labour, 1 for materials, 2 for
        // machinery.
        for (const an::Line &l : a.lines)
            lines << QStringLiteral("%1 %2 %3 %4").arg(int(l.kind)).arg(l.resource).arg(l.norm).arg(l.coefficient);
        QCOMPARE(lines, QStringList({"0 Зидар 1.1 1", "0 Общ работник 0.4 1", "1 Тухла 52 1", "1 Разтвор 0.06 1.05",
                                     "2 Бъркачка 0.015 1"}));
        // The resources are collected from the five lines of the analysis, and their codes stay
        // empty.
        QCOMPARE(book.resources.size(), 5);
        for (const an::Resource &r : book.resources)
            QVERIFY(r.code.isEmpty());
        QCOMPARE(book.resource(an::Kind::Labour, "Зидар")->price, 15.0);
        QCOMPARE(book.resource(an::Kind::Materials, "Разтвор")->unit, QStringLiteral("м3"));
        QCOMPARE(book.params.hourlyRate, 15.0);
        QCOMPARE(book.params.labourPercent, 100.0);
        QCOMPARE(book.params.profitPercent, 10.0);
    }

    void rowsAndRates_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("analyses"); // code|name|group|lines, "; " between analyses
        QTest::addColumn<QString>("params");   // labour materials machinery profit hourly

        const QString brick = zm7Res("Тухла", "Material");
        // The code is the text after the mark up to the middle dot, with spaces trimmed, so the
        // second row gives 2. The third row has no note and gets a tilde and its position, ~3.
        QTest::newRow("code by position")
            << zm7Doc(zm7Row("А", "№ по КСС: 1", brick) + zm7Row("Б", "№ по КСС:  2 · x", brick) + zm7Row("В", "", brick))
            << "1|А||1; 2|Б||1; ~3|В||1" << "100 10 20 10 0";
        // Fractions become percentages, 1,5 giving 150 and 0.125 giving 12.5, with either a comma
        // or a point. Machinery is not mentioned and keeps its default of 20, and the hourly price
        // is taken as it is.
        QTest::newRow("rates ×100")
            << zm7Doc({}, "<AdditionalValues><WorkRate>1,5</WorkRate><MaterialRate>0.29</MaterialRate>"
                       "<Profit xsi:type=\"ProfitModel\"><Profit>0.125</Profit></Profit></AdditionalValues>"
                       "<RecommendedHourPrice>12,5</RecommendedHourPrice>")
            << "" << "150 29 20 12.5 12.5";
        // An unreadable labour rate leaves the default of 100. The 1 inside Other is no direct
        // child of the block and is skipped, so materials get 30 from the element after it.
        QTest::newRow("not a number keeps the rest")
            << zm7Doc({}, "<AdditionalValues><WorkRate>x</WorkRate><Other><MaterialRate>1</MaterialRate></Other>"
                       "<MaterialRate>0.3</MaterialRate></AdditionalValues>")
            << "" << "100 30 20 10 0";
        // The first block sets labour to 100, so the second is still read and makes it 50. After
        // that the third no longer counts, and 0.7 is ignored.
        QTest::newRow("second block only while labour is 100")
            << zm7Doc({}, "<AdditionalValues><WorkRate>1</WorkRate></AdditionalValues>"
                       "<AdditionalValues><WorkRate>0.5</WorkRate></AdditionalValues>"
                       "<AdditionalValues><WorkRate>0.7</WorkRate></AdditionalValues>")
            << "" << "50 10 20 10 0";
        // A row is dropped when it has no name, when its only resource is of an unknown type and
        // so leaves it without lines, or when it is a flat row. Only the fourth remains.
        QTest::newRow("dropped rows")
            << zm7Doc(zm7Row("", "№ по КСС: 1", brick) + zm7Row("Б", "", zm7Res("Х", "Other"))
                   + "<RowBase xsi:type=\"FlatRowModel\"><RowName>Плоска</RowName></RowBase>"
                   + zm7Row("Г", "№ по КСС: 4", brick))
            << "4|Г||1" << "100 10 20 10 0";
        QTest::newRow("folders")
            << zm7Doc(zm7Folder("Обект А", zm7Folder("Земни работи", zm7Row("Изкоп", "№ по КСС: 1", brick))
                                         + zm7Row("Насип", "№ по КСС: 2", brick))
                   + zm7Row("Извън", "№ по КСС: 3", brick))
            << "1|Изкоп|Обект А › Земни работи|1; 2|Насип|Обект А|1; 3|Извън||1" << "100 10 20 10 0";
        // Rows may also be elements named after their type instead of RowBase. The folder without
        // a name adds no part to the group, and „Корен“ reaches the row even though that name
        // follows the items.
        QTest::newRow("element rows and a nameless folder")
            << zm7Doc("<CloneModel><Items>" + zm7Folder("", "<RowModel><RowName>Р</RowName><Notes>№ по КСС: 9</Notes>"
                                                      + brick + "</RowModel>")
                   + "</Items><RowName>Корен</RowName></CloneModel>")
            << "9|Р|Корен|1" << "100 10 20 10 0";
        // The cut falls before the folder's items are closed, so Б is read whole but its folder's
        // name is lost and the group stays empty.
        QTest::newRow("cut short")
            << cutAt(zm7Doc(zm7Row("А", "№ по КСС: 1", brick) + zm7Folder("Ф", zm7Row("Б", "№ по КСС: 2", brick))), "</Items>")
            << "1|А||1; 2|Б||1" << "100 10 20 10 0";
    }
    void rowsAndRates()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, analyses);
        QFETCH(QString, params);
        const an::Book book = an::parseZm7Analyses(xml);
        QStringList got;
        // The three texts are filled in by one call, so a percent sign with a digit inside a name
        // cannot be taken for a placeholder.
        for (const an::Analysis &a : book.analyses)
            got << QStringLiteral("%1|%2|%3|%4").arg(a.code, a.name, a.group).arg(a.lines.size());
        QCOMPARE(got.join(QStringLiteral("; ")), analyses);
        const an::Params &p = book.params;
        QCOMPARE(QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(p.labourPercent)
                     .arg(p.materialsPercent)
                     .arg(p.machineryPercent)
                     .arg(p.profitPercent)
                     .arg(p.hourlyRate),
                 params);
    }

    // 0.29 × 100 is 29 in the book and in its text.
    void rateText()
    {
        const an::Book book =
            an::parseZm7Analyses(zm7Doc({}, "<AdditionalValues><MaterialRate>0.29</MaterialRate></AdditionalValues>"));
        // In doubles 0.29 × 100 gives 28.999999999999996, and QCOMPARE is tolerant enough to
        // accept that as 29, so the rendered line is checked as well.
        QCOMPARE(book.params.materialsPercent, 29.0);
        QVERIFY(an::render(book).contains(QStringLiteral("Допълнителни разходи върху материалите, %: 29\n")));
    }

    // Coefficients, norms, first prices and the analysis's own rates.
    void resources()
    {
        // The coefficients 0, -1 and x are all unusable and have to become 1. The second row
        // repeats the brick in lower case at another price, to show which of the two prices is
        // kept.
        const QByteArray xml = zm7Doc(
            zm7Row("А", "№ по КСС: 1",
                zm7Res("Тухла", "Material", "<K>0</K><UnitPrice>0,5</UnitPrice><ResourceDimension> бр </ResourceDimension>")
                    + zm7Res("Пясък", "Material", "<Quantity>2</Quantity><K>-1</K>")
                    + zm7Res("  Зидар  майстор ", "Work", "<K>x</K><UnitPrice>9</UnitPrice>"),
                "<Quantity>x</Quantity><RowAnalisys><AdditionalValues><WorkRate>0.8</WorkRate></AdditionalValues>"
                "</RowAnalisys>")
            + zm7Row("Б", "№ по КСС: 2", zm7Res("тухла", "Material", "<UnitPrice>7</UnitPrice>")));
        const an::Book book = an::parseZm7Analyses(xml);
        QCOMPARE(book.analyses.size(), 2);
        const an::Analysis &a = book.analyses.first();
        // The quantity x is not a number, which counts as no quantity at all.
        QVERIFY(!a.hasQuantity);
        // The rate of 0.8 stands inside the row and so belongs to this analysis: 80 %.
        QCOMPARE(a.params.labourPercent, 80.0);
        QCOMPARE(a.lines.size(), 3);
        QCOMPARE(a.lines[0].coefficient, 1.0);
        // The brick has no quantity element, so its norm is 0, but the line is kept.
        QCOMPARE(a.lines[0].norm, 0.0);
        QCOMPARE(a.lines[1].coefficient, 1.0);
        QCOMPARE(a.lines[1].norm, 2.0);
        QCOMPARE(a.lines[2].resource, QStringLiteral("Зидар майстор"));
        // Names are compared without regard to case, so four lines give three resources, and the
        // brick keeps its first price of 0.5.
        QCOMPARE(book.resources.size(), 3);
        QCOMPARE(book.resource(an::Kind::Materials, "Тухла")->price, 0.5);
        QCOMPARE(book.resource(an::Kind::Materials, "Тухла")->unit, QStringLiteral("бр"));
    }

    // The export cut anywhere: never more than the whole, and every row
    // read whole keeps its name and lines.
    void cutAnywhere()
    {
        const an::Book book = groupedBook();
        const QByteArray xml = an::zm7Xml(book, kSchool, an::zm7Guids(book));
        // The cuts count bytes, so some can fall inside a tag or a two-byte Cyrillic letter. The
        // first one, n = 0, gives an empty document.
        for (qsizetype n = 0; n <= xml.size(); n += 37) {
            const an::Book part = an::parseZm7Analyses(xml.left(n));
            QVERIFY(part.analyses.size() <= book.analyses.size());
            for (const an::Analysis &a : part.analyses)
                QVERIFY(!a.name.isEmpty() && !a.lines.isEmpty());
        }
        // Steps of 37 can miss the exact end, so the whole document is read once more.
        QCOMPARE(an::parseZm7Analyses(xml).analyses.size(), book.analyses.size());
    }

    // A hundred thousand nested folders: read without a crash; what lies
    // within the depth limit is kept.
    void deepFolders()
    {
        const int depth = 100000;
        QByteArray xml = "<?xml version=\"1.0\"?><EstimatingModel><Rows>";
        // The opening tags of one folder take 40 bytes, the Cyrillic letter counting as two, so
        // building this part needs hardly any reallocation.
        xml.reserve(depth * 40);
        for (int i = 0; i < depth; ++i) {
            xml += "<CloneModel><RowName>П</RowName><Items>";
            // The row goes into the second folder, well within the limit, so its group has exactly
            // two parts.
            if (i == 1)
                xml += "<RowModel><RowName>Р</RowName><Notes>№ по КСС: 5</Notes><ResourceModel><ResourceName>Т"
                       "</ResourceName><ResourceType>Work</ResourceType></ResourceModel></RowModel>";
        }
        for (int i = 0; i < depth; ++i)
            xml += "</Items></CloneModel>";
        xml += "</Rows></EstimatingModel>";
        const an::Book book = an::parseZm7Analyses(xml);
        QCOMPARE(book.analyses.size(), 1);
        QCOMPARE(book.analyses.first().group, QStringLiteral("П › П"));
    }

    // Folders down to the limit are read; a deeper one is left out, and the
    // reader says so.
    void folderLimit_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<bool>("cut");
        // The deepest folder that is still read is the 64th. One more loses the row inside it,
        // while the row outside all folders is kept in both cases.
        QTest::newRow("at the limit") << 64 << QStringList{"1", "2"} << false;
        QTest::newRow("one deeper") << 65 << QStringList{"1"} << true;
    }
    void folderLimit()
    {
        QFETCH(int, depth);
        QFETCH(QStringList, codes);
        QFETCH(bool, cut);
        const QString brick = zm7Res("Тухла", "Material");
        const QByteArray xml = zm7Doc(zm7Row("Плитък", "№ по КСС: 1", brick)
                                      + zm7InFolders(depth, zm7Row("Дълбок", "№ по КСС: 2", brick)));
        bool deep = false;
        // The optional second argument reports that something was left out, which the list of
        // analyses alone would not tell.
        const an::Book book = an::parseZm7Analyses(xml, &deep);
        QStringList read;
        for (const an::Analysis &a : book.analyses)
            read << a.code;
        QCOMPARE(read, codes);
        QCOMPARE(deep, cut);
    }
};

// Both classes are registered separately, while the one moc include below serves them both:
// classes with Q_OBJECT in a .cpp file need it there.
ZMO_TEST(TestAnZm7)
ZMO_TEST(TestAnZm7Read)
#include "tst_anzm7.moc"
