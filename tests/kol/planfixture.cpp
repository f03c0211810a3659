#include "kol/planfixture.h"

#include "pdf/pdffixtures.h"

namespace kolfix {

namespace {
QByteArray number(double v)
{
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
    double width = -1;
    for (const Line &l : lines) {
        if (l.width != width) {
            width = l.width;
            content += number(width) + " w ";
        }
        // PDF space has its origin at the bottom-left corner.
        content += number(l.a.x()) + ' ' + number(page.height() - l.a.y()) + " m "
                 + number(l.b.x()) + ' ' + number(page.height() - l.b.y()) + " l S\n";
    }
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
    QList<Line> lines;
    for (int i = 0; i < count; ++i)
        lines << Line{QPointF(100, 100 + 10 * i), QPointF(700, 100 + 10 * i), 1.0};
    return planPdf(QSizeF(841.89, 595.28), lines);
}

} // namespace kolfix
