// The structural book's pages and the estimate tables of every book, on the
// small test catalogue that the steel tests of this executable install.
#include "domains/kol/books.h"
#include "domains/kol/ks/booktables.h"
#include "domains/kol/layers.h"
#include "domains/kol/plainbook.h"
#include "support/testmain.h"

#include <QtTest>

#include <algorithm>
#include <functional>

// Named, so that the unity build does not meet the other files' helpers.
namespace booktablestest {

using TablesFn = std::function<kol::ks::Tables()>;

// The default scale of 0.02 m per point is behind the lengths expected below: 300 points make 6 m.
kol::Sheet sheet(const QString &id, const QString &file = QStringLiteral("plan.pdf"),
                 const QString &drawing = QString(), double mpp = 0.02)
{
    kol::Sheet s;
    s.id = id;
    s.file = file;
    s.drawing = drawing;
    s.mpp = mpp;
    return s;
}

QPolygonF rect(double x, double y, double w, double h)
{
    return QPolygonF({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

// Level, kind, name and step together form the row id that the tests look up, so changing the
// fixed level here changes those ids too. A step of 0 stands for an element without steps.
kol::Element element(const QString &name, kol::Kind kind, const QString &sheetId, int step = 0)
{
    kol::Element e;
    e.name = name;
    e.kind = kind;
    e.level = QStringLiteral("Етаж 1");
    e.sheet = sheetId;
    e.step = step;
    e.height = 0.5;
    e.outline = rect(0, 0, 50, 50);
    return e;
}

// The number becomes the row id, as in R|1, and the fixed element name is what the subject and the
// position label are checked against.
kol::Rebar rebar(int no, const QString &sheetId, const QString &text)
{
    kol::Rebar r;
    r.no = no;
    r.sheet = sheetId;
    r.level = QStringLiteral("Етаж 1");
    r.element = QStringLiteral("Ф1");
    r.text = text;
    return r;
}

QStringList layers(const QList<kol::ZmqPage> &pages)
{
    QStringList out;
    for (const kol::ZmqPage &p : pages)
        out << p.layer;
    return out;
}

// The first row with the id in the table; null when none.
const kol::ks::Row *rowOf(const kol::ks::Table &table, const QString &id)
{
    // The result points into the rows of the given table, so the table must outlive it and must
    // not be changed meanwhile.
    for (const kol::ks::Row &r : table.rows) {
        if (r.id == id)
            return &r;
    }
    return nullptr;
}

// A field by its capital name, a column by its bracketed one.
kol::ks::Value valueOf(const kol::ks::Row &row, const QString &name)
{
    // Strips both brackets: [L] has 3 characters, so mid(1, 1) leaves L. Columns are a list of
    // pairs and are searched in order, while fields are a map.
    if (name.startsWith(QLatin1Char('['))) {
        const QString column = name.mid(1, name.size() - 2);
        for (const auto &c : row.columns) {
            if (c.first == column)
                return c.second;
        }
        // The placeholder is a text, not an empty value, so a missing column fails a check that
        // expects nothing instead of passing it.
        return kol::ks::Value::ofText(QStringLiteral("<no column>"));
    }
    return row.values.value(name, kol::ks::Value::ofText(QStringLiteral("<no field>")));
}

// One stepped footing and two rebar notes on one sheet. The footing refers to the sheet in lower
// case, and the second note has no text, so it must give a markup row but no position.
kol::ks::Tables structural()
{
    kol::Book b;
    b.sheets = {sheet(QStringLiteral("Л1"))};
    b.elements = {element(QStringLiteral("Ф1"), kol::Kind::PadFooting, QStringLiteral("л1"), 2)};
    b.rebars = {rebar(1, QStringLiteral("Л1"), QStringLiteral("2N14x245")),
                rebar(2, QStringLiteral("Л1"), QString())};
    // Only the first note gets a shape. Its 245 equals the length written in the note 2N14x245, so
    // text and shape agree.
    b.rebars[0].shapes = {kol::RebarShape{0, kol::ShapeKind(0), 245, 0, 0}};
    // The book is a local and is gone once this returns, so the tables have to own everything the
    // tests read from them. The other builders rely on the same.
    return kol::ks::tablesFor(b);
}

// A width of 0 stands for a size that was not given; the height stays at 1.5 in either case.
kol::ks::Tables architecture(double width)
{
    kol::ArhBook b;
    b.sheets = {sheet(QStringLiteral("А1"))};
    kol::ArhItem it;
    it.no = 3;
    it.group = QStringLiteral("joinery");
    it.kind = QStringLiteral("Прозорци");
    it.sheet = QStringLiteral("А1");
    it.method = kol::ArhMethod::Count;
    it.width = width;
    it.height = 1.5;
    it.points = QPolygonF({{0, 0}, {10, 0}, {20, 0}, {30, 0}});
    b.items = {it};
    return kol::ks::tablesFor(b);
}

kol::ks::Tables timber()
{
    kol::WoodBook b;
    b.sheets = {sheet(QStringLiteral("Д1"))};
    kol::WoodItem it;
    it.no = 5;
    it.group = QStringLiteral("roof");
    // The surrounding spaces are there to be trimmed: the subject is expected without them.
    it.kind = QStringLiteral(" Ребра ");
    it.sheet = QStringLiteral("Д1");
    it.b = 0.08;
    it.h = 0.16;
    // A count of 2 must give two markup rows, one per piece, rather than one row with a doubled
    // amount.
    it.count = 2;
    it.points = QPolygonF({{0, 0}, {300, 0}}); // 6 m
    b.items = {it};
    return kol::ks::tablesFor(b);
}

kol::SteelItem steelMember(int no, const QString &profile)
{
    kol::SteelItem it;
    it.no = no;
    it.group = QStringLiteral("columns");
    it.level = QStringLiteral("+0,00");
    it.kind = QStringLiteral("Колона");
    it.sheet = QStringLiteral("М1");
    it.profile = profile;
    it.grade = QStringLiteral("S235");
    it.points = QPolygonF({{0, 0}, {300, 0}});
    return it;
}

kol::ks::Tables steelBook()
{
    kol::SteelBook b;
    b.sheets = {sheet(QStringLiteral("М1"), QStringLiteral("plan.pdf"), QStringLiteral("План"))};
    // The mark stands for 3 equal pieces. Its note has spaces at both ends and must be joined to
    // the row's remark without them.
    b.marks = {kol::SteelMark{QStringLiteral("К1"), 3, QStringLiteral(" оси 1–3 "), 0}};
    kol::SteelItem rhs = steelMember(1, QStringLiteral("RHS 120x60x4.4"));
    rhs.labelLength = 6;
    rhs.mark = QStringLiteral("К1");
    // A profile that the catalogue does not hold. The row must survive with the trimmed name,
    // weight 0 and an empty family.
    kol::SteelItem unknown = steelMember(2, QStringLiteral(" Пръчка X "));
    b.items = {rhs, unknown};
    return kol::ks::tablesFor(b);
}

kol::ks::Tables plain()
{
    kol::PlainBook b;
    b.sheets = {sheet(QStringLiteral("В1"))};
    b.columns = {{QStringLiteral("Група"), false}, {QStringLiteral("L"), true},
                 {QStringLiteral("Етап"), false}};
    kol::PlainMarkup m;
    // The id already contains a bar and is used unchanged as the row id.
    m.id = QStringLiteral("тр|1");
    m.sheet = QStringLiteral("в1");
    m.title = QStringLiteral(" Тръба ");
    // A 30 by 40 line is 50 points long, which at 0.02 gives 1 m.
    m.points = QPolygonF({{0, 0}, {30, 40}});
    // Two values for three columns: the last column must still be present in the row, holding
    // nothing.
    m.values = {kol::ks::Value::ofText(QStringLiteral("участък")), kol::ks::Value::ofNumber(1)};
    b.markups = {m};
    return kol::ks::tablesFor(b);
}

} // namespace booktablestest

// The macro specialises a Qt template, so it has to stand at global scope, outside the helper
// namespace.
Q_DECLARE_METATYPE(booktablestest::TablesFn)

using namespace booktablestest;

// Covers page order and titles first, then the tables built from each of the five kinds of book.
// The table tests carry a function in their data rows instead of a finished result, so each book
// is built when its row runs, not when the rows are registered, and no row sees tables left by
// another.
class TestBookTables : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Steps have to sort by number: as plain text 10 would come before 3. A step without a
    // readable number comes ahead of the numbered ones.
    void layerRank()
    {
        QStringList found{QStringLiteral("колони"), QStringLiteral("стъпало 10"),
                          QStringLiteral("армировка"), QStringLiteral("стъпало 3"),
                          QStringLiteral("плоча"), QStringLiteral("стъпало x"),
                          QStringLiteral("подложен бетон"), QStringLiteral("вертикали")};
        // A stable sort keeps names of equal rank in their input order, so the outcome does not
        // depend on the library's sort.
        std::stable_sort(found.begin(), found.end(), [](const QString &a, const QString &b) {
            return kol::zmqLayerRank(a) < kol::zmqLayerRank(b);
        });
        QCOMPARE(found, QStringList({"вертикали", "плоча", "подложен бетон", "стъпало x",
                                     "стъпало 3", "стъпало 10", "армировка", "колони"}));
    }

    void pages()
    {
        kol::Book b;
        b.sheets = {sheet(QStringLiteral("Л1"), QStringLiteral("plans/S-05.v2.pdf")),
                    sheet(QStringLiteral("Л2"), QStringLiteral("K.pdf"),
                          QStringLiteral("План кота +3.00")),
                    sheet(QStringLiteral("Л3"), QStringLiteral("empty.pdf"))};
        // The elements are listed out of layer order, so the expected list can only come from
        // ranking. The footing has step 3 and therefore goes to a step layer.
        b.elements = {element(QStringLiteral("К1"), kol::Kind::Column, QStringLiteral("Л1")),
                      element(QStringLiteral("Ф1"), kol::Kind::PadFooting, QStringLiteral("Л1"), 3),
                      element(QStringLiteral("П1"), kol::Kind::Slab, QStringLiteral("л1")),
                      element(QStringLiteral("ПБ"), kol::Kind::LeanConcrete, QStringLiteral("Л1")),
                      element(QStringLiteral("П2"), kol::Kind::Slab, QStringLiteral("Л2"))};
        b.rebars = {rebar(1, QStringLiteral("л1"), QStringLiteral("2N14x245"))};
        const QList<kol::ZmqPage> pages = kol::zmqPages(b);
        // Sheets come first and ranks apply within a sheet, which is why a slab layer follows the
        // rebar layer: it belongs to the second sheet. The last sheet is empty and still gets one
        // page, with no layer name.
        QCOMPARE(layers(pages), QStringList({"вертикали", "плоча", "подложен бетон", "стъпало 3",
                                             "армировка", "плоча", ""}));
        // The folder and the last extension are dropped, but the inner dot stays:
        // plans/S-05.v2.pdf becomes S-05.v2.
        QCOMPARE(pages.at(1).title, QStringLiteral("S-05.v2 — плоча"));
        // A drawing name takes the place of the file name in the title.
        QCOMPARE(pages.at(5).title, QStringLiteral("План кота +3.00 — плоча"));
        QCOMPARE(pages.at(6).sheet, QStringLiteral("Л3"));
        QCOMPARE(pages.at(6).title, QStringLiteral("empty"));
    }

    void emptyBooks_data()
    {
        QTest::addColumn<TablesFn>("tables");
        // The lambdas give the five overloads one common signature, so that they fit a single data
        // column.
        QTest::newRow("structural") << TablesFn([] { return kol::ks::tablesFor(kol::Book()); });
        QTest::newRow("architecture") << TablesFn([] { return kol::ks::tablesFor(kol::ArhBook()); });
        QTest::newRow("timber") << TablesFn([] { return kol::ks::tablesFor(kol::WoodBook()); });
        QTest::newRow("steel") << TablesFn([] { return kol::ks::tablesFor(kol::SteelBook()); });
        QTest::newRow("plain") << TablesFn([] { return kol::ks::tablesFor(kol::PlainBook()); });
    }

    // Names and field lists must be complete even without rows, and the same for every kind of
    // book.
    void emptyBooks()
    {
        QFETCH(TablesFn, tables);
        const kol::ks::Tables t = tables();
        QCOMPARE(t.markups.name, QStringLiteral("МАРКИРОВКИ"));
        QCOMPARE(t.markups.fields.size(), 35);
        QCOMPARE(t.rebar.name, QStringLiteral("АРМИРОВКА"));
        QCOMPARE(t.rebar.fields.size(), 15);
        QVERIFY(t.markups.rows.isEmpty());
        QVERIFY(t.rebar.rows.isEmpty());
        QVERIFY(t.ids.isEmpty());
    }

    // One value of one row; a number within 0.005, a text exactly, an
    // invalid expectation for nothing.
    void values_data()
    {
        QTest::addColumn<TablesFn>("tables");
        QTest::addColumn<bool>("rebarTable");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");
        const TablesFn st(&structural);
        // Two bars of 245 cm make 4.9 m, and at 1.208 kg per metre that is about 5.92 kg.
        const double kg14 = 4.9 * 1.208;
        // Numbers are written as doubles on purpose of the check: values() picks the numeric
        // comparison by the variant's type, and an integer would land in the text branch.
        QTest::newRow("rebar count") << st << false << "R|1" << "БРОЙ" << QVariant(2.0);
        QTest::newRow("rebar length") << st << false << "R|1" << "ДЪЛЖИНА" << QVariant(4.9);
        QTest::newRow("rebar weight") << st << false << "R|1" << "КОЛИЧЕСТВО" << QVariant(kg14);
        QTest::newRow("rebar page") << st << false << "R|1" << "ЧЕРТЕЖ" << QVariant("plan — армировка");
        QTest::newRow("empty note") << st << false << "R|2" << "КОЛИЧЕСТВО" << QVariant(0.0);
        // The id R|1 exists in both tables, so the flag decides which one is searched. Here the
        // length is that of one bar as noted, 245, whereas the markup row gives the total in
        // metres.
        QTest::newRow("position bars") << st << true << "R|1" << "ПРЪТИ" << QVariant(2.0);
        QTest::newRow("position L") << st << true << "R|1" << "L" << QVariant(245.0);
        QTest::newRow("position class") << st << true << "R|1" << "КЛАС" << QVariant("N");
        QTest::newRow("position shape") << st << true << "R|1" << "РАЗМЕРИ" << QVariant("a=245");
        // Level, kind key, name and step, joined by bars.
        const QString key = QStringLiteral("Етаж 1|pad_footing|Ф1|2");
        QTest::newRow("step element") << st << false << key << "[Елемент]" << QVariant("Ф1 (стъпало 2)");
        QTest::newRow("step note") << st << false << key << "БЕЛЕЖКА" << QVariant("Ф1, стъпало 2");
        QTest::newRow("step subject") << st << false << key << "ПРЕДМЕТ"
                                      << QVariant("Единични фундаменти · Етаж 1");
        QTest::newRow("step page") << st << false << key << "СТРАНИЦА" << QVariant(1.0);

        const TablesFn arh([] { return architecture(1.2); });
        QTest::newRow("count pieces") << arh << false << "A|3" << "БРОЙ" << QVariant(4.0);
        // Four pieces of 1.2 × 1.5 m are 4 × 1.8 = 7.2 m². Numbers inside texts use a decimal
        // comma.
        QTest::newRow("count note") << arh << false << "A|3" << "БЕЛЕЖКА"
                                    << QVariant("един брой 1,2 × 1,5 m; общо 7,2 m²");
        QTest::newRow("count width") << arh << false << "A|3" << "[Ширина]" << QVariant(1.2);
        QTest::newRow("count group") << arh << false << "A|3" << "[Раздел]" << QVariant("Дограма");
        const TablesFn noWidth([] { return architecture(0); });
        // An invalid variant asks for a value of kind Nothing. The note in the next row is
        // different: it must be a text, and an empty one.
        QTest::newRow("no width") << noWidth << false << "A|3" << "[Ширина]" << QVariant();
        QTest::newRow("no width note") << noWidth << false << "A|3" << "БЕЛЕЖКА" << QVariant("");

        const TablesFn wood(&timber);
        // The first piece keeps the plain id and later ones get a suffix, so W|5 is found whatever
        // the count.
        QTest::newRow("piece 1") << wood << false << "W|5" << "БЕЛЕЖКА"
                                 << QVariant("еднакви елементи: 2 (1 от 2)");
        QTest::newRow("piece 2") << wood << false << "W|5/2" << "БЕЛЕЖКА"
                                 << QVariant("еднакви елементи: 2 (2 от 2)");
        // The length is that of one piece, 6 m, not 12 m for both.
        QTest::newRow("piece length") << wood << false << "W|5/2" << "ДЪЛЖИНА" << QVariant(6.0);
        QTest::newRow("piece volume") << wood << false << "W|5" << "КОЛИЧЕСТВО"
                                      << QVariant(0.08 * 0.16 * 6);
        QTest::newRow("piece subject") << wood << false << "W|5" << "ПРЕДМЕТ" << QVariant("Ребра");
        // The section is printed in centimetres, from 0.08 and 0.16 m.
        QTest::newRow("piece section") << wood << false << "W|5" << "[Сечение]" << QVariant("8×16");

        const TablesFn steel(&steelBook);
        QTest::newRow("mark count") << steel << false << "S|1" << "БРОЙ_МАРКИ" << QVariant(3.0);
        // The weight covers all three marks: 3 × 6 m at about 11.435 kg per metre. The quantity
        // checked further down stays at 6 m, the length for one mark.
        QTest::newRow("weight") << steel << false << "S|1" << "ТЕГЛО" << QVariant(205.83);
        QTest::newRow("family title") << steel << false << "S|1" << "СЕМЕЙСТВО"
                                      << QVariant("Правоъгълни тръби, студено формовани (EN 10219)");
        QTest::newRow("steel note") << steel << false << "S|1" << "БЕЛЕЖКА"
                                    << QVariant("L=6000 mm по надписа — марка К1 × 3 — оси 1–3");
        QTest::newRow("per mark length") << steel << false << "S|1" << "КОЛИЧЕСТВО" << QVariant(6.0);
        QTest::newRow("steel page") << steel << false << "S|1" << "ЧЕРТЕЖ" << QVariant("План — Колони");
        QTest::newRow("unknown profile") << steel << false << "S|2" << "ПРОФИЛ" << QVariant("Пръчка X");
        QTest::newRow("unknown weight") << steel << false << "S|2" << "ТЕГЛО" << QVariant(0.0);
        QTest::newRow("unknown family") << steel << false << "S|2" << "СЕМЕЙСТВО" << QVariant("");

        const TablesFn pl(&plain);
        QTest::newRow("plain length") << pl << false << "тр|1" << "ДЪЛЖИНА" << QVariant(1.0);
        QTest::newRow("plain kind") << pl << false << "тр|1" << "ВИД" << QVariant("дължина");
        QTest::newRow("plain subject") << pl << false << "тр|1" << "ПРЕДМЕТ" << QVariant("Тръба");
        QTest::newRow("plain second") << pl << false << "тр|1" << "[L]" << QVariant(1.0);
        QTest::newRow("plain third") << pl << false << "тр|1" << "[Етап]" << QVariant();
    }

    void values()
    {
        QFETCH(TablesFn, tables);
        QFETCH(bool, rebarTable);
        QFETCH(QString, id);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        const kol::ks::Tables t = tables();
        const kol::ks::Row *row = rowOf(rebarTable ? t.rebar : t.markups, id);
        // Has to come before the row is dereferenced: on failure QVERIFY2 leaves the test and
        // prints the id that was not found.
        QVERIFY2(row, qPrintable(id));
        const kol::ks::Value v = valueOf(*row, field);
        if (!expected.isValid()) {
            QCOMPARE(v.kind, kol::ks::Value::Kind::Nothing);
        } else if (expected.typeId() == QMetaType::Double) {
            // The kind is compared before the content, so a number stored as text cannot pass.
            // With the tolerance below, 205.834 would satisfy an expected 205.83 and 205.84 would
            // not.
            QCOMPARE(v.kind, kol::ks::Value::Kind::Number);
            QVERIFY2(std::abs(v.number - expected.toDouble()) < 0.005,
                     qPrintable(QString::number(v.number, 'f', 4)));
        } else {
            QCOMPARE(v.kind, kol::ks::Value::Kind::Text);
            QCOMPARE(v.text, expected.toString());
        }
    }

    // Ids once each in row order, positions running on across notes, and
    // the fixed fields every row has.
    void idsAndFixedFields()
    {
        const kol::ks::Tables st = structural();
        // The footing's step layer comes before the rebar page.
        QCOMPARE(st.ids, QList<QString>({"Етаж 1|pad_footing|Ф1|2", "R|1", "R|2"}));
        // Two notes but one position, because the second note is empty.
        QCOMPARE(st.rebar.rows.size(), 1);
        QCOMPARE(st.rebar.rows.at(0).label, QStringLiteral("поз. 1 · 2N14x245 · Ф1"));
        QCOMPARE(st.subjects.value(QStringLiteral("R|1")), QStringLiteral("Ф1"));
        const kol::ks::Tables wood = timber();
        QCOMPARE(wood.ids, QList<QString>({"W|5", "W|5/2"}));
        const kol::ks::Row &r = wood.markups.rows.at(0);
        // The row fills as many fields as the table declares, 35, so fields without data are
        // present too.
        QCOMPARE(r.values.size(), 35);
        QCOMPARE(r.values.value(QStringLiteral("СЛОЙ")).text, QStringLiteral("Default"));
        QCOMPARE(r.values.value(QStringLiteral("ВИДИМА")).kind, kol::ks::Value::Kind::Logical);
        QCOMPARE(r.values.value(QStringLiteral("К_НАКЛОН")).number, 1.0);
        // The label is made of page number, page title and subject. The timber title keeps the
        // file extension, unlike the structural page title checked above.
        QCOMPARE(r.label, QStringLiteral("стр. 1 · plan.pdf — Покривна конструкция · Ребра"));
    }
};

ZMO_TEST(TestBookTables)
#include "tst_booktables.moc"
