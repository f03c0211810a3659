// Speed of the PDF engine on a generated 100-page A1 drawing set: words and
// lines (pages/s, segments/s) and pictures at 150 dpi of an A4 and an A1 page
// (ms p50/p95), each beside Qt Pdf (text per page, pictures) in the same run.
// Prints "name value unit baseline-value ratio".
#include "formats/pdfdocument.h"
#include "formats/pdfium.h"
#include "pdf/pdffixtures.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPdfDocument>

#include <algorithm>
#include <cstdio>

namespace {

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
    for (int i = 0; i < 400; ++i) {
        const QByteArray x = QByteArray::number(100 + (i % 40) * 35);
        const QByteArray y = QByteArray::number(200 + (i / 40) * 150);
        c += x + " " + y + " m " + x + " " + y + " 20 10 re S " + x + " " + y + " m "
           + x + " " + QByteArray::number(200 + (i / 40) * 150 + 30) + " "
           + QByteArray::number(100 + (i % 40) * 35 + 30) + " " + y + " "
           + QByteArray::number(100 + (i % 40) * 35 + 30) + " " + y + " c S ";
    }
    c += "BT /F1 9 Tf ";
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

void print(const char *name, double value, const char *unit, double baseline)
{
    std::printf("%s %.2f %s %.2f %.2f\n", name, value, unit, baseline,
                baseline > 0 ? value / baseline : 0.0);
}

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
    const double scale = Dpi / 72;
    const QSize size = (qt.pagePointSize(0) * scale).toSize();
    QList<double> own, peer;
    QElapsedTimer t;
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

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    kol::Pdfium::addSearchDir(QStringLiteral(ZMO_PDFIUM_BUILD_DIR));
    const QByteArray a1 = drawingSet(Pages, "[0 0 1684 2384]");
    textAndLines(a1);
    pictures("picture_a4_150dpi", drawingSet(1, "[0 0 595 842]"));
    pictures("picture_a1_150dpi", drawingSet(1, "[0 0 1684 2384]"));
    return 0;
}
