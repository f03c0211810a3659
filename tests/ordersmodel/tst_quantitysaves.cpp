// The quantities file of every take-off part through the orders model: the
// refusals in their order, one written file per book with the extension
// rules, a book with check errors that leaves the old file whole, the
// agent's save_file, and the suggested names.
#include "domains/kol/books.h"
#include "domains/kol/documents.h"
#include "domains/kol/ks/template.h"
#include "fixture.h"
#include "kol/zmqfixture.h"
#include "support/testmain.h"

#include <QProcess>
#include <QTest>
#include <QUrl>

// Named, so that the unity build does not meet the other files' helpers.
namespace quantitysavestest {

// Runs the external xmllint on a file and gives an empty string when it exits with 0, otherwise
// what it printed to its error stream. Callers compare the result with QString(), so a failure
// shows the parser's own message.
QString lint(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    // A missing tool or a run of over 60 seconds also gives a text, so the calling test fails
    // instead of passing without having looked at the file.
    if (!p.waitForStarted() || !p.waitForFinished(60000))
        return QStringLiteral("xmllint did not run");
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
}

// The four corners in order round the rectangle, without repeating the first: rect(10, 10, 30, 30)
// gives (10,10), (40,10), (40,40), (10,40).
QPolygonF rect(double x, double y, double w, double h)
{
    return QPolygonF({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

// The sheet record that every book below starts with; only the id differs. Items refer to their
// sheet by this id, so the two must match.
kol::Sheet sheet(const QString &id)
{
    kol::Sheet s;
    s.id = id;
    // Must stay the file name of the drawing that SavesFixture adds to the order, as the saved
    // file is expected to carry that drawing's bytes.
    s.file = QStringLiteral("plan.pdf");
    s.drawing = QStringLiteral("План");
    s.scale = 50;
    s.mpp = 0.01;
    s.calibration = QStringLiteral("по котите");
    return s;
}

// Sheet Л1 with a call-out and, unless `rebarOnly`, a column; or nothing
// but an estimate.
QString structural(bool rebarOnly, bool estimateOnly = false)
{
    kol::Book b;
    b.sheets = {sheet(QStringLiteral("Л1"))};
    // Returns before any rebar or element is added, so `rebarOnly` has no effect here. Sheet Л1 is
    // still in the book: the refusal for "estimate alone" therefore shows that a sheet and an
    // estimate do not count as marked structure.
    if (estimateOnly) {
        [[maybe_unused]] const bool read = kol::ks::parseTemplate(
            QStringLiteral("СМЕТКА „К“\nРАЗДЕЛ „Бетон“\nРЕД 1; „Бетон“; „м3“; РЪЧНО 1\nКРАЙ"), &b.estimate, nullptr);
        return kol::render(b);
    }
    // Present in both remaining forms; the rows of written_data expect one page for it alone and
    // two once the column is added.
    kol::Rebar r;
    r.no = 1;
    r.sheet = QStringLiteral("Л1");
    r.x = 50;
    r.y = 50;
    r.level = QStringLiteral("1");
    r.element = QStringLiteral("К1");
    r.text = QStringLiteral("4N12x300");
    b.rebars = {r};
    if (!rebarOnly) {
        kol::Element e;
        e.kind = kol::Kind::Column;
        // Same name and level as the call-out's element above, so the two records speak of one
        // column.
        e.name = QStringLiteral("К1");
        e.level = QStringLiteral("1");
        e.sheet = QStringLiteral("Л1");
        e.height = 3;
        e.outline = rect(10, 10, 30, 30);
        b.elements = {e};
    }
    return kol::render(b);
}

// An architecture book in its text form, with a single item measured by the Line method between
// two points.
QString architecture()
{
    kol::ArhBook b;
    b.sheets = {sheet(QStringLiteral("А1"))};
    kol::ArhItem line;
    line.no = 1;
    line.group = QStringLiteral("railings");
    line.level = QStringLiteral("1");
    line.kind = QStringLiteral("Перваз");
    line.sheet = QStringLiteral("А1");
    line.method = kol::ArhMethod::Line;
    line.points = QPolygonF({{0, 100}, {200, 100}});
    b.items = {line};
    return kol::renderArh(b);
}

// A timber book in its text form, holding one member between two points on sheet Д1.
QString timber()
{
    kol::WoodBook b;
    b.sheets = {sheet(QStringLiteral("Д1"))};
    kol::WoodItem member;
    member.no = 1;
    member.group = QStringLiteral("roof");
    member.level = QStringLiteral("1");
    member.kind = QStringLiteral("Ригел");
    member.sheet = QStringLiteral("Д1");
    member.b = 0.1;
    member.h = 0.14;
    member.points = QPolygonF({{0, 100}, {200, 100}});
    b.items = {member};
    return kol::renderWood(b);
}

// A steel book in its text form. Its one item uses the Count method, where the architecture book's
// uses Line.
QString steel()
{
    kol::SteelBook b;
    b.sheets = {sheet(QStringLiteral("М1"))};
    kol::SteelItem bolts;
    bolts.no = 1;
    bolts.group = QStringLiteral("embedded");
    bolts.level = QStringLiteral("1");
    bolts.kind = QStringLiteral("Болт");
    bolts.sheet = QStringLiteral("М1");
    bolts.method = kol::SteelMethod::Count;
    bolts.profile = QStringLiteral("M16x60");
    bolts.points = QPolygonF({{5, 5}, {15, 5}});
    b.items = {bolts};
    return kol::renderSteel(b);
}

// Adds to the model fixture one order with the drawing that the books' sheets name. A book is not
// written here: each test puts in the one it needs.
struct SavesFixture : ModelFixture
{
    // Initialised after the base constructor has run open(), so the store is already there to
    // create the order in.
    QString order = newOrder(QStringLiteral("Склад"));

    SavesFixture()
    {
        // The path ends in plan.pdf, the name sheet() gives, and written() later compares the
        // embedded bytes with the same pagePdf(400, 300) call.
        const QString path = root.writeFile(QStringLiteral("in/plan.pdf"), zmqfix::pagePdf(400, 300));
        QString error;
        if (store().addInput(order, path, &error).isEmpty())
            qWarning("%s", qPrintable(error));
    }
    QUrl url(const QString &name) const { return QUrl::fromLocalFile(root.path() + QLatin1Char('/') + name); }
    // The default name has no extension, which is why the refusals look for out.zmq and not for
    // out.
    QVariantMap save(const QString &part, const QString &name = QStringLiteral("out"))
    {
        return model->saveQuantities(order, url(name), part);
    }
};

} // namespace quantitysavestest

using namespace quantitysavestest;

// Each slot builds its own fixture, and a slot with a _data partner runs once per row, so no order
// or file passes from one row to the next.
class TestQuantitySaves : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusals_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("doc");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        // Shared by three rows: no book at all, a book with only an estimate, and "konstr", which
        // is no part id and is answered as the structural part.
        const QString noStructure = QStringLiteral("Още няма очертани елементи и армировка.");
        QTest::newRow("no structural book") << "kol" << "" << "" << noStructure;
        QTest::newRow("estimate alone") << "kol" << "kol" << structural(false, true) << noStructure;
        QTest::newRow("other part text") << "konstr" << "" << "" << noStructure;
        // From here the order holds a book of another part, so these rows show that a neighbour's
        // book does not stand in for the missing one.
        QTest::newRow("no architecture") << "kola" << "kol" << structural(false)
                                         << "Още няма маркировки на архитектурата.";
        QTest::newRow("no timber") << "kold" << "kola" << architecture()
                                   << "Още няма маркировки на дървените конструкции.";
        QTest::newRow("no steel") << "kolm" << "kold" << timber() << "Още няма маркировки на металните конструкции.";
        // Refused although the order has a structural book that could be saved.
        QTest::newRow("water and sewer") << "vik" << "kol" << structural(false)
                                         << "Този запис още не е наличен в програмата.";
    }
    void refusals()
    {
        QFETCH(QString, part);
        QFETCH(QString, doc);
        QFETCH(QString, text);
        QFETCH(QString, error);
        SavesFixture f;
        // An empty `doc` leaves the order without a book.
        if (!doc.isEmpty())
            QVERIFY(f.write(f.order, doc, text));
        // The whole map is compared, so a refusal carries the error alone, with no "ok" or "path"
        // beside it.
        QCOMPARE(f.save(part), QVariantMap({{QStringLiteral("error"), error}}));
        QVERIFY(!QFile::exists(f.root.path() + QStringLiteral("/out.zmq")));
        // Repeated for every row, the unknown order gives the same answer whatever the part, "vik"
        // included: the order is checked before the part.
        QCOMPARE(f.model->saveQuantities(QStringLiteral("x"), f.url(QStringLiteral("out")), part),
                 QVariantMap({{QStringLiteral("error"), QStringLiteral("Няма такава поръчка.")}}));
        QCOMPARE(f.model->saveEstimate(QStringLiteral("x"), f.url(QStringLiteral("out")), part),
                 QVariantMap({{QStringLiteral("error"), QStringLiteral("Няма такава поръчка.")}}));
    }

    // One file per book, with the drawing embedded and well-formed; the
    // extension kept or added; "KOLA" is no part id and saves the
    // structural book.
    void written_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("doc");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("note");
        QTest::newRow("rebar only") << "kol" << "kol" << structural(true) << "konstr" << "konstr.zmq"
                                    << "Чертежите с маркировките: 1 страница.";
        QTest::newRow("upper-case extension") << "kol" << "kol" << structural(false) << "k.ZMQ" << "k.ZMQ"
                                              << "Чертежите с маркировките: 2 страници.";
        // A foreign extension is kept as part of the name and .zmq is added after it, while k.ZMQ
        // above counts as the right extension and keeps its case.
        QTest::newRow("another extension") << "kol" << "kol" << structural(false) << "k.xlsx" << "k.xlsx.zmq"
                                           << "Чертежите с маркировките: 2 страници.";
        QTest::newRow("KOLA") << "KOLA" << "kol" << structural(false) << "k" << "k.zmq"
                              << "Чертежите с маркировките: 2 страници.";
        QTest::newRow("architecture") << "kola" << "kola" << architecture() << "a" << "a.zmq"
                                      << "Чертежите с маркировките: 1 страница.";
        QTest::newRow("timber") << "kold" << "kold" << timber() << "d" << "d.zmq"
                                << "Чертежите с маркировките: 1 страница.";
        QTest::newRow("steel") << "kolm" << "kolm" << steel() << "m" << "m.zmq"
                               << "Чертежите с маркировките: 1 страница.";
    }
    void written()
    {
        QFETCH(QString, part);
        QFETCH(QString, doc);
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QString, written);
        QFETCH(QString, note);
        SavesFixture f;
        QVERIFY(f.write(f.order, doc, text));
        const QString path = f.root.path() + QLatin1Char('/') + written;
        const QVariantMap r = f.save(part, name);
        // The path in the answer is that of the file really written, with any added extension, not
        // the one asked for.
        QCOMPARE(r, QVariantMap({{QStringLiteral("ok"), true}, {QStringLiteral("path"), path},
                                 {QStringLiteral("note"), note}}));
        QCOMPARE(lint(path), QString());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const zmqfix::Node root = zmqfix::parse(file.readAll());
        QCOMPARE(root["Title"], QStringLiteral("Склад"));
        // The drawing is stored as base64 text. With no embedded file, value(0) gives an empty
        // node and the comparison fails instead of reading out of range.
        QCOMPARE(QByteArray::fromBase64(root.child(QStringLiteral("Files")).kids.value(0).text.toLatin1()),
                 zmqfix::pagePdf(400, 300));
        // The page count is the only digit in the note, so a '2' in it tells the two-page rows
        // from the one-page rows.
        QCOMPARE(root.child(QStringLiteral("Pages")).kids.size(), note.contains(u'2') ? 2 : 1);
    }

    // A book with check errors, laid into the order by hand, is refused by
    // the writer and the file already at the target stays as it was.
    void checkErrors()
    {
        SavesFixture f;
        kol::Book b = kol::parse(structural(false));
        // The book's only sheet is Л1, so the column now points to a sheet that does not exist.
        // The store first takes the correct text, then lay() puts this one over its file.
        b.elements[0].sheet = QStringLiteral("Л9");
        QVERIFY(f.lay(f.order, QStringLiteral("kol"), structural(false), kol::render(b)));
        // Placed before the save under the very name it will target; the name already ends in
        // .zmq, so nothing is added to it.
        const QString path = f.root.writeFile(QStringLiteral("old.zmq"), "old");
        const QVariantMap r = f.save(QStringLiteral("kol"), QStringLiteral("old.zmq"));
        // Only the start is fixed; the details that follow are shown if the check fails.
        QVERIFY2(r.value(QStringLiteral("error")).toString().startsWith(QStringLiteral("Количествата имат грешки: ")),
                 qPrintable(r.value(QStringLiteral("error")).toString()));
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
    }

    // The agent's save_file reaches the same save.
    void saveFile()
    {
        SavesFixture f;
        QVERIFY(f.write(f.order, QStringLiteral("kolm"), steel()));
        // The name goes in without an extension, and the file is then looked for as стомана.zmq in
        // the attached folder.
        const ToolResult r = f.saveFile(f.order, QStringLiteral("kolm"), QStringLiteral("zmq"), QStringLiteral("стомана"));
        QVERIFY2(!r.isError, qPrintable(r.text));
        QCOMPARE(lint(f.outDir() + QStringLiteral("/стомана.zmq")), QString());
        // The order has a steel book but no timber one, so the tool must return an error holding
        // the same sentence as the direct save in refusals().
        const ToolResult none = f.saveFile(f.order, QStringLiteral("kold"), QStringLiteral("zmq"), QStringLiteral("д"));
        QVERIFY(none.isError);
        QVERIFY2(none.text.contains(QStringLiteral("Още няма маркировки на дървените конструкции.")),
                 qPrintable(none.text));
    }

    void suggestedNames_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("name");
        // The colon goes without leaving a double space and the slash becomes a space, so "сграда:
        // бл. 5/А" turns into "сграда бл. 5 А". The format changes both the opening words and the
        // extension.
        QTest::newRow("timber workbook") << "Жилищна сграда: бл. 5/А" << "kold" << "xlsx"
                                         << "КС дървени конструкции – Жилищна сграда бл. 5 А.xlsx";
        QTest::newRow("water and sewer") << "Канализация: кв. Изток" << "vik" << "zmq"
                                         << "Количества външни ВиК мрежи – Канализация кв. Изток.zmq";
        // An object name of 70 characters is cut to its first 60, so all ten "б" are lost.
        QTest::newRow("70 characters") << QString(60, u'а') + QString(10, u'б') << "kolm" << "zmq"
                                       << "Количества метални конструкции – " + QString(60, u'а') + ".zmq";
        // Without an order the object part is empty and no space is left after the dash. "KOLA"
        // falls back to the structural name, and "XLSX" in capitals is not taken as xlsx, so the
        // name ends in .zmq.
        QTest::newRow("unknown order") << "" << "KOLA" << "XLSX" << "Количества конструкции –.zmq";
    }
    void suggestedNames()
    {
        QFETCH(QString, object);
        QFETCH(QString, part);
        QFETCH(QString, format);
        QFETCH(QString, name);
        ModelFixture f;
        // An empty `object` stands for an id that the fresh store does not hold.
        const QString order = object.isEmpty() ? QStringLiteral("няма") : f.newOrder(object);
        QCOMPARE(f.model->suggestedQuantitiesName(order, part, format), name);
    }
};

// The moc file is included after the class because Q_OBJECT is used in a .cpp, and the generated
// code needs the full class definition.
ZMO_TEST(TestQuantitySaves)
#include "tst_quantitysaves.moc"
