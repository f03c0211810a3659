// A montage against its order: the inspection of its clips, the montage PDF
// with its vector clips and pictures, and pictures of its sheets.
#include "domains/sgl/inspect.h"
#include "domains/sgl/layout.h"
#include "domains/sgl/montage.h"
#include "domains/sgl/check.h"
#include "formats/pdfdocument.h"
#include "orderfixture.h"
#include "support/testmain.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using orderfix::cut;
using orderfix::sheets;

// A montage as a row of a data table.
struct InspectCase
{
    sgl::Montage montage;
};
// Needed by addColumn() and QFETCH. It has to stand at global scope, after the complete type and
// before the first use.
Q_DECLARE_METATYPE(InspectCase)

namespace {

// The tail of the message about a drawing that is not attached, shared by inspection_data() and
// failures().
const QString kMissing = QStringLiteral(" (list_drawings показва чертежите; от закачена папка — attach_from_folder).");

// A clip on "голям.pdf" whose region is as wide as a lying A4 sheet's only
// cell divided by the scale, so that it lays out at that scale.
sgl::Clip shrunk(double scale)
{
    // Lays out a probe clip only to learn the cell's width, so the helper follows the layout if
    // its margins change. With a cell of 789.89 and a scale of 0.3 the region becomes about 2633
    // pt wide. Its height of 21 is just above the least allowed 20 and low enough for the width to
    // decide the scale.
    const QList<sgl::PlacedClip> one = sgl::layoutSheet(nullptr, sheets({{cut(QStringLiteral("голям.pdf"), {0, 0, 100, 21})}}), 0);
    return cut(QStringLiteral("голям.pdf"), QRectF(0, 0, one[0].cell.width() / scale, 21));
}

// Gives 0 for white and 255 for black. The position is rounded to a pixel and must lie inside the
// image; it can be a point on the sheet only when the image has one pixel per point.
double darkness(const QImage &image, const QPointF &at)
{
    return 255 - qGray(image.pixel(at.toPoint()));
}

} // namespace

// The tests share one order, m_order, with its attached drawings. A test that attaches a drawing
// of its own forgets it at the end, so that later tests find the order as it was.
class TestSglMontage : public QObject
{
    Q_OBJECT

    orderfix::Order m_order;

    // Returns the path for the command line tools, or an empty string if the file could not be
    // opened or written in full.
    QString save(const QByteArray &pdf, const QString &name)
    {
        // Static, so the folder is still there when a tool opens the file after this call. All
        // calls write into it, so a repeated name replaces the earlier file.
        static QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size())
            return {};
        return path;
    }

