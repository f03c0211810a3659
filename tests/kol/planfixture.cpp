/*
 * Builds one-page PDFs with known geometry for tests to read back. Except in steelLabelPlan, each
 * plan lists its strokes as Line values, y downward, and planPdf turns the list into path
 * operators for pdffix::onePage. steelLabelPlan paints through QPdfWriter instead, which also
 * gives it text. Nothing is kept between calls.
 */
#include "kol/planfixture.h"

#include "pdf/pdffixtures.h"

#include <QBuffer>
#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace kolfix {

namespace {
QByteArray number(double v)
{
    // Fixed notation, because PDF numbers may not have an exponent; the decimal sign is a point in
    // every locale.
    return QByteArray::number(v, 'f', 3);
}
} // namespace

QList<Line> rectangle(const QRectF &r, double width)
{
    return {{r.topLeft(), r.topRight(), width},
            {r.topRight(), r.bottomRight(), width},
            {r.bottomRight(), r.bottomLeft(), width},
            {r.bottomLeft(), r.topLeft(), width}};
}

QByteArray planPdf(const QSizeF &page, const QList<Line> &lines)
{
    QByteArray content;
    // No line has width -1, so the first one writes its own "w"; dashing starts false, as a PDF
    // page starts solid.
    double width = -1;
    bool dashed = false;
    for (const Line &l : lines) {
        if (l.width != width) {
            width = l.width;
            content += number(width) + " w ";
        }
        if (l.dashed != dashed) {
            dashed = l.dashed;
            content += dashed ? "[4 2] 0 d " : "[] 0 d ";
        }
        // PDF space has its origin at the bottom-left corner.
        content += number(l.a.x()) + ' ' + number(page.height() - l.a.y()) + " m "
                 + number(l.b.x()) + ' ' + number(page.height() - l.b.y()) + " l S\n";
    }
    // The box has the same height that y was flipped with: on an 842 pt page y 100 is written as
    // 742.
    return pdffix::onePage(content, {}, {},
                           "[0 0 " + number(page.width()) + ' ' + number(page.height()) + ']');
}

QByteArray twoRoomPlan()
{
    QList<Line> lines = rectangle(QRectF(100, 100, 300, 150));
    lines.append({{250, 100}, {250, 170}, 0.7});
    lines.append({{250, 175}, {250, 250}, 0.7});
    return planPdf(QSizeF(595, 842), lines);
}

QByteArray roofPlan()
{
    return planPdf(QSizeF(1190.55, 841.89), rectangle(QRectF(100, 100, 900, 300)));
}

QByteArray steelPlan(int count)
{
    // A count of 0 gives a page without strokes; from the 51st line on (y 600) they fall below the
    // 595.28 pt page.
    QList<Line> lines;
    for (int i = 0; i < count; ++i)
        lines << Line{QPointF(100, 100 + 10 * i), QPointF(700, 100 + 10 * i), 1.0};
    return planPdf(QSizeF(841.89, 595.28), lines);
}

QByteArray steelLabelPlan()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The painter must end before the writer goes, and both before bytes is returned, or the
        // PDF is incomplete; the inner scope sees to it.
        QPdfWriter writer(&buffer);
        // At 72 dpi one painter unit is one point, so the coordinates and the 12 pixel font are in
        // pt.
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        painter.setPen(QPen(Qt::black, 1));
        for (int i = 0; i < 21; ++i)
            painter.drawLine(QPointF(100, 100 + 10 * i), QPointF(500, 100 + 10 * i));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(12);
        painter.setFont(font);
        painter.drawText(QPointF(100, 450), QStringLiteral("HEA 200"));
        painter.drawText(QPointF(350, 450), QStringLiteral("PL 10"));
    }
    return bytes;
}

QByteArray membersPlan()
{
    QList<Line> lines;
    const auto pair = [&lines](QPointF a, QPointF b, QPointF apart, bool dashed) {
        lines.append({a, b, 1, dashed});
        lines.append({a + apart, b + apart, 1, dashed});
    };
    pair({100, 97}, {400, 97}, {0, 6}, false);
    pair({150, 200}, {270, 200}, {0, 6}, false);
    pair({500, 300}, {650, 300}, {0, 6}, false);
    pair({500, 250}, {800, 250}, {0, 6}, true);
    // 45° lines 6 pt apart across the box, clipped to it.
    const double step = 6 * std::sqrt(2.0);
    // Lines of constant x + y that lie 6 pt apart differ by 6·√2 ≈ 8.49 in that sum.
    for (double c = 700 + step; c < 1100; c += step) {
        // x + y = c + 150 inside x 700…900, y 150…350
        const double sum = c + 150;
        // Keeps y inside the box too: for sum 1000 the line runs from (700, 300) to (850, 150).
        const double x0 = std::max(700.0, sum - 350);
        const double x1 = std::min(900.0, sum - 150);
        if (x1 - x0 > 1)
            lines.append({{x0, sum - x0}, {x1, sum - x1}, 0.25});
    }
    return planPdf(QSizeF(1190.55, 841.89), lines);
}

QByteArray manyMembersPlan()
{
    QList<Line> lines;
    for (int k = 0; k < 100; ++k) {
        const double x = 50 + (k % 10) * 110;
        const double y = 50 + (k / 10) * 70;
        // Integer division: k 98 and 99 both give 79, so each length occurs twice.
        const double length = 30 + k / 2;
        lines.append({{x, y}, {x + length, y}, 1});
        lines.append({{x, y + 6}, {x + length, y + 6}, 1});
    }
    return planPdf(QSizeF(1190.55, 841.89), lines);
}

} // namespace kolfix
