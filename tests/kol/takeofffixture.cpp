/*
 * Writes one-page PDF plans for tests as raw drawing operators. Small helpers turn strokes,
 * polylines, arcs and words into pieces of a content stream, which the plan functions join and
 * wrap in a page with its font. The helpers take y downward from the top of the page and flip it
 * as they write, so callers can think in page coordinates. The words rely on the font resource F1
 * and on its code table, so the encoding of text and the font's map have to change together. The
 * scan sheet takes another way and is built from an image.
 */
#include "kol/takeofffixture.h"

#include "pdf/pdffixtures.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <cmath>

namespace kolfix {

namespace {

constexpr double kPageWidth = 842;
// PDF counts y upward, so each helper writes 595 − y. The room path in takeoffContent() is written
// already flipped: its 395 is y = 200 on the page.
constexpr double kPageHeight = 595;

QByteArray objRef(int n)
{
    return QByteArray::number(n) + " 0 R";
}

// A Helvetica font whose codes C0…FF stand for А…я (the code page 1251
// layout) in the text layer, through its ToUnicode map.
int cyrillicFont(pdffix::RawPdf &pdf)
{
    // The codes 20 to 7E map to themselves, and C0 to FF run on from 0410, so FF gives 0410 + 3F =
    // 044F, the letter я. encoded() writes these same codes.
    const QByteArray cmap =
        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def /CMapType 2 def\n"
        "1 begincodespacerange <00> <FF> endcodespacerange\n"
        "2 beginbfrange <20> <7E> <0020> <C0> <FF> <0410> endbfrange\n"
        "1 beginbfchar <B2> <00B2> endbfchar\n"
        "endcmap CMapName currentdict /CMap defineresource pop end end";
    const int toUnicode = pdf.addStream({}, cmap);
    // One width for each code from FirstChar to LastChar, 224 in all. Each glyph advances 0.6 of
    // the font size, which makes the length of a word easy to foresee.
    QByteArray widths;
    for (int code = 32; code <= 255; ++code)
        widths += "600 ";
    return pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 32 "
                   "/LastChar 255 /Widths [" + widths + "] /ToUnicode " + objRef(toUnicode) + " >>");
}

// The text as a hex string in the font's codes ("²" is B2).
QByteArray encoded(const QString &text)
{
    QByteArray bytes;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // К is 041A and becomes CA. Other characters keep their code in a single byte, so text has
        // to stay within А…я, printable ASCII and "²".
        bytes += u >= 0x410 && u <= 0x44F ? char(0xC0 + (u - 0x410)) : char(u);
    }
    // The hex form needs no escaping of brackets or backslashes in the text.
    return '<' + bytes.toHex() + '>';
}

// x and y give the start of the baseline, not the top of the letters.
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
    // The page names its parent and the parent names the page, so the tree's number is reserved
    // first and its content set once the page has a number.
    const int tree = pdf.reserve();
    const int page = pdf.add("<< /Type /Page /Parent " + objRef(tree) + " /MediaBox [0 0 "
                             + QByteArray::number(kPageWidth) + ' ' + QByteArray::number(kPageHeight)
                             + "] /Contents " + objRef(stream) + " /Resources << /Font << /F1 "
                             + objRef(font) + " >> >> >>");
    pdf.set(tree, "<< /Type /Pages /Kids [" + objRef(page) + "] /Count 1 >>");
    return pdf.finish(pdf.add("<< /Type /Catalog /Pages " + objRef(tree) + " >>"));
}

// The take-off plan's drawing and words.
QByteArray takeoffContent()
{
    // The room, one closed path from its top left corner, clockwise on the page.
    QByteArray content = "0.7 w 100 395 m 383.46 395 l 383.46 182.4 l 100 182.4 l h S\n";
    // The dashed line runs down the middle of the room, 141.73 pt from its left side, and past it
    // at both ends. The dash pattern stays in force until reset, so the empty one keeps later
    // strokes solid.
    content += "[6 3] 0 d " + strokeLine(241.73, 180, 241.73, 430, 0.25) + "[] 0 d\n";
    content += strokeLine(300, 200, 300, 260, 0.5);
    // Five slanted strokes, 8 pt apart, just above the room's top side at y = 200.
    for (int k = 0; k < 5; ++k)
        content += strokeLine(120 + 8 * k, 198, 128 + 8 * k, 190, 0.35);
    content += textAt(300, 60, 20, QStringLiteral("План"));
    content += textAt(150, 300, 8, QStringLiteral("К1"));
    content += textAt(200, 300, 8, QStringLiteral("к12"));
    content += textAt(250, 340, 8, QStringLiteral("ПК3"));
    // At this scale the room's width of 283.46 pt, or 100 mm on paper, stands for 5 m, and its
    // depth of 212.6 pt, or 75 mm, for 3.75 m.
    content += textAt(100, 500, 10, QStringLiteral("1:50"));
    return content;
}