private slots:
    void inspection_data()
    {
        QTest::addColumn<InspectCase>("input");
        QTest::addColumn<QStringList>("errors");
        const QRectF r(10, 10, 100, 100);
        QTest::newRow("sound") << InspectCase{sheets({{cut(QStringLiteral("план.pdf"), r, 2)}})} << QStringList();
        // A drawing is found without its extension and in another letter case.
        QTest::newRow("name without extension, other case")
            << InspectCase{sheets({{cut(QStringLiteral("ПЛАН"), r)}})} << QStringList();
        QTest::newRow("not attached") << InspectCase{sheets({{cut(QStringLiteral("x.pdf"), r)}})}
                                      << QStringList{QStringLiteral("Лист 1, изрезка 1: няма прикачен файл „x.pdf“") + kMissing};
        // Each clip that names the missing file gets its own error, with its own sheet and clip
        // number; the sound clip between them adds none.
        QTest::newRow("two clips, one missing drawing")
            << InspectCase{sheets({{cut(QStringLiteral("x.pdf"), r)}, {cut(QStringLiteral("план.pdf"), r), cut(QStringLiteral("x.pdf"), r)}})}
            << QStringList{QStringLiteral("Лист 1, изрезка 1: няма прикачен файл „x.pdf“") + kMissing,
                           QStringLiteral("Лист 2, изрезка 2: няма прикачен файл „x.pdf“") + kMissing};
        // This file is attached but of the wrong type, which has its own message, not the one for
        // a missing file.
        QTest::newRow("workbook") << InspectCase{sheets({{cut(QStringLiteral("смета.xlsx"), r)}})}
                                  << QStringList{QStringLiteral("Лист 1, изрезка 1: „смета.xlsx“ не е PDF — сглобката е от PDF чертежи.")};
        // The region would leave the page by thousands of points, but with no such page there is
        // nothing to compare it with, so only the page count is reported.
        QTest::newRow("page 3 of 2, region not looked at")
            << InspectCase{sheets({{cut(QStringLiteral("план.pdf"), QRectF(0, 0, 9000, 9000), 3)}})}
            << QStringList{QStringLiteral("Лист 1, изрезка 1: „план.pdf“ има 2 страници.")};
        // The page is 612.34 × 500 pt. The region sticks out by 0.5 on the left and at the bottom
        // and ends exactly at the right edge, -0.5 + 612.84 = 612.34, which is tolerated.
        QTest::newRow("0.5 pt past the edge") << InspectCase{sheets({{cut(QStringLiteral("ръб.pdf"), QRectF(-0.5, 0, 612.84, 500.5))}})}
                                              << QStringList();
        // The right edge is 100 + 513.84 = 613.84, which is 1.5 beyond 612.34. The message rounds
        // both numbers to one decimal.
        QTest::newRow("1.5 pt past the right edge")
            << InspectCase{sheets({{cut(QStringLiteral("ръб.pdf"), QRectF(100, 20, 513.84, 50))}})}
            << QStringList{QStringLiteral("Лист 1, изрезка 1: участъкът (x 100…613,8, y 20…70) излиза от страницата "
                                          "(612,3 × 500 pt).")};
        // y grows downwards from the top of the page, so a negative y lies above it; the bottom is
        // -1.5 + 50 = 48.5.
        QTest::newRow("1.5 pt above the page")
            << InspectCase{sheets({{cut(QStringLiteral("ръб.pdf"), QRectF(0, -1.5, 100, 50))}})}
            << QStringList{QStringLiteral("Лист 1, изрезка 1: участъкът (x 0…100, y -1,5…48,5) излиза от страницата "
                                          "(612,3 × 500 pt).")};
        // The clip has two faults, no title and a drawing that is not attached. Only the findings
        // of check() may come back, so the files are not looked at until the text is in order.
        sgl::Montage textual = sheets({{cut(QStringLiteral("x.pdf"), r)}});
        textual.sheets[0].clips[0].title.clear();
        // The expected list comes from check() itself, so a reworded finding does not break this
        // row.
        QTest::newRow("text check first, no file looked at") << InspectCase{textual} << sgl::check(textual);
    }

    void inspection()
    {
        QFETCH(InspectCase, input);
        QFETCH(QStringList, errors);
        const sgl::Inspection found = sgl::inspect(&m_order.store, m_order.order, input.montage);
        QCOMPARE(found.errors, errors);
        // Holds for the rows with errors too: they must not bring warnings along.
        QCOMPARE(found.warnings, QStringList());
    }

    void brokenDrawingFailsEveryClipNamingIt()
    {
        // It starts like a PDF but has no objects, so the file is found and accepted by type and
        // fails only when it is opened.
        m_order.attach(QStringLiteral("счупен.pdf"), QByteArray("%PDF-1.4 nothing here"));
        const QRectF r(0, 0, 50, 50);
        const sgl::Inspection found = sgl::inspect(
            &m_order.store, m_order.order, sheets({{cut(QStringLiteral("счупен.pdf"), r), cut(QStringLiteral("счупен.pdf"), r)}}));
        QCOMPARE(found.errors.size(), 2);
        // Only the start is compared, as the rest of the message is the reader's own detail. The
        // second error is the one examined, to show that a repeated drawing is reported with the
        // right clip number.
        QVERIFY2(found.errors[1].startsWith(QStringLiteral("Лист 1, изрезка 2: „счупен.pdf“ не се отваря — PDF файлът не може да бъде прочетен")),
                 qPrintable(found.errors[1]));
        m_order.forget(QStringLiteral("счупен.pdf"));
    }

    // The inspection keeps what it read of a drawing between calls, by the
    // file's size and time: a drawing replaced in place is read anew.
    void replacedDrawingIsReadAgain()
    {
        // The first page is 600 × 600, so the region of 550 × 550 fits.
        m_order.attach(QStringLiteral("сменян.pdf"), pdffix::onePage("1 w 10 10 m 500 500 l S", {}, {}, "[0 0 600 600]"));
        const sgl::Montage montage = sheets({{cut(QStringLiteral("сменян.pdf"), QRectF(0, 0, 550, 550))}});
        QCOMPARE(sgl::inspect(&m_order.store, m_order.order, montage).errors, QStringList());
        // The same call again: an unchanged drawing must give the same answer when its earlier
        // reading is reused.
        QCOMPARE(sgl::inspect(&m_order.store, m_order.order, montage).errors, QStringList());
        // The store's record holds the file's path relative to the order's folder, which leads to
        // the stored copy and not to the attached source.
        const QJsonObject input = m_order.store.findInput(m_order.order, QStringLiteral("сменян.pdf"));
        QFile stored(m_order.store.orderDir(m_order.order) + QLatin1Char('/') + input.value(QLatin1String("file")).toString());
        // Overwrites the stored copy in place, without telling the store, so only the file itself
        // can reveal the change.
        QVERIFY(stored.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The new page is 300 × 300.5, too small for the region. An answer from the old reading
        // would have no errors.
        QVERIFY(stored.write(pdffix::onePage("1 w 10 10 m 200 200 l S", {}, {}, "[0 0 300 300.5]")) > 0);
        // Closing writes out the buffered bytes; without it inspect() could meet an incomplete
        // file.
        stored.close();
        const QStringList errors = sgl::inspect(&m_order.store, m_order.order, montage).errors;
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].contains(QStringLiteral("излиза от страницата (300 × 300,5 pt)")), qPrintable(errors[0]));
        m_order.forget(QStringLiteral("сменян.pdf"));
    }

    void shrinkWarnings()
    {
        // A scale of 0.3 is still accepted; the warning begins below it.
        const sgl::Montage at30 = sheets({{shrunk(0.3)}});
        QCOMPARE(sgl::inspect(&m_order.store, m_order.order, at30).warnings, QStringList());
        // The warning gives the inverse of the scale: 1 / 0.29 is about 3.45, printed as 3,4.
        const sgl::Montage at29 = sheets({{shrunk(0.29)}});
        QCOMPARE(sgl::inspect(&m_order.store, m_order.order, at29).warnings,
                 QStringList{QStringLiteral("Лист 1, изрезка 1 е смалена 3,4 пъти — дребните надписи няма да се четат. "
                                            "Вземи по-малък участък, по-малко изрезки на листа или лист A3.")});
        // Without a store only the text is checked.
        QCOMPARE(sgl::inspect(nullptr, m_order.order, at29).warnings, QStringList());
        // The warnings come once the errors are gone.
        const sgl::Montage both = sheets({{cut(QStringLiteral("x.pdf"), QRectF(0, 0, 50, 50))}, {shrunk(0.29)}});
        // The second sheet alone would give the shrink warning, as shown above, but the missing
        // drawing on the first holds it back.
        const sgl::Inspection found = sgl::inspect(&m_order.store, m_order.order, both);
        QCOMPARE(found.errors.size(), 1);
        QCOMPARE(found.warnings, QStringList());
    }

    // Each row gives the sizes of the clips' vector data, the budget, and which clips must become
    // pictures: true means that the clip did not fit.
    void budget_data()
    {
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::addColumn<qint64>("budget");
        QTest::addColumn<QList<bool>>("pictures");
        // The first 20,000,000 fit. The second would bring the sum to 40,000,000, over the budget,
        // and becomes a picture even though both come from one drawing.
        QTest::newRow("two pages of one 40 MB drawing")
            << QList<qint64>{20000000, 20000000} << sgl::kPdfBudget << QList<bool>{false, true};
        // 15,165,824 + 10,000,000 = 25,165,824, which is the budget itself, so reaching it is
        // allowed and only going past it is not.
        QTest::newRow("reaching the budget exactly")
            << QList<qint64>{15165824, 10000000} << sgl::kPdfBudget << QList<bool>{false, false};
        // The sizes are taken in ascending order: 1000 and 2000 fit, then 25,165,000 would make
        // 25,168,000 and is over, as is 30,000,000. The third size would have fitted alone, so
        // taking the clips in list order gives another result.
        QTest::newRow("smallest first") << QList<qint64>{30000000, 1000, 25165000, 2000} << sgl::kPdfBudget
                                        << QList<bool>{true, false, true, false};
        // 5 + 5 reaches 10 exactly. Among equal sizes the earlier clips stay vector and the last
        // becomes a picture.
        QTest::newRow("ties in their order") << QList<qint64>{5, 5, 5} << qint64(10) << QList<bool>{false, false, true};
        // Nothing fits, not even one byte. pdfFacts() and the turned picture test use this budget
        // to force pictures.
        QTest::newRow("budget 0") << QList<qint64>{1, 1} << qint64(0) << QList<bool>{true, true};
    }

    void budget()
    {
        QFETCH(QList<qint64>, sizes);
        QFETCH(qint64, budget);
        QFETCH(QList<bool>, pictures);
        QCOMPARE(sgl::picturesOverBudget(sizes, budget), pictures);
    }

    // Builds the same montage twice, once with vector clips and once with pictures, and reads both
    // files back with outside tools. The page count, page sizes, title and clip rectangles must
    // not depend on how the clips were stored.
    void pdfFacts()
    {
        // Without the tools there is nothing to read the file back with, so the test is skipped
        // and not failed.
        if (!orderfix::haveTools())
            QSKIP("pdfinfo, pdfimages and pdftotext are not installed");
        sgl::Clip first = cut(QStringLiteral("план.pdf"), QRectF(60, 90, 300, 80), 1);
        sgl::Mark frame;
        frame.kind = QStringLiteral("frame");
        frame.points = {{90, 100}, {200, 130}};
        frame.label = QStringLiteral("оси");
        frame.fill = true;
        first.marks << frame;
        // One clip on the first sheet and two on the second make three clips, the number that the
        // picture pass counts on.
        sgl::Montage m = sheets({{first}, {cut(QStringLiteral("план.pdf"), QRectF(60, 90, 300, 80), 2),
                                                   cut(QStringLiteral("ръб.pdf"), QRectF(0, 0, 300, 300))}});
        m.title = QStringLiteral("Сглобка T");
        for (const qint64 budget : {sgl::kPdfBudget, qint64(0)}) {
            QString why;
            QList<QList<QRectF>> rects;
            // -1 cannot be a real count, so a build that never sets it is caught in both passes.
            int pictures = -1;
            const QByteArray pdf = sgl::buildPdf(&m_order.store, m_order.order, m, QString(), &why, &rects, &pictures, budget);
            QVERIFY2(!pdf.isEmpty(), qPrintable(why));
            // The budget in the name keeps the two passes from overwriting each other's file.
            const QString path = save(pdf, QStringLiteral("m%1.pdf").arg(budget));
            // With a page range pdfinfo prints one numbered size line per page, which the pattern
            // below relies on. The last page, 9, is merely beyond the end of the file.
            const QString info = orderfix::runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                                               QStringLiteral("-l"), QStringLiteral("9"), path});
            QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Creator:\\s+ZM Office\\n"))), qPrintable(info));
            QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Сглобка T\\n"))), qPrintable(info));
            // qpdf is optional: without it only this part is left out and the other checks still
            // run.
            if (!QStandardPaths::findExecutable(QStringLiteral("qpdf")).isEmpty()) {
                QProcess qpdf;
                qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
                QVERIFY(qpdf.waitForFinished(60000));
                // With --check, qpdf exits with 0 only when it has neither errors nor warnings.
                QVERIFY2(qpdf.exitCode() == 0, qpdf.readAllStandardOutput().constData());
            }
            QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))), qPrintable(info));
            static const QRegularExpression size(QStringLiteral("Page\\s+\\d+ size:\\s+(\\S+) x (\\S+) pts"));
            int pages = 0;
            // Each match is one page, so the loop both checks the sizes and counts the pages.
            for (auto it = size.globalMatch(info); it.hasNext(); ++pages) {
                const auto match = it.next();
                // The page size in the file may be rounded, so a difference of one point is
                // allowed.
                QVERIFY(qAbs(match.captured(1).toDouble() - 841.89) <= 1);
                QVERIFY(qAbs(match.captured(2).toDouble() - 595.28) <= 1);
            }
            // Without this count the loop would pass unnoticed if the pattern matched nothing.
            QCOMPARE(pages, 2);
            // pdfimages prints two header lines and then one line per image. Empty parts are
            // dropped so that the final line break does not count as a line.
            const QStringList images = orderfix::runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path})
                                           .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            const QString text = orderfix::runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
            // Clip rectangles: one list per sheet, one per clip, pictures too.
            QCOMPARE(rects.size(), 2);
            // The rectangle reported by buildPdf() must equal the one laid out without a painter,
            // so callers can locate a clip in the PDF from either.
            QCOMPARE(rects[0], QList<QRectF>{sgl::layoutSheet(nullptr, m, 0)[0].target});
            QCOMPARE(rects[1].size(), 2);
            if (budget > 0) {
                QCOMPARE(pictures, 0);
                QCOMPARE(images.size(), 2); // the header lines only
                QVERIFY2(text.contains(QStringLiteral("ОСИ")) && text.contains(QStringLiteral("ШАХТА")), qPrintable(text));
            } else {
                // With no budget every clip turns into a picture, so three images follow the two
                // header lines, five lines in all.
                QCOMPARE(pictures, m.clipCount());
                QCOMPARE(images.size(), 2 + m.clipCount());
                // The drawing's own words are pixels now and pdftotext cannot find them. This
                // tells a real picture from a vector clip that was merely counted as one.
                QVERIFY(!text.contains(QStringLiteral("ШАХТА")));
            }
        }
    }

    void failures()
    {
        // Filled in beforehand, so the comparison below proves that a failed build writes its
        // reason.
        QString why = QStringLiteral("untouched");
        const sgl::Montage missing = sheets({{cut(QStringLiteral("x.pdf"), QRectF(0, 0, 50, 50))}});
        // Failure shows as an empty result. The outputs for rectangles and picture count may be
        // null.
        QVERIFY(sgl::buildPdf(&m_order.store, m_order.order, missing, {}, &why, nullptr, nullptr, sgl::kPdfBudget).isEmpty());
        QCOMPARE(why, QStringLiteral("Лист 1, изрезка 1: няма прикачен файл „x.pdf“") + kMissing);
    }

    void turnedPictureFillsTheVectorsPlace()
    {
        // The left half of the region is black; turned clockwise it lies over the top half.
        m_order.attach(QStringLiteral("половин.pdf"),
                       pdffix::onePage("0 0 0 rg 0 0 100 100 re f", {}, {}, "[0 0 200 100]"));
        // The region is the whole page, twice as wide as high; after the quarter turn the target
        // is twice as high as wide.
        sgl::Clip turned = cut(QStringLiteral("половин.pdf"), QRectF(0, 0, 200, 100));
        turned.rotate = 90;
        const sgl::Montage m = sheets({{turned}});
        // In sheet points. The images below have one pixel per point, so the same numbers serve as
        // pixel positions.
        const QRectF t = sgl::layoutSheet(nullptr, m, 0)[0].target;
        QList<QImage> shots;
        for (const qint64 budget : {sgl::kPdfBudget, qint64(0)}) {
            int pictures = -1;
            QString why;
            const QByteArray pdf = sgl::buildPdf(&m_order.store, m_order.order, m, {}, &why, nullptr, &pictures, budget);
            QVERIFY2(!pdf.isEmpty(), qPrintable(why));
            // The single clip must be vector in the first pass and a picture in the second;
            // otherwise the comparison would set two files of the same sort side by side.
            QCOMPARE(pictures, budget > 0 ? 0 : 1);
            const QImage shot = sgl::sheetImage(pdf, 0, 842, {}); // one pixel per point
            // 842 pixels across 841.89 pt is about one pixel per point, and the height of 595.28
            // pt becomes 595.
            QCOMPARE(shot.size(), QSize(842, 595));
            // A quarter of the height above the centre is the middle of the top half, where black
            // belongs; the next line looks at the bottom half. A turn the wrong way would swap the
            // two.
            QVERIFY(darkness(shot, t.center() - QPointF(0, t.height() / 4)) > 200);
            QVERIFY(darkness(shot, t.center() + QPointF(0, t.height() / 4)) < 50);
            // The vector page is first and the picture page second.
            shots << shot;
        }
        // Their edges agree to within a point.
        for (const double y : {t.top() + 3, t.center().y() - 2, t.center().y() + 2, t.bottom() - 3})
            for (const double x : {t.left() + 2, t.right() - 2})
                QVERIFY(qAbs(darkness(shots[0], {x, y}) - darkness(shots[1], {x, y})) < 100);
        m_order.forget(QStringLiteral("половин.pdf"));
    }

    // The asked width is 1500 pixels throughout. An empty region means the whole page, and an
    // empty size means that no picture is expected.
    void sheetImages_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QRectF>("region");
        QTest::addColumn<QSize>("size"); // empty: null picture
        // 1500 / 100 would be 15 pixels per point; the cap of 8 gives 800 × 400.
        QTest::newRow("capped at 8 px/pt") << 0 << QRectF(10, 10, 100, 50) << QSize(800, 400);
        // The scale is 1500 / 841.89, about 1.78 and under the cap, so the height is 595.28 ×
        // 1.78, about 1060.6, which comes out as 1061.
        QTest::newRow("whole page") << 0 << QRectF() << QSize(1500, 1061);
        // The region is cut at the page's right edge: 841.89 - 791.89 leaves 50 pt, and 50 × 8 =
        // 400 in both directions.
        QTest::newRow("half outside") << 1 << QRectF(791.89, 0, 100, 50) << QSize(400, 400);
        QTest::newRow("wholly outside") << 0 << QRectF(900, 0, 50, 50) << QSize();
        // Pages count from 0, so in a PDF of two pages index 2 is already past the end.
        QTest::newRow("page equal to the count") << 2 << QRectF() << QSize();
    }

    void sheetImages()
    {
        QFETCH(int, page);
        QFETCH(QRectF, region);
        QFETCH(QSize, size);
        // Static, so the PDF is built for the first row and reused by the others. The rows only
        // read it.
        static const QByteArray pdf = sgl::buildPdf(&m_order.store, m_order.order,
                                                    sheets({{cut(QStringLiteral("план.pdf"), QRectF(60, 90, 300, 80))},
                                                             {cut(QStringLiteral("план.pdf"), QRectF(60, 90, 300, 80), 2)}}),
                                                    {}, nullptr, nullptr, nullptr, sgl::kPdfBudget);
        // The build was given no place for a reason, so an empty result is caught here, before it
        // could pass for an expected null picture.
        QVERIFY(!pdf.isEmpty());
        const QImage image = sgl::sheetImage(pdf, page, 1500, region);
        // A default QSize counts as empty, which sends the rows without a picture to the null
        // check.
        if (size.isEmpty())
            QVERIFY(image.isNull());
        else
            QCOMPARE(image.size(), size);
    }
};

ZMO_TEST(TestSglMontage)
#include "tst_montage.moc"
