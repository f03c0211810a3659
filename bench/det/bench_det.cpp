// Speed of painting an A1 drawing sheet with 200 rectangles, half hatched
// "Sand" and half "Concrete", into a 1600-pixel picture and into a PDF file.
// Its baseline, measured in the same run, is the same sheet with the
// rectangles stroked and not hatched. Prints "name value unit baseline-value
// ratio" lines and comment lines with the hatch path sizes.
#include "bench/benchstats.h"
#include "domains/det/hatch.h"
#include "domains/det/output.h"

#include <QGuiApplication>

#include <cstdio>

namespace {

constexpr int Runs = 5;

det::Document makeSheet(bool hatched)
{
    det::Document d;
    d.sheetFormat = QStringLiteral("A1");
    d.sheetWidth = 841;
    d.sheetHeight = 594;
    d.title = QStringLiteral("Тест");
    det::View v;
    v.id = QStringLiteral("v");
    v.scale = 10;
    v.place = QPointF(30, 20);
    for (int i = 0; i < 200; ++i) {
        det::Shape s;
        s.kind = det::Shape::Rectangle;
        const double x = (i % 20) * 380.0, y = (i / 20) * 500.0;
        s.points = {QPointF(x, y), QPointF(x + 360, y + 480)};
        if (hatched)
            s.pattern = i % 2 ? QStringLiteral("Sand") : QStringLiteral("Concrete");
        v.shapes.append(s);
    }
    d.views.append(v);
    return d;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const det::Document hatched = makeSheet(true), plain = makeSheet(false);
    const det::RenderOptions options;

    QImage image;
    const double imgMs = bench::medianMs(Runs, [&] { image = det::renderImage(hatched, 1600, {}, options); });
    const double imgBase = bench::medianMs(Runs, [&] { image = det::renderImage(plain, 1600, {}, options); });
    std::printf("det_paint_image_1600 %.2f ms %.2f %.2f\n", imgMs, imgBase, imgMs / imgBase);

    QByteArray pdf, pdfPlain;
    const double pdfMs = bench::medianMs(Runs, [&] { pdf = det::renderPdf(hatched, options, nullptr); });
    const double pdfBase = bench::medianMs(Runs, [&] { pdfPlain = det::renderPdf(plain, options, nullptr); });
    std::printf("det_paint_pdf %.2f ms %.2f %.2f\n", pdfMs, pdfBase, pdfMs / pdfBase);
    std::printf("det_pdf_size %.1f kB %.1f %.2f\n", pdf.size() / 1024.0, pdfPlain.size() / 1024.0,
                double(pdf.size()) / std::max<qsizetype>(pdfPlain.size(), 1));

    // Path elements of the hatches: one outline of the sheet and all of them.
    long long total = 0, largest = 0;
    const det::View &v = hatched.views.last();
    for (const det::Shape &s : v.shapes) {
        const QRectF r = QRectF(s.points[0] / v.scale + v.place, s.points[1] / v.scale + v.place);
        const det::Bounds b{r.left(), r.top(), r.right(), r.bottom()};
        QPainterPath lines, marks;
        det::buildPattern(s.pattern, b, det::hatchScale(s.pattern, b, 1), lines, marks);
        const long long n = lines.elementCount() + marks.elementCount();
        total += n;
        largest = std::max(largest, n);
    }
    std::printf("# hatch path elements: %lld on the sheet, at most %lld per outline\n", total, largest);
    const det::Bounds slab{0, 0, 800, 550};
    QPainterPath lines, marks;
    det::buildPattern(QStringLiteral("Sand"), slab, det::hatchScale(QStringLiteral("Sand"), slab, 1), lines, marks);
    std::printf("# one 800 x 550 mm outline hatched Sand: %lld path elements\n",
                (long long)(lines.elementCount() + marks.elementCount()));
    return 0;
}
