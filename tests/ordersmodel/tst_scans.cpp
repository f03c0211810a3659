// The inquiries and the scans documents in the orders model: their lists,
// the cached pictures of scanned pages, the saves and the names offered.
#include "domains/skan/document.h"
#include "domains/zap/inquiry.h"
#include "fixture.h"
#include "folders/files.h"
#include "formats/zipreader.h"
#include "support/testmain.h"

#include <QBuffer>
#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

namespace {

// An inquiry of one position and no figures.
QString inquiryText(const QString &subject)
{
    // The text goes through zap::render, so it has the form the renderer writes. Only the subject
    // varies: it is the title the list shows and the part of the suggested file name that
    // titledNames checks.
    zap::Zapitvane z;
    z.predmet = subject;
    z.obekt = QStringLiteral("Склад");
    z.pozicii = {{QStringLiteral("1"), QStringLiteral("Топлоизолация EPS 10 см"), QStringLiteral("м2"), 320,
                  QString()}};
    return zap::render(z);
}

// A JPEG of w × h; dpi 0 writes no resolution (a phone photo), a
// transformation is stored as the file's EXIF orientation.
QByteArray scanPhoto(int w, int h, int dpi = 300,
                 QImageIOHandler::Transformations stored = QImageIOHandler::TransformationNone)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(40, 120, 200));
    // Qt keeps resolution in dots per metre: 300 dpi is 300 / 0.0254 = 11811 after rounding. A dpi
    // of 0 is passed on as 0, and the resolution header is then cut out below.
    img.setDotsPerMeterX(dpi > 0 ? qRound(dpi / 0.0254) : 0);
    img.setDotsPerMeterY(dpi > 0 ? qRound(dpi / 0.0254) : 0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setTransformation(stored);
    // A plain helper cannot fail a test row, so a photo that could not be encoded ends the whole
    // run instead of letting the tests go on with empty bytes.
    if (!writer.write(img))
        qFatal("photo not written");
    // A JPEG opens with the two bytes FF D8; the first segment's marker follows at offsets 2 and
    // 3, FF E0 for JFIF. The casts matter: where char is signed, 0xFF would read as -1 and the
    // test would never match. Bytes with another first segment stay as they are.
    if (dpi == 0 && uchar(bytes.at(2)) == 0xFF && uchar(bytes.at(3)) == 0xE0) {
        // The segment length is big-endian and counts its own two bytes but not the two of the
        // marker, hence 2 + len below. A length of 16 takes out 18 bytes and leaves FF D8 followed
        // directly by the next segment.
        const int len = (uchar(bytes.at(4)) << 8) | uchar(bytes.at(5));
        bytes.remove(2, 2 + len); // no JFIF segment: no resolution at all
    }
    return bytes;
}

// Truncate lets the same call replace a photo, as scanPageCache does. A short write counts as
// failure, and the file is closed on return, so the model reads complete bytes afterwards.
bool putFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The pages keep the order given here, and scanPdfPage counts its index from 0 along that order.
// Each page is a path and a turn in degrees.
QString scanText(const QString &title, const QString &format, const QList<skan::Page> &pages)
{
    skan::Doc doc;
    doc.title = title;
    doc.format = format;
    doc.pages = pages;
    return skan::render(doc);
}

// An order with its photos in the attached folder "Снимки", two levels
// deep: "й.jpg" (64 × 48 at 300 dpi, its name composed on disk), "exif6.jpg"
// (64 × 48 stored, shown upright as 48 × 64) and "tel.jpg" (a phone photo).
// Scans documents: "a3" (its first page's name written decomposed), "a5"
// (a sheet format the text form does not know, laid over a sound version)
// and "telefon" (automatic sheets, so the phone photo warns).
struct ScanBed
{
    // Must stay the first member: order and dir below are initialised from it, and members are
    // initialised in the order of their declaration.
    ModelFixture f;
    QString order = f.newOrder(QStringLiteral("Склад"));
    QString dir = f.root.path() + QStringLiteral("/Снимки/обект/етап");
    // One code point, U+0439. The constructor also spells the same letter as two, U+0438 and
    // U+0306, which looks alike but is a different QString.
    QString composed = QStringLiteral("\u0439.jpg");

