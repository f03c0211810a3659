// The quantities file of every take-off part through the orders model: the
// refusals in their order, one written file per book with the extension
// rules, a book with check errors that leaves the old file whole, the
// estimate workbooks, the water and sewer saves, the agent's save_file, and
// the suggested names.
#include "domains/kol/books.h"
#include "domains/kol/documents.h"
#include "domains/kol/ks/template.h"
#include "domains/vik/text.h"
#include "formats/ainotice.h"
#include "fixture.h"
#include "kol/zmqfixture.h"
#include "support/testmain.h"

#include <QProcess>
#include <QTest>
#include <QUrl>

// Named, so that the unity build does not meet the other files' helpers.
namespace quantitysavestest {

QString lint(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    if (!p.waitForStarted() || !p.waitForFinished(60000))
        return QStringLiteral("xmllint did not run");
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
}

QPolygonF rect(double x, double y, double w, double h)
{
    return QPolygonF({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

kol::Sheet sheet(const QString &id)
{
    kol::Sheet s;
    s.id = id;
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
    if (estimateOnly) {
        [[maybe_unused]] const bool read = kol::ks::parseTemplate(
            QStringLiteral("СМЕТКА „К“\nРАЗДЕЛ „Бетон“\nРЕД 1; „Бетон“; „м3“; РЪЧНО 1\nКРАЙ"), &b.estimate, nullptr);
        return kol::render(b);
    }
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
        e.name = QStringLiteral("К1");
        e.level = QStringLiteral("1");
        e.sheet = QStringLiteral("Л1");
        e.height = 3;
        e.outline = rect(10, 10, 30, 30);
        b.elements = {e};
    }
    return kol::render(b);
}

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

// A structural book of sheet Л1 with a column and an estimate of `rows`
// manual rows, the last `errors` of them in error.
QString structuralEstimate(int rows, int errors)
{
    kol::Book b = kol::parse(structural(false));
    QString text = QStringLiteral("СМЕТКА „К“\nРАЗДЕЛ „Бетон“\n");
    for (int i = 1; i <= rows; ++i)
        text += i > rows - errors ? QStringLiteral("РЕД %1; „Ред %1“; „м3“; 1/0\n").arg(i)
                                  : QStringLiteral("РЕД %1; „Ред %1“; „м3“; РЪЧНО %1\n").arg(i);
    [[maybe_unused]] const bool read = kol::ks::parseTemplate(text + QStringLiteral("КРАЙ"), &b.estimate, nullptr);
    return kol::render(b);
}

// A finished water and sewer book: the set of sheets stated, sheet В1 on
// plan.pdf and the section without profile №1 of 20 m drawn on it in a
// trench of 0,8 m; no page of the inventory is open and nothing on В1 is
// counted.
vik::Book vikFinished()
{
    vik::Book b;
    b.scope << vik::ScopeEntry{vik::ScopeKind::Set, QStringLiteral("всички листове")};
    kol::Sheet s = sheet(QStringLiteral("В1"));
    s.mpp = 0.1;
    b.sheets << s;
    vik::Trench t;
    t.id = QStringLiteral("Т1");
    t.name = QStringLiteral("канализация");
    t.file = QStringLiteral("plan.pdf");
    t.width = 0.8;
    t.bedding = 0.1;
    b.trenches << t;
    vik::Stub stub;
    stub.no = 1;
    stub.net = vik::Net::Domestic;
    stub.name = QStringLiteral("СК1 – СК2");
    stub.file = QStringLiteral("plan.pdf");
    stub.pipe = QStringLiteral("PVC Ø200");
    stub.length = 20;
    stub.how = QStringLiteral("надпис");
    stub.hasDepth = true;
    stub.depth = 2;
    stub.trench = QStringLiteral("Т1");
    stub.sheet = QStringLiteral("В1");
    stub.line = QPolygonF({QPointF(10, 20), QPointF(210, 20)});
    b.stubs << stub;
    b.pagesListed = true;
    vik::Seen seen;
    seen.sheet = QStringLiteral("В1");
    seen.notCounted = true;
    b.seen << seen;
    return b;
}

// The first row's first cell of every sheet of a workbook, read by openpyxl.
QStringList firstCells(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, openpyxl\n"
                            "wb = openpyxl.load_workbook(sys.argv[1])\n"
                            "for ws in wb.worksheets: print(ws['A1'].value)\n"),
             path});
    if (!p.waitForStarted() || !p.waitForFinished(60000) || p.exitCode() != 0)
        return {QStringLiteral("openpyxl failed: ") + QString::fromUtf8(p.readAllStandardError())};
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

struct SavesFixture : ModelFixture
{
    QString order = newOrder(QStringLiteral("Склад"));

