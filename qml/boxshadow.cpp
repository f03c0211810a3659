#include "qml/boxshadow.h"

#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGNinePatchNode>
#include <QSGTexture>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace boxshadow {

namespace {

// DropShadow's blur: 2K + 1 samples (K the radius rounded up) spread evenly
// over the radius, weighted by a Gaussian of deviation (radius + 1) / 3.3333
// in sample steps. In pixels that is a Gaussian of the deviation times the
// spread, cut at the radius; here it is taken at whole pixels.
std::vector<float> kernel(qreal blur)
{
    if (blur <= 0)
        return { 1.0f };
    const int steps = reach(blur);
    const qreal deviation = (blur + 1.0) / 3.3333 * (blur / steps);
    const int half = int(std::floor(blur));
    std::vector<float> taps(size_t(2 * half + 1));
    float sum = 0;
    for (int t = -half; t <= half; ++t) {
        const float w = float(std::exp(-qreal(t) * t / (2 * deviation * deviation)));
        taps[size_t(t + half)] = w;
        sum += w;
    }
    for (float &w : taps)
        w /= sum;
    return taps;
}

// One pass of the blur over `count` lines of `length` values; `step` is the
// distance between neighbours on a line and `stride` between lines. A line
// equal to the one before is copied instead of blurred again: all lines
// through the box's straight middle are alike.
void blurLines(const std::vector<float> &in, std::vector<float> &out, int count, int length, int step,
    int stride, const std::vector<float> &taps)
{
    const int half = int(taps.size() / 2);
    const auto sameAsPrevious = [&](int line) {
        for (int i = 0; i < length; ++i)
            if (in[size_t(line * stride + i * step)] != in[size_t((line - 1) * stride + i * step)])
                return false;
        return true;
    };
    for (int line = 0; line < count; ++line) {
        const int base = line * stride;
        if (line > 0 && sameAsPrevious(line)) {
            for (int i = 0; i < length; ++i)
                out[size_t(base + i * step)] = out[size_t(base - stride + i * step)];
            continue;
        }
        for (int i = 0; i < length; ++i) {
            float v = 0;
            const int from = std::max(0, i - half);
            const int to = std::min(length - 1, i + half);
            for (int j = from; j <= to; ++j)
                v += taps[size_t(j - i + half)] * in[size_t(base + j * step)];
            out[size_t(base + i * step)] = v;
        }
    }
}

QString cacheKey(const Shape &s)
{
    return QStringLiteral("%1x%2 %3 %4 %5 %6")
        .arg(s.box.width())
        .arg(s.box.height())
        .arg(s.radius)
        .arg(s.squareBottom ? 1 : 0)
        .arg(s.blur)
        .arg(s.color.rgba(), 8, 16, QLatin1Char('0'));
}

} // namespace

int reach(qreal blur)
{
    return blur > 0 ? int(std::ceil(blur - 1e-9)) : 0;
}

int plainSide(qreal radius, qreal blur)
{
    return 2 * (int(std::ceil(radius)) + reach(blur)) + 2;
}

