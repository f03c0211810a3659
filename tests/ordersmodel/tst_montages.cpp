// The montages in the orders model: their list with the check's notes, the
// cached pictures of their sheets, the save and the name offered.
#include "domains/sgl/model.h"
#include "domains/sgl/textform.h"
#include "fixture.h"
#include "pdf/pdffixtures.h"
#include "support/testmain.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

namespace {

// Gives each clip the same title, so two clips differ by file and region alone. The region is x,
// y, width and height: QRectF(40, 40, 300, 200) spans x from 40 to 340 and y from 40 to 240.
sgl::Clip clipOf(const QString &file, const QRectF &region)
{
    sgl::Clip c;
    c.title = QStringLiteral("Изрезка");
    c.file = file;
    c.region = region;
    return c;
}

// One sheet per list of clips, the sheets titled "Лист 1", "Лист 2" …
sgl::Montage montageOf(const QString &title, const QString &format, bool landscape,
                       const QList<QList<sgl::Clip>> &sheets)
{
    sgl::Montage m;
    m.title = title;
    // montageList compares the question and the answer word for word, so a change to either text
    // here has to be made there too.
    m.question = QStringLiteral("Къде е шахтата?");
    m.answer = QStringLiteral("При оста А.");
    m.format = format;
    m.landscape = landscape;
    for (const QList<sgl::Clip> &clips : sheets) {
        sgl::Sheet s;
        // The sheet is not in the list yet, so its number is the present size plus one: 0 + 1
        // gives "Лист 1" for the first.
        s.title = QStringLiteral("Лист %1").arg(m.sheets.size() + 1);
        s.clips = clips;
        m.sheets << s;
    }
    return m;
}

// An order with two PDF drawings: "план.pdf" (A4 with a few lines) and
// "голям.pdf" (one page of 5000 × 5000 pt, which a sheet shows shrunk).
struct MontageBed
{
    // Has to stay above `order`: members are initialised in the order of their declaration, and
    // the initialiser of `order` already calls the fixture.
    ModelFixture f;
    QString order = f.newOrder(QStringLiteral("Склад"));