    SavesFixture()
    {
        const QString path = root.writeFile(QStringLiteral("in/plan.pdf"), zmqfix::pagePdf(400, 300));
        QString error;
        if (store().addInput(order, path, &error).isEmpty())
            qWarning("%s", qPrintable(error));
    }
    QUrl url(const QString &name) const { return QUrl::fromLocalFile(root.path() + QLatin1Char('/') + name); }
    QVariantMap save(const QString &part, const QString &name = QStringLiteral("out"))
    {
        return model->saveQuantities(order, url(name), part);
    }
};

} // namespace quantitysavestest

using namespace quantitysavestest;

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
        const QString noStructure = QStringLiteral("Още няма очертани елементи и армировка.");
        QTest::newRow("no structural book") << "kol" << "" << "" << noStructure;
        QTest::newRow("estimate alone") << "kol" << "kol" << structural(false, true) << noStructure;
        QTest::newRow("other part text") << "konstr" << "" << "" << noStructure;
        QTest::newRow("no architecture") << "kola" << "kol" << structural(false)
                                         << "Още няма маркировки на архитектурата.";
        QTest::newRow("no timber") << "kold" << "kola" << architecture()
                                   << "Още няма маркировки на дървените конструкции.";
        QTest::newRow("no steel") << "kolm" << "kold" << timber() << "Още няма маркировки на металните конструкции.";
        QTest::newRow("no water and sewer book") << "vik" << "kol" << structural(false)
                                                 << "Още няма количества за външните ВиК мрежи.";
    }
    void refusals()
    {
        QFETCH(QString, part);
        QFETCH(QString, doc);
        QFETCH(QString, text);
        QFETCH(QString, error);
        SavesFixture f;
        if (!doc.isEmpty())
            QVERIFY(f.write(f.order, doc, text));
        QCOMPARE(f.save(part), QVariantMap({{QStringLiteral("error"), error}}));
        QVERIFY(!QFile::exists(f.root.path() + QStringLiteral("/out.zmq")));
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
        QCOMPARE(r, QVariantMap({{QStringLiteral("ok"), true}, {QStringLiteral("path"), path},
                                 {QStringLiteral("note"), note}}));
        QCOMPARE(lint(path), QString());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const zmqfix::Node root = zmqfix::parse(file.readAll());
        QCOMPARE(root["Title"], QStringLiteral("Склад"));
        QCOMPARE(QByteArray::fromBase64(root.child(QStringLiteral("Files")).kids.value(0).text.toLatin1()),
                 zmqfix::pagePdf(400, 300));
        QCOMPARE(root.child(QStringLiteral("Pages")).kids.size(), note.contains(u'2') ? 2 : 1);
    }

    // A book with check errors, laid into the order by hand, is refused by
    // the writer and the file already at the target stays as it was.
    void checkErrors()
    {
        SavesFixture f;
        kol::Book b = kol::parse(structural(false));
        b.elements[0].sheet = QStringLiteral("Л9");
        QVERIFY(f.lay(f.order, QStringLiteral("kol"), structural(false), kol::render(b)));
        const QString path = f.root.writeFile(QStringLiteral("old.zmq"), "old");
        const QVariantMap r = f.save(QStringLiteral("kol"), QStringLiteral("old.zmq"));
        QVERIFY2(r.value(QStringLiteral("error")).toString().startsWith(QStringLiteral("Количествата имат грешки: ")),
                 qPrintable(r.value(QStringLiteral("error")).toString()));
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
    }

    // The estimate workbooks of the books: refused without a template,
    // written with the notice in row 1 of every sheet and errors of the
    // calculation counted in the note.
    void estimates_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("doc");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("note"); // empty: refused
        QTest::newRow("no template") << "kol" << "kol" << structural(false) << "";
        QTest::newRow("no book") << "kolm" << "" << "" << "";
        QTest::newRow("12 rows, 2 in error") << "kol" << "kol" << structuralEstimate(12, 2) << "12 реда, грешки 2";
        QTest::newRow("12 rows") << "kol" << "kol" << structuralEstimate(12, 0) << "12 реда";
        QTest::newRow("KOLA is the structural book") << "KOLA" << "kol" << structuralEstimate(3, 0) << "3 реда";
    }
    void estimates()
    {
        QFETCH(QString, part);
        QFETCH(QString, doc);
        QFETCH(QString, text);
        QFETCH(QString, note);
        SavesFixture f;
        if (!doc.isEmpty())
            QVERIFY(f.write(f.order, doc, text));
        const QVariantMap r = f.model->saveEstimate(f.order, f.url(QStringLiteral("ks.XLSX")), part);
        const QString path = f.root.path() + QStringLiteral("/ks.XLSX");
        if (note.isEmpty()) {
            QCOMPARE(r, QVariantMap({{QStringLiteral("error"), QStringLiteral("Сметката на частта още не е съставена.")}}));
            QVERIFY(!QFile::exists(path));
            return;
        }
        QCOMPARE(r, QVariantMap({{QStringLiteral("ok"), true}, {QStringLiteral("path"), path},
                                 {QStringLiteral("note"), note}}));
        const QStringList first = firstCells(path);
        QVERIFY2(!first.isEmpty(), "no sheet");
        for (const QString &cell : first)
            QCOMPARE(cell, ainotice::text());
    }

    // The water and sewer book: one pending text stops both saves with that
    // text; the finished book is written both ways.
    void waterAndSewer()
    {
        SavesFixture f;
        vik::Book book = vikFinished();
        book.stubs[0].sheet.clear(); // not placed on the plan: pending work
        QVERIFY(f.write(f.order, QStringLiteral("vik"), vik::render(book)));
        const vik::Result pending = vik::compute(book);
        QVERIFY2(pending.errors.isEmpty() && !pending.unfinished.isEmpty(),
                 qPrintable((pending.errors + pending.unfinished).join(u'\n')));
        const QVariantMap refused{
            {QStringLiteral("error"), QStringLiteral("Количествата не са завършени: ") + pending.unfinished.first()}};
        QCOMPARE(f.save(QStringLiteral("vik")), refused);
        QCOMPARE(f.model->saveEstimate(f.order, f.url(QStringLiteral("out")), QStringLiteral("vik")), refused);

        const vik::Book finished = vikFinished();
        const vik::Result result = vik::compute(finished);
        QVERIFY2(result.errors.isEmpty() && result.unfinished.isEmpty(),
                 qPrintable((result.errors + result.unfinished).join(u'\n')));
        QVERIFY(f.write(f.order, QStringLiteral("vik"), vik::render(finished)));
        const QVariantMap zmq = f.save(QStringLiteral("vik"), QStringLiteral("vik"));
        QCOMPARE(zmq.value(QStringLiteral("path")).toString(), f.root.path() + QStringLiteral("/vik.zmq"));
        QCOMPARE(zmq.value(QStringLiteral("note")).toString(),
                 QStringLiteral("Чертежите с маркировките: 1 страница, маркировки: 1."));
        QCOMPARE(lint(f.root.path() + QStringLiteral("/vik.zmq")), QString());
        const QVariantMap xlsx = f.model->saveEstimate(f.order, f.url(QStringLiteral("vik")), QStringLiteral("vik"));
        QCOMPARE(xlsx, QVariantMap({{QStringLiteral("ok"), true},
                                    {QStringLiteral("path"), f.root.path() + QStringLiteral("/vik.xlsx")},
                                    {QStringLiteral("note"), QStringLiteral("%1 реда").arg(result.rows.size())}}));
        QCOMPARE(firstCells(f.root.path() + QStringLiteral("/vik.xlsx")).value(0), ainotice::text());
    }

    // The agent's save_file reaches the same save.
    void saveFile()
    {
        SavesFixture f;
        QVERIFY(f.write(f.order, QStringLiteral("kolm"), steel()));
        const ToolResult r = f.saveFile(f.order, QStringLiteral("kolm"), QStringLiteral("zmq"), QStringLiteral("стомана"));
        QVERIFY2(!r.isError, qPrintable(r.text));
        QCOMPARE(lint(f.outDir() + QStringLiteral("/стомана.zmq")), QString());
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
        QTest::newRow("timber workbook") << "Жилищна сграда: бл. 5/А" << "kold" << "xlsx"
                                         << "КС дървени конструкции – Жилищна сграда бл. 5 А.xlsx";
        QTest::newRow("water and sewer") << "Канализация: кв. Изток" << "vik" << "zmq"
                                         << "Количества външни ВиК мрежи – Канализация кв. Изток.zmq";
        QTest::newRow("70 characters") << QString(60, u'а') + QString(10, u'б') << "kolm" << "zmq"
                                       << "Количества метални конструкции – " + QString(60, u'а') + ".zmq";
        QTest::newRow("unknown order") << "" << "KOLA" << "XLSX" << "Количества конструкции –.zmq";
    }
    void suggestedNames()
    {
        QFETCH(QString, object);
        QFETCH(QString, part);
        QFETCH(QString, format);
        QFETCH(QString, name);
        ModelFixture f;
        const QString order = object.isEmpty() ? QStringLiteral("няма") : f.newOrder(object);
        QCOMPARE(f.model->suggestedQuantitiesName(order, part, format), name);
    }
};

ZMO_TEST(TestQuantitySaves)
#include "tst_quantitysaves.moc"