    ScanBed()
    {
        // The folders come first because opening a file for writing does not create its directory.
        // Only the top folder is attached; the photos lie two levels below it, so finding them
        // takes more than a look at the folder's own entries.
        if (!QDir().mkpath(dir) || f.registry.add(f.root.path() + QStringLiteral("/Снимки"), order).isEmpty())
            qFatal("no attached folder");
        if (!putFile(dir + QLatin1Char('/') + composed, scanPhoto(64, 48))
            || !putFile(dir + QStringLiteral("/exif6.jpg"), scanPhoto(64, 48, 300, QImageIOHandler::TransformationRotate90))
            || !putFile(dir + QStringLiteral("/tel.jpg"), scanPhoto(64, 48, 0)))
            qFatal("no photos");
        // Documents name a page from the attached folder's name down, while dir is the absolute
        // path on disk. The two must describe the same place, or no page would find its photo.
        const QString at = QStringLiteral("Снимки/обект/етап/");
        const QString decomposed = QStringLiteral("\u0438\u0306.jpg");
        // The same photo stands twice in "a3" with different turns, so size, page list and
        // pictures have to be worked out per page, not per file. "a5" goes in through lay with two
        // texts, the sound one and the one that replaces it; the other two documents go through
        // write.
        if (!f.write(order, QStringLiteral("skanpdf/a3"),
                     scanText(QStringLiteral("Протоколи"), QStringLiteral("A3"),
                              {{at + decomposed, 0}, {at + QStringLiteral("exif6.jpg"), 0},
                               {at + QStringLiteral("exif6.jpg"), 90}}))
            || !f.lay(order, QStringLiteral("skanpdf/a5"),
                      scanText(QStringLiteral("Стар"), QStringLiteral("A4"), {{at + composed, 0}}),
                      QStringLiteral("# Сканове в PDF: Стар\nЛист: A5\n\n| № | Файл | Завъртане |\n|---|---|---|\n"
                                     "| 1 | %1 | 0 |\n")
                          .arg(at + composed))
            || !f.write(order, QStringLiteral("skanpdf/telefon"),
                        scanText(QStringLiteral("Снимки от обекта"), QStringLiteral("auto"),
                                 {{at + QStringLiteral("tel.jpg"), 0}, {at + composed, 180}})))
            qFatal("no scans documents");
    }
    OrdersModel &model() { return *f.model; }
    static QString cacheFolder()
    {
        // This path has to agree with the one the model writes its pictures to, since scanPage
        // checks the prefix and scanPageCache walks the folder. It is built from the application's
        // cache location and not from the fixture's root.
        return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/skanpdf");
    }
};

// Exporters whose inquiry writers fail without saying why.
class SilentInquiryWriters : public ResultExporters
{
public:
    using ResultExporters::ResultExporters;

protected:
    // The error pointer is left untouched, so saveInquiry gets a bare false and has to word the
    // refusal itself.
    bool writeInquiryXlsx(const QString &, const QString &, const QString &, QString *) override { return false; }
    // An empty array is this writer's sign of failure. Neither the error nor the count behind the
    // last pointer is set.
    QByteArray inquiryDocx(const QString &, const QString &, QString *, int *) override { return {}; }
};

} // namespace

