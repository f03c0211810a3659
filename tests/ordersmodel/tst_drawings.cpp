// The drawings in the orders model: the view map with its cached sheet
// pictures, the summary, the saves as PDF and detail file, and the names
// offered for them.
#include "domains/det/detailfile.h"
#include "domains/det/document.h"
#include "fixture.h"
#include "formats/ainotice.h"
#include "pdf/pdffixtures.h"
#include "support/testmain.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QUrl>

namespace drawingstest {

// Builds a whole drawing on a landscape A3 sheet. Extra lines of the head go after the drawing
// number, and the one material listed is the one the shapes of viewText() refer to, so the two
// helpers must keep the same material name.
QString drawingText(const QString &title, const QString &views, const QString &head = QString())
{
    // One call with three texts fills the places in a single pass, so a percent sign followed by a
    // digit inside a title or view would not be taken for a place to fill.
    return QStringLiteral("# %1\nВид: детайл\nЛист: A3 легнал\nЧертеж: Д-1\n%2\n## Материали\n- concrete №1\n\n%3")
        .arg(title, head, views);
}

// One view with a rectangle of 200 by 100 and a dimension along its lower edge. The horizontal
// place is a parameter so that a drawing can hold two views side by side, as at 40 and 200.
QString viewText(const QString &id, int scale, int x)
{
    return QStringLiteral("## Изглед %1: РАЗРЕЗ ; мащаб=%2 ; място=%3,60\nправоъгълник concrete: 0,0 200,100\n"
                          "размер: 0,0 200,0 0,-50\n")
        .arg(id)
        .arg(scale)
        .arg(x);
}

// An as-built drawing lies over page 1 of a PDF that it names by file name. It therefore depends
// on an input of that name being attached to the order, which the tests use to turn a good drawing
// into a faulty one.
QString asBuiltText(const QString &file)
{
    return QStringLiteral("# Екзекутив: промени\nВид: екзекутив\nПодложка: %1, стр. 1\n\n## Промени\n"
                          "линия: 100,100 200,100 ; линия=1\nкота +0,15: 150,200\n")
        .arg(file);
}

// Finds a drawing of the view by name. A name not found gives an empty map, so a check for a value
// fails by comparison and needs no test for presence first.
QVariantMap entry(const QVariantMap &map, const QString &name)
{
    for (const QVariant &v : map.value(QStringLiteral("drawings")).toList()) {
        if (v.toMap().value(QStringLiteral("name")) == name)
            return v.toMap();
    }
    return {};
}

// Runs a command-line tool and gives back its standard output. A tool that cannot be started or
// runs past 30 seconds gives an empty text, so the checks that look for something in the output
// fail.
QString runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// One order with the short ways to fill it and save from it. The fixture must stay declared before
// the order id: members are initialised in the order of declaration, and the id comes from the
// fixture.
struct DrawingBed
{
    ModelFixture f;
    QString order = f.newOrder(QStringLiteral("Склад"));

    bool put(const QString &name, const QString &text) { return f.write(order, QStringLiteral("chertezh/") + name, text); }
    // Attaches a PDF as a generated input stamped with a key. The key is either the id of a
    // drawing, which claims the file as its output, or a free word for a file that plays the
    // project PDF.
    bool attach(const QString &name, const QByteArray &bytes, const QString &key)
    {
        QString error;
        // An empty result means failure; the reason is printed, since the caller sees just a
        // false.
        const bool ok = !f.store().putGeneratedInput(order, name, bytes, key, &error).isEmpty();
        if (!ok)
            qWarning("%s", qPrintable(error));
        return ok;
    }
    // Targets lie in the temporary root of the fixture, so the files saved do not touch the user's
    // own folders.
    QString target(const QString &name) const { return f.root.path() + QLatin1Char('/') + name; }
    QVariantMap save(const QString &name, const QString &file, const QString &format)
    {
        return f.model->saveDrawing(order, QUrl::fromLocalFile(target(file)), name, format);
    }
};

} // namespace drawingstest

using namespace drawingstest;

