// Speed of the PDF engine on a generated 100-page A1 drawing set: words and
// lines (pages/s, segments/s) and pictures at 150 dpi of an A4 and an A1 page
// (ms p50/p95), each beside Qt Pdf (text per page, pictures) in the same run;
// and a composition of 20 sheets of 5 clips each from one 10-page drawing,
// beside qpdf copying the same pages in the same run (skipped when qpdf is
// not installed), and beside the same composition with every clip holding
// its own copy of the drawing's bytes.
// Prints "name value unit baseline-value ratio".
#include "formats/pdfcompose.h"
#include "formats/pdfdocument.h"
#include "formats/pdfium.h"
#include "pdf/pdffixtures.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPdfDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// Every figure comes from PDF bytes generated in memory, and the engine under test and its peer
// get the same bytes. drawingContent writes one page's operators, drawingSet wraps such pages into
// a whole file, and the three measuring functions end in print. Generating the input and opening
// documents stay outside the timed stretches. main registers the PDFium directory first, before
// the first document is opened.
constexpr int Pages = 100;
constexpr int PictureRuns = 20;
constexpr double Dpi = 150;

// One drawing page: a grid of lines, hatching, curves and labels.
QByteArray drawingContent(int page)
{
    QByteArray c = "0.35 w ";
    for (int i = 0; i < 120; ++i) {
        const QByteArray x = QByteArray::number(40 + i * 13);
        const QByteArray y = QByteArray::number(40 + i * 19);
        c += x + " 40 m " + x + " 2340 l S 40 " + y + " m 1640 " + y + " l S ";
    }
    // The marks form 40 columns by 10 rows. For i = 85 the column is 5 and the row 2, so x = 275
    // and y = 500: a 20 by 10 rectangle there, then a curve from that point to (305, 500).
    for (int i = 0; i < 400; ++i) {
        const QByteArray x = QByteArray::number(100 + (i % 40) * 35);
        const QByteArray y = QByteArray::number(200 + (i / 40) * 150);
        c += x + " " + y + " m " + x + " " + y + " 20 10 re S " + x + " " + y + " m "
           + x + " " + QByteArray::number(200 + (i / 40) * 150 + 30) + " "
           + QByteArray::number(100 + (i % 40) * 35 + 30) + " " + y + " "
           + QByteArray::number(100 + (i % 40) * 35 + 30) + " " + y + " c S ";
    }
    c += "BT /F1 9 Tf ";
    // Tm sets an absolute matrix, so each label is placed independently of the one before. Label
    // 45 of page 3 lands at (460, 380) and reads "P3-45 2500"; the page number in it keeps the
    // content streams of different pages distinct.
    for (int i = 0; i < 300; ++i)
        c += "1 0 0 1 " + QByteArray::number(60 + (i % 20) * 80) + " "
           + QByteArray::number(80 + (i / 20) * 150) + " Tm (P" + QByteArray::number(page)
           + "-" + QByteArray::number(i) + " 2500) Tj ";
    return c + "ET";
}

QByteArray drawingSet(int pages, const QByteArray &mediaBox)
{
    pdffix::RawPdf pdf;
    const int font = pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    // Each page names its parent, but the tree can only be written once all page numbers are
    // known. Its object number is therefore reserved here and the body filled in after the loop.
    const int tree = pdf.reserve();
    QByteArray kids;
    for (int p = 0; p < pages; ++p) {
        const int content = pdf.addStream({}, drawingContent(p));
        const int page = pdf.add("<< /Type /Page /Parent " + QByteArray::number(tree)
                                 + " 0 R /MediaBox " + mediaBox + " /Contents "
                                 + QByteArray::number(content) + " 0 R /Resources << /Font << /F1 "
                                 + QByteArray::number(font) + " 0 R >> >> >>");
        kids += QByteArray::number(page) + " 0 R ";
    }
    pdf.set(tree, "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>");
    return pdf.finish(pdf.add("<< /Type /Catalog /Pages " + QByteArray::number(tree) + " 0 R >>"));
}

// The ratio is value over baseline, so above 1 is better for pages/s and worse for ms. A baseline
// of 0 stands for "none" and prints a ratio of 0 instead of dividing.
void print(const char *name, double value, const char *unit, double baseline)
{
    std::printf("%s %.2f %s %.2f %.2f\n", name, value, unit, baseline,
                baseline > 0 ? value / baseline : 0.0);
}

// Sorts its own copy, so the caller's list keeps its order, and takes the element at floor(q * n).
// With 20 runs p50 is index 10 and p95 index 19, the slowest run. The cap keeps q = 1 inside the
// list, and an empty list gives 0.
double percentile(QList<double> v, double q)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[std::min<qsizetype>(v.size() - 1, qsizetype(q * v.size()))];
}

