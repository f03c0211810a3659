// The acts of an order in the orders model: the acts view and the hub's
// summary over stored acts and a real PDF drawing, the cached pictures of
// the drawing regions, and the saves as a Word document and as the acts file.
#include "akt/akttest.h"
#include "fixture.h"
#include "pdf/pdffixtures.h"
#include "support/testmain.h"

#include "domains/akt/crosscheck.h"
#include "formats/ainotice.h"
#include "formats/pdfdocument.h"
#include "formats/zipreader.h"
#include "models/actpictures.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

namespace {

// The stub catalogue of the acts' tests, set before anything in this test
// program reads the form catalogue.
const bool actsStubCatalogue = akttest::useStubCatalogue();

// "Категория" stands after "Възложител" here on purpose, because the view has to put it before,
// and "Друго" is a key outside the fixed sequence. The blank last cell of the person must come
// back as an empty note.
const QString kActsSite = QStringLiteral("## Строеж\nСтроеж: Склад\nВъзложител: Община\nКатегория: 3\nДруго: x\n\n"
                                     "## Лица\n| Роля | Име, длъжност | Бележка |\n|---|---|---|\n"
                                     "| Строител | Иван Петров, управител | |\n");

// Form 2 with its sketch taking a region of plan.pdf, and without.
QString sketchAct(int number, bool attached)
{
    QString body = QStringLiteral("## Раздел II\nЛиния: А–Б\n");
    // The attachment line names the file, page 1, a region as x, y, width and height, the place in
    // the form and, after the dash, a caption. Form 12 in the view test uses the same four numbers
    // without a place, so both acts should share one picture.
    if (attached)
        body += QStringLiteral("## Приложения\n- чертеж: plan.pdf, стр. 1, участък 100 200 300 150, в Скица на "
                               "строежа — ос\n");
    return akttest::actText(QStringLiteral("2"), number, QStringLiteral("1.3.2024"), body);
}

QString actsCacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/akt");
}

QStringList actsCachedPictures()
{
    // ActsFixture empties this folder when it is built, so a count of the files here speaks of the
    // current test alone. The names are sorted.
    return QDir(actsCacheFolder()).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
}

// What the outside reader finds in a DOCX: its first paragraph and the
// number of page breaks.
QStringList actsReadDocx(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, docx\n"
                            "d = docx.Document(sys.argv[1])\n"
                            "print(d.paragraphs[0].text)\n"
                            "print(d.element.body.xml.count('w:type=\"page\"'))\n"),
             path});
    // A reader that fails or takes longer than two minutes gives a list of one item with its error
    // output. The callers' value(1) is then empty and their comparison fails without an index out
    // of range.
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {QStringLiteral("python-docx failed: ") + QString::fromUtf8(p.readAllStandardError())};
    // Trimming takes off the last line break, so the split gives the paragraph and the count with
    // no empty item after them.
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
}

QString actsXmllint(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    // An empty answer means well-formed XML; no schema is checked. A program that cannot be
    // started also ends up here, because waitForFinished returns false for it.
    if (!p.waitForFinished(120000))
        return QStringLiteral("xmllint did not finish");
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
}

QVariantList actsBlocks(const QVariantMap &act)
{
    return act.value(QStringLiteral("blocks")).toList();
}

QVariantList actsBlocksOfKind(const QVariantMap &act, const QString &kind)
{
    QVariantList out;
    for (const QVariant &b : actsBlocks(act))
        if (b.toMap().value(QStringLiteral("k")) == kind)
            out.append(b);
    return out;
}

// The severities keep the sequence of the act's findings, which lets the state test tell an error
// after warnings from an error before them.
QStringList actsSeverities(const QVariantMap &act)
{
    QStringList out;
    for (const QVariant &n : act.value(QStringLiteral("issues")).toList())
        out << n.toMap().value(QStringLiteral("sev")).toString();
    return out;
}