    // Runs once the order exists. A drawing that cannot be attached ends the whole test program,
    // since every later expectation about clips would then fail for an unrelated reason.
    MontageBed()
    {
        if (!attach(QStringLiteral("план.pdf"), pdffix::onePage("2 w 50 50 m 500 700 l S 50 700 m 500 50 l S"))
            || !attach(QStringLiteral("голям.pdf"),
                       pdffix::onePage("5 w 10 10 m 4990 4990 l S", {}, {}, "[0 0 5000 5000]")))
            qFatal("no drawings");
    }
    bool attach(const QString &name, const QByteArray &bytes)
    {
        QString error;
        // Success is read from the returned string, where empty means the store took nothing. The
        // wait that follows runs on either outcome, before the result is reported.
        const bool ok = !f.store().putGeneratedInput(order, name, bytes, name, &error).isEmpty();
        f.store().waitForExtractions();
        if (!ok)
            qWarning("%s", qPrintable(error));
        return ok;
    }
    bool put(const QString &name, const sgl::Montage &m)
    {
        return f.write(order, QStringLiteral("sglobka/") + name, sgl::render(m));
    }
    // A text with errors laid over a sound version, as a hand edit leaves it.
    bool putBroken(const QString &name)
    {
        // Nothing but the unknown format is set, so the title, the question, the answer and the
        // sheets are empty as well. The tests count on at least two errors coming from this text.
        sgl::Montage broken;
        broken.format = QStringLiteral("A5");
        return f.lay(order, QStringLiteral("sglobka/") + name, sgl::render(plain(QStringLiteral("Стара"))),
                     sgl::render(broken));
    }
    static sgl::Montage plain(const QString &title, int sheets = 1)
    {
        // All sheets get the same clip of "план.pdf" and differ only in their titles. sheetCache
        // leans on this: two sheets of equal content must still come out as two files.
        QList<QList<sgl::Clip>> list;
        for (int i = 0; i < sheets; ++i)
            list << QList<sgl::Clip>{clipOf(QStringLiteral("план.pdf"), QRectF(40, 40, 300, 200))};
        return montageOf(title, QStringLiteral("A4"), true, list);
    }
    // Takes the name on disk from the input's record rather than from the name shown to the user,
    // and joins it to the order's folder. sheetCache uses the path to overwrite a drawing without
    // going through the store.
    QString drawingPath(const QString &name)
    {
        return f.store().orderDir(order) + QLatin1Char('/')
               + f.store().findInput(order, name).value(QLatin1String("file")).toString();
    }
    OrdersModel &model() { return *f.model; }
    QUrl target(const QString &file) const { return QUrl::fromLocalFile(f.root.path() + QLatin1Char('/') + file); }
    // The cache location belongs to the application and not to one bed, so it may hold pictures of
    // other tests. Tests therefore take a listing first and judge only what changed against it.
    static QString cacheRoot() { return QStandardPaths::writableLocation(QStandardPaths::CacheLocation); }
};

// Walks all subfolders and counts hidden files too, so a temporary file left behind shows up as
// well. A cache folder that does not exist yet gives an empty list.
QStringList cacheFiles()
{
    QStringList out;
    QDirIterator it(MontageBed::cacheRoot(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    return out;
}

// The view hands pictures over as URLs. Anything that is not a file URL turns into an empty path
// here, which then fails the caller's check of the folder.
QString localFile(const QVariant &url)
{
    return QUrl(url.toString()).toLocalFile();
}

} // namespace

// Each test builds its own MontageBed, writes montages into its order as text and asks the model
// about them by order and name, so no order passes from one test to the next; only the picture
// cache may be shared. A slot ending in "_data" supplies the rows for the slot of the same name,
// which runs once per row with a new bed.
class TestMontagesModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void montageList()
    {
        MontageBed bed;
        // An unknown order answers with an empty map, while a known order without montages answers
        // with "exists" false and an empty list. The two must stay distinguishable.
        QCOMPARE(bed.model().montages(QStringLiteral("нищо")), QVariantMap());
        QCOMPARE(bed.model().montages(bed.order),
                 (QVariantMap{{"exists", false}, {"list", QVariantList()}}));

        sgl::Montage a4 = MontageBed::plain(QStringLiteral("Шахта"), 2);
        sgl::Mark arrow;
        arrow.kind = QStringLiteral("arrow");
        arrow.points = {{60, 60}, {200, 150}};
        // The mark goes on the first sheet and the extra clip on the second, so the totals checked
        // below are right only when summed over both sheets: 1 + 2 = 3 clips and 1 + 0 = 1 mark.
        a4.sheets[0].clips[0].marks << arrow;
        a4.sheets[1].clips << clipOf(QStringLiteral("план.pdf"), QRectF(300, 400, 200, 200));
        QVERIFY(bed.put(QStringLiteral("a4"), a4));
        QVERIFY(bed.put(QStringLiteral("a3"),
                        montageOf(QStringLiteral("Изправен"), QStringLiteral("A3"), false,
                                  {{clipOf(QStringLiteral("план.pdf"), QRectF(40, 40, 300, 300))}})));
        QVERIFY(bed.putBroken(QStringLiteral("bad")));
        QVERIFY(bed.put(QStringLiteral("missing"),
                        montageOf(QStringLiteral("Без чертеж"), QStringLiteral("A4"), true,
                                  {{clipOf(QStringLiteral("няма.pdf"), QRectF(0, 0, 100, 100))}})));
        // An A4 sheet lying down is 595.28 pt high, so a region 5000 pt high fits only at 595.28 /
        // 5000, about 0.12 of its size or less. That must give a warning and not an error.
        QVERIFY(bed.put(QStringLiteral("small"),
                        montageOf(QStringLiteral("Смалена"), QStringLiteral("A4"), true,
                                  {{clipOf(QStringLiteral("голям.pdf"), QRectF(0, 0, 5000, 5000))}})));

        const QVariantMap view = bed.model().montages(bed.order, 4);
        QCOMPARE(view.value("exists"), QVariant(true));
        const QVariantList list = view.value("list").toList();
        QCOMPARE(list.size(), 5);
        QStringList names;
        for (const QVariant &v : list)
            names << v.toMap().value("name").toString();
        // The list is sorted by name and not by time of writing: "a4" was written first and comes
        // second. The indexes used below rest on this order, so a new montage in this test shifts
        // them.
        QCOMPARE(names, (QStringList{"a3", "a4", "bad", "missing", "small"}));

        const QVariantMap lying = list.at(1).toMap();
        // The exact number of keys is checked, so a key added to the view has to be added to this
        // test too. The entry with errors must have the same 15.
        QCOMPARE(lying.size(), 15);
        QCOMPARE(lying.value("id").toString(), QStringLiteral("sglobka/a4"));
        QCOMPARE(lying.value("title").toString(), QStringLiteral("Шахта"));
        QCOMPARE(lying.value("question").toString(), QStringLiteral("Къде е шахтата?"));
        QCOMPARE(lying.value("answer").toString(), QStringLiteral("При оста А."));
        QCOMPARE(lying.value("format").toString(), QStringLiteral("A4 легнал"));
        // The ratio is width over height in points: 841.89 / 595.28 is about 1.414 for a lying A4.
        // The upright A3 below gives 841.89 / 1190.55, about 0.707.
        QVERIFY(qAbs(lying.value("ratio").toDouble() - 841.89 / 595.28) < 1e-3);
        QCOMPARE(lying.value("sheets").toList(),
                 (QVariantList{QVariantMap{{"title", "Лист 1"}, {"clips", 1}},
                               QVariantMap{{"title", "Лист 2"}, {"clips", 2}}}));
        QCOMPARE(lying.value("clips").toInt(), 3);
        QCOMPARE(lying.value("marks").toInt(), 1);
        QCOMPARE(lying.value("version").toInt(), 1);
        QCOMPARE(lying.value("st").toString(), QStringLiteral("ok"));
        QCOMPARE(lying.value("issues").toList(), QVariantList());

        const QVariantMap upright = list.at(0).toMap();
        QCOMPARE(upright.value("format").toString(), QStringLiteral("A3 изправен"));
        QVERIFY(qAbs(upright.value("ratio").toDouble() - 841.89 / 1190.55) < 1e-3);

        // A text with errors: listed with them, the drawings not looked at.
        const QVariantMap bad = list.at(2).toMap();
        QCOMPARE(bad.size(), 15);
        QCOMPARE(bad.value("st").toString(), QStringLiteral("error"));
        QCOMPARE(bad.value("warnings").toStringList(), QStringList());
        const QStringList errors = bad.value("errors").toStringList();
        // Only a lower bound, so the check of the text may gain further errors. When it fails, the
        // errors found are printed, joined by bars.
        QVERIFY2(errors.size() >= 2, qPrintable(errors.join(u'|')));
        // "issues" repeats the errors and warnings in one list with their severity. With no
        // warnings here its length equals the number of errors.
        QCOMPARE(bad.value("issues").toList().size(), errors.size());
        QCOMPARE(bad.value("issues").toList().first(), (QVariant(QVariantMap{{"sev", "error"}, {"text", errors.first()}})));

        const QVariantMap missing = list.at(3).toMap();
        QCOMPARE(missing.value("st").toString(), QStringLiteral("error"));
        // The text itself is sound, so the absent drawing is the single error, and its message
        // must name the file.
        QCOMPARE(missing.value("errors").toStringList().size(), 1);
        QVERIFY(missing.value("errors").toStringList().first().contains(QStringLiteral("няма прикачен файл „няма.pdf“")));

        const QVariantMap small = list.at(4).toMap();
        QCOMPARE(small.value("st").toString(), QStringLiteral("warn"));
        QCOMPARE(small.value("errors").toStringList(), QStringList());
        const QStringList warnings = small.value("warnings").toStringList();
        QCOMPARE(warnings.size(), 1);
        QCOMPARE(small.value("issues").toList(),
                 (QVariantList{QVariantMap{{"sev", "warn"}, {"text", warnings.first()}}}));
    }

    // Pictures are rendered once per version and state of the drawings; a
    // picture cut short is rendered again; nothing is written but whole
    // pictures in the folder "sglobka".
    void sheetCache()
    {
        MontageBed bed;
        // Remembered for the last loop of the test, which passes over pictures that were already
        // in the cache.
        const QStringList before = cacheFiles();
        QVERIFY(bed.put(QStringLiteral("dva"), MontageBed::plain(QStringLiteral("Два листа"), 2)));
        const QVariantList first = bed.model().montageSheets(bed.order, QStringLiteral("dva"));
        QCOMPARE(first.size(), 2);
        QCOMPARE(first.at(1).toMap().value("title").toString(), QStringLiteral("Лист 2"));
        const QString folder = MontageBed::cacheRoot() + QStringLiteral("/sglobka/");
        QStringList paths;
        for (const QVariant &v : first) {
            const QString path = localFile(v.toMap().value("image"));
            QVERIFY2(path.startsWith(folder), qPrintable(path));
            const QImage picture(path);
            // The longer side is 3000 pixels whatever the format. For a lying A4 that is the
            // width, and the height comes to about 3000 / 1.414 = 2121.
            QCOMPARE(qMax(picture.width(), picture.height()), 3000);
            QVERIFY(picture.width() > picture.height());
            paths << path;
        }
        QVERIFY(paths.at(0) != paths.at(1));

        // Second call: the files stay as they were.
        const QDateTime old = QDateTime::currentDateTime().addDays(-30);
        for (const QString &path : paths) {
            QFile cached(path);
            QVERIFY(cached.open(QIODevice::ReadWrite) && cached.setFileTime(old, QFileDevice::FileModificationTime));
        }
        // The different third argument must not change the answer: same titles, same picture URLs.
        QCOMPARE(bed.model().montageSheets(bed.order, QStringLiteral("dva"), 3), first);
        for (const QString &path : paths)
            QCOMPARE(QFileInfo(path).lastModified(), old);

        // A picture cut short: rendered again under its name.
        const qint64 whole = QFileInfo(paths.at(1)).size();
        {
            // Half the bytes leave the beginning of the PNG in place, so a look at the file's
            // existence or signature would not notice the cut. The time is set after the resize,
            // which would otherwise move it to now. The block closes the file before the model
            // reads it.
            QFile cached(paths.at(1));
            QVERIFY(cached.open(QIODevice::ReadWrite) && cached.resize(whole / 2)
                    && cached.setFileTime(old, QFileDevice::FileModificationTime));
        }
        QCOMPARE(bed.model().montageSheets(bed.order, QStringLiteral("dva")), first);
        QCOMPARE(QFileInfo(paths.at(1)).size(), whole);
        QVERIFY(QFileInfo(paths.at(1)).lastModified() > old);

        // A new version: new files, the old ones kept.
        sgl::Montage next = MontageBed::plain(QStringLiteral("Два листа, нов"), 2);
        QVERIFY(bed.put(QStringLiteral("dva"), next));
        const QVariantList second = bed.model().montageSheets(bed.order, QStringLiteral("dva"));
        QCOMPARE(second.size(), 2);
        // The file name carries the montage's name, its version and the sheet's number: here
        // "dva", version 2, sheet 1. A new version thus gets names of its own and leaves the
        // earlier pictures alone.
        QVERIFY(localFile(second.at(0).toMap().value("image")).contains(QStringLiteral("-dva-v2-1-")));
        QVERIFY(!paths.contains(localFile(second.at(0).toMap().value("image"))));
        QVERIFY(QFileInfo::exists(paths.at(0)));

        // The drawing replaced under the same version: shown new.
        {
            // Written straight to the disk, past the store, so the montage stays at version 2.
            // Only the state of the drawing can then tell the model that the cached picture is out
            // of date. The block ends before the next call so that the bytes are on the disk.
            QFile drawing(bed.drawingPath(QStringLiteral("план.pdf")));
            QVERIFY(drawing.open(QIODevice::WriteOnly | QIODevice::Truncate));
            drawing.write(pdffix::onePage("4 w 100 100 m 400 100 l S"));
        }
        const QVariantList third = bed.model().montageSheets(bed.order, QStringLiteral("dva"));
        QCOMPARE(third.size(), 2);
        QVERIFY(third.at(0) != second.at(0));

        // Looks at the whole cache, not just at the paths returned, so a leftover under another
        // ending or in another folder fails the test.
        for (const QString &path : cacheFiles()) {
            if (before.contains(path))
                continue;
            QVERIFY2(path.startsWith(folder) && path.endsWith(QLatin1String(".png")), qPrintable(path));
        }
    }

    void noSheets_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("name");
        // An empty order stands for the bed's own, whose id is not known until the test runs. The
        // last row asks for "ok", a name that exists in the bed's order, so the order alone is at
        // fault there.
        QTest::newRow("text with errors") << "" << "bad";
        QTest::newRow("drawing not attached") << "" << "missing";
        QTest::newRow("no such montage") << "" << "nyama";
        QTest::newRow("no such order") << "нищо" << "ok";
    }