void textAndLines(const QByteArray &bytes)
{
    kol::PdfDocument doc;
    QString error;
    if (!doc.openData(bytes, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return;
    }
    QElapsedTimer t;
    t.start();
    qint64 segments = 0, words = 0;
    // The loop bound is the constant, not the document's page count, so the bytes passed in must
    // hold that many pages. The time covers both words and segments, while the Qt loop below
    // extracts text only.
    for (int p = 0; p < Pages; ++p) {
        words += doc.words(p).size();
        segments += doc.segments(p, 0).size();
    }
    const double own = t.nsecsElapsed() / 1e9;
    QPdfDocument qt;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    qt.load(&buffer);
    // Restarted after the load, so that Qt's opening cost is left out just as it is for the other
    // engine.
    t.restart();
    for (int p = 0; p < Pages; ++p)
        qt.getAllText(p);
    const double peer = t.nsecsElapsed() / 1e9;
    print("words_and_lines_pages", Pages / own, "pages/s", Pages / peer);
    std::printf("# %.0f segments/s, %lld words\n", segments / own, static_cast<long long>(words));
}

void pictures(const char *name, const QByteArray &bytes)
{
    kol::PdfDocument doc;
    if (!doc.openData(bytes, nullptr))
        return;
    QPdfDocument qt;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    qt.load(&buffer);
    // PDF units are 1/72 inch, so 150 dpi is a scale of about 2.083. An A4 page of 595 x 842
    // points becomes 1240 x 1754 pixels, and the A1 page 3508 x 4967.
    const double scale = Dpi / 72;
    const QSize size = (qt.pagePointSize(0) * scale).toSize();
    QList<double> own, peer;
    QElapsedTimer t;
    // The two engines take turns within one loop, so a slow spell of the machine falls on both
    // lists rather than on one.
    for (int i = 0; i < PictureRuns; ++i) {
        t.start();
        doc.render(0, QRectF(), scale, 0);
        own << t.nsecsElapsed() / 1e6;
        t.start();
        qt.render(0, size);
        peer << t.nsecsElapsed() / 1e6;
    }
    print(qPrintable(QStringLiteral("%1_p50").arg(QLatin1String(name))), percentile(own, 0.5), "ms",
          percentile(peer, 0.5));
    print(qPrintable(QStringLiteral("%1_p95").arg(QLatin1String(name))), percentile(own, 0.95), "ms",
          percentile(peer, 0.95));
}

// Composes 20 A1 sheets of 5 clips each; `shared` false gives every clip a
// copy of its own of the drawing's bytes. Seconds, and the output's size.
double composition(const QByteArray &drawing, bool shared, qsizetype *size)
{
    constexpr int Sheets = 20, Clips = 5;
    QList<kol::ComposedSheet> sheets;
    for (int s = 0; s < Sheets; ++s) {
        kol::ComposedSheet sheet{QSizeF(2384, 1684), {}};
        for (int c = 0; c < Clips; ++c) {
            // Assigning a QByteArray shares its buffer, whereas building one from pointer and
            // length copies it. The first case gives 100 clips over one buffer, the second 100
            // buffers with equal content.
            const QByteArray bytes = shared ? drawing : QByteArray(drawing.constData(), drawing.size());
            // The scale acts first and the translation after it: a 1684 x 2384 page shrinks to 421
            // x 596 and then moves to the clip's corner, where it fits the 440 x 620 window. The
            // last window ends at x = 2240, inside the sheet's 2384.
            const QTransform at = QTransform::fromTranslate(c * 450, 100).scale(0.25, 0.25);
            // Pages run on from sheet to sheet: sheet 0 takes 0 to 4, sheet 1 takes 5 to 9, sheet
            // 2 starts over. Each page is thus used ten times.
            sheet.clips.append({bytes, (s * Clips + c) % 10, at, QRectF(c * 450, 100, 440, 620)});
        }
        sheets.append(sheet);
    }
    QElapsedTimer t;
    // Started once the sheets are ready, so the byte copies made for the clips are not part of the
    // time.
    t.start();
    QString error;
    const QByteArray out = kol::composeSheets(sheets, {}, &error);
    const double seconds = t.nsecsElapsed() / 1e9;
    if (out.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(error));
    *size = out.size();
    return seconds;
}

void compositions()
{
    const QByteArray drawing = drawingSet(10, "[0 0 1684 2384]");
    qsizetype sharedSize = 0, copiedSize = 0;
    const double sharedTime = composition(drawing, true, &sharedSize);
    const double copiedTime = composition(drawing, false, &copiedSize);
    QTemporaryDir dir;
    QFile src(dir.filePath(QStringLiteral("src.pdf")));
    double qpdfTime = 0;
    if (src.open(QIODevice::WriteOnly) && src.write(drawing) == drawing.size()) {
        // Closing flushes the file, which qpdf opens by name from another process.
        src.close();
        QElapsedTimer t;
        t.start();
        QProcess qpdf;
        qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--empty"), QStringLiteral("--pages"), src.fileName(),
                                            QStringLiteral("1-10"), QStringLiteral("--"),
                                            dir.filePath(QStringLiteral("out.pdf"))});
        // A failed start, a run beyond two minutes or a nonzero exit code leaves the time at 0,
        // which print shows as no baseline. A successful time includes starting the process and
        // its file access.
        if (qpdf.waitForStarted() && qpdf.waitForFinished(120000) && qpdf.exitCode() == 0)
            qpdfTime = t.nsecsElapsed() / 1e9;
        else
            std::printf("# qpdf is not installed or failed: no baseline for the composition\n");
    }
    print("compose_20_sheets_100_clips", sharedTime * 1000, "ms", qpdfTime * 1000);
    std::printf("# output %.1f MiB\n", sharedSize / 1048576.0);
    // The baseline here is the shared run, so the ratio tells what separate copies of the same
    // bytes cost.
    print("compose_100_separate_copies", copiedTime * 1000, "ms", sharedTime * 1000);
    std::printf("# output %.1f MiB\n", copiedSize / 1048576.0);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    kol::Pdfium::addSearchDir(QStringLiteral(ZMO_PDFIUM_BUILD_DIR));
    const QByteArray a1 = drawingSet(Pages, "[0 0 1684 2384]");
    textAndLines(a1);
    // The A4 page carries the same operators as the A1 page, so part of its drawing lies outside
    // the smaller box.
    pictures("picture_a4_150dpi", drawingSet(1, "[0 0 595 842]"));
    pictures("picture_a1_150dpi", drawingSet(1, "[0 0 1684 2384]"));
    compositions();
    return 0;
}