// An order "Склад" with plan.pdf (a red line on an A4 page) and table.xlsx
// among its inputs.
struct ActsFixture : ModelFixture
{
    // Member initialisers run after the base class is built and before the constructor's body, so
    // the order exists by the time the drawing is attached to it.
    QString order = newOrder(QStringLiteral("Склад"));
    bool pdfReady = false;

    ActsFixture()
    {
        // Pictures left by an earlier test or run would spoil the counts of cached files, so the
        // folder goes before anything is drawn.
        QDir(actsCacheFolder()).removeRecursively();
        const QString pdf =
            root.writeFile(QStringLiteral("in/plan.pdf"), pdffix::onePage("1 0 0 RG 2 w 100 700 m 300 700 l S"));
        // A separate object tries the drawing first. Where the engine cannot open it, pdfReady
        // stays false and the tests that need the picture skip themselves; the others run as
        // usual.
        kol::PdfDocument probe;
        pdfReady = probe.open(pdf, nullptr);
        QString error;
        // An empty answer from addInput is a failure, with the reason in the error text. The
        // fixture just warns, and the checks of the test that needs the input then fail.
        if (store().addInput(order, pdf, &error).isEmpty())
            qWarning("plan.pdf not attached: %s", qPrintable(error));
        // Waits until the text extraction of the new input has ended, so that the test does not
        // write to or read from the order while it is still under way.
        store().waitForExtractions();
    }
    void attachXlsx()
    {
        // The bytes are no real workbook. The tests need an input that exists in the order but
        // cannot be read as a PDF drawing.
        const QString path = root.writeFile(QStringLiteral("in/table.xlsx"), QByteArray("PK not really"));
        QString error;
        if (store().addInput(order, path, &error).isEmpty())
            qWarning("table.xlsx not attached: %s", qPrintable(error));
        store().waitForExtractions();
    }
    // An act that is not in the view gives an empty map, so a wrong id shows up as a failed
    // comparison of default values.
    QVariantMap actById(const QVariantMap &view, const QString &id)
    {
        for (const QVariant &a : view.value(QStringLiteral("acts")).toList())
            if (a.toMap().value(QStringLiteral("id")) == id)
                return a.toMap();
        return {};
    }
    QUrl out(const QString &name) const { return QUrl::fromLocalFile(root.path() + QLatin1Char('/') + name); }
};

} // namespace