    void noSheets()
    {
        QFETCH(QString, order);
        QFETCH(QString, name);
        MontageBed bed;
        QVERIFY(bed.putBroken(QStringLiteral("bad")));
        QVERIFY(bed.put(QStringLiteral("ok"), MontageBed::plain(QStringLiteral("Добра"))));
        QVERIFY(bed.put(QStringLiteral("missing"),
                        montageOf(QStringLiteral("Без чертеж"), QStringLiteral("A4"), true,
                                  {{clipOf(QStringLiteral("няма.pdf"), QRectF(0, 0, 100, 100))}})));
        // Taken after the montages are written, so a difference afterwards can only come from the
        // call for the sheets.
        const QStringList before = cacheFiles();
        QCOMPARE(bed.model().montageSheets(order.isEmpty() ? bed.order : order, name), QVariantList());
        QCOMPARE(cacheFiles(), before);
    }

    // Each row: the file chosen and the file written.
    void save_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("extension added") << "m" << "m.pdf";
        // The ending is compared without regard to case, so "m.PDF" does not become "m.PDF.pdf". A
        // foreign ending counts as part of the name and stays in front of the added one.
        QTest::newRow("capital extension kept") << "m.PDF" << "m.PDF";
        QTest::newRow("other extension") << "m.png" << "m.png.pdf";
    }

    void save()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        MontageBed bed;
        QVERIFY(bed.put(QStringLiteral("ok"), MontageBed::plain(QStringLiteral("Добра"), 2)));
        // Built from the name written and not from the one chosen: for "m" the answer must carry
        // ".../m.pdf", the file that really exists.
        const QString path = bed.f.root.path() + QLatin1Char('/') + written;
        QCOMPARE(bed.model().saveMontage(bed.order, bed.target(chosen), QStringLiteral("ok")),
                 (QVariantMap{{"ok", true}, {"path", path}}));
        QFile pdf(path);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QCOMPARE(pdf.read(5), QByteArray("%PDF-"));
    }

    void saveRefused()
    {
        MontageBed bed;
        QVERIFY(bed.putBroken(QStringLiteral("bad")));
        QVERIFY(bed.put(QStringLiteral("missing"),
                        montageOf(QStringLiteral("Без чертеж"), QStringLiteral("A4"), true,
                                  {{clipOf(QStringLiteral("няма.pdf"), QRectF(0, 0, 100, 100))}})));
        // "bad" sorts before "missing", hence index 0. The message expected from the save is built
        // from the list's first error, so its wording is not repeated here.
        const QStringList errors =
            bed.model().montages(bed.order).value("list").toList().at(0).toMap().value("errors").toStringList();
        QVERIFY(errors.size() >= 2);
        // The name has no ending, so the search for "ne*" at the end finds "ne" as well as
        // "ne.pdf" if a refused save had left either behind.
        const QUrl url = bed.target(QStringLiteral("ne"));
        QCOMPARE(bed.model().saveMontage(bed.order, url, QStringLiteral("bad")),
                 (QVariantMap{{"error", QStringLiteral("Сглобката е с грешки: ") + errors.first()}}));
        QCOMPARE(bed.model().saveMontage(bed.order, url, QStringLiteral("nyama")),
                 (QVariantMap{{"error", "Няма такава сглобка."}}));
        // With an unknown order the answer speaks of the order, not of the montage.
        QCOMPARE(bed.model().saveMontage(QStringLiteral("нищо"), url, QStringLiteral("bad")),
                 (QVariantMap{{"error", "Няма такава поръчка."}}));
        // The builder's own reason for a drawing it cannot find.
        const QVariantMap missing = bed.model().saveMontage(bed.order, url, QStringLiteral("missing"));
        // A refusal holds the error alone, without "ok" or a path.
        QCOMPARE(missing.size(), 1);
        QVERIFY(!missing.value("error").toString().isEmpty());
        QVERIFY(QDir(bed.f.root.path()).entryList({QStringLiteral("ne*")}, QDir::Files).isEmpty());
    }

    // Clips of a drawing too large for the size budget go in as pictures,
    // and the save says how many.
    void savePictures()
    {
        MontageBed bed;
        // One page of more than 24 MiB: its vector content is over the budget.
        QByteArray content("2 w 50 50 m 500 700 l S\n");
        // Spaces between operators mean nothing in a PDF content stream, so the padding adds 25
        // MiB and draws nothing. That is 26 214 400 bytes against the 25 165 824 of 24 MiB.
        content.append(QByteArray(25 * 1024 * 1024, ' '));
        QVERIFY(bed.attach(QStringLiteral("тежък.pdf"), pdffix::onePage(content)));
        const sgl::Clip heavy = clipOf(QStringLiteral("тежък.pdf"), QRectF(40, 40, 200, 200));
        // One drawing, two sheets, three clips: the 3 in the note can only be the count of clips.
        QVERIFY(bed.put(QStringLiteral("tezhka"), montageOf(QStringLiteral("Тежка"), QStringLiteral("A4"), true,
                                                            {{heavy, heavy}, {heavy}})));
        const QVariantMap saved = bed.model().saveMontage(bed.order, bed.target(QStringLiteral("t")),
                                                          QStringLiteral("tezhka"));
        QCOMPARE(saved.value("note").toString(),
                 QStringLiteral("3 от изрезките са като картина с 300 dpi, за да не стане файлът твърде голям"));
        QVERIFY(QFileInfo(saved.value("path").toString()).size() < 24 * 1024 * 1024);
    }

    // Each row: the montage's title (none: no montage), the name asked for
    // and the name offered.
    void suggestedName_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // 84 letters and one "x" make 85 characters. Keeping 80 drops the last four letters and
        // the "x", so a wrong cut shows in the name.
        const QString long85 = QString(84, QChar(0x448)) + QLatin1Char('x');
        QTest::newRow("title keeps 80") << long85 << "shahta" << "Сглобка – " + long85.left(80) + ".pdf";
        // The slash turns into a space, and the colon with the space after it leaves one space,
        // not two: "1/2: шахта" gives "1 2 шахта".
        QTest::newRow("title made safe") << "Оси 1/2: шахта" << "shahta" << "Сглобка – Оси 1 2 шахта.pdf";
        QTest::newRow("unknown name") << QString() << "drugo" << "Сглобка – drugo.pdf";
    }

    void suggestedName()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        MontageBed bed;
        // The null title of the last row writes no montage. The offer then falls back on the name
        // asked for instead of failing.
        if (!title.isEmpty())
            QVERIFY(bed.put(name, MontageBed::plain(title)));
        QCOMPARE(bed.model().suggestedMontageName(bed.order, name), expected);
    }

    // The agent's save_file reaches the same save.
    void saveFile()
    {
        MontageBed bed;
        QVERIFY(bed.put(QStringLiteral("ok"), MontageBed::plain(QStringLiteral("Добра"))));
        // The third argument is the format, left empty here. The name already ends in ".pdf", and
        // the file is expected under exactly that name in the fixture's output folder.
        const ToolResult answer = bed.f.saveFile(bed.order, QStringLiteral("sglobka/ok"), QString(),
                                                 QStringLiteral("sglobka.pdf"));
        QVERIFY2(!answer.isError, qPrintable(answer.text));
        QFile written(bed.f.outDir() + QStringLiteral("/sglobka.pdf"));
        QVERIFY2(written.open(QIODevice::ReadOnly), qPrintable(answer.text));
        QCOMPARE(written.read(5), QByteArray("%PDF-"));
    }
};

ZMO_TEST(TestMontagesModel)

#include "tst_montages.moc"
