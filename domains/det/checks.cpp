/*
 * Walks a parsed drawing and collects messages about what breaks its rules, without changing it.
 * Each public check runs a fresh Checker, which appends to m_out in the order things are found:
 * one pass for errors, another for warnings. Shapes in blocks, sheets and views go through the
 * same element method, which receives a ready text naming the place. The wording comes from one
 * table indexed by M, and the order of that table is verified while compiling.
 */
#include "domains/det/checks.h"

#include "domains/det/textwords.h"

#include <QSet>

#include <array>
#include <cmath>

namespace det {

namespace {

// The value of an id is the index of its row in kMessages. A new id goes before Count, which gives
// the table its size, and its row goes at the same position in the table.
enum class M {
    NoTitle,
    MaterialUnknown,
    LegendNumberRepeated,
    BlockEmpty,
    ViewNoTitle,
    ViewScale,
    FragmentSource,
    FragmentClip,
    FragmentLabel,
    ViewEmpty,
    ExecutiveUnderlay,
    ExecutiveNoChanges,
    ExecutiveExtraView,
    UnderlayOnlyExecutive,
    OneSheet,
    NoElements,
    ElementLabel,
    PlaceBlock,
    PlaceView,
    PlaceSheet,
    FewPoints,
    ExactlyTwo,
    ExactlyOne,
    ArcThree,
    NoMaterial,
    BandThickness,
    NoBlock,
    NestedBlock,
    NoText,
    LevelValue,
    PositionContent,
    DimensionText,
    NoLayer,
    SamePoints,
    OffSheet,
    OffSheetSheet,
    OffSheetView,
    NoDimension,
    MaterialUnnumbered,
    TitleBlockNoDrawing,
    Count
};

// The id is stored beside the text only so that rowsInOrder can compare it with the row's index.
struct Row
{
    M id;
    const char *text;
};

// The message vocabulary of the checks: one row per text, placeholders
// filled with QString::arg.
constexpr std::array<Row, size_t(M::Count)> kMessages = {{
    {M::NoTitle, "Липсва заглавието („# Детайл: …“)."},
    {M::MaterialUnknown,
     "Материал „%1“ го няма в базата и няма име („- %1: Име ; запълване=… ; шарка=…“). Виж detail_materials."},
    {M::LegendNumberRepeated, "Номер %1 в легендата се повтаря (материал „%2“)."},
    {M::BlockEmpty, "Блокът „%1“ е празен."},
    {M::ViewNoTitle, "Изглед „%1“ няма заглавие."},
    {M::ViewScale, "Изглед „%1“: мащабът е над 0."},
    {M::FragmentSource, "Фрагмент „%1“: „от=%2“ трябва да е обикновен изглед от същия чертеж."},
    {M::FragmentClip, "Фрагмент „%1“: „изрез“ е два срещуположни ъгъла в координатите на изходния изглед."},
    {M::FragmentLabel, "Фрагмент „%1“ няма буква (буква=А)."},
    {M::ViewEmpty, "Изглед „%1“ е празен."},
    {M::ExecutiveUnderlay, "Екзекутивът иска „Подложка: файл.pdf, стр. N“ — листа от проекта."},
    {M::ExecutiveNoChanges, "Екзекутивът няма нито една промяна („## Промени“ и елементи в pt на страницата)."},
    {M::ExecutiveExtraView,
     "Екзекутивът има само „## Промени“ (и „## Лист“ за забележки) — изглед „%1“ е излишен."},
    {M::UnderlayOnlyExecutive, "„Подложка“ е само за екзекутив („Вид: екзекутив“)."},
    {M::OneSheet, "Чертежът има точно един лист."},
    {M::NoElements, "Няма нито един изглед с елементи („## Изглед ид: Заглавие ; мащаб=10 ; място=x,y“)."},
    {M::ElementLabel, "Ред %1 (%2)"},
    {M::PlaceBlock, "блок %1"},
    {M::PlaceView, "изглед %1"},
    {M::PlaceSheet, "лист"},
    {M::FewPoints, "%1: „%2“ иска поне %3 точки, а са %4."},
    {M::ExactlyTwo, "%1: „%2“ е с точно 2 точки, а са %3."},
    {M::ExactlyOne, "%1: „%2“ е с една точка."},
    {M::ArcThree, "%1: дъгата е с точно 3 точки (начало, точка от дъгата, край)."},
    {M::NoMaterial, "%1: няма материал „%2“ в „## Материали“."},
    {M::BandThickness, "%1: слоят няма дебелина („слой %2 80: …“ или дебелина=… при материала)."},
    {M::NoBlock, "%1: няма блок „%2“ („## Блок %2: …“)."},
    {M::NestedBlock, "%1: блок в блок не се поддържа."},
    {M::NoText, "%1: „%2“ няма текст (текст=…)."},
    {M::LevelValue, "%1: котата няма стойност („кота ±0,00: x,y“)."},
    {M::PositionContent, "%1: позицията иска материал („позиция xps: връх балонче“) или текст=…."},
    {M::DimensionText, "%1: „текст“ заменя числото само при размер с една отсечка."},
    {M::NoLayer, "%1: няма чертожен слой „%2“."},
    {M::SamePoints, "%1: двете точки на „%2“ съвпадат."},
    {M::OffSheet,
     "%1 излиза извън листа (%2×%3 mm): заема от %4,%5 до %6,%7. Преместете го (място=…) или сменете мащаба."},
    {M::OffSheetSheet, "Елемент върху листа"},
    {M::OffSheetView, "Изглед „%1“"},
    {M::NoDimension, "Изглед „%1“ няма нито един размер или кота."},
    {M::MaterialUnnumbered,
     "Материал „%1“ е в чертежа, но няма номер — няма да влезе в легендата („- %1 №N: …“)."},
    {M::TitleBlockNoDrawing, "Антетката няма „Чертеж: …“."},
}};

// The name a message gives a view: the changes view is "Промени", as its
// heading reads, never its internal id.
QString shownName(const View &v)
{
    return v.id == changesViewId() ? QStringLiteral("Промени") : v.id;
}

// Also catches a forgotten last row: the array would fill it with zeros, so its id would be the
// first value, NoTitle, at an index other than 0.
constexpr bool rowsInOrder()
{
    for (size_t i = 0; i < kMessages.size(); ++i) {
        if (size_t(kMessages[i].id) != i)
            return false;
    }
    return true;
}
static_assert(rowsInOrder(), "the message rows follow the order of their ids");

// Returns the text with its placeholders still in it; the caller fills them. The plain index is
// enough because the assertion above ties ids to rows.
QString msg(M id)
{
    return QString::fromUtf8(kMessages[size_t(id)].text);
}

// Equal doubles under a relative tolerance of 1e-12 (absolute next to 0).
bool sameValue(double a, double b)
{
    // Next to 0 a relative tolerance would shrink to nothing, hence the absolute one. Otherwise
    // 1000 and 1000.0000000001 are equal (1e-10 * 1e12 = 100, not above 1000), while 1000 and
    // 1000.00000001 are not (10000).
    if (a == 0 || b == 0)
        return std::abs(a - b) <= 1e-12;
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

// The exact number of points a kind must have; None leaves only the minimum to be checked.
enum class Exact { None, One, Two, Three };

// The kinds are listed by name with no default branch, so a new kind should be placed here on
// purpose; one left out would get None. Polylines, bands and dimensions may have as many points as
// they need.
Exact exactRule(const Shape &s)
{
    switch (s.kind) {
    case Shape::Line:
    case Shape::Rectangle:
    case Shape::Ellipse:
    case Shape::Leader:
    case Shape::Position:
    case Shape::Slope:
    case Shape::BreakLine:
        return Exact::Two;
    case Shape::Arc:
        return Exact::Three;
    case Shape::Text:
    case Shape::TextBlock:
    case Shape::Level:
    case Shape::Insert:
        return Exact::One;
    case Shape::Polyline:
    case Shape::Band:
    case Shape::Dimension:
        break;
    }
    return Exact::None;
}

// Meant for one call: both passes append to the same m_out, so running both on one object would
// mix errors with warnings. It keeps a reference, so the document must outlive it.
class Checker
{
public:
    explicit Checker(const Document &d) : m_doc(d) {}

    QStringList validate();
    QStringList warnings();

private:
    void element(const Shape &s, const QString &place, bool inBlock);

    const Document &m_doc;
    QStringList m_out;
};

// Checks one shape on its own and may add several messages for it. With inBlock set, an insert is
// reported as nested and the layer is not looked up.
void Checker::element(const Shape &s, const QString &place, bool inBlock)
{
    const QString at = s.line >= 1 ? msg(M::ElementLabel).arg(QString::number(s.line), place) : place;
    const QString kw = elementKeyword(s);
    const int count = int(s.points.size());
    const int fewest = minimumPoints(s.kind);

    // The exact rule is tried only when the minimum is met, so a wrong number of points gives one
    // message, not two.
    if (count < fewest) {
        m_out << msg(M::FewPoints).arg(at, kw, QString::number(fewest), QString::number(count));
    } else {
        switch (exactRule(s)) {
        case Exact::Two:
            if (count != 2)
                m_out << msg(M::ExactlyTwo).arg(at, kw, QString::number(count));
            break;
        case Exact::One:
            if (count != 1)
                m_out << msg(M::ExactlyOne).arg(at, kw);
            break;
        case Exact::Three:
            if (count != 3)
                m_out << msg(M::ArcThree).arg(at);
            break;
        case Exact::None:
            break;
        }
    }
    // An empty material is allowed here; kinds that depend on one are tested separately below.
    if (!s.material.isEmpty() && !m_doc.material(s.material))
        m_out << msg(M::NoMaterial).arg(at, s.material);
    // applyCatalog fills such a band from its material where it can, so a drawing completed first
    // is reported here only if the material gave no thickness either.
    if (s.kind == Shape::Band && !(s.thickness > 0))
        m_out << msg(M::BandThickness).arg(at, s.material);
    if (s.kind == Shape::Insert) {
        if (!m_doc.block(s.block))
            m_out << msg(M::NoBlock).arg(at, s.block);
        if (inBlock)
            m_out << msg(M::NestedBlock).arg(at);
    }
    if ((s.kind == Shape::Text || s.kind == Shape::TextBlock || s.kind == Shape::Leader)
        && s.text.trimmed().isEmpty())
        m_out << msg(M::NoText).arg(at, kw);
    if (s.kind == Shape::Level && s.text.trimmed().isEmpty())
        m_out << msg(M::LevelValue).arg(at);
    if (s.kind == Shape::Position && s.material.isEmpty() && s.text.isEmpty())
        m_out << msg(M::PositionContent).arg(at);
    // Up to 3 points count as a single segment whose number may be replaced by text; from 4 points
    // on the text would have several numbers to stand for.
    if (s.kind == Shape::Dimension && !s.text.isEmpty() && count > 3)
        m_out << msg(M::DimensionText).arg(at);
    if (!inBlock && !s.layer.isEmpty() && !m_doc.hasLayer(s.layer))
        m_out << msg(M::NoLayer).arg(at, s.layer);
    // Both coordinates must agree, so a horizontal or vertical line passes. With fewer than two
    // points the loop does not run.
    if (s.kind == Shape::Line || s.kind == Shape::Rectangle || s.kind == Shape::Ellipse) {
        for (int i = 1; i < count; ++i) {
            const QPointF a = s.points.at(i - 1);
            const QPointF b = s.points.at(i);
            if (sameValue(a.x(), b.x()) && sameValue(a.y(), b.y()))
                m_out << msg(M::SamePoints).arg(at, kw);
        }
    }
}

// Messages come out in a fixed sequence: title, materials, blocks, views, then the rules that
// concern the drawing as a whole.
QStringList Checker::validate()
{
    if (m_doc.title.trimmed().isEmpty())
        m_out << msg(M::NoTitle);

    // Only numbers from 1 up can clash, so many materials may stay unnumbered. For the numbers 3,
    // 5, 3 the one message names the third material, since the first holder of a number is
    // accepted.
    QSet<int> numbers;
    for (const Material &m : m_doc.materials) {
        // The text holds %1 twice, and a single arg call fills both places with the id.
        if (m.name.isEmpty())
            m_out << msg(M::MaterialUnknown).arg(m.id);
        if (m.number >= 1) {
            if (numbers.contains(m.number))
                m_out << msg(M::LegendNumberRepeated).arg(QString::number(m.number), m.id);
            numbers.insert(m.number);
        }
    }

    for (const Block &b : m_doc.blocks) {
        if (b.shapes.isEmpty()) {
            m_out << msg(M::BlockEmpty).arg(b.id);
            continue;
        }
        const QString place = msg(M::PlaceBlock).arg(b.id);
        for (const Shape &s : b.shapes)
            element(s, place, true);
    }

    int sheets = 0;
    int viewElements = 0;
    for (const View &v : m_doc.views) {
        // A paper view is the sheet itself: it needs no title or scale, and its shapes do not
        // count towards viewElements. A drawing with shapes on the sheet alone is therefore still
        // reported as having none.
        if (v.paper) {
            ++sheets;
            for (const Shape &s : v.shapes)
                element(s, msg(M::PlaceSheet), false);
            continue;
        }
        viewElements += int(v.shapes.size());
        if (v.title.trimmed().isEmpty())
            m_out << msg(M::ViewNoTitle).arg(v.id);
        if (!(v.scale > 0))
            m_out << msg(M::ViewScale).arg(shownName(v));
        // A view with a source is a fragment of another view. The source may not be a fragment
        // itself, which rules out chains and also a view that names itself.
        if (!v.source.isEmpty()) {
            const View *src = m_doc.view(v.source);
            if (!src || src->paper || !src->source.isEmpty())
                m_out << msg(M::FragmentSource).arg(v.id, v.source);
            // The size is tested first because the at calls need two points. Corners that share an
            // x or a y enclose no area: (0,0) and (100,0) are refused.
            if (v.clip.size() != 2 || v.clip.at(0).x() == v.clip.at(1).x() || v.clip.at(0).y() == v.clip.at(1).y())
                m_out << msg(M::FragmentClip).arg(v.id);
            if (v.label.trimmed().isEmpty())
                m_out << msg(M::FragmentLabel).arg(v.id);
        } else if (v.shapes.isEmpty()) {
            m_out << msg(M::ViewEmpty).arg(shownName(v));
        }
        const QString place = msg(M::PlaceView).arg(shownName(v));
        for (const Shape &s : v.shapes)
            element(s, place, false);
    }

    // This kind of drawing is marked up over a page of the project, so it needs an underlay and a
    // changes view with shapes, and allows no other view except the sheet.
    const bool executive = m_doc.kind == QStringLiteral("екзекутив");
    if (executive) {
        if (m_doc.underlayFile.isEmpty())
            m_out << msg(M::ExecutiveUnderlay);
        const View *changes = m_doc.view(changesViewId());
        if (!changes || changes->shapes.isEmpty())
            m_out << msg(M::ExecutiveNoChanges);
        for (const View &v : m_doc.views) {
            if (!v.paper && v.id != changesViewId())
                m_out << msg(M::ExecutiveExtraView).arg(v.id);
        }
    } else if (!m_doc.underlayFile.isEmpty()) {
        m_out << msg(M::UnderlayOnlyExecutive);
    }
    // Reports a missing sheet as well as a second one.
    if (sheets != 1)
        m_out << msg(M::OneSheet);
    // Skipped for the executive kind, where ExecutiveNoChanges already reports missing shapes.
    if (viewElements == 0 && !executive)
        m_out << msg(M::NoElements);
    return m_out;
}

// Adds messages about the placing and completeness of the drawing; it does not depend on validate
// having run.
QStringList Checker::warnings()
{
    const double W = m_doc.sheetWidth;
    const double H = m_doc.sheetHeight;
    QSet<QString> used;
    for (const View &v : m_doc.views) {
        const QRectF box = viewBounds(m_doc, v);
        // A box with neither width nor height has no extent to test. One with a single zero side,
        // such as a lone horizontal line, is still tested.
        if (box.width() != 0 || box.height() != 0) {
            // Half a millimetre over the edge is tolerated: on a sheet 420 wide a right edge at
            // 420.4 passes and one at 421 is reported.
            const bool fits = box.left() >= -0.5 && box.top() >= -0.5 && box.right() <= W + 0.5
                && box.bottom() <= H + 0.5;
            if (!fits) {
                const QString what = v.paper ? msg(M::OffSheetSheet) : msg(M::OffSheetView).arg(shownName(v));
                // All seven values go into one arg call, which replaces them in one pass, so a
                // percent sign in a view's name is not taken for a placeholder.
                m_out << msg(M::OffSheet).arg(what, num(W), num(H), num(box.left()), num(box.top()),
                                              num(box.right()), num(box.bottom()));
            }
        }
        // Sheets, fragments and empty views are exempt. A level mark counts as a dimension.
        if (!v.paper && v.source.isEmpty() && !v.shapes.isEmpty()) {
            bool dimensioned = false;
            for (const Shape &s : v.shapes)
                dimensioned = dimensioned || s.kind == Shape::Dimension || s.kind == Shape::Level;
            if (!dimensioned)
                m_out << msg(M::NoDimension).arg(shownName(v));
        }
        // Collects the materials named by shapes placed directly in the views, sheet included, for
        // the legend test below.
        for (const Shape &s : v.shapes) {
            if (!s.material.isEmpty())
                used.insert(s.material);
        }
    }
    // These two warnings concern only this kind of drawing. The number 0 means the material has
    // none.
    if (m_doc.kind == QStringLiteral("детайл")) {
        for (const Material &m : m_doc.materials) {
            if (m.number == 0 && used.contains(m.id))
                m_out << msg(M::MaterialUnnumbered).arg(m.id);
        }
        if (m_doc.drawing.isEmpty())
            m_out << msg(M::TitleBlockNoDrawing);
    }
    return m_out;
}

} // namespace

QStringList validate(const Document &document)
{
    return Checker(document).validate();
}

QStringList warnings(const Document &document)
{
    return Checker(document).warnings();
}

// Built once, on the first call, in the order of the ids.
const QStringList &checkMessages()
{
    static const QStringList texts = [] {
        QStringList out;
        for (const Row &row : kMessages)
            out << QString::fromUtf8(row.text);
        return out;
    }();
    return texts;
}

} // namespace det
