/*
 * Shortcuts that fill in only the parts of a montage a layout test varies: marks go into clips,
 * and clips onto a single sheet. The other two helpers compare resulting rectangles and supply
 * text of a chosen length.
 */
#pragma once
// Montages built in code for the sheet layout and painting tests.
#include "domains/sgl/layout.h"

#include <QtGlobal>

namespace sheetfix {

inline sgl::Mark mark(const char *kind, QList<QPointF> points, const QString &label = QString(),
    const QString &color = QString())
{
    sgl::Mark m;
    m.kind = QString::fromUtf8(kind);
    m.points = std::move(points);
    m.label = label;
    m.color = color;
    return m;
}

// The page is fixed at 2.
inline sgl::Clip clip(const QRectF &region, int rotate = 0, QList<sgl::Mark> marks = {})
{
    sgl::Clip c;
    c.title = QStringLiteral("План");
    c.file = QStringLiteral("план.pdf");
    c.page = 2;
    c.region = region;
    c.rotate = rotate;
    c.marks = std::move(marks);
    return c;
}

// One sheet with the clips; title, note, question and answer empty.
inline sgl::Montage montage(QList<sgl::Clip> clips, bool landscape = false)
{
    sgl::Montage m;
    m.landscape = landscape;
    sgl::Sheet s;
    s.clips = std::move(clips);
    m.sheets << s;
    return m;
}

// Each component must differ by strictly less than eps, so an eps of 0 rejects even equal
// rectangles.
inline bool nearRect(const QRectF &a, const QRectF &b, double eps = 1e-6)
{
    return qAbs(a.x() - b.x()) < eps && qAbs(a.y() - b.y()) < eps
        && qAbs(a.width() - b.width()) < eps && qAbs(a.height() - b.height()) < eps;
}

// Numbered, so each word is distinct: words(2) gives "думи0 думи1", and 0 gives an empty string.
inline QString words(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("думи%1").arg(i);
    return out.join(QLatin1Char(' '));
}

} // namespace sheetfix