// Drives the drawings through the model: the view and summary, then pictures across versions, the
// saves, and the suggested names. The tests build their own order, so they do not depend on one
// another.
class TestDrawingsView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Tells two kinds of nothing apart: a known order without drawings has an empty list and zero
    // counts, an unknown one an empty map.
    void emptyAndUnknown()
    {
        DrawingBed bed;
        QCOMPARE(bed.f.model->drawings(bed.order),
                 QVariantMap({{"drawings", QVariantList()}, {"errors", 0}, {"warnings", 0}}));
        QCOMPARE(bed.f.model->drawingsSummary(bed.order), QVariantMap({{"exists", false}}));
        QVERIFY(bed.f.model->drawings(QStringLiteral("o-няма")).isEmpty());
        QVERIFY(bed.f.model->drawingsSummary(QStringLiteral("o-няма")).isEmpty());
    }

    // Follows three drawings through one order: "a" with views, "b" with shapes on the sheet alone
    // and "ekz" over a PDF. The steps build on each other, so their order matters.
    void entries()
    {
        DrawingBed bed;
        // Two views at 1:10 and a fragment at 1:2. The view lists a scale once however many views
        // use it, hence "М 1:10, М 1:2".
        QVERIFY(bed.put(QStringLiteral("a"),
                        drawingText(QStringLiteral("Детайл А"),
                                    viewText(QStringLiteral("r"), 10, 40) + viewText(QStringLiteral("s"), 10, 200)
                                        + QStringLiteral("## Фрагмент f: ФРАГМЕНТ ; мащаб=2 ; място=40,200 ; от=r ; "
                                                         "изрез=0,0 60,60 ; буква=А\nтекст: 10,10 ; текст=х\n"))));
        // Only the sheet's own shapes: refused by the store, so laid by hand.
        QVERIFY(bed.f.lay(bed.order, QStringLiteral("chertezh/b"),
                          drawingText(QStringLiteral("Само лист"), viewText(QStringLiteral("r"), 10, 40)),
                          drawingText(QStringLiteral("Само лист"), QString(),
                                                         QStringLiteral("\n## Лист\nтекст: 20,20 ; текст=Бележка\n"
                                                                        "текст: 20,40 ; текст=Още\n"))));
        // The PDF comes before the drawing that names it. Its key is remembered for later, when
        // another file is attached under the same key.
        QVERIFY(bed.attach(QStringLiteral("p.pdf"), pdffix::sample(QStringLiteral("text")), QStringLiteral("proba")));
        QVERIFY(bed.put(QStringLiteral("ekz"), asBuiltText(QStringLiteral("p.pdf"))));

        QVariantMap map = bed.f.model->drawings(bed.order);
        QVariantMap a = entry(map, QStringLiteral("a"));
        QCOMPARE(a.value("id").toString(), QStringLiteral("chertezh/a"));
        QCOMPARE(a.value("kind").toString(), QStringLiteral("Детайл"));
        QCOMPARE(a.value("sheet").toString(), QStringLiteral("A3 · 420 × 297 mm"));
        QCOMPARE(a.value("scales").toString(), QStringLiteral("М 1:10, М 1:2"));
        // Width over height of the sheet, about 1.41 for a landscape A3; a portrait sheet would
        // give less than 1.
        QCOMPARE(a.value("ratio").toDouble(), 420.0 / 297.0);
        QCOMPARE(a.value("st").toString(), QStringLiteral("ok"));
        const QString image = QUrl(a.value("image").toString()).toLocalFile();
        // The version of the drawing is part of the picture's file name, and the file must already
        // exist when the view is returned.
        QVERIFY2(image.endsWith(QStringLiteral("-v1.png")) && QFileInfo::exists(image), qPrintable(image));
        QCOMPARE(QImage(image).width(), 2600);

        const QVariantMap b = entry(map, QStringLiteral("b"));
        // Without views there is no scale to show, yet the two texts of the sheet itself still
        // count as shapes.
        QCOMPARE(b.value("scales").toString(), QString());
        QCOMPARE(b.value("shapes").toInt(), 2);

        QVariantMap e = entry(map, QStringLiteral("ekz"));
        QVERIFY(e.value("exec").toBool());
        QCOMPARE(e.value("kind").toString(), QStringLiteral("Екзекутив"));
        // An as-built drawing shows its PDF and page in place of a sheet size.
        QCOMPARE(e.value("sheet").toString(), QStringLiteral("p.pdf, стр. 1"));
        QCOMPARE(e.value("generated").toString(), QString());
        // Stamped for another drawing: not this one's.
        QVERIFY(bed.attach(QStringLiteral("Екзекутив – p стр. 1.pdf"), pdffix::sample(QStringLiteral("text")),
                           QStringLiteral("chertezh/друг")));
        // The file has the expected name but the key of another drawing, so it must not be
        // reported as the output of this one.
        QCOMPARE(entry(bed.f.model->drawings(bed.order), QStringLiteral("ekz")).value("generated").toString(), QString());
        // Gives the other drawing a new file under its key. That key then no longer holds the
        // expected name, and the next step can attach a file of that name for "ekz".
        QVERIFY(bed.attach(QStringLiteral("x.pdf"), pdffix::sample(QStringLiteral("text")),
                           QStringLiteral("chertezh/друг")));
        QVERIFY(bed.attach(QStringLiteral("Екзекутив – p стр. 1.pdf"), pdffix::sample(QStringLiteral("text")),
                           QStringLiteral("chertezh/ekz")));
        // Name and key now both match, so the file is reported.
        QCOMPARE(entry(bed.f.model->drawings(bed.order), QStringLiteral("ekz")).value("generated").toString(),
                 QStringLiteral("Екзекутив – p стр. 1.pdf"));

        // A new version gets a new picture; the project PDF gone, errors.
        QVERIFY(bed.put(QStringLiteral("a"), drawingText(QStringLiteral("Детайл А"), viewText(QStringLiteral("r"), 20, 40))));
        a = entry(bed.f.model->drawings(bed.order), QStringLiteral("a"));
        QVERIFY(a.value("image").toString().endsWith(QStringLiteral("-v2.png")));
        // A new file under the key "proba" takes the place of p.pdf, so "ekz" now names a PDF that
        // the order no longer has.
        QVERIFY(bed.attach(QStringLiteral("other.pdf"), pdffix::sample(QStringLiteral("text")), QStringLiteral("proba")));
        map = bed.f.model->drawings(bed.order);
        e = entry(map, QStringLiteral("ekz"));
        QCOMPARE(e.value("st").toString(), QStringLiteral("error"));
        // A drawing with errors gets no picture, rather than the one made while it was still good.
        QCOMPARE(e.value("image").toString(), QString());
        const QVariantList issues = e.value("issues").toList();
        QVERIFY(!issues.isEmpty());
        QCOMPARE(issues.first().toMap().value("sev").toString(), QStringLiteral("error"));
        // A lower bound, because "b", laid by hand past the checks of the store, adds errors of
        // its own.
        QVERIFY(map.value("errors").toInt() >= 1);

        const QVariantMap summary = bed.f.model->drawingsSummary(bed.order);
        QCOMPARE(summary.value("count").toInt(), 3);
        const QStringList errors = summary.value("errors").toStringList();
        // The summary holds the errors as texts where the view holds their number, and the two
        // must agree.
        QCOMPARE(errors.size(), map.value("errors").toInt());
        // The texts begin with the quoted name of the drawing. Those of "b" come first and those
        // of "ekz" last; "a" has none, or it would stand before "b".
        QVERIFY(errors.first().startsWith(QStringLiteral("„b“: ")));
        QVERIFY(errors.last().startsWith(QStringLiteral("„ekz“: Няма прикачен PDF")));
    }

    // A drawing deleted and written anew starts at version 1 again: it must
    // not be shown with the picture of the old text.
    void rewrittenDrawingGetsItsOwnPicture()
    {
        DrawingBed bed;
        QVERIFY(bed.put(QStringLiteral("a"), drawingText(QStringLiteral("Едно"), viewText(QStringLiteral("r"), 10, 40))));
        const QString first = entry(bed.f.model->drawings(bed.order), QStringLiteral("a")).value("image").toString();
        QVERIFY(bed.f.store().remove(bed.order, QStringLiteral("chertezh/a"), QStringLiteral("тест")));
        // The new text differs in title and scale, so its picture cannot be the same as the first.
        QVERIFY(bed.put(QStringLiteral("a"), drawingText(QStringLiteral("Друго"), viewText(QStringLiteral("r"), 20, 40))));
        const QString second = entry(bed.f.model->drawings(bed.order), QStringLiteral("a")).value("image").toString();
        // Both pictures end in "-v1.png", so the version cannot tell them apart. The rest of the
        // path has to differ, or the cached file of the deleted drawing would be found again.
        QVERIFY(second.endsWith(QStringLiteral("-v1.png")));
        QVERIFY(first != second);
    }

    // Goes through both formats with a framed, an unframed and an as-built drawing, then through
    // the refusals. The good save of "ekz" must come before its PDF is replaced.
    void saves()
    {
        DrawingBed bed;
        QVERIFY(bed.put(QStringLiteral("a"), drawingText(QStringLiteral("Детайл А"), viewText(QStringLiteral("r"), 10, 40))));
        // The same drawing with the frame switched off, to see the notice move on the sheet.
        QVERIFY(bed.put(QStringLiteral("n"), drawingText(QStringLiteral("Без рамка"), viewText(QStringLiteral("r"), 10, 40),
                                                         QStringLiteral("Рамка: не\n"))));
        QVERIFY(bed.attach(QStringLiteral("p.pdf"), pdffix::sample(QStringLiteral("text")), QStringLiteral("proba")));
        QVERIFY(bed.put(QStringLiteral("ekz"), asBuiltText(QStringLiteral("p.pdf"))));

        // Any format but "pdf" is the detail file.
        QVariantMap r = bed.save(QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("PDF"));
        // The chosen name had no extension, so the one of the format is added.
        QCOMPARE(r.value("path").toString(), bed.target(QStringLiteral("a.detail")));
        QCOMPARE(r.value("note").toString(), QStringLiteral("детайл"));
        // Reads a saved detail file back and looks for the notice. A file that cannot be opened or
        // read, or one without the notice, gives a default shape, and the comparisons of its
        // position then fail.
        const auto notice = [](const QString &path) {
            QFile file(path);
            det::Document doc;
            if (!file.open(QIODevice::ReadOnly) || !det::readDetailFile(file.readAll(), &doc, nullptr))
                return det::Shape();
            for (const det::View &v : doc.views) {
                for (const det::Shape &s : v.shapes) {
                    // The notice counts when it lies in the view that stands for the paper itself;
                    // the same text inside an ordinary view would not do.
                    if (v.paper && s.text == ainotice::text())
                        return s;
                }
            }
            return det::Shape();
        };
        det::Shape s = notice(bed.target(QStringLiteral("a.detail")));
        QCOMPARE(s.kind, det::Shape::Text);
        // With a frame the notice starts at 22, without one at 5, on the same height of 3.8. The
        // check of "n" below covers the second place.
        QCOMPARE(s.points, QList<QPointF>{QPointF(22, 3.8)});
        QCOMPARE(s.size, 2.0);
        QVERIFY(s.bold);
        QCOMPARE(s.stroke, QStringLiteral("#C00000"));
        QCOMPARE(s.fill, QString());
        QCOMPARE(bed.save(QStringLiteral("n"), QStringLiteral("n.detail"), QStringLiteral("detail")).value("ok"), true);
        QCOMPARE(notice(bed.target(QStringLiteral("n.detail"))).points, QList<QPointF>{QPointF(5, 3.8)});

        r = bed.save(QStringLiteral("a"), QStringLiteral("a.PDF"), QStringLiteral("pdf"));
        // An extension already there is kept as typed, capitals included, and no second one is
        // added.
        QCOMPARE(r.value("path").toString(), bed.target(QStringLiteral("a.PDF")));
        // Needs the pdfinfo and pdftotext tools on the machine that runs the tests; without them
        // the output is empty and the check fails.
        QVERIFY(runTool(QStringLiteral("pdfinfo"), {bed.target(QStringLiteral("a.PDF"))}).contains(QRegularExpression("Pages:\\s+1\\n")));
        // The text is simplified first, because the extraction may put line breaks or several
        // spaces between the words of the notice.
        QVERIFY(runTool(QStringLiteral("pdftotext"), {bed.target(QStringLiteral("a.PDF")), QStringLiteral("-")})
                    .simplified()
                    .contains(ainotice::text()));

        // An as-built drawing can be saved as PDF alone; asking for a detail file is refused with
        // a message of its own.
        QCOMPARE(bed.save(QStringLiteral("ekz"), QStringLiteral("e"), QStringLiteral("detail")).value("error").toString(),
                 QStringLiteral("Екзекутивът е PDF — Zamrik няма файл за екзекутив."));
        r = bed.save(QStringLiteral("ekz"), QStringLiteral("e"), QStringLiteral("pdf"));
        QCOMPARE(r.value("note").toString(), QStringLiteral("екзекутив"));
        QVERIFY(QFileInfo(bed.target(QStringLiteral("e.pdf"))).size() > 0);
        QCOMPARE(bed.save(QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("pdf")).value("error").toString(),
                 QStringLiteral("Няма такъв чертеж."));
        // Takes p.pdf away by reusing its key, as in the entries test. The save must then be
        // refused with the error of the drawing.
        QVERIFY(bed.attach(QStringLiteral("other.pdf"), pdffix::sample(QStringLiteral("text")), QStringLiteral("proba")));
        QVERIFY(bed.save(QStringLiteral("ekz"), QStringLiteral("e2"), QStringLiteral("pdf"))
                    .value("error")
                    .toString()
                    .startsWith(QStringLiteral("Чертежът е с грешки: Няма прикачен PDF „p.pdf“")));
        // With an unknown order the message is about the order, although the drawing cannot be
        // found either.
        QCOMPARE(bed.f.model->saveDrawing(QStringLiteral("o-няма"), QUrl::fromLocalFile(bed.target("z")), "a", "pdf")
                     .value("error")
                     .toString(),
                 QStringLiteral("Няма такава поръчка."));

        // The agent's save_file takes the same road.
        const ToolResult t = bed.f.saveFile(bed.order, QStringLiteral("chertezh/a"), QStringLiteral("pdf"), QStringLiteral("c"));
        QVERIFY2(!t.isError, qPrintable(t.text));
        // The given name is "c"; here too the extension comes from the format.
        QVERIFY(QFileInfo::exists(bed.f.outDir() + QStringLiteral("/c.pdf")));
    }

    void suggestedNames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        // The colon and the slash give way to spaces, and runs of spaces shrink to one: "5:
        // покрив" becomes "5 покрив", with no double space.
        QTest::newRow("unsafe characters") << QStringLiteral("Детайл 5: покрив/стреха") << QStringLiteral("pdf")
                                           << QStringLiteral("Детайл 5 покрив стреха.pdf");
        QTest::newRow("detail") << QStringLiteral("Детайл 3: стена/под") << QStringLiteral("detail")
                                << QStringLiteral("Детайл 3 стена под.detail");
        // The title is cut to 80 characters before the extension is added, so the whole name has
        // 84.
        QTest::newRow("100 characters") << QString(100, u'ж') << QStringLiteral("pdf")
                                        << QString(80, u'ж') + QStringLiteral(".pdf");
    }
    void suggestedNames()
    {
        QFETCH(QString, title);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        DrawingBed bed;
        // The title reaches the model through the heading of the drawing's text, since the
        // suggested name is taken from the stored document.
        QVERIFY(bed.put(QStringLiteral("a"), drawingText(title, viewText(QStringLiteral("r"), 10, 40))));
        QCOMPARE(bed.f.model->suggestedDrawingName(bed.order, QStringLiteral("a"), format), expected);
        // A drawing that does not exist has no title, so its own name is used. The extension is
        // cut out of the expected name, from the last dot on, to serve both formats.
        QCOMPARE(bed.f.model->suggestedDrawingName(bed.order, QStringLiteral("zz"), format),
                 QStringLiteral("zz") + expected.mid(expected.lastIndexOf(u'.')));
    }
};

ZMO_TEST(TestDrawingsView)
#include "tst_drawings.moc"
