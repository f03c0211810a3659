#include "kol/takeofffixture.h"

#include "pdf/pdffixtures.h"

#include <QString>

namespace kolfix {

namespace {

constexpr double kPageWidth = 842;
constexpr double kPageHeight = 595;

QByteArray objRef(int n)
{
    return QByteArray::number(n) + " 0 R";
}

// A Helvetica font whose codes C0…FF stand for А…я (the code page 1251
// layout) in the text layer, through its ToUnicode map.
int cyrillicFont(pdffix::RawPdf &pdf)
{
    const QByteArray cmap =
        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def /CMapType 2 def\n"
        "1 begincodespacerange <00> <FF> endcodespacerange\n"
        "2 beginbfrange <20> <7E> <0020> <C0> <FF> <0410> endbfrange\n"
        "endcmap CMapName currentdict /CMap defineresource pop end end";
    const int toUnicode = pdf.addStream({}, cmap);
    QByteArray widths;
    for (int code = 32; code <= 255; ++code)
        widths += "600 ";
    return pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 32 "
                   "/LastChar 255 /Widths [" + widths + "] /ToUnicode " + objRef(toUnicode) + " >>");
}

// The text as a hex string in the font's codes.
QByteArray encoded(const QString &text)
{
    QByteArray bytes;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        bytes += u >= 0x410 && u <= 0x44F ? char(0xC0 + (u - 0x410)) : char(u);
    }
    return '<' + bytes.toHex() + '>';
}

QByteArray textAt(double x, double y, double size, const QString &text)
{
    return "BT /F1 " + QByteArray::number(size) + " Tf 1 0 0 1 " + QByteArray::number(x) + ' '
        + QByteArray::number(kPageHeight - y) + " Tm " + encoded(text) + " Tj ET\n";
}

// A stroke from a to b in page coordinates (y downward).
QByteArray strokeLine(double x1, double y1, double x2, double y2, double width)
{
    return QByteArray::number(width) + " w " + QByteArray::number(x1) + ' '
        + QByteArray::number(kPageHeight - y1) + " m " + QByteArray::number(x2) + ' '
        + QByteArray::number(kPageHeight - y2) + " l S\n";
}

QByteArray onePageWithFont(const QByteArray &content)
{
    pdffix::RawPdf pdf;
    const int font = cyrillicFont(pdf);
    const int stream = pdf.addStream({}, content);
    const int tree = pdf.reserve();
    const int page = pdf.add("<< /Type /Page /Parent " + objRef(tree) + " /MediaBox [0 0 "
                             + QByteArray::number(kPageWidth) + ' ' + QByteArray::number(kPageHeight)
                             + "] /Contents " + objRef(stream) + " /Resources << /Font << /F1 "
                             + objRef(font) + " >> >> >>");
    pdf.set(tree, "<< /Type /Pages /Kids [" + objRef(page) + "] /Count 1 >>");
    return pdf.finish(pdf.add("<< /Type /Catalog /Pages " + objRef(tree) + " >>"));
}

} // namespace

QByteArray takeoffPlan()
{
    // The room, one closed path from its top left corner, clockwise on the page.
    QByteArray content = "0.7 w 100 395 m 383.46 395 l 383.46 182.4 l 100 182.4 l h S\n";
    content += "[6 3] 0 d " + strokeLine(241.73, 180, 241.73, 430, 0.25) + "[] 0 d\n";
    content += strokeLine(300, 200, 300, 260, 0.5);
    for (int k = 0; k < 5; ++k)
        content += strokeLine(120 + 8 * k, 198, 128 + 8 * k, 190, 0.35);
    content += textAt(300, 60, 20, QStringLiteral("План"));
    content += textAt(150, 300, 8, QStringLiteral("К1"));
    content += textAt(200, 300, 8, QStringLiteral("к12"));
    content += textAt(250, 340, 8, QStringLiteral("ПК3"));
    content += textAt(100, 500, 10, QStringLiteral("1:50"));
    return onePageWithFont(content);
}

QByteArray scanSheet()
{
    return pdffix::imagePage(421, 298, "842 0 0 595 0 0", "[0 0 842 595]");
}

QByteArray wordGrid(int count)
{
    QByteArray content;
    for (int i = 0; i < count; ++i)
        content += textAt(40 + (i % 20) * 38, 40 + (i / 20) * 20, 8,
                          QStringLiteral("w%1").arg(i + 1));
    return onePageWithFont(content);
}

} // namespace kolfix