// A quarter arc of radius r about c from angle a0 to a0 + 90° (degrees,
// y downward), as one Bézier curve.
QByteArray quarterArc(QPointF c, double r, double a0, double width)
{
    // The usual handle length, 4(√2 − 1)/3 of the radius, with which a cubic curve follows a
    // quarter circle closely.
    constexpr double k = 0.5522847498;
    const double t = a0 * 3.14159265358979323846 / 180;
    const QPointF u(std::cos(t), std::sin(t)), v(-std::sin(t), std::cos(t));
    const QPointF p0 = c + r * u, p1 = c + r * (u + k * v), p2 = c + r * (v + k * u), p3 = c + r * v;
    // Fixed notation keeps exponents, which PDF numbers do not allow, out of the stream.
    const auto xy = [](const QPointF &p) {
        return QByteArray::number(p.x(), 'f', 4) + ' ' + QByteArray::number(kPageHeight - p.y(), 'f', 4);
    };
    return QByteArray::number(width) + " w " + xy(p0) + " m " + xy(p1) + ' ' + xy(p2) + ' ' + xy(p3)
        + " c S\n";
}

QByteArray polyline(const QList<QPointF> &points, double width, bool close)
{
    QByteArray out = QByteArray::number(width) + " w ";
    for (qsizetype i = 0; i < points.size(); ++i)
        out += QByteArray::number(points[i].x(), 'f', 4) + ' '
            + QByteArray::number(kPageHeight - points[i].y(), 'f', 4) + (i == 0 ? " m " : " l ");
    return out + (close ? "h S\n" : "S\n");
}

} // namespace

QByteArray takeoffPlan()
{
    return onePageWithFont(takeoffContent());
}

QByteArray takeoffPlanWithArea(const QString &unit)
{
    // The five characters of the number take 5·0.6·8 = 24 pt and end at 174, so the unit starts 3
    // pt after them as a separate piece of text.
    return onePageWithFont(takeoffContent() + textAt(150, 380, 8, QStringLiteral("18,50"))
                           + textAt(177, 380, 8, unit));
}

QByteArray doorPlan()
{
    const DoorRoom r;
    const double x0 = r.left, y0 = r.top, x1 = r.left + r.width, y1 = r.top + r.depth;
    const double t = r.wall, d0 = r.doorLeft, d1 = r.doorLeft + r.door;
    // Inner and outer faces in one path, leaving the door gap, closed across
    // the left jamb; the right jamb joins them on the way.
    QByteArray content = polyline({{d0, y1}, {x0, y1}, {x0, y0}, {x1, y0}, {x1, y1}, {d1, y1},
                                   {d1, y1 + t}, {x1 + t, y1 + t}, {x1 + t, y0 - t},
                                   {x0 - t, y0 - t}, {x0 - t, y1 + t}, {d0, y1 + t}},
                                  0.5, true);
    // The leaf, open into the room, and its swing.
    content += polyline({{d0, y1}, {d0, y1 - r.door}}, 0.25, false);
    // From −90° the arc starts straight above the left jamb, at the tip of the leaf, and ends at
    // (d1, y1) on the right jamb.
    content += quarterArc(QPointF(d0, y1), r.door, -90, 0.25);
    // The first row of labels has its baseline 16 pt below the outer face of the wall.
    const double labels = y1 + t + 16;
    content += textAt(d0 + 5, labels, 6, QStringLiteral("80"));
    content += textAt(d0 + 25, labels, 6, QStringLiteral("220"));
    content += textAt(d0 + 45, labels, 6, QStringLiteral("260/150"));
    content += textAt(d0 + 5, labels + 10, 6, QStringLiteral("2200"));
    content += textAt(d0 + 35, labels + 10, 6, QStringLiteral("8"));
    return onePageWithFont(content);
}

QByteArray doorRows(int count)
{
    QByteArray content;
    for (int k = 0; k < count; ++k) {
        // Ten pairs of strokes to a row; the integer division picks the row. For k = 12 the pair
        // starts at x = 200, y = 80. Fourteen rows, or 140 pairs, fit on the page.
        const double x = 40 + (k % 10) * 80, y = 40 + (k / 10) * 40;
        content += strokeLine(x, y, x, y + 10, 0.5) + strokeLine(x + 30, y, x + 30, y + 10, 0.5);
    }
    return onePageWithFont(content);
}

QByteArray scanSheet()
{
    // The matrix stretches the image over the same 842 × 595 area as the page box.
    return pdffix::imagePage(421, 298, "842 0 0 595 0 0", "[0 0 842 595]");
}

QByteArray wordGrid(int count)
{
    QByteArray content;
    // Twenty words to a row, numbered from 1: w21 opens the second row at (40, 60). Up to 560
    // words have their baseline on the page.
    for (int i = 0; i < count; ++i)
        content += textAt(40 + (i % 20) * 38, 40 + (i / 20) * 20, 8,
                          QStringLiteral("w%1").arg(i + 1));
    return onePageWithFont(content);
}

} // namespace kolfix