QImage picture(const Shape &shape)
{
    const int margin = reach(shape.blur);
    const int w = shape.box.width() + 2 * margin;
    const int h = shape.box.height() + 2 * margin;
    if (shape.box.isEmpty())
        return {};
    QImage mask(w, h, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(margin, margin, shape.box.width(), shape.box.height());
        const qreal r = std::min(shape.radius, std::min(box.width(), box.height()) / 2);
        QPainterPath path;
        if (r <= 0) {
            path.addRect(box);
        } else if (!shape.squareBottom) {
            path.addRoundedRect(box, r, r);
        } else {
            path.moveTo(box.left(), box.bottom());
            path.lineTo(box.left(), box.top() + r);
            path.arcTo(QRectF(box.left(), box.top(), 2 * r, 2 * r), 180, -90);
            path.lineTo(box.right() - r, box.top());
            path.arcTo(QRectF(box.right() - 2 * r, box.top(), 2 * r, 2 * r), 90, -90);
            path.lineTo(box.right(), box.bottom());
            path.closeSubpath();
        }
        p.fillPath(path, Qt::white);
    }
    std::vector<float> alpha(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
        for (int x = 0; x < w; ++x)
            alpha[size_t(y * w + x)] = float(qAlpha(line[x])) / 255.0f;
    }
    const std::vector<float> taps = kernel(shape.blur);
    std::vector<float> across(alpha.size());
    std::vector<float> blurred(alpha.size());
    blurLines(alpha, across, h, w, 1, w, taps);
    blurLines(across, blurred, w, h, w, 1, taps);

    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    const QColor c = shape.color.toRgb();
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double a = std::clamp(double(blurred[size_t(y * w + x)]), 0.0, 1.0) * c.alphaF();
            line[x] = qRgba(int(std::lround(c.redF() * a * 255)), int(std::lround(c.greenF() * a * 255)),
                int(std::lround(c.blueF() * a * 255)), int(std::lround(a * 255)));
        }
    }
    return out;
}

QImage cachedPicture(const Shape &shape)
{
    static QMutex mutex;
    static QHash<QString, QImage> cache;
    Shape cut = shape;
    const int side = plainSide(shape.radius, shape.blur);
    cut.box = QSize(std::min(shape.box.width(), side), std::min(shape.box.height(), side));
    const QString key = cacheKey(cut);
    const QMutexLocker lock(&mutex);
    const auto found = cache.constFind(key);
    if (found != cache.cend())
        return *found;
    // The shapes of a program are few; boxes that keep changing size below
    // the plain side could fill it, so it starts again past a bound.
    if (cache.size() >= 256)
        cache.clear();
    const QImage made = picture(cut);
    cache.insert(key, made);
    return made;
}

} // namespace boxshadow

BoxShadow::BoxShadow(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void BoxShadow::changed()
{
    emit shapeChanged();
    update();
}

void BoxShadow::setRadius(qreal radius)
{
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    changed();
}

void BoxShadow::setSquareBottom(bool square)
{
    if (m_squareBottom == square)
        return;
    m_squareBottom = square;
    changed();
}

void BoxShadow::setBlur(qreal blur)
{
    if (qFuzzyCompare(m_blur, blur))
        return;
    m_blur = blur;
    changed();
}

void BoxShadow::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    changed();
}

void BoxShadow::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

// Runs on the render thread while the GUI thread waits.
QSGNode *BoxShadow::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    QQuickWindow *w = window();
    if (!w || width() <= 0 || height() <= 0 || m_color.alpha() == 0) {
        delete old;
        return nullptr;
    }
    const qreal dpr = w->effectiveDevicePixelRatio();
    boxshadow::Shape shape;
    shape.box = QSize(std::max(1, qRound(width() * dpr)), std::max(1, qRound(height() * dpr)));
    shape.radius = m_radius * dpr;
    shape.squareBottom = m_squareBottom;
    shape.blur = m_blur * dpr;
    shape.color = m_color;
    const QImage image = boxshadow::cachedPicture(shape);
    auto *node = static_cast<QSGNinePatchNode *>(old);
    if (!node)
        node = w->createNinePatchNode();
    if (!old || image.cacheKey() != m_pictureKey) {
        QSGTexture *texture = w->createTextureFromImage(image, QQuickWindow::TextureHasAlphaChannel);
        texture->setFiltering(QSGTexture::Linear);
        node->setTexture(texture);
        m_pictureKey = image.cacheKey();
    }
    const qreal margin = boxshadow::reach(shape.blur) / dpr;
    node->setBounds(QRectF(-margin, -margin, width() + 2 * margin, height() + 2 * margin));
    node->setDevicePixelRatio(dpr);
    // A picture cut short stretches its middle 2 pixels; an uncut one is
    // drawn at its own size, whatever the padding.
    const qreal across = qreal((image.width() - 1) / 2) / dpr;
    const qreal down = qreal((image.height() - 1) / 2) / dpr;
    node->setPadding(across, down, across, down);
    node->update();
    return node;
}
