#pragma once
// The in-memory model of one detail drawing: its sheet, title block, legend,
// layers, materials, blocks and views with their shapes, the fixed
// vocabularies the text form and the painting share, and the small questions
// answered about the model (number text, default layers, sheet mapping).
//
// Views are in millimetres of the real object, x to the right and y downward;
// sheet positions, text heights and line weights are millimetres on paper.
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <utility>

namespace det {

struct Layer
{
    QString id;
    QString name;
    bool visible = true;
    bool locked = false;
    bool printable = true;

    friend bool operator==(const Layer &, const Layer &) = default;
};

struct Material
{
    QString id;
    QString category;
    int number = 0; // legend number №N; 0: not numbered
    QString name;
    QString description;
    QString fill;                  // "#RRGGBB", empty: no fill
    QString pattern = QStringLiteral("None");
    QString patternColor;          // empty: the painter's choice
    double patternScale = 1.0;     // hatch density factor, > 0
    QString stroke = QStringLiteral("#111111");
    double weight = 0.25;          // outline weight, sheet mm
    double thickness = 0;          // model mm, for bands that give none

    friend bool operator==(const Material &, const Material &) = default;
};

struct Shape
{
    enum Kind {
        Line,
        Polyline,
        Rectangle,
        Ellipse,
        Arc,
        Band,
        Text,
        TextBlock,
        Dimension,
        Level,
        Leader,
        Position,
        Slope,
        BreakLine,
        Insert,
    };

    Kind kind = Line;
    QList<QPointF> points; // model mm (sheet mm in the sheet view, page pt in the changes view)
    QString layer;
    int group = 0;
    QString material;
    QString stroke = QStringLiteral("#111111");
    double weight = 0.25;
    QString dash = QStringLiteral("Solid");
    QString fill;
    QString pattern = QStringLiteral("None");
    bool closed = false;
    bool startArrow = false;
    bool endArrow = false;
    double thickness = 0;      // Band, model mm
    QString side = QStringLiteral("Left");
    QString text;
    QString prefix;            // Dimension: before the number
    double size = 2.5;         // text height, sheet mm
    double angle = 0;          // degrees
    QString align = QStringLiteral("Left");
    bool bold = false;
    double width = 0;          // TextBlock: paragraph width, sheet mm
    QString block;             // Insert: block id
    double factor = 1.0;       // Insert: scale factor
    bool aligned = false;      // Dimension: measured along its slope
    bool mirror = false;       // Insert
    int line = 0;              // source text line (1-based), 0: none

    friend bool operator==(const Shape &, const Shape &) = default;
};

// A symbol inserted by shapes of kind Insert; its shapes lie around 0,0.
struct Block
{
    QString id;
    QString name;
    QList<Shape> shapes;

    friend bool operator==(const Block &, const Block &) = default;
};

struct View
{
    QString id;
    QString title;
    double scale = 1;       // denominator: 10 is 1:10
    QPointF place;          // sheet mm where the view origin goes
    bool paper = false;     // the sheet view
    bool showTitle = true;
    QPointF titlePos;       // sheet mm from the origin; 0,0: not given
    QRectF frameRect;       // sheet mm from the origin; all 0: no frame
    QString source;         // fragments: the view cut from; not empty = fragment
    QList<QPointF> clip;    // fragments: two opposite corners, source coordinates
    QString label;          // fragments: the letter
    QList<Shape> shapes;

    friend bool operator==(const View &, const View &) = default;
};

QList<Layer> standardLayers();
// The sheet view ("paper"), shapes placed directly in sheet mm.
View sheetView();
// The changes view of an as-built drawing: page points of the underlay.
View changesView();

struct Document
{
    QString title;
    QString kind = QStringLiteral("детайл"); // "детайл", "скица" or "екзекутив"
    QString units = QStringLiteral("Millimeters");
    QString underlayFile;
    int underlayPage = 1;
    QString sheetFormat = QStringLiteral("A3");
    double sheetWidth = 420;
    double sheetHeight = 297;
    bool frame = true;
    bool titleBlock = true;
    QString object;
    QString drawing;
    QString subtitle;
    QString part;
    QString date;
    QString number;
    QString author;
    bool legendVisible = true;
    QString legendTitle = QStringLiteral("ЛЕГЕНДА");
    double legendX = 296;
    double legendY = 9;
    double legendWidth = 115;
    bool legendUsedOnly = false;
    bool legendPlaced = false;
    QList<Layer> layers = standardLayers();
    QList<Material> materials;
    QList<Block> blocks;
    QList<View> views = {sheetView()}; // the sheet view first, then the declared ones

    // The first element with that id (exact comparison), or null.
    const Material *material(const QString &id) const;
    Material *material(const QString &id);
    const Block *block(const QString &id) const;
    Block *block(const QString &id);
    const View *view(const QString &id) const;
    View *view(const QString &id);
    bool hasLayer(const QString &id) const;

    friend bool operator==(const Document &, const Document &) = default;
};

// A word of the text form and the model value it stands for.
struct Word
{
    QString word;
    QString value;
};

// A small two-way table of words; lookups compare exactly.
class WordTable
{
public:
    explicit WordTable(QList<Word> words) : m_words(std::move(words)) {}
    // The value of a word; empty when the table has none.
    QString value(const QString &word) const;
    // The word of a value; empty when the table has none.
    QString word(const QString &value) const;
    const QList<Word> &words() const { return m_words; }

private:
    QList<Word> m_words;
};

// "mm", "cm", "m" and their unit names.
const WordTable &unitWords();
// "плътна", "прекъсната", "точки", "осова" and their line styles.
const WordTable &dashWords();
// "ляво", "дясно", "център": alignments and band sides.
const WordTable &alignWords();

// A named sheet format and its sides in mm.
struct SheetFormat
{
    QString name;
    double longSide;
    double shortSide;
};
const QList<SheetFormat> &sheetFormats();
// The format of that name (A4 … A1), or null.
const SheetFormat *sheetFormat(const QString &name);

// The number rounded to 3 decimals with a decimal point and no trailing zeros.
QString num(double x);
QString changesViewId();
QString executiveColor();
const QStringList &patterns();
const QStringList &shapeKinds();
int minimumPoints(int kind);
QString defaultLayer(const Shape &shape);
// The layer the parser gives a shape of a view that names none: the default
// layer when the drawing has it, else its first layer, else empty.
QString assignedLayer(const Document &document, const Shape &shape);

// A point of the view on the sheet (mm).
QPointF toSheet(const View &view, QPointF p);
// The sheet area the view's shapes (and a fragment's cut-out) cover.
QRectF viewBounds(const Document &document, const View &view);

} // namespace det
