/*
 * Supplies the fixed vocabularies of the drawing model and answers small questions about it:
 * lookups by id, default layers, number text and positions on the sheet. The word, format and name
 * tables are function-local statics, built on first use and not changed afterwards. For placement,
 * a view's points go through toSheet, which divides by the scale and adds the view's place, and
 * viewBounds collects the extremes of the results. Layer choice works in two steps as well:
 * defaultLayer picks an id from the shape alone, and assignedLayer checks it against the layers
 * the document really has.
 */
#include "domains/det/document.h"

#include <algorithm>
#include <cmath>

namespace det {

namespace {

// The result points into the list's own storage, so adding or removing elements can leave it
// dangling. With duplicate ids the first element wins.
template<typename T>
T *findById(QList<T> &list, const QString &id)
{
    for (T &item : list) {
        if (item.id == id)
            return &item;
    }
    return nullptr;
}

// The const overload walks the list without detaching it, so a read-only lookup does not copy
// implicitly shared data.
template<typename T>
const T *findById(const QList<T> &list, const QString &id)
{
    for (const T &item : list) {
        if (item.id == id)
            return &item;
    }
    return nullptr;
}

} // namespace

QList<Layer> standardLayers()
{
    static const QList<Layer> layers = {
        {QStringLiteral("construction"), QStringLiteral("Конструкция")},
        {QStringLiteral("finishes"), QStringLiteral("Изолации и покрития")},
        {QStringLiteral("elements"), QStringLiteral("Елементи")},
        {QStringLiteral("dimensions"), QStringLiteral("Размери")},
        {QStringLiteral("marks"), QStringLiteral("Означения")},
        {QStringLiteral("text"), QStringLiteral("Текст")},
    };
    return layers;
}

// Scale 1 and place 0,0 are left at their defaults, which makes toSheet return the points of this
// view unchanged.
View sheetView()
{
    View v;
    v.id = QStringLiteral("paper");
    v.title = QStringLiteral("Лист");
    v.paper = true;
    v.showTitle = false;
    return v;
}

View changesView()
{
    View v;
    v.id = changesViewId();
    v.title = QStringLiteral("Промени");
    // A page point is 1/72 inch, or 25.4/72 mm. Dividing by this scale therefore turns points into
    // millimetres: 595 pt / 2.8346 is about 209.9 mm, the width of an A4 page.
    v.scale = 72.0 / 25.4;
    v.showTitle = false;
    return v;
}

const Material *Document::material(const QString &id) const { return findById(materials, id); }
Material *Document::material(const QString &id) { return findById(materials, id); }
const Block *Document::block(const QString &id) const { return findById(blocks, id); }
Block *Document::block(const QString &id) { return findById(blocks, id); }
const View *Document::view(const QString &id) const { return findById(views, id); }
View *Document::view(const QString &id) { return findById(views, id); }

bool Document::hasLayer(const QString &id) const
{
    return findById(layers, id) != nullptr;
}

QString WordTable::value(const QString &word) const
{
    for (const Word &w : m_words) {
        if (w.word == word)
            return w.value;
    }
    return {};
}

QString WordTable::word(const QString &value) const
{
    for (const Word &w : m_words) {
        if (w.value == value)
            return w.word;
    }
    return {};
}

const WordTable &unitWords()
{
    static const WordTable table({
        {QStringLiteral("mm"), QStringLiteral("Millimeters")},
        {QStringLiteral("cm"), QStringLiteral("Centimeters")},
        {QStringLiteral("m"), QStringLiteral("Meters")},
    });
    return table;
}

const WordTable &dashWords()
{
    static const WordTable table({
        {QStringLiteral("плътна"), QStringLiteral("Solid")},
        {QStringLiteral("прекъсната"), QStringLiteral("Dashed")},
        {QStringLiteral("точки"), QStringLiteral("Dotted")},
        {QStringLiteral("осова"), QStringLiteral("DashDot")},
    });
    return table;
}

const WordTable &alignWords()
{
    static const WordTable table({
        {QStringLiteral("ляво"), QStringLiteral("Left")},
        {QStringLiteral("дясно"), QStringLiteral("Right")},
        {QStringLiteral("център"), QStringLiteral("Center")},
    });
    return table;
}

const QList<SheetFormat> &sheetFormats()
{
    static const QList<SheetFormat> formats = {
        {QStringLiteral("A4"), 297, 210},
        {QStringLiteral("A3"), 420, 297},
        {QStringLiteral("A2"), 594, 420},
        {QStringLiteral("A1"), 841, 594},
    };
    return formats;
}

const SheetFormat *sheetFormat(const QString &name)
{
    for (const SheetFormat &f : sheetFormats()) {
        if (f.name == name)
            return &f;
    }
    return nullptr;
}

QString num(double x)
{
    // NaN and infinity have no usable decimal text, so they are written as 0.
    if (!std::isfinite(x))
        return QStringLiteral("0");
    const double rounded = std::round(x * 1000.0) / 1000.0; // half away from zero
    // Three decimals are printed every time, so a point always stops the stripping of zeros: 12.5
    // goes "12.500" to "12.5", and 100 goes "100.000" to "100." to "100", keeping the zeros of the
    // whole part.
    QString s = QString::number(rounded, 'f', 3);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    // A small negative such as -0.0004 rounds to negative zero and prints as "-0.000"; without
    // this step its text would be "-0".
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

QString changesViewId()
{
    return QStringLiteral("promeni");
}

QString executiveColor()
{
    return QStringLiteral("#C00000");
}

const QStringList &patterns()
{
    static const QStringList names = {
        QStringLiteral("None"),     QStringLiteral("Diagonal"), QStringLiteral("BackDiagonal"),
        QStringLiteral("Cross"),    QStringLiteral("Horizontal"), QStringLiteral("Vertical"),
        QStringLiteral("Dots"),     QStringLiteral("Concrete"), QStringLiteral("Aerated"),
        QStringLiteral("Brick"),    QStringLiteral("Hollow"),   QStringLiteral("Stone"),
        QStringLiteral("Insulation"), QStringLiteral("Wool"),   QStringLiteral("Foam"),
        QStringLiteral("Screed"),   QStringLiteral("Sand"),     QStringLiteral("Gravel"),
        QStringLiteral("Earth"),    QStringLiteral("Clay"),     QStringLiteral("Rock"),
        QStringLiteral("Water"),    QStringLiteral("Asphalt"),  QStringLiteral("Wood"),
        QStringLiteral("WoodEnd"),  QStringLiteral("Plywood"),  QStringLiteral("Osb"),
        QStringLiteral("Metal"),    QStringLiteral("Glass"),    QStringLiteral("Tile"),
        QStringLiteral("Membrane"), QStringLiteral("Rubber"),
    };
    return names;
}

// The names stand in the order of Shape::Kind, so index 5 is "Band" just as Shape::Band is 5. A
// new kind has to be added at the same place in both.
const QStringList &shapeKinds()
{
    static const QStringList names = {
        QStringLiteral("Line"),      QStringLiteral("Polyline"), QStringLiteral("Rectangle"),
        QStringLiteral("Ellipse"),   QStringLiteral("Arc"),      QStringLiteral("Band"),
        QStringLiteral("Text"),      QStringLiteral("TextBlock"), QStringLiteral("Dimension"),
        QStringLiteral("Level"),     QStringLiteral("Leader"),   QStringLiteral("Position"),
        QStringLiteral("Slope"),     QStringLiteral("BreakLine"), QStringLiteral("Insert"),
    };
    return names;
}

// An arc needs its start, a point on it and its end; a dimension needs two measured points and one
// on the dimension line. A number outside the enum falls to the default of 2.
int minimumPoints(int kind)
{
    switch (kind) {
    case Shape::Arc:
    case Shape::Dimension:
        return 3;
    case Shape::Text:
    case Shape::TextBlock:
    case Shape::Level:
    case Shape::Insert:
        return 1;
    default:
        return 2;
    }
}

QString defaultLayer(const Shape &shape)
{
    switch (shape.kind) {
    case Shape::Leader:
    case Shape::Position:
    case Shape::Slope:
    case Shape::BreakLine:
        return QStringLiteral("marks");
    case Shape::Text:
    case Shape::TextBlock:
        return QStringLiteral("text");
    case Shape::Dimension:
    case Shape::Level:
        return QStringLiteral("dimensions");
    case Shape::Polyline:
    case Shape::Rectangle:
    case Shape::Ellipse:
        // The material decides for outlines: a rectangle with one counts as construction, a bare
        // one as an element.
        return shape.material.isEmpty() ? QStringLiteral("elements") : QStringLiteral("construction");
    case Shape::Band:
        return QStringLiteral("finishes");
    case Shape::Line:
    case Shape::Arc:
    case Shape::Insert:
        // These kinds share the final return. With no default label, a compiler that checks enum
        // switches can point out a newly added kind.
        break;
    }
    return QStringLiteral("elements");
}

QString assignedLayer(const Document &document, const Shape &shape)
{
    const QString preferred = defaultLayer(shape);
    if (document.hasLayer(preferred))
        return preferred;
    return document.layers.isEmpty() ? QString() : document.layers.first().id;
}

namespace {

bool isFragment(const View &view)
{
    return !view.source.isEmpty();
}

double viewScale(const View &view)
{
    // A zero or negative scale counts as 1:1, which keeps the division in mapped() defined.
    return view.scale > 0 ? view.scale : 1.0;
}

// With place 118,138, scale 10 and origin 0,0, the point 250,130 lands at 118 + 25, 138 + 13, that
// is 143,151.
QPointF mapped(const View &view, QPointF p, QPointF origin)
{
    return view.place + (p - origin) / viewScale(view);
}

} // namespace

QPointF toSheet(const View &view, QPointF p)
{
    QPointF origin;
    // The smallest x and y of the two corners become the origin, whichever way round the corners
    // were given, so the top left of the cut-out lands on the view's place. For the cut-out
    // 40,-215 380,-112 at scale 2 and place 40,174, the corner 380,-112 goes to 210,225.5.
    if (isFragment(view) && view.clip.size() == 2)
        origin = QPointF(std::min(view.clip.at(0).x(), view.clip.at(1).x()),
                         std::min(view.clip.at(0).y(), view.clip.at(1).y()));
    return mapped(view, p, origin);
}

QRectF viewBounds(const Document &document, const View &view)
{
    Q_UNUSED(document);
    bool any = false;
    double left = 0, top = 0, right = 0, bottom = 0;
    auto extend = [&](QPointF q) {
        // The first point sets all four sides; starting from zeros instead would stretch the area
        // to the sheet's corner.
        if (!any) {
            left = right = q.x();
            top = bottom = q.y();
            any = true;
            return;
        }
        left = std::min(left, q.x());
        right = std::max(right, q.x());
        top = std::min(top, q.y());
        bottom = std::max(bottom, q.y());
    };
    // Only the points count here, so the extent of texts and the weight of lines add nothing to
    // the area.
    for (const Shape &shape : view.shapes) {
        for (const QPointF &p : shape.points)
            extend(toSheet(view, p));
    }
    if (isFragment(view) && !view.clip.isEmpty()) {
        if (view.clip.size() == 2) {
            extend(toSheet(view, view.clip.at(0)));
            extend(toSheet(view, view.clip.at(1)));
        } else {
            // Other corner counts are mapped from a zero origin, the same one toSheet falls back
            // to for them, so the clip and the shapes stay aligned.
            for (const QPointF &p : view.clip)
                extend(mapped(view, p, QPointF()));
        }
    }
    if (!any)
        return QRectF(0, 0, 0, 0);
    return QRectF(left, top, right - left, bottom - top);
}

} // namespace det
