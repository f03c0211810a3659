/*
 * Paints a whole sheet in a fixed order: frame, title block, views, legend, notice, with later
 * parts covering earlier ones. paintViews gives each view a mapping from model to sheet, filters
 * shapes by layer and passes them to paintShape; a view with a source and a clip also repeats part
 * of that source. The legend is laid out in one place, buildLegend, which serves both the painting
 * and legendLayout, so reported rows match the drawn ones.
 */
#include "domains/det/sheet.h"

#include "domains/det/hatch.h"
#include "domains/det/shapes.h"
#include "domains/det/sheetkit.h"

#include <QPainter>
#include <QSet>
#include <QTransform>

#include <algorithm>

namespace det {

namespace {

const QString kNoticeColor = QStringLiteral("#C00000");

// entries[i] belongs to rows[i], so both lists must be filled in the same order. The pointers lead
// into the document's materials and hold only while that list is alive and unchanged.
struct Legend
{
    QList<const Material *> entries;
    QList<LegendRow> rows;
};

Legend buildLegend(const Document &d)
{
    Legend out;
    if (!d.legendVisible)
        return out;
    QSet<QString> used;
    if (d.legendUsedOnly) {
        for (const View &v : d.views) {
            for (const Shape &s : v.shapes) {
                if (!s.material.isEmpty())
                    used.insert(s.material);
            }
        }
    }
    for (const Material &m : d.materials) {
        // Numbers below 1 keep a material out of the legend. The used set is filled only when
        // legendUsedOnly is on, so the flag must be tested before it.
        if (m.number >= 1 && (!d.legendUsedOnly || used.contains(m.id)))
            out.entries.append(&m);
    }
    // The stable sort keeps document order among materials that share a number.
    std::stable_sort(out.entries.begin(), out.entries.end(),
                     [](const Material *a, const Material *b) { return a->number < b->number; });
    // A title reserves 10 mm above the first row. With legendY 50 the first row starts at 60; if
    // it has one line it is 6.2 high and the next starts at 66.8. Two lines need 7.728, so the
    // minimum no longer applies.
    double y = d.legendY + (d.legendTitle.isEmpty() ? 0 : 10);
    for (const Material *m : out.entries) {
        LegendRow row;
        row.number = m->number;
        row.lines = wrapText(m->description.isEmpty() ? m->name : m->description, false, 3.22,
                             d.legendWidth - 17);
        row.top = y;
        row.height = std::max(3.864 * row.lines.size(), 6.2);
        out.rows.append(row);
        y += row.height + 0.6;
    }
    return out;
}

// Paper views are drawn directly in sheet millimetres. Otherwise the model origin lands on place,
// or for a fragment the smallest corner of its clip does. With scale 20, clip corner (1000, 500)
// and place (30, 40) the shift is (-20, 15), which brings that corner to (30, 40).
QTransform viewMapping(const View &v)
{
    if (v.paper)
        return QTransform();
    const double s = v.scale > 0 ? v.scale : 1;
    QPointF origin;
    if (!v.source.isEmpty() && v.clip.size() >= 2)
        origin = QPointF(std::min(v.clip[0].x(), v.clip[1].x()), std::min(v.clip[0].y(), v.clip[1].y()));
    // p -> place + (p - origin) / s
    return QTransform(1 / s, 0, 0, 1 / s, v.place.x() - origin.x() / s, v.place.y() - origin.y() / s);
}

bool passesLayer(const Document &d, const Shape &s, bool forPrint)
{
    if (d.layers.isEmpty())
        return true;
    // A shape whose layer is not found follows the first layer. A hidden layer is dropped
    // everywhere, a non-printable one only when printing.
    const Layer *deciding = &d.layers.first();
    for (const Layer &l : d.layers) {
        if (l.id == s.layer) {
            deciding = &l;
            break;
        }
    }
    if (!deciding->visible)
        return false;
    return !(forPrint && !deciding->printable);
}

// Two corners are enough because view mappings only scale and shift, so the rectangle stays
// upright.
QPainterPath mappedRect(const QTransform &m, QPointF a, QPointF b)
{
    const QPointF p = m.map(a), q = m.map(b);
    return rectPath(p.x(), p.y(), q.x(), q.y());
}

void paintTitleCell(PaintContext &ctx, const QString &label, const QString &value, bool bold, double x,
                    double y, double width, double size)
{
    drawSheetText(ctx, label, QPointF(x + 1.5, y + 3), false, kLabelGrey, 2.24, 0);
    if (value.isEmpty())
        return;
    const double f = 1.4 * size;
    const double room = width - 3;
    QString shown = value;
    if (textWidth(value, bold, f) > room) {
        QString v = value;
        const QString ell(QChar(0x2026));
        // Shortens the value until it fits with the ellipsis, leaving 1.5 mm on either side. At
        // least one character stays, even if the cell is too narrow for it.
        while (v.size() > 1 && textWidth(v + ell, bold, f) > room)
            v.chop(1);
        shown = v + ell;
    }
    drawSheetText(ctx, shown, QPointF(x + width / 2 - textWidth(shown, bold, f) / 2, y + 9.2), bold, kInk, f, 0);
}

void paintTitleBlock(PaintContext &ctx, const Document &d)
{
    const QRectF r = titleBlockRect(d);
    const double w = r.width();
    // Column widths shrink with the block on narrow sheets, while the row heights of 12, 22 and 12
    // stay fixed and add up to the 46 of titleBlockRect.
    const double k = w / 170.0;
    const double L = r.left(), T = r.top(), R = r.right(), B = r.bottom();
    strokeAndFill(ctx, rectPath(L, T, R, B), kInk, kSolid, kPaper, 0.5);
    QPainterPath inner;
    inner.moveTo(L, T + 12);
    inner.lineTo(R, T + 12);
    inner.moveTo(L, T + 34);
    inner.lineTo(R, T + 34);
    inner.moveTo(L + 110 * k, T);
    inner.lineTo(L + 110 * k, T + 12);
    // The five widths add up to 170 k, the full block, so only four separators are drawn. labels
    // and values below follow the same order.
    const double widths[] = {45 * k, 45 * k, 25 * k, 30 * k, 25 * k};
    double x = L;
    for (int i = 0; i < 4; ++i) {
        x += widths[i];
        inner.moveTo(x, T + 34);
        inner.lineTo(x, B);
    }
    strokeAndFill(ctx, inner, kInk, kSolid, QString(), 0.25);

    paintTitleCell(ctx, QStringLiteral("ОБЕКТ"), d.object, false, L, T, 110 * k, 2.8);
    paintTitleCell(ctx, QStringLiteral("ИЗРАБОТИЛ"), d.author, false, L + 110 * k, T, R - L - 110 * k, 2.8);

    drawSheetText(ctx, QStringLiteral("ЧЕРТЕЖ"), QPointF(L + 1.5, T + 15), false, kLabelGrey, 2.24, 0);
    const QString name = d.drawing.isEmpty() ? d.title : d.drawing;
    const double cx = (L + R) / 2;
    if (!name.isEmpty()) {
        // The name moves up by 2.5 mm to make room for a subtitle.
        const double base = d.subtitle.isEmpty() ? T + 25.5 : T + 23;
        drawSheetText(ctx, name, QPointF(cx - textWidth(name, true, 5.88) / 2, base), true, kInk, 5.88, 0);
    }
    if (!d.subtitle.isEmpty())
        drawSheetText(ctx, d.subtitle, QPointF(cx - textWidth(d.subtitle, false, 3.92) / 2, T + 29.5), false,
                      kInk, 3.92, 0);

    const QString labels[] = {QStringLiteral("ЧАСТ"), QStringLiteral("МАЩАБ"), QStringLiteral("ФОРМАТ"),
                              QStringLiteral("ДАТА"), QStringLiteral("ЧЕРТЕЖ №")};
    const QString values[] = {d.part, scalesText(d), formatText(d), d.date, d.number};
    x = L;
    for (int i = 0; i < 5; ++i) {
        paintTitleCell(ctx, labels[i], values[i], true, x, T + 34, widths[i], 3);
        x += widths[i];
    }
}

void paintViews(PaintContext &ctx, const Document &d, const RenderOptions &o)
{
    QPainter &p = ctx.painter;
    for (const View &v : d.views) {
        const QTransform m = viewMapping(v);
        // The same condition as in viewMapping, so the clip is read only when the mapping was
        // shifted to its corner.
        const bool fragment = !v.source.isEmpty() && v.clip.size() >= 2;
        if (fragment) {
            const QPainterPath clipRect = mappedRect(m, v.clip[0], v.clip[1]);
            if (const View *src = d.view(v.source)) {
                p.save();
                QPainterPath clip = clipRect;
                clip.setFillRule(Qt::OddEvenFill);
                p.setClipPath(clip, Qt::IntersectClip);
                // A fragment repeats only the geometry of its source, under its own mapping.
                // Texts, dimensions and other marks are left out, and the fragment's own shapes
                // are added after the clip is lifted.
                for (const Shape &s : src->shapes) {
                    switch (s.kind) {
                    case Shape::Line:
                    case Shape::Polyline:
                    case Shape::Rectangle:
                    case Shape::Ellipse:
                    case Shape::Arc:
                    case Shape::Band:
                    case Shape::BreakLine:
                    case Shape::Insert:
                        if (passesLayer(d, s, o.forPrint))
                            paintShape(ctx, s, m, 0);
                        break;
                    default:
                        break;
                    }
                }
                p.restore();
            }
            // Drawn after restore, otherwise the clip would cut off the outer half of the line. It
            // appears even when the source view is not found.
            strokeAndFill(ctx, clipRect, kAccent, QStringLiteral("Dashed"), QString(), 0.2);
        }
        // The frame rectangle is in sheet millimetres relative to place. The clip covers the
        // view's own shapes only; fragment outlines and titles come after restore.
        const bool framed = !v.paper && v.source.isEmpty() && v.frameRect.width() > 0 && v.frameRect.height() > 0;
        if (framed) {
            p.save();
            p.setClipRect(QRectF(v.place + v.frameRect.topLeft(), v.frameRect.size()), Qt::IntersectClip);
        }
        for (const Shape &s : v.shapes) {
            if (passesLayer(d, s, o.forPrint))
                paintShape(ctx, s, m, 0);
        }
        if (framed)
            p.restore();
        // Marks on this view the areas that other views take from it, with each label beside the
        // corner of largest x and y. The empty-source test matters because a view with an empty id
        // would otherwise match every view without a source.
        for (const View &f : d.views) {
            if (f.source != v.id || f.source.isEmpty() || f.clip.size() < 2)
                continue;
            strokeAndFill(ctx, mappedRect(m, f.clip[0], f.clip[1]), kAccent, QStringLiteral("Dashed"), QString(), 0.2);
            if (!f.label.isEmpty()) {
                const QPointF corner = m.map(QPointF(std::max(f.clip[0].x(), f.clip[1].x()),
                                                     std::max(f.clip[0].y(), f.clip[1].y())));
                drawSheetText(ctx, f.label, corner + QPointF(1.2, 0), true, kAccent, 4.76, 0);
            }
        }
        if (!v.paper && v.showTitle && !v.title.isEmpty()) {
            const QPointF at = v.place + v.titlePos;
            drawSheetText(ctx, v.title, at, true, v.source.isEmpty() ? kInk : kAccent, 5.88, 0);
            drawSheetText(ctx, QStringLiteral("М 1:") + num(v.scale),
                          at + QPointF(textWidth(v.title, true, 5.88) + 8, 0), false, kInk, 4.48, 0);
        }
    }
}

void paintLegend(PaintContext &ctx, const Document &d)
{
    const Legend legend = buildLegend(d);
    if (legend.rows.isEmpty())
        return;
    const double x = d.legendX;
    if (!d.legendTitle.isEmpty())
        drawSheetText(ctx, d.legendTitle, QPointF(x, d.legendY + 4), true, kInk, 4.76, 0);
    for (int i = 0; i < legend.rows.size(); ++i) {
        const LegendRow &row = legend.rows[i];
        const Material &m = *legend.entries[i];
        const double c = row.top + row.height / 2;
        numberBalloon(ctx, QPointF(x + 2.8, c), QString::number(m.number), kInk, 2.6, 2.1, 0.3);
        // A material with neither fill nor pattern gets no swatch, not even an outline, but its
        // text stays in the same column.
        if (!m.fill.isEmpty() || (!m.pattern.isEmpty() && m.pattern != QLatin1String("None"))) {
            const QPainterPath swatch = rectPath(x + 7.5, c - 1.7, x + 13.5, c + 1.7);
            if (!m.fill.isEmpty())
                strokeAndFill(ctx, swatch, QString(), kSolid, m.fill, 0);
            paintHatch(ctx, swatch, m.pattern, m.patternColor.isEmpty() ? m.stroke : m.patternColor,
                       m.patternScale);
            strokeAndFill(ctx, swatch, kInk, kSolid, QString(), 0.15);
        }
        const int n = int(row.lines.size());
        for (int j = 0; j < n; ++j)
            drawSheetText(ctx, row.lines[j], QPointF(x + 16, c - 3.864 * n / 2 + 2.6404 + 3.864 * j), false,
                          kInk, 3.22, 0);
    }
}

} // namespace

// Sits in the lower right corner of the frame, at most 170 wide, and never reaches left of the
// frame line at 20 while R is at least 20. A 420 × 297 sheet gives left 245 and top 246; a 150
// wide one gives 125 of width.
QRectF titleBlockRect(const Document &d)
{
    const double R = d.sheetWidth - 5, B = d.sheetHeight - 5;
    const double A = (R < 20 || B < 5) ? 0 : R - 20;
    const double w = std::min(A, 170.0);
    return QRectF(R - w, B - 46, w, 46);
}

QString formatText(const Document &d)
{
    if (d.sheetFormat.isEmpty() || d.sheetFormat == QLatin1String("Custom"))
        return num(d.sheetWidth) + QStringLiteral(" × ") + num(d.sheetHeight);
    QString f = d.sheetFormat;
    // Replaces the Latin A by the Cyrillic letter that looks the same, so the result does not
    // compare equal to sheetFormat.
    f.replace(QLatin1Char('A'), QChar(0x0410));
    return f;
}

// Lists each scale once, in view order: views at 50, 20 and 50 give two entries. Paper views have
// no scale to show.
QString scalesText(const Document &d)
{
    QStringList texts;
    for (const View &v : d.views) {
        if (v.paper)
            continue;
        const QString t = QStringLiteral("1:") + num(v.scale);
        if (!texts.contains(t))
            texts.append(t);
    }
    return texts.join(QStringLiteral(" / "));
}

QList<LegendRow> legendLayout(const Document &d) { return buildLegend(d).rows; }

// save and restore give the caller's painter back with its brush and other state unchanged.
void paintSheet(QPainter &painter, const Document &d, const RenderOptions &o)
{
    painter.save();
    painter.setBrush(Qt::NoBrush);
    PaintContext ctx{painter, d};
    if (d.frame)
        strokeAndFill(ctx, rectPath(20, 5, d.sheetWidth - 5, d.sheetHeight - 5), kInk, kSolid, QString(), 0.5);
    if (d.titleBlock)
        paintTitleBlock(ctx, d);
    paintViews(ctx, d, o);
    if (d.legendVisible)
        paintLegend(ctx, d);
    if (!o.notice.isEmpty())
        drawSheetText(ctx, o.notice, QPointF(22, 3.8), true, kNoticeColor, 3.64, 0);
    painter.restore();
}

} // namespace det
