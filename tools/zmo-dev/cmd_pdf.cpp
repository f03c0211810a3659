// zmo-dev pdf info|words|lines|render FILE PAGE …, pdf sample NAME OUT.pdf:
// the PDF engine's view of a drawing (pages counted from 1), and the test PDFs.
#include "devcommand.h"

#include "formats/pdfdocument.h"
#include "pdf/pdffixtures.h"

#include <QFile>

namespace {

const QString kUsage = QStringLiteral(
    "pdf info FILE | pdf words FILE PAGE | pdf lines FILE PAGE [MINLEN] | "
    "pdf render FILE PAGE OUT.png [SCALE] [MAXPX] | pdf sample NAME OUT.pdf");

QString num(double v)
{
    return QString::number(v, 'f', 2);
}

int info(const kol::PdfDocument &doc)
{
    devcmd::out(QStringLiteral("pages %1").arg(doc.pageCount()));
    for (int i = 0; i < doc.pageCount(); ++i) {
        const kol::PageInfo p = doc.pageInfo(i);
        devcmd::out(QStringLiteral("%1: %2 x %3 pt, rotation %4, box [%5 %6 %7 %8], scan %9")
                        .arg(i + 1).arg(num(p.size.width()), num(p.size.height()))
                        .arg(p.rotation)
                        .arg(num(p.box.x0), num(p.box.y0), num(p.box.x1), num(p.box.y1))
                        .arg(num(doc.scanScale(i))));
    }
    return 0;
}

int words(const kol::PdfDocument &doc, int page)
{
    for (const kol::Word &w : doc.words(page))
        devcmd::out(QStringLiteral("%1\t%2 %3 %4 %5\t%6°\t%7 pt")
                        .arg(w.text, num(w.box.x()), num(w.box.y()), num(w.box.width()),
                             num(w.box.height()), num(w.angle), num(w.fontSize)));
    return 0;
}

int lines(const kol::PdfDocument &doc, int page, double minLength)
{
    for (const kol::Segment &s : doc.segments(page, minLength))
        devcmd::out(QStringLiteral("%1\t%2 %3 – %4 %5\tw %6\t%7%8%9%10")
                        .arg(s.path).arg(num(s.a.x()), num(s.a.y()), num(s.b.x()), num(s.b.y()),
                                         num(s.width))
                        .arg(s.stroke ? QStringLiteral(" stroke #%1").arg(s.strokeColor, 6, 16, QLatin1Char('0')) : QString(),
                             s.fill ? QStringLiteral(" fill #%1").arg(s.fillColor, 6, 16, QLatin1Char('0')) : QString(),
                             s.dashed ? QStringLiteral(" dashed") : QString(),
                             s.curve ? QStringLiteral(" curve") : QString()));
    return 0;
}

int render(const kol::PdfDocument &doc, int page, const QStringList &args)
{
    if (args.size() < 4)
        return devcmd::fail(kUsage);
    const double scale = args.size() > 4 ? args[4].toDouble() : 1.0;
    const int maxPx = args.size() > 5 ? args[5].toInt() : 0;
    const QImage image = doc.render(page, QRectF(), scale, maxPx);
    if (image.isNull() || !image.save(args[3], "PNG"))
        return devcmd::fail(QStringLiteral("Страницата не може да бъде изобразена."));
    devcmd::out(QStringLiteral("%1 x %2 px").arg(image.width()).arg(image.height()));
    return 0;
}

int sample(const QStringList &args)
{
    const QByteArray bytes = args.size() == 3 ? pdffix::sample(args[1]) : QByteArray();
    if (bytes.isEmpty())
        return devcmd::fail(QStringLiteral("pdf sample NAME OUT.pdf (%1)")
                                .arg(pdffix::sampleNames().join(QStringLiteral(", "))));
    QFile out(args[2]);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return devcmd::fail(QStringLiteral("Файлът „%1“ не може да се запише.").arg(args[2]));
    return 0;
}

int devPdf(DevContext &ctx)
{
    const QStringList &a = ctx.args;
    if (a.value(0) == u"sample")
        return sample(a);
    if (a.size() < 2 || (a[0] != u"info" && a.size() < 3))
        return devcmd::fail(kUsage);
    kol::PdfDocument doc;
    QString error;
    if (!doc.open(a[1], &error))
        return devcmd::fail(error);
    if (a[0] == u"info")
        return info(doc);
    const int page = a[2].toInt() - 1;
    if (page < 0 || page >= doc.pageCount())
        return devcmd::fail(QStringLiteral("Няма страница %1.").arg(a[2]));
    if (a[0] == u"words")
        return words(doc, page);
    if (a[0] == u"lines")
        return lines(doc, page, a.size() > 3 ? a[3].toDouble() : 0.0);
    if (a[0] == u"render")
        return render(doc, page, a);
    return devcmd::fail(kUsage);
}
ZMO_DEV_COMMAND("pdf", "pdf info|words|lines|render FILE PAGE … | pdf sample NAME OUT.pdf", devPdf)

} // namespace
