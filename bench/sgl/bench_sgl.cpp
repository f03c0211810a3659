// Speed, size and memory of the montage PDF: sgl::buildPdf of 30 sheets of 4
// clips (each with a filled frame) cut from ten generated vector drawings of about 10 MB (4 pages each,
// so that about ten clips fit the size budget as vectors and the rest are
// pictures at 300 dpi), and one view_montage clip picture, which builds the
// whole PDF again. The baseline, in the same run, is qpdf copying the same
// 120 source pages into one file (skipped when qpdf is missing). Prints
// "name value unit baseline-value ratio" lines; "#" lines are notes.
// Usage: bench_sgl [sheets] [drawing MB] [OUT.pdf]
#include "bench/benchstats.h"
#include "domains/sgl/document.h"
#include "domains/sgl/montage.h"
#include "domains/sgl/textform.h"
#include "domains/sgl/tools.h"
#include "formats/pdfium.h"
#include "orders/orderstore.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonObject>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kDrawings = 10;
// The page and content object numbers in drawing() hold for any value here, but kPages also
// divides the size target and wraps the page number of each clip.
constexpr int kPages = 4;
constexpr int kClips = 4;
// A1 lying, as drawings are plotted.
constexpr double kPageW = 2384, kPageH = 1684;

// A PDF of kPages pages of random line work, uncompressed, of about `bytes`.
QByteArray drawing(qint64 bytes, quint32 seed)
{
    // Seeded by the caller, so a drawing has the same line work on each run and timings stay
    // comparable.
    QRandomGenerator rng(seed);
    QByteArray out = "%PDF-1.7\n";
    // Byte offset of each object, in the order written; the cross-reference table at the end is
    // built from it.
    QList<qint64> offsets;
    // Numbers objects by the order of calls: the offset is noted before the object is appended, so
    // the first call writes object 1. The references below are worked out ahead from this order,
    // so adding or moving a call breaks them.
    const auto object = [&](const QByteArray &body) {
        offsets << out.size();
        out += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    QByteArray kids;
    // Page p is object 3 + 2p and its content 4 + 2p, after the catalog (1) and the page tree (2).
    // With four pages the kids are 3, 5, 7 and 9, named here before they are written.
    for (int p = 0; p < kPages; ++p)
        kids += QByteArray::number(3 + 2 * p) + " 0 R ";
    object("<< /Type /Pages /Count " + QByteArray::number(kPages) + " /Kids [" + kids + "] >>");
    for (int p = 0; p < kPages; ++p) {
        object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(kPageW) + ' '
               + QByteArray::number(kPageH) + "] /Contents " + QByteArray::number(4 + 2 * p) + " 0 R >>");
        QByteArray content = "0.4 w\n";
        // Each page stops at the first line that reaches its share, so the file comes out slightly
        // over `bytes`.
        const qint64 target = bytes / kPages;
        while (content.size() < target) {
            const int x = int(rng.bounded(int(kPageW))), y = int(rng.bounded(int(kPageH)));
            content += QByteArray::number(x) + ' ' + QByteArray::number(y) + " m "
                       + QByteArray::number(x + int(rng.bounded(60)) - 30) + ' '
                       + QByteArray::number(y + int(rng.bounded(60)) - 30) + " l S\n";
        }
        // The length leaves out the line break before endstream, which is not part of the stream
        // data.
        object("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    const qint64 xref = out.size();
    // Each entry must be exactly 20 bytes, as readers find entry n by position: ten digits of
    // offset, then " 00000 n " and the line break. The count is one more than the objects because
    // of the free entry 0.
    out += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (const qint64 at : std::as_const(offsets))
        out += QByteArray::number(at).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// A base of 0 means there is no baseline, and the ratio is then printed as 0.00.
void line(const char *name, double value, const char *unit, double base)
{
    std::printf("%s %.1f %s %.1f %.2f\n", name, value, unit, base, base > 0 ? value / base : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    kol::Pdfium::addSearchDir(QStringLiteral(ZMO_PDFIUM_BUILD_DIR));
    const int sheetCount = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
    // Widened to 64 bits before multiplying, since 2048 MB would already overflow an int.
    const qint64 drawingBytes = qint64(argc > 2 ? std::max(1, atoi(argv[2])) : 10) * 1024 * 1024;
    const QString outPath = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();

    // Declared before the store, so the folder is removed only after the store is destroyed.
    QTemporaryDir dir;
    OrderStore store(dir.filePath(QStringLiteral("orders")));
    store.addType(new sgl::SglobkaDocument);
    // Reports each input as read without opening it, so no text is taken from the large drawings.
    store.setInputReader([](const QString &) {
        InputReading r;
        r.ok = true;
        return r;
    });
    const QString order = store.create(QStringLiteral("Пейка"));
    QStringList sources;
    for (int d = 0; d < kDrawings; ++d) {
        const QString path = dir.filePath(QStringLiteral("чертеж-%1.pdf").arg(d + 1));
        QFile f(path);
        // The seed differs per drawing, so no two files share the same line work.
        if (!f.open(QIODevice::WriteOnly) || f.write(drawing(drawingBytes, quint32(d + 1))) < 0)
            return 1;
        f.close();
        QString why;
        if (store.addInput(order, path, &why).isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(why));
            return 1;
        }
        sources << path;
    }
    store.waitForExtractions();

    sgl::Montage m;
    m.title = QStringLiteral("Пейка");
    QStringList pages; // the qpdf page list
    for (int s = 0; s < sheetCount; ++s) {
        sgl::Sheet sheet;
        sheet.title = QStringLiteral("Лист %1").arg(s + 1);
        for (int c = 0; c < kClips; ++c) {
            // Runs on across sheets. Clip n = 45 takes drawing 6, page 1 (45 / 10 % 4 + 1); 120
            // clips use each of the 40 pages three times.
            const int n = s * kClips + c;
            sgl::Clip clip;
            clip.title = QStringLiteral("Изрезка %1").arg(n + 1);
            clip.file = QStringLiteral("чертеж-%1.pdf").arg(n % kDrawings + 1);
            clip.page = n / kDrawings % kPages + 1;
            // The shifts keep the region on the page: the right edge reaches at most 100 + 37 * 39
            // + 400 = 1943 of 2384, the bottom 100 + 23 * 49 + 280 = 1507 of 1684.
            clip.region = QRectF(100 + 37 * (n % 40), 100 + 23 * (n % 50), 400, 280);
            // A filled frame with a label, as most clips carry.
            sgl::Mark frame;
            frame.kind = QStringLiteral("frame");
            // Mark points are in page coordinates like the region, not relative to the clip; this
            // frame measures 160 by 100.
            frame.points = {clip.region.topLeft() + QPointF(40, 40), clip.region.center()};
            frame.label = QStringLiteral("Място %1").arg(n + 1);
            frame.fill = true;
            clip.marks << frame;
            sheet.clips << clip;
            // One file and page pair per clip, in clip order, as qpdf expects them after --pages.
            pages << sources[n % kDrawings] << QString::number(clip.page);
        }
        m.sheets << sheet;
    }

    std::printf("# %d sheets of %d clips from %d drawings of %.0f MB (%d pages each)\n", sheetCount, kClips, kDrawings,
                drawingBytes / 1048576.0, kPages);
    // Taken after the drawings are made, so the peak below is the growth during the build alone.
    const double before = bench::resetPeak();
    QByteArray pdf;
    int pictures = 0;
    QString why;
    const double buildMs = bench::medianMs(1, [&] {
        pdf = sgl::buildPdf(&store, order, m, QString(), &why, nullptr, &pictures, sgl::kPdfBudget);
    });
    const double peak = bench::peakMb() - before;
    // An empty result means the build failed, with the reason in `why`.
    if (pdf.isEmpty()) {
        std::fprintf(stderr, "montage not built: %s\n", qPrintable(why));
        return 1;
    }
    if (!outPath.isEmpty()) {
        QFile out(outPath);
        if (out.open(QIODevice::WriteOnly))
            out.write(pdf);
    }
    std::printf("# %d of %d clips as pictures\n", pictures, m.clipCount());

    // Stay 0 without qpdf, which line() shows as no baseline.
    double qpdfMs = 0, qpdfMb = 0;
    if (QStandardPaths::findExecutable(QStringLiteral("qpdf")).isEmpty()) {
        std::printf("# qpdf is not installed: no baseline\n");
    } else {
        const QString copy = dir.filePath(QStringLiteral("qpdf.pdf"));
        qpdfMs = bench::medianMs(1, [&] {
            QProcess qpdf;
            // Starts from an empty document, and "--" closes the page list before the output name.
            qpdf.start(QStringLiteral("qpdf"), QStringList{QStringLiteral("--empty"), QStringLiteral("--pages")} + pages
                                                   + QStringList{QStringLiteral("--"), copy});
            // Ten minutes, as the default wait of 30 seconds could cut off a large run.
            if (!qpdf.waitForFinished(600000) || qpdf.exitCode() != 0)
                std::printf("# qpdf failed\n");
        });
        qpdfMb = QFileInfo(copy).size() / 1048576.0;
    }
    line("montage_pdf_ms", buildMs, "ms", qpdfMs);
    line("montage_pdf_size", pdf.size() / 1048576.0, "MB", qpdfMb);
    std::printf("montage_pdf_peak %.1f MB\n", peak);

    // One clip close up, as the model asks for it.
    if (!store.write(order, sgl::docId(QStringLiteral("peyka")), sgl::render(m), QStringLiteral("bench"), QString(), 0,
                     &why)) {
        std::fprintf(stderr, "montage not stored: %s\n", qPrintable(why));
        return 1;
    }
    ViewMontageTool view;
    ToolContext context;
    context.orderId = order;
    context.store = &store;
    ToolResult shown;
    const double viewMs = bench::medianMs(1, [&] {
        // The name matches the id the montage was stored under. The sheet is capped for runs with
        // a single sheet, and clip 3 relies on kClips being at least 3.
        shown = view.run(QJsonObject{{"name", "peyka"}, {"sheet", std::min(2, sheetCount)}, {"clip", 3}}, context);
    });
    if (shown.isError) {
        std::fprintf(stderr, "%s\n", qPrintable(shown.text));
        return 1;
    }
    line("view_montage_clip_ms", viewMs, "ms", qpdfMs);
    return 0;
}