// Every test function builds its own ModelFixture or ScanBed on the stack, again for each data
// row, so documents written for one row are not there in the next. Qt Test pairs a function with
// the table of the same name ending in _data.
class TestScansModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void inquiryList()
    {
        ModelFixture f;
        const QString id = f.newOrder();
        // An order without inquiries gives an empty list, and so does an unknown order at the end
        // of this test: the two cases look the same to the caller.
        QCOMPARE(f.model->inquiries(id), QVariantList());
        QVERIFY(f.write(id, QStringLiteral("zapitvane/pokriv"), inquiryText(QStringLiteral("Покрив"))));
        QVERIFY(f.write(id, QStringLiteral("zapitvane/fasada"), inquiryText(QStringLiteral("Фасада: EPS"))));
        // The expected order is neither that of writing ("pokriv" went in first) nor that of the
        // Cyrillic titles, where П comes before Ф. It agrees with the document names, "fasada"
        // before "pokriv".
        QCOMPARE(f.model->inquiries(id, 3),
                 (QVariantList{QVariantMap{{"name", "fasada"}, {"title", "Фасада: EPS"}},
                               QVariantMap{{"name", "pokriv"}, {"title", "Покрив"}}}));
        QCOMPARE(f.model->inquiries(QStringLiteral("нищо")), QVariantList());
    }

    // Each row: the format, the file chosen, the file written, whether it is
    // a Word file (else the offer workbook) and the note ("-": none).
    void inquirySave_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("word");
        QTest::addColumn<QString>("note");
        // The chosen name has no extension here, so the one belonging to the writer is appended:
        // "b" becomes "b.xlsx". The workbook answers without a note.
        QTest::newRow("offer form") << "xlsx" << "b" << "b.xlsx" << false << "-";
        QTest::newRow("letter") << "docx" << "z" << "z.docx" << true << "0 фигури";
        // The format is matched exactly, and whatever is not "xlsx" in small letters ends up as
        // the letter. The note counts figures, and inquiryText gives the inquiry none.
        QTest::newRow("capitals are no workbook") << "XLSX" << "z" << "z.docx" << true << "0 фигури";
        // An extension that already fits is recognised whatever its case and left as typed, so the
        // result is not "z.DOCX.docx".
        QTest::newRow("letter's extension kept") << "docx" << "z.DOCX" << "z.DOCX" << true << "0 фигури";
        // Another format's extension is treated as part of the name and never replaced: "z.docx"
        // saved as a workbook becomes "z.docx.xlsx".
        QTest::newRow("form after a letter's name") << "xlsx" << "z.docx" << "z.docx.xlsx" << false << "-";
    }

    void inquirySave()
    {
        QFETCH(QString, format);
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QFETCH(bool, word);
        QFETCH(QString, note);
        ModelFixture f;
        const QString id = f.newOrder();
        QVERIFY(f.write(id, QStringLiteral("zapitvane/fasada"), inquiryText(QStringLiteral("Фасада"))));
        const QString path = f.root.path() + QLatin1Char('/') + written;
        // The whole map is compared, so for the workbook the note key has to be missing, not
        // merely empty. That is why it is inserted only for rows that expect one.
        QVariantMap expected{{"ok", true}, {"path", path}};
        if (note != u"-")
            expected.insert(QStringLiteral("note"), note);
        QCOMPARE(f.model->saveInquiry(id, QUrl::fromLocalFile(f.root.path() + QLatin1Char('/') + chosen),
                                      QStringLiteral("fasada"), format),
                 expected);
        // Both formats are zip packages, so the part inside tells which writer ran, independently
        // of the extension. Opening the expected path also proves that the file landed there.
        const ZipReader zip(path);
        QVERIFY(zip.contains(word ? QStringLiteral("word/document.xml") : QStringLiteral("xl/workbook.xml")));
    }

    // The writers' own reasons are passed on; when they give none, the
    // export says which file it could not make.
    void inquiryFailures()
    {
        ModelFixture f;
        const QString id = f.newOrder();
        QVERIFY(f.write(id, QStringLiteral("zapitvane/fasada"), inquiryText(QStringLiteral("Фасада"))));
        const QUrl url = QUrl::fromLocalFile(f.root.path() + QStringLiteral("/z"));
        // A missing inquiry gives the same refusal for both formats, so the answer does not depend
        // on which writer would have run.
        for (const char *format : {"docx", "xlsx"})
            QCOMPARE(f.model->saveInquiry(id, url, QStringLiteral("nyama"), QString::fromLatin1(format)),
                     (QVariantMap{{"error", "Няма такова запитване."}}));
        QCOMPARE(f.model->saveInquiry(QStringLiteral("нищо"), url, QStringLiteral("fasada"), QStringLiteral("docx")),
                 (QVariantMap{{"error", "Няма такава поръчка."}}));
        // Built over the same store and registry as the model, so the order and the inquiry are
        // found as before and only the writing step fails.
        SilentInquiryWriters silent(&f.store(), &f.registry);
        // Each format has its own fallback text: the workbook was not written, the letter could
        // not be put together.
        QCOMPARE(silent.saveInquiry(id, url, QStringLiteral("fasada"), QStringLiteral("xlsx")),
                 (QVariantMap{{"error", "Бланката не е записана."}}));
        QCOMPARE(silent.saveInquiry(id, url, QStringLiteral("fasada"), QStringLiteral("docx")),
                 (QVariantMap{{"error", "Запитването не може да се сглоби."}}));
        // The pattern covers "z" with or without an extension, so no refusal above may leave even
        // a partial file behind.
        QVERIFY(QDir(f.root.path()).entryList({QStringLiteral("z*")}, QDir::Files).isEmpty());
    }

    // Each row: the call ("Inquiry" or "ScanPdf"), the document's title
    // (none: no document), the name asked for, the format and the name.
    void titledNames_data()
    {
        QTest::addColumn<QByteArray>("call");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        // 99 letters and a closing "x", 100 characters in all. A cut at 70 keeps only the repeated
        // letter.
        const QString long100 = QString(99, QChar(0x444)) + QLatin1Char('x');
        // The colon cannot stay in a file name. It goes without leaving a double space: "Фасада:
        // топлоизолация" becomes "Фасада топлоизолация".
        QTest::newRow("offer form of a subject") << QByteArray("Inquiry") << "Фасада: топлоизолация" << "fasada"
                                                 << "xlsx" << "Бланка за оферта – Фасада топлоизолация.xlsx";
        QTest::newRow("letter keeps 70") << QByteArray("Inquiry") << long100 << "fasada" << "docx"
                                         << "Запитване – " + long100.left(70) + ".docx";
        // Without a document there is no title to use, so the name asked for takes its place
        // behind the same prefix.
        QTest::newRow("inquiry unknown") << QByteArray("Inquiry") << QString() << "drugo" << "xlsx"
                                         << "Бланка за оферта – drugo.xlsx";
        // The title has 120 characters, 119 letters and a star. The name for scans is cut at 90,
        // against 70 for an inquiry, and the limit does not count the extension.
        QTest::newRow("scans keep 90") << QByteArray("ScanPdf") << QString(119, QChar(0x441)) + QLatin1Char('*')
                                       << "opis" << "" << QString(90, QChar(0x441)) + ".pdf";
        // The slash turns into a space, so "1/2" becomes "1 2" and the digits do not run together;
        // the colon and the space after it leave a single space.
        QTest::newRow("scans title made safe") << QByteArray("ScanPdf") << "Актове 1/2: сканове" << "opis" << ""
                                               << "Актове 1 2 сканове.pdf";
        QTest::newRow("scans unknown") << QByteArray("ScanPdf") << QString() << "drugo" << "" << "drugo.pdf";
    }

    void titledNames()
    {
        QFETCH(QByteArray, call);
        QFETCH(QString, title);
        QFETCH(QString, name);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        ModelFixture f;
        const QString id = f.newOrder();
        const bool inquiry = call == "Inquiry";
        // An empty title stands for "no such document": nothing is written and the suggestion has
        // to fall back on the name.
        if (!title.isEmpty()) {
            const QString docId = (inquiry ? QStringLiteral("zapitvane/") : QStringLiteral("skanpdf/")) + name;
            // This test lays no photo for the page it names. The document must still be accepted,
            // and the suggested name needs only its title.
            QVERIFY(f.write(id, docId,
                            inquiry ? inquiryText(title)
                                    : scanText(title, QStringLiteral("A4"), {{QStringLiteral("Снимки/1.jpg"), 0}})));
        }
        QCOMPARE(inquiry ? f.model->suggestedInquiryName(id, name, format) : f.model->suggestedScanPdfName(id, name),
                 expected);
    }

    void scanList()
    {
        ScanBed bed;
        // An unknown order answers with an empty map that lacks even the "exists" key, which the
        // known order below has.
        QCOMPARE(bed.model().scanPdfs(QStringLiteral("нищо")), QVariantMap());
        const QVariantMap view = bed.model().scanPdfs(bed.order, 2);
        QCOMPARE(view.value("exists"), QVariant(true));
        const QVariantList list = view.value("list").toList();
        QCOMPARE(list.size(), 3);

        // The size is a sum over pages, not over distinct files: "exif6.jpg" stands on two pages
        // of "a3" and counts twice.
        const qint64 bytes = QFileInfo(bed.dir + QLatin1Char('/') + bed.composed).size()
                             + 2 * QFileInfo(bed.dir + QStringLiteral("/exif6.jpg")).size();
        const QVariantMap a3 = list.at(0).toMap();
        // The exact number of keys is part of the check, so a key added to the view or dropped
        // from it has to be matched here.
        QCOMPARE(a3.size(), 11);
        QCOMPARE(a3.value("id").toString(), QStringLiteral("skanpdf/a3"));
        QCOMPARE(a3.value("name").toString(), QStringLiteral("a3"));
        QCOMPARE(a3.value("title").toString(), QStringLiteral("Протоколи"));
        QCOMPARE(a3.value("format").toString(), QStringLiteral("A3"));
        QCOMPARE(a3.value("version").toInt(), 1);
        // File names come without their folders and as they are on disk. The document spells the
        // first one decomposed, and QString compares code units, so passing the document's
        // spelling through would fail. The turn is the document's own; the orientation stored in
        // the photo does not show in it.
        QCOMPARE(a3.value("pages").toList(),
                 (QVariantList{QVariantMap{{"file", bed.composed}, {"turn", 0}},
                               QVariantMap{{"file", "exif6.jpg"}, {"turn", 0}},
                               QVariantMap{{"file", "exif6.jpg"}, {"turn", 90}}}));
        QCOMPARE(a3.value("size").toString(), folders::sizeText(bytes));
        QCOMPARE(a3.value("st").toString(), QStringLiteral("ok"));
        QCOMPARE(a3.value("issues").toList(), QVariantList());

        // A text the kind would refuse: listed with its error, not inspected.
        const QVariantMap a5 = list.at(1).toMap();
        // The text says "A5", but the unknown format is shown with the same label as automatic
        // sheets.
        QCOMPARE(a5.value("format").toString(), QStringLiteral("по снимката"));
        QCOMPARE(a5.value("st").toString(), QStringLiteral("error"));
        QCOMPARE(a5.value("size").toString(), QStringLiteral("1 KB"));
        QCOMPARE(a5.value("warnings").toStringList(), QStringList());
        // The wording is taken from the view itself. What is checked is that there is exactly one
        // error and that "issues" repeats it with its severity.
        const QStringList errors = a5.value("errors").toStringList();
        QCOMPARE(errors.size(), 1);
        QCOMPARE(a5.value("issues").toList(),
                 (QVariantList{QVariantMap{{"sev", "error"}, {"text", errors.first()}}}));

        const QVariantMap phone = list.at(2).toMap();
        QCOMPARE(phone.value("format").toString(), QStringLiteral("по снимката"));
        QCOMPARE(phone.value("st").toString(), QStringLiteral("warn"));
        // Two pages but one warning: "tel.jpg" has no resolution to work a sheet size out of,
        // while the other page's photo carries 300 dpi.
        const QStringList warnings = phone.value("warnings").toStringList();
        QCOMPARE(warnings.size(), 1);
        QCOMPARE(phone.value("issues").toList(),
                 (QVariantList{QVariantMap{{"sev", "warn"}, {"text", warnings.first()}}}));
    }

    // Each row: the page asked for and the picture's ratio (0: no picture).
    void scanPage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("ratio");
        // The first operand is a double on purpose: 64 / 48 in integers would be 1, not 1.333.
        QTest::newRow("landscape") << "a3" << 0 << 64.0 / 48;
        // Stored as 64 × 48 but shown upright as 48 × 64, so the ratio is 0.75.
        QTest::newRow("stored orientation applied") << "a3" << 1 << 48.0 / 64;
        // The two rotations add up: the stored orientation gives 48 × 64, and the page's 90
        // degrees swap the sides back to 64 × 48.
        QTest::newRow("then the page's turn") << "a3" << 2 << 64.0 / 48;
        QTest::newRow("turned half round") << "telefon" << 1 << 64.0 / 48;
        // The error in the document's sheet format does not stop its pages from being shown,
        // although scanSave expects the same document to be refused as a PDF.
        QTest::newRow("document in error") << "a5" << 0 << 64.0 / 48;
        // "a3" has pages 0 to 2, so -1 and 3 are the nearest indexes outside it on either side.
        QTest::newRow("before the first") << "a3" << -1 << 0.0;
        QTest::newRow("after the last") << "a3" << 3 << 0.0;
        QTest::newRow("no such document") << "nyama" << 0 << 0.0;
    }

    void scanPage()
    {
        QFETCH(QString, name);
        QFETCH(int, index);
        QFETCH(double, ratio);
        ScanBed bed;
        const QVariantMap page = bed.model().scanPdfPage(bed.order, name, index);
        // An exact comparison is enough, as the table holds a literal 0.0. The early return keeps
        // the checks below from reading an image out of an empty map.
        if (ratio == 0) {
            QCOMPARE(page, QVariantMap());
            return;
        }
        QCOMPARE(page.size(), 3);
        QVERIFY(qAbs(page.value("ratio").toDouble() - ratio) < 1e-9);
        const QString path = QUrl(page.value("image").toString()).toLocalFile();
        // The slash is part of the prefix, so a sibling folder whose name merely begins the same
        // way does not pass.
        QVERIFY2(path.startsWith(ScanBed::cacheFolder() + QLatin1Char('/')), qPrintable(path));
        QImage picture(path);
        QVERIFY(!picture.isNull());
        // The ratio reported and the sides of the picture itself must both agree to 1e-9, so
        // rounding one side while scaling would show: 100 × 74 gives 1.351 where 64 × 48 gives
        // 1.333.
        QVERIFY(qAbs(double(picture.width()) / picture.height() - ratio) < 1e-9);
        // Asked after the picture was made: a picture already in the cache must not be handed out
        // for an order that does not exist.
        QCOMPARE(bed.model().scanPdfPage(QStringLiteral("нищо"), name, index), QVariantMap());
    }

    // A page is made once; later calls read its header only. A picture cut
    // short is made again, and a photo replaced under the same document
    // version gets a picture of its own.
    void scanPageCache()
    {
        ScanBed bed;
        const QVariantMap first = bed.model().scanPdfPage(bed.order, QStringLiteral("a3"), 0);
        QCOMPARE(first.value("file").toString(), bed.composed);
        const QString path = QUrl(first.value("image").toString()).toLocalFile();
        QFile cached(path);
        // Setting the file a month back makes a rewrite visible, since writing it again would
        // bring the time to the present. Two writes close together might otherwise carry times too
        // near to tell apart.
        const QDateTime old = QDateTime::currentDateTime().addDays(-30);
        QVERIFY(cached.open(QIODevice::ReadWrite) && cached.setFileTime(old, QFileDevice::FileModificationTime));
        cached.close();
        // The fourth argument differs from the first call, yet the answer is the same and the file
        // keeps its old time, so that number does not cause a new picture.
        QCOMPARE(bed.model().scanPdfPage(bed.order, QStringLiteral("a3"), 0, 7), first);
        QCOMPARE(QFileInfo(path).lastModified(), old);

        // The cut takes the last 16 bytes and leaves the header whole, so the image size can still
        // be read from it; the damage shows only at the end of the file. The time is set back
        // after resize, because resizing changes it.
        const qint64 whole = QFileInfo(path).size();
        QVERIFY(cached.open(QIODevice::ReadWrite) && cached.resize(whole - 16)
                && cached.setFileTime(old, QFileDevice::FileModificationTime));
        cached.close();
        // The new picture takes the old one's place: same address, same ratio and, below, the same
        // number of bytes, but a fresh time.
        QCOMPARE(bed.model().scanPdfPage(bed.order, QStringLiteral("a3"), 0), first);
        QCOMPARE(QFileInfo(path).size(), whole);
        QVERIFY(QFileInfo(path).lastModified() > old);

        // Only the photo changes, from 64 × 48 to 80 × 40, and the document is not written again.
        // The picture's address must change with it, and the ratio becomes 80 / 40 = 2.
        QVERIFY(putFile(bed.dir + QLatin1Char('/') + bed.composed, scanPhoto(80, 40)));
        const QVariantMap replaced = bed.model().scanPdfPage(bed.order, QStringLiteral("a3"), 0);
        QVERIFY(replaced.value("image") != first.value("image"));
        QCOMPARE(replaced.value("ratio").toDouble(), 2.0);

        // Nothing but whole pictures in the cache folder.
        QDirIterator it(ScanBed::cacheFolder(), QDir::Files | QDir::Hidden);
        // Hidden files are listed too, so a temporary file left over from making a picture would
        // be found here.
        while (it.hasNext())
            QVERIFY2(it.next().endsWith(QLatin1String(".jpg")), qPrintable(it.filePath()));
    }

    void scanSave()
    {
        ScanBed bed;
        const QString out = bed.f.root.path() + QStringLiteral("/izhod");
        // "telefon" carries a warning and is saved all the same; only errors refuse a save. The
        // path has no extension, so ".pdf" is added, and the note counts the two pages.
        const QVariantMap saved = bed.model().saveScanPdf(bed.order, QUrl::fromLocalFile(out), QStringLiteral("telefon"));
        QCOMPARE(saved.value("ok"), QVariant(true));
        QCOMPARE(saved.value("path").toString(), out + QStringLiteral(".pdf"));
        const QString note = saved.value("note").toString();
        QCOMPARE(note, QStringLiteral("2 стр."));
        QFile pdf(out + QStringLiteral(".pdf"));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");

        // The extension is recognised in capitals and kept, so the file is not named "A3.PDF.pdf".
        const QString kept = bed.f.root.path() + QStringLiteral("/A3.PDF");
        QCOMPARE(bed.model().saveScanPdf(bed.order, QUrl::fromLocalFile(kept), QStringLiteral("a3")).value("path"),
                 QVariant(kept));

        const QUrl refused = QUrl::fromLocalFile(bed.f.root.path() + QStringLiteral("/ne"));
        // The list comes in a fixed order, with "a5" second. Its first error is read from the
        // view, so the list and the refusal must give the same reason.
        const QString first = bed.model().scanPdfs(bed.order).value("list").toList().at(1).toMap().value("errors")
                                  .toStringList().first();
        QCOMPARE(bed.model().saveScanPdf(bed.order, refused, QStringLiteral("a5")),
                 (QVariantMap{{"error", QStringLiteral("Описът е с грешки: ") + first}}));
        QCOMPARE(bed.model().saveScanPdf(bed.order, refused, QStringLiteral("nyama")),
                 (QVariantMap{{"error", "Няма такъв опис на сканове."}}));
        QCOMPARE(bed.model().saveScanPdf(QStringLiteral("нищо"), refused, QStringLiteral("a3")),
                 (QVariantMap{{"error", "Няма такава поръчка."}}));
        // One target serves all three refusals and is looked for with the extension a successful
        // save would have added.
        QVERIFY(!QFile::exists(refused.toLocalFile() + QStringLiteral(".pdf")));
    }

    // The agent's save_file reaches the same saves, with the folders the
    // order sees.
    void saveFiles_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("file");
        QTest::newRow("letter") << "zapitvane/fasada" << "docx" << "zapitvane.docx";
        QTest::newRow("offer form") << "zapitvane/fasada" << "xlsx" << "oferta.xlsx";
        QTest::newRow("scans") << "skanpdf/telefon" << "" << "skanove.pdf";
    }

    void saveFiles()
    {
        QFETCH(QString, what);
        QFETCH(QString, format);
        QFETCH(QString, file);
        ScanBed bed;
        // ScanBed holds only scans, so the inquiry that two of the rows save is added here. The
        // scans row needs the bed's attached folder to reach its photos.
        QVERIFY(bed.f.write(bed.order, QStringLiteral("zapitvane/fasada"), inquiryText(QStringLiteral("Фасада"))));
        const ToolResult answer = bed.f.saveFile(bed.order, what, format, file);
        QVERIFY2(!answer.isError, qPrintable(answer.text));
        // The agent gives a bare file name, and the result is expected in the fixture's output
        // folder rather than at a path picked in a dialog.
        QFile written(bed.f.outDir() + QLatin1Char('/') + file);
        QVERIFY2(written.open(QIODevice::ReadOnly), qPrintable(answer.text));
        QVERIFY(written.size() > 100);
    }
};

ZMO_TEST(TestScansModel)

#include "tst_scans.moc"
