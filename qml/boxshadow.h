#pragma once
// The soft drop shadow of a rounded box, drawn from a picture made once per
// shape and reused: the box's shape blurred with the Gaussian of the
// graphical effects' DropShadow (deviation (radius + 1) / 3.3333, spread over
// the radius), computed on the processor. A box longer than the blur reaches
// is drawn from the picture of a shorter one, its middle row or column
// stretched, which is exact there, so a box that grows or scrolls makes no
// new picture. Nothing is compiled or baked at run time, and the software
// renderer draws it too.
#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QSize>
#include <QtQml/qqmlregistration.h>

namespace boxshadow {

// A shadow's shape, in device pixels.
struct Shape
{
    QSize box;                 // the box that casts it
    qreal radius = 0;          // its corner radius
    bool squareBottom = false; // its bottom corners square
    qreal blur = 0;            // the blur radius
    QColor color;              // the shadow's colour, its alpha the darkest
};

// How far the shadow reaches past the box on each side.
int reach(qreal blur);

// The longest box side whose picture is drawn as it is: the corners, the blur
// on both sides and a middle of 2 pixels that the blur of the corners no
// longer reaches.
int plainSide(qreal radius, qreal blur);

// The shadow of the shape, premultiplied: the box grown by reach() on every
// side, the box's own place at (reach, reach).
QImage picture(const Shape &shape);

// The picture for a box of any size, with each side cut to plainSide(), from
// a cache shared by the process (any thread).
QImage cachedPicture(const Shape &shape);

} // namespace boxshadow

// The QML item BoxShadow: the shadow of a box of the item's own size, drawn
// past its edges as far as the blur reaches. Sizes and the blur are in the
// item's pixels.
class BoxShadow : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY shapeChanged)
    Q_PROPERTY(bool squareBottom READ squareBottom WRITE setSquareBottom NOTIFY shapeChanged)
    Q_PROPERTY(qreal blur READ blur WRITE setBlur NOTIFY shapeChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY shapeChanged)

public:
    explicit BoxShadow(QQuickItem *parent = nullptr);

    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    bool squareBottom() const { return m_squareBottom; }
    void setSquareBottom(bool square);
    qreal blur() const { return m_blur; }
    void setBlur(qreal blur);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

signals:
    void shapeChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void changed();

    qreal m_radius = 0;
    bool m_squareBottom = false;
    qreal m_blur = 0;
    QColor m_color = Qt::transparent;
    qint64 m_pictureKey = 0;
};