// The tests write act texts straight into the store and read them back through the view, the
// summary, the two saves and the agent's tool. What the checks find is not typed in as a number
// where it can be counted: akt::checkActs is run over the same store and the model must agree with
// it. An act stored under a form the catalogue lacks returns in several tests, to show that it is
// neither displayed nor saved.
class TestActsModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The constant is set while the program starts, before any test runs. If the stub catalogue
    // could not be set, this failure keeps Qt Test from running the remaining functions, whose
    // expected titles and blocks depend on the catalogue.
    void initTestCase() { QVERIFY(actsStubCatalogue); }

    // Neither site data nor acts: nothing to show, but the order's own
    // findings are counted; an unknown order gives empty maps.
    void emptyOrder()
    {
        ActsFixture f;
        const QVariantMap view = f.model->acts(f.order);
        QCOMPARE(view.value("exists").toBool(), false);
        const QVariantMap data = view.value("data").toMap();
        QCOMPARE(data.value("exists").toBool(), false);
        QVERIFY(data.value("fields").toList().isEmpty());
        QVERIFY(data.value("persons").toList().isEmpty());
        QVERIFY(view.value("acts").toList().isEmpty());
        const QList<akt::Finding> findings = akt::checkActs(&f.store(), f.order);
        QVERIFY(!findings.isEmpty());
        // A finding is either an error or a warning, so the two counts add up to the number of
        // findings, and the list of issues has the same length.
        QCOMPARE(view.value("errors").toInt() + view.value("warnings").toInt(), int(findings.size()));
        QCOMPARE(view.value("issues").toList().size(), int(findings.size()));
        // An order without acts or site data gives a map with "exists" set to false, while an
        // unknown order gives a map without keys. The two cases stay distinguishable to the
        // caller.
        QCOMPARE(f.model->actsSummary(f.order), QVariantMap({{"exists", false}}));
        QCOMPARE(f.model->acts(QStringLiteral("нищо")), QVariantMap());
        QCOMPARE(f.model->actsSummary(QStringLiteral("нищо")), QVariantMap());
    }

    // Site data alone: the fields in the fixed order of the site keys, the
    // persons, and a summary of no acts.
    void siteDataOnly()
    {
        ActsFixture f;
        QVERIFY(f.write(f.order, QStringLiteral("akt-danni"), kActsSite));
        const QVariantMap view = f.model->acts(f.order);
        QCOMPARE(view.value("exists").toBool(), true);
        const QVariantMap data = view.value("data").toMap();
        QCOMPARE(data.value("exists").toBool(), true);
        QStringList keys;
        for (const QVariant &field : data.value("fields").toList())
            keys << field.toMap().value("k").toString();
        // The stored text has the client before the category; the view turns them round and puts
        // the key it does not know last. That is why the client's value is looked up at position 2
        // below.
        QCOMPARE(keys, QStringList({"Строеж", "Категория", "Възложител", "Друго"}));
        QCOMPARE(data.value("fields").toList().at(2).toMap().value("v").toString(), QStringLiteral("Община"));
        QCOMPARE(data.value("persons").toList(),
                 QVariantList({QVariantMap{{"role", "Строител"}, {"name", "Иван Петров, управител"}, {"note", ""}}}));
        const QVariantMap summary = f.model->actsSummary(f.order);
        QCOMPARE(summary.value("exists").toBool(), true);
        QCOMPARE(summary.value("count").toInt(), 0);
        QCOMPARE(summary.value("data").toBool(), true);
        // QVariantMap keeps its keys sorted, so the expected list is alphabetical. An added key
        // has to be entered here.
        QCOMPARE(summary.keys(), QStringList({"count", "data", "errors", "exists", "warnings"}));
    }

    // Acts of known forms in catalogue order with their blocks, checks and
    // state; an act of a form the catalogue lacks is left out but its
    // findings count; the region attached by two acts is one picture.
    void actsView()
    {
        ActsFixture f;
        if (!f.pdfReady)
            QSKIP("the PDF engine cannot open the drawing");
        QVERIFY(f.write(f.order, QStringLiteral("akt-danni"), kActsSite));
        // Form 12 is written before form 2, and as plain text "akt/12-01" also sorts before
        // "akt/2-01". The expected list has form 2 first, so neither the time of writing nor the
        // sorting of ids as text can produce it.
        QVERIFY(f.write(f.order, QStringLiteral("akt/12-01"),
                        akttest::actText(QStringLiteral("12"), 1, QStringLiteral("2.3.2024"),
                                         QStringLiteral("## Приложения\n- чертеж: plan.pdf, стр. 1, участък 100 200 "
                                                        "300 150 — план\n"))));
        QVERIFY(f.write(f.order, QStringLiteral("akt/2-01"), sketchAct(1, true)));
        QVERIFY(f.write(f.order, QStringLiteral("akt/2-02"), sketchAct(2, false)));
        // The store takes the text of a known form under an id whose form
        // the catalogue lacks.
        QVERIFY(f.write(f.order, QStringLiteral("akt/18-01"),
                        akttest::actText(QStringLiteral("12"), 1, QStringLiteral("3.3.2024"))));

        const QVariantMap view = f.model->acts(f.order, 1);
        // A different second argument has to give an equal view. This also calls acts() twice, so
        // the single cached file counted at the end shows that the second call did not draw
        // another.
        QCOMPARE(view, f.model->acts(f.order, 99));
        QCOMPARE(view.keys(), QStringList({"acts", "data", "errors", "exists", "issues", "warnings"}));
        QStringList ids;
        for (const QVariant &a : view.value("acts").toList())
            ids << a.toMap().value("id").toString();
        QCOMPARE(ids, QStringList({"akt/2-01", "akt/2-02", "akt/12-01"}));

        // Every finding counts, the left-out act's among them.
        const QList<akt::Finding> findings = akt::checkActs(&f.store(), f.order);
        int errors = 0;
        QStringList errorTexts;
        QStringList warningTexts;
        for (const akt::Finding &x : findings) {
            // Texts are collected in the sequence of the findings, because the summary lists
            // messages under "errors" and "warnings" where the view has counts under the same
            // keys.
            errors += x.error ? 1 : 0;
            (x.error ? errorTexts : warningTexts) << x.message;
        }
        QCOMPARE(view.value("errors").toInt(), errors);
        QCOMPARE(view.value("warnings").toInt(), int(findings.size()) - errors);
        const QVariantMap summary = f.model->actsSummary(f.order);
        // Four acts are stored but three are counted: akt/18-01 is left out, although its findings
        // are in the lists checked next.
        QCOMPARE(summary.value("count").toInt(), 3);
        QCOMPARE(summary.value("errors").toStringList(), errorTexts);
        QCOMPARE(summary.value("warnings").toStringList(), warningTexts);

        const QVariantMap first = f.actById(view, QStringLiteral("akt/2-01"));
        // The number of keys is fixed, so a key added to an act has to be counted here as well.
        QCOMPARE(first.size(), 12);
        QCOMPARE(first.value("form").toString(), QStringLiteral("2"));
        QCOMPARE(first.value("no").toInt(), 1);
        QCOMPARE(first.value("title").toString(), QStringLiteral("Протокол обр. 2 № 1"));
        QCOMPARE(first.value("date").toString(), QStringLiteral("1.3.2024"));
        QCOMPARE(first.value("version").toInt(), 1);
        for (const QVariant &b : actsBlocks(first)) {
            const QVariantMap block = b.toMap();
            // These seven keys are present in a block of whatever kind, filled or not, so the view
            // can read them without asking first. "img" and "file" are not among them, as the
            // empty sketch below shows.
            for (const char *key : {"k", "runs", "cols", "rows", "caption", "label", "signers"})
                QVERIFY2(block.contains(QLatin1String(key)), key);
        }
        QVERIFY(!actsBlocksOfKind(first, "sigs").isEmpty());
        const QVariantMap signer = actsBlocksOfKind(first, "sigs").first().toMap().value("signers").toList().first().toMap();
        QCOMPARE(signer.keys(), QStringList({"l", "n"}));

        const QVariantList sketch = actsBlocksOfKind(first, "sketch");
        QCOMPARE(sketch.size(), 1);
        const QVariantMap placed = sketch.first().toMap();
        QCOMPARE(placed.value("file").toString(), QStringLiteral("plan.pdf, стр. 1"));
        const QString img = placed.value("img").toString();
        QVERIFY(img.startsWith(QStringLiteral("file:")));
        // The view gives the picture as a file URL for display; QImage needs a path, hence the
        // conversion. The longer side is drawn at 1600 pixels whatever the size of the region.
        const QImage picture(QUrl(img).toLocalFile());
        QCOMPARE(std::max(picture.width(), picture.height()), 1600);
        // The file name starts with the id of the order, so the pictures of one order can be told
        // from those of another in the shared folder.
        QVERIFY(QFileInfo(QUrl(img).toLocalFile()).fileName().startsWith(f.order + QLatin1Char('-')));

        const QVariantMap empty = actsBlocksOfKind(f.actById(view, QStringLiteral("akt/2-02")), "sketch").first().toMap();
        QVERIFY(!empty.contains("img"));
        QVERIFY(!empty.contains("file"));

        const QVariantList images = actsBlocksOfKind(f.actById(view, QStringLiteral("akt/12-01")), "image");
        QCOMPARE(images.size(), 1);
        // Both acts point at the same region of the same page, so they get the same URL and one
        // file serves them: the key of a picture does not depend on the act or the place in the
        // form.
        QCOMPARE(images.first().toMap().value("img").toString(), img);
        QCOMPARE(images.first().toMap().value("file").toString(), QStringLiteral("plan.pdf, стр. 1"));
        QCOMPARE(actsCachedPictures().size(), 1);
    }

    // An act with an error among warnings is in error whatever their order:
    // here the warnings before the error, and after it.
    void actState()
    {
        ActsFixture f;
        f.attachXlsx();
        QVERIFY(f.write(f.order, QStringLiteral("akt-danni"), kActsSite));
        QVERIFY(f.write(f.order, QStringLiteral("akt/12-01"),
                        akttest::actText(QStringLiteral("12"), 1, QStringLiteral("2.3.2024"))));
        // Unfilled fields and a site name of its own, then a drawing that is
        // no PDF.
        QVERIFY(f.write(f.order, QStringLiteral("akt/2-01"),
                        akttest::actText(QStringLiteral("2"), 1, QStringLiteral("1.3.2024"),
                                         QStringLiteral("## Полета\nСтроеж: Друг склад\n## Приложения\n"
                                                        "- чертеж: table.xlsx, стр. 1\n"))));
        // Every field filled: the drawing that is no PDF, then section II
        // dated before section I, then a date after the later form 12.
        QVERIFY(f.write(f.order, QStringLiteral("akt/2-03"),
                        akttest::actText(QStringLiteral("2"), 3, QString(),
                                         QStringLiteral("## Полета\nСтроеж: Склад\nПредставител на строителя: Иван\n"
                                                        "## Раздел I\nДата: 5.3.2024\nАдрес: ул. 1\n"
                                                        "## Раздел II\nДата: 1.3.2024\nЛиния: А–Б\n"
                                                        "Геодезист към надзора: Петър\n"
                                                        "## Приложения\n- чертеж: table.xlsx, стр. 1\n"))));
        const QVariantMap view = f.model->acts(f.order);
        QCOMPARE(actsSeverities(f.actById(view, QStringLiteral("akt/2-01"))), QStringList({"warn", "warn", "warn", "error"}));
        // The same kinds of finding as above but with the error first. A state taken from the
        // first or the last finding alone would be wrong for one of the two acts.
        QCOMPARE(actsSeverities(f.actById(view, QStringLiteral("akt/2-03"))), QStringList({"error", "warn", "warn"}));
        QCOMPARE(f.actById(view, QStringLiteral("akt/2-01")).value("st").toString(), QStringLiteral("error"));
        QCOMPARE(f.actById(view, QStringLiteral("akt/2-03")).value("st").toString(), QStringLiteral("error"));
        // The clash of dates, 5.3.2024 in form 2 against 2.3.2024 in form 12, is charged to
        // akt/2-03, so the act of form 12 stays "ok".
        QCOMPARE(f.actById(view, QStringLiteral("akt/12-01")).value("st").toString(), QStringLiteral("ok"));
    }

    // The key of a region: numbers in their shortest form, and the size and
    // time of the input's file, so that a replaced drawing is drawn anew.
    void cacheKey_data()
    {
        QTest::addColumn<QRectF>("region");
        QTest::addColumn<QString>("numbers");
        QTest::newRow("whole numbers") << QRectF(100, 200, 300, 150) << "100,200,300,150";
        // One third is written with as many digits as it takes to read the same double back, and
        // the small number switches to an exponent of two digits. Rounding here would give two
        // different regions one key.
        QTest::newRow("fractions") << QRectF(0.5, 12.25, 1.0 / 3, 1e-7) << "0.5,12.25,0.3333333333333333,1e-07";
        QTest::newRow("whole page") << QRectF() << "0,0,0,0";
    }
    void cacheKey()
    {
        QFETCH(QRectF, region);
        QFETCH(QString, numbers);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("plan.pdf"));
        QFile file(path);
        // Five bytes are written because the size is part of the key: it is the "5" in the
        // expected text. The file is closed before QFileInfo looks at it, so that size and time
        // are final.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("12345") == 5);
        file.close();
        akt::Attachment a = akttest::drawing(QStringLiteral("plan.pdf"), 2);
        a.region = region;
        const QFileInfo info(path);
        QCOMPARE(actpictures::cacheKey(QStringLiteral("o1"), a, info),
                 QStringLiteral("o1|plan.pdf|2|%1|5|%2").arg(numbers).arg(info.lastModified().toMSecsSinceEpoch()));
        // For a file that is missing, size and time are left empty but their separators stay, so
        // the key still has six parts.
        QCOMPARE(actpictures::cacheKey(QStringLiteral("o1"), a, QFileInfo(dir.filePath(QStringLiteral("none.pdf")))),
                 QStringLiteral("o1|plan.pdf|2|%1||").arg(numbers));
    }

    // A picture that cannot be made leaves the place empty and no file; a
    // replaced drawing gets a picture of its own.
    void pictureFailures()
    {
        ActsFixture f;
        if (!f.pdfReady)
            QSKIP("the PDF engine cannot open the drawing");
        // The drawing has one page, so the first attachment asks for a page that does not exist
        // and the second for one that does. The failure of the first must not cost the second its
        // picture.
        QVERIFY(f.write(f.order, QStringLiteral("akt/12-01"),
                        akttest::actText(QStringLiteral("12"), 1, QStringLiteral("2.3.2024"),
                                         QStringLiteral("## Приложения\n- чертеж: plan.pdf, стр. 3\n"
                                                        "- чертеж: plan.pdf, стр. 1\n"))));
        const QVariantList images = actsBlocksOfKind(f.model->acts(f.order).value("acts").toList().first().toMap(), "image");
        QCOMPARE(images.size(), 2);
        QCOMPARE(images.at(0).toMap().value("img").toString(), QString());
        QCOMPARE(images.at(0).toMap().value("file").toString(), QStringLiteral("plan.pdf, стр. 3"));
        QVERIFY(!images.at(1).toMap().value("img").toString().isEmpty());
        // One file for two attachments: the failed one leaves nothing behind in the cache.
        QCOMPARE(actsCachedPictures().size(), 1);

        // The same name over a drawing of another size.
        const QString stored = f.store().orderDir(f.order) + QLatin1Char('/')
                               + f.store().findInput(f.order, QStringLiteral("plan.pdf")).value("file").toString();
        // The stored copy is overwritten in place, so the order's record of the input and the
        // attachment line stay as they were. The new key can differ just by the size and time of
        // the file.
        QFile pdf(stored);
        QVERIFY(pdf.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(pdf.write(pdffix::onePage("0 0 m 10 10 l S", {}, {}, "[0 0 400 300]")) > 0);
        pdf.close();
        const QVariantList again = actsBlocksOfKind(f.model->acts(f.order).value("acts").toList().first().toMap(), "image");
        const QString renewed = again.at(1).toMap().value("img").toString();
        QVERIFY(renewed != images.at(1).toMap().value("img").toString());
        // The new page is 400 by 300, so drawing its longer side at 1600 enlarges it four times
        // and gives 1600 by 1200. The size proves that the picture comes from the new drawing.
        QCOMPARE(QImage(QUrl(renewed).toLocalFile()).size(), QSize(1600, 1200));
    }

    // The refusals of both saves; nothing is written.
    void saveRefusals_data()
    {
        // The word in "setup" decides what the order holds: "site" leaves it with site data alone,
        // "acts" adds akt/2-01, "unknown form" adds akt/18-01, and "unknown" asks for an order
        // that does not exist.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("actsFile");
        QTest::addColumn<QString>("docId");
        QTest::addColumn<QString>("error");
        const QString noActs = QStringLiteral("Още няма актове.");
        QTest::newRow("docx unknown order") << "unknown" << false << "" << "Няма такава поръчка.";
        QTest::newRow("act unknown order") << "unknown" << true << "" << "Няма такава поръчка.";
        QTest::newRow("docx no act") << "site" << false << "" << noActs;
        QTest::newRow("act no act") << "site" << true << "" << noActs;
        // The order does have an act here, but not the one asked for. The save refuses instead of
        // falling back to the acts it has.
        QTest::newRow("docx id of none") << "acts" << false << "akt/2-09" << noActs;
        QTest::newRow("docx unknown form only") << "unknown form" << false << "" << noActs;
        QTest::newRow("act unknown form only") << "unknown form" << true << "" << noActs;
    }
    void saveRefusals()
    {
        QFETCH(QString, setup);
        QFETCH(bool, actsFile);
        QFETCH(QString, docId);
        QFETCH(QString, error);
        ActsFixture f;
        QVERIFY(f.write(f.order, QStringLiteral("akt-danni"), kActsSite));
        if (setup == u"acts")
            QVERIFY(f.write(f.order, QStringLiteral("akt/2-01"), sketchAct(1, false)));
        if (setup == u"unknown form")
            QVERIFY(f.write(f.order, QStringLiteral("akt/18-01"),
                            akttest::actText(QStringLiteral("12"), 1, QStringLiteral("3.3.2024"))));
        const QString order = setup == u"unknown" ? QStringLiteral("нищо") : f.order;
        const QUrl url = f.out(QStringLiteral("актове"));
        const QVariantMap r = actsFile ? f.model->saveActsFile(order, url) : f.model->saveActs(order, url, docId);
        // The whole map is compared, so a refusal carries the error and nothing else, not even
        // "ok" set to false.
        QCOMPARE(r, QVariantMap({{"error", error}}));
        // The target was given without an extension, so the file to look for is the one the save
        // would have named, with ".act" or ".docx" added.
        QVERIFY(!QFileInfo::exists(url.toLocalFile() + (actsFile ? ".act" : ".docx")));
    }

    // One act or all of them as Word: the notice first, each act after the
    // first from a new page, the extension added unless the name ends in it.
    void saveDocx()
    {
        ActsFixture f;
        if (!f.pdfReady)
            QSKIP("the PDF engine cannot open the drawing");
        QVERIFY(f.write(f.order, QStringLiteral("akt/2-01"), sketchAct(1, true)));
        QVERIFY(f.write(f.order, QStringLiteral("akt/2-02"), sketchAct(2, false)));
        QVERIFY(f.write(f.order, QStringLiteral("akt/18-01"),
                        akttest::actText(QStringLiteral("12"), 1, QStringLiteral("3.3.2024"))));

        const QVariantMap one = f.model->saveActs(f.order, f.out(QStringLiteral("един")), QStringLiteral("akt/2-02"));
        // A single act still gives "1 акта": the note uses one form of the noun for any of the
        // counts tested here.
        QCOMPARE(one, QVariantMap({{"ok", true}, {"path", f.root.path() + "/един.docx"}, {"note", "1 акта"}}));
        const QStringList single = actsReadDocx(one.value("path").toString());
        QCOMPARE(single.value(1), QStringLiteral("0"));

        const QVariantMap all = f.model->saveActs(f.order, f.out(QStringLiteral("Всички.DOCX")));
        QCOMPARE(all.value("path").toString(), f.root.path() + "/Всички.DOCX");
        // Without an id the save takes the acts of known forms, so akt/18-01 is left out and two
        // remain. The one page break read below stands between them.
        QCOMPARE(all.value("note").toString(), QStringLiteral("2 акта"));
        const QStringList read = actsReadDocx(all.value("path").toString());
        QCOMPARE(read.value(0), ainotice::text());
        QCOMPARE(read.value(1), QStringLiteral("1"));
        ZipReader zip(all.value("path").toString());
        // The region attached to the first act has to be inside the document as a picture, not as
        // a link to the cached file.
        QVERIFY(zip.read(QStringLiteral("word/media/image1.png")).data.size() > 0);

        // The name contains ".docx" but ends in ".bak", so the extension is still added. Just the
        // end of the name counts.
        QCOMPARE(f.model->saveActs(f.order, f.out(QStringLiteral("x.docx.bak"))).value("path").toString(),
                 f.root.path() + "/x.docx.bak.docx");
        QVERIFY(f.model->saveActs(f.order, QUrl(QStringLiteral("https://example.com/a.docx")))
                    .value("error")
                    .toString()
                    .contains(QStringLiteral("не е файл на диска")));
    }

    // The acts file: the XLSX drawing stays in the list with a note, the
    // file is well-formed XML; no notes, the count alone.
    void saveActsFile()
    {
        ActsFixture f;
        if (!f.pdfReady)
            QSKIP("the PDF engine cannot open the drawing");
        f.attachXlsx();
        QVERIFY(f.write(f.order, QStringLiteral("akt-danni"), kActsSite));
        QVERIFY(f.write(f.order, QStringLiteral("akt/2-01"), sketchAct(1, true)));
        QVERIFY(f.write(f.order, QStringLiteral("akt/2-02"), sketchAct(2, false)));
        // Saved before the act with the unreadable drawing is written, so that "notes" can be seen
        // as an empty list: the key is there even when there is nothing to report.
        const QVariantMap clean = f.model->saveActsFile(f.order, f.out(QStringLiteral("чисто")));
        QCOMPARE(clean, QVariantMap({{"ok", true},
                                     {"path", f.root.path() + "/чисто.act"},
                                     {"note", "2 акта"},
                                     {"notes", QStringList()}}));
        QCOMPARE(actsXmllint(clean.value("path").toString()), QString());

        QVERIFY(f.write(f.order, QStringLiteral("akt/12-01"),
                        akttest::actText(QStringLiteral("12"), 1, QStringLiteral("2.3.2024"),
                                         QStringLiteral("## Приложения\n- чертеж: table.xlsx, стр. 1\n"))));
        const QVariantMap r = f.model->saveActsFile(f.order, f.out(QStringLiteral("актове.ACT")));
        QCOMPARE(r.value("ok").toBool(), true);
        QCOMPARE(r.value("path").toString(), f.root.path() + "/актове.ACT");
        const QStringList notes = r.value("notes").toStringList();
        QCOMPARE(notes, QStringList({"Акт обр. 12 № 1: чертежът „table.xlsx“, стр. 1, не може да се прочете — "
                                     "остава само в описа."}));
        // The short note joins the count of acts and the text of the note with a semicolon. The
        // unreadable drawing does not make the save fail, and its act is still counted among the
        // three.
        QCOMPARE(r.value("note").toString(), QStringLiteral("3 акта; ") + notes.first());
        QCOMPARE(actsXmllint(r.value("path").toString()), QString());
        QFile file(r.value("path").toString());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // No notice of the save's own: the writer lists it among each act's
        // sources only.
        QCOMPARE(text.count(ainotice::text()), 3);
        QVERIFY(text.contains(QStringLiteral("<Sketch ")));
    }

    // The agent's save_file reaches both saves and names the formats it takes.
    void saveFile_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        // An empty text in the row means that the save must succeed. The refusals quote the
        // document id and list the formats it can be saved in.
        QTest::newRow("docx") << "docx" << "";
        QTest::newRow("act") << "act" << "";
        QTest::newRow("other") << "pdf" << "„aktove“ се записва като docx или act — дай format.";
        QTest::newRow("none") << "" << "„aktove“ се записва като docx или act — дай format.";
    }
    void saveFile()
    {
        QFETCH(QString, format);
        QFETCH(QString, text);
        ActsFixture f;
        // The act has no drawing attached, so this test needs no PDF engine and does not skip.
        QVERIFY(f.write(f.order, QStringLiteral("akt/2-02"), sketchAct(2, false)));
        const ToolResult r = f.saveFile(f.order, QStringLiteral("aktove"), format, QStringLiteral("актове"));
        if (!text.isEmpty()) {
            QVERIFY(r.isError);
            QCOMPARE(r.text, text);
            return;
        }
        QVERIFY2(!r.isError, qPrintable(r.text));
        // The name is given without an extension, and the format passed to the tool decides it, so
        // each of the two formats is found under its own ending.
        QVERIFY(QFileInfo::exists(f.outDir() + QStringLiteral("/актове.") + format));
    }
};

// The class is declared in a source file, so the code that Qt generates for its slots has to be
// included below, after the class is complete.
ZMO_TEST(TestActsModel)
#include "tst_acts.moc"
