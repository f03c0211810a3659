/*
 * Turns a drawing into the XML bytes of a .detail file and back. Writing goes through Writer,
 * which leaves out many attributes that equal their default, and then adjusts the spelling, line
 * ends and byte order mark of the finished bytes. Reading streams over the elements, takes
 * attributes through Attrs and hands over the drawing only once the whole input has parsed. The
 * defaults stand in both directions and must change together, or an omitted attribute would come
 * back with another value.
 */
#include "domains/det/detailfile.h"

#include "domains/det/textform.h"

#include <QXmlStreamReader>
#include <cmath>
#include <utility>
#include <QXmlStreamWriter>

namespace det {

namespace {

// Files of real drawings are a few hundred KiB; these bounds keep a hostile
// file from taking the memory of the program.
constexpr qsizetype kMaxBytes = 16 * 1024 * 1024;
constexpr int kMaxElements = 200000;

// Shared by writer and reader, so that a stroke left out of the file returns as the same colour.
const QString kDefaultStroke = QStringLiteral("#111111");

// Adds attributes to the element opened last on the shared stream, so its methods must be called
// right after the element is started and before the next one begins.
class Writer
{
public:
    explicit Writer(QXmlStreamWriter &xml) : m_xml(xml) {}

    void always(const char *name, const QString &value) { m_xml.writeAttribute(QLatin1String(name), value); }
    void number(const char *name, double value) { always(name, num(value)); }
    // Leaves out an empty value, which the reader gives back as empty when the attribute is
    // missing.
    void text(const char *name, const QString &value)
    {
        if (!value.isEmpty())
            always(name, value);
    }
    void textUnless(const char *name, const QString &value, const QString &def)
    {
        if (value != def)
            always(name, value);
    }
    // Compares the printed forms, so a value that differs from the default only beyond the digits
    // num prints is left out as well.
    void numberUnless(const char *name, double value, double def)
    {
        if (num(value) != num(def))
            number(name, value);
    }
    // A boolean appears only with its non-default value.
    void flag(const char *name, bool value, bool def)
    {
        if (value != def)
            always(name, value ? QStringLiteral("true") : QStringLiteral("false"));
    }

    // Used for the shapes of blocks and views alike. The defaults given here mirror those in
    // readShape.
    void shape(const Shape &s)
    {
        m_xml.writeEmptyElement(QStringLiteral("Shape"));
        // The kind serves as an index into shapeKinds. One outside the list is written as Line,
        // the same fallback readShape uses.
        always("Kind", shapeKinds().value(s.kind, QStringLiteral("Line")));
        always("Points", pointsText(s.points));
        text("Layer", s.layer);
        if (s.group != 0)
            always("Group", QString::number(s.group));
        text("Material", s.material);
        textUnless("Stroke", s.stroke, kDefaultStroke);
        numberUnless("Weight", s.weight, 0.25);
        textUnless("Dash", s.dash, QStringLiteral("Solid"));
        text("Fill", s.fill);
        textUnless("Pattern", s.pattern, QStringLiteral("None"));
        flag("Closed", s.closed, false);
        flag("StartArrow", s.startArrow, false);
        flag("EndArrow", s.endArrow, false);
        numberUnless("Thickness", s.thickness, 0);
        textUnless("Side", s.side, QStringLiteral("Left"));
        text("Text", s.text);
        text("Prefix", s.prefix);
        numberUnless("Size", s.size, 2.5);
        numberUnless("Angle", s.angle, 0);
        textUnless("Align", s.align, QStringLiteral("Left"));
        flag("Bold", s.bold, false);
        numberUnless("Width", s.width, 0);
        text("Block", s.block);
        numberUnless("Factor", s.factor, 1);
        flag("Aligned", s.aligned, false);
        flag("Mirror", s.mirror, false);
    }

private:
    QXmlStreamWriter &m_xml;
};

// Produces plain XML in the order sheet, legend, layers, materials, blocks, views. Elements begun
// with writeEmptyElement need no end call: the stream closes them when the next element starts.
QByteArray writeXml(const Document &d)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    Writer w(xml);

    xml.writeStartElement(QStringLiteral("DetailDocument"));
    // readDetailFile refuses 2 and above, so raising this number shuts out readers that have the
    // present check.
    w.always("FormatVersion", QStringLiteral("1"));
    w.always("Title", d.title);
    w.textUnless("Units", d.units, QStringLiteral("Millimeters"));

    xml.writeEmptyElement(QStringLiteral("Sheet"));
    w.always("Format", d.sheetFormat);
    w.number("Width", d.sheetWidth);
    w.number("Height", d.sheetHeight);
    w.flag("Frame", d.frame, true);
    w.flag("TitleBlock", d.titleBlock, true);
    w.text("Object", d.object);
    w.text("Drawing", d.drawing);
    w.text("Subtitle", d.subtitle);
    w.text("Part", d.part);
    w.text("Date", d.date);
    w.text("Number", d.number);
    w.text("Author", d.author);

    xml.writeEmptyElement(QStringLiteral("Legend"));
    w.flag("Visible", d.legendVisible, true);
    w.always("Title", d.legendTitle);
    w.number("X", d.legendX);
    w.number("Y", d.legendY);
    w.number("Width", d.legendWidth);
    w.flag("UsedOnly", d.legendUsedOnly, false);

    // The list elements are written even when they hold nothing.
    xml.writeStartElement(QStringLiteral("Layers"));
    for (const Layer &l : d.layers) {
        xml.writeEmptyElement(QStringLiteral("Layer"));
        w.always("Id", l.id);
        w.always("Name", l.name);
        w.flag("Visible", l.visible, true);
        w.flag("Locked", l.locked, false);
        w.flag("Print", l.printable, true);
    }
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("Materials"));
    for (const Material &m : d.materials) {
        xml.writeEmptyElement(QStringLiteral("Material"));
        w.always("Id", m.id);
        w.text("Category", m.category);
        // The number 0 stands for none, and a missing attribute reads back as 0.
        if (m.number != 0)
            w.always("Number", QString::number(m.number));
        w.always("Name", m.name);
        w.text("Description", m.description);
        w.text("Fill", m.fill);
        w.textUnless("Pattern", m.pattern, QStringLiteral("None"));
        w.text("PatternColor", m.patternColor);
        w.numberUnless("PatternScale", m.patternScale, 1);
        w.textUnless("Stroke", m.stroke, kDefaultStroke);
        w.numberUnless("Weight", m.weight, 0.25);
        w.numberUnless("Thickness", m.thickness, 0);
    }
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("Blocks"));
    for (const Block &b : d.blocks) {
        xml.writeStartElement(QStringLiteral("Block"));
        w.always("Id", b.id);
        w.always("Name", b.name);
        for (const Shape &s : b.shapes)
            w.shape(s);
        xml.writeEndElement();
    }
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("Views"));
    for (const View &v : d.views) {
        xml.writeStartElement(QStringLiteral("View"));
        w.always("Id", v.id);
        w.always("Name", v.title);
        w.number("Scale", v.scale);
        w.number("X", v.place.x());
        w.number("Y", v.place.y());
        w.flag("Paper", v.paper, false);
        w.flag("ShowTitle", v.showTitle, true);
        // The title position and the frame are left out part by part, so a view may carry TitleX
        // without TitleY; the missing part reads back as 0.
        w.numberUnless("TitleX", v.titlePos.x(), 0);
        w.numberUnless("TitleY", v.titlePos.y(), 0);
        w.numberUnless("FrameX", v.frameRect.x(), 0);
        w.numberUnless("FrameY", v.frameRect.y(), 0);
        w.numberUnless("FrameWidth", v.frameRect.width(), 0);
        w.numberUnless("FrameHeight", v.frameRect.height(), 0);
        w.text("Source", v.source);
        if (!v.clip.isEmpty())
            w.always("Clip", pointsText(v.clip));
        w.text("Label", v.label);
        for (const Shape &s : v.shapes)
            w.shape(s);
        xml.writeEndElement();
    }
    xml.writeEndElement();

    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

// Attribute readers with the defaults the file leaves out.
class Attrs
{
public:
    explicit Attrs(QXmlStreamAttributes a) : m_a(std::move(a)) {}
    bool has(const char *name) const { return m_a.hasAttribute(QLatin1String(name)); }
    // The default applies only when the attribute is absent. One that is present but empty stays
    // empty, so Stroke="" does not turn into the default colour.
    QString text(const char *name, const QString &def = {}) const
    {
        return has(name) ? m_a.value(QLatin1String(name)).toString() : def;
    }
    // Missing and unreadable differ: without Weight the caller's default, say 0.25, is returned,
    // while Weight="abc", an infinity or NaN gives 0. No value that is not finite gets into the
    // drawing.
    double number(const char *name, double def) const
    {
        if (!has(name))
            return def;
        bool ok = false;
        const double v = m_a.value(QLatin1String(name)).toDouble(&ok);
        return ok && std::isfinite(v) ? v : 0;
    }
    // A missing attribute reads as empty text, which is no number, so it gives 0 like a malformed
    // one.
    int integer(const char *name) const
    {
        bool ok = false;
        const int v = m_a.value(QLatin1String(name)).toInt(&ok);
        return ok ? v : 0;
    }
    // True only for exactly "true"; a missing attribute gives the default.
    bool flag(const char *name, bool def) const
    {
        return has(name) ? m_a.value(QLatin1String(name)) == QLatin1String("true") : def;
    }
    // Reads pairs "x,y" parted by white space. A part without exactly one comma is dropped, while
    // a bad coordinate becomes 0 and keeps its point: "0,0 10,x 5" gives (0,0) and (10,0).
    QList<QPointF> points(const char *name) const
    {
        QList<QPointF> out;
        for (const QString &part : text(name).simplified().split(u' ', Qt::SkipEmptyParts)) {
            const QStringList xy = part.split(u',');
            if (xy.size() != 2)
                continue;
            bool okx = false, oky = false;
            double x = xy[0].toDouble(&okx), y = xy[1].toDouble(&oky);
            out.append(QPointF(okx && std::isfinite(x) ? x : 0, oky && std::isfinite(y) ? y : 0));
        }
        return out;
    }

private:
    QXmlStreamAttributes m_a;
};

// Builds a shape from its attributes alone and never fails, since each reader falls back to some
// value.
Shape readShape(const Attrs &a)
{
    Shape s;
    // The position of the name in shapeKinds is cast to the kind, so that list must keep the order
    // of the enum. An unknown or missing name gives a line.
    const qsizetype kind = shapeKinds().indexOf(a.text("Kind"));
    s.kind = kind >= 0 ? Shape::Kind(kind) : Shape::Line;
    s.points = a.points("Points");
    s.layer = a.text("Layer");
    s.group = a.integer("Group");
    s.material = a.text("Material");
    s.stroke = a.text("Stroke", kDefaultStroke);
    s.weight = a.number("Weight", 0.25);
    s.dash = a.text("Dash", QStringLiteral("Solid"));
    s.fill = a.text("Fill");
    s.pattern = a.text("Pattern", QStringLiteral("None"));
    s.closed = a.flag("Closed", false);
    s.startArrow = a.flag("StartArrow", false);
    s.endArrow = a.flag("EndArrow", false);
    s.thickness = a.number("Thickness", 0);
    s.side = a.text("Side", QStringLiteral("Left"));
    // A line break written as a character reference survives XML parsing with its carriage return,
    // so pairs are reduced to the single newline here.
    s.text = a.text("Text").replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.prefix = a.text("Prefix");
    s.size = a.number("Size", 2.5);
    s.angle = a.number("Angle", 0);
    s.align = a.text("Align", QStringLiteral("Left"));
    s.bold = a.flag("Bold", false);
    s.width = a.number("Width", 0);
    s.block = a.text("Block");
    s.factor = a.number("Factor", 1);
    s.aligned = a.flag("Aligned", false);
    s.mirror = a.flag("Mirror", false);
    return s;
}

// The starting point for reading: layers and views are emptied so that whatever a new Document
// brings along does not mix with those of the file. The kind is set here because the file does not
// store it.
Document emptyRead()
{
    Document d;
    d.kind = QStringLiteral("детайл");
    d.layers.clear();
    d.views.clear();
    return d;
}

} // namespace

// Adjusts the finished XML as bytes. The replacements cannot hit a user's text, because the stream
// escapes quotes, ampersands and angle brackets inside attribute values.
QByteArray writeDetailFile(const Document &document)
{
    QByteArray b = writeXml(document);
    b.replace("encoding=\"UTF-8\"", "encoding=\"utf-8\"");
    // Another spelling of the same characters: 10 is A in hexadecimal. A typed "&#10;" is stored
    // as "&amp;#10;" and does not match.
    b.replace("&#10;", "&#xA;");
    b.replace("&#9;", "&#x9;");
    b.replace("\"/>", "\" />");
    // An empty list element has no attributes and so no closing quote, which is why the
    // replacement above does not reach it.
    b.replace("<Blocks/>", "<Blocks />");
    b.replace("<Materials/>", "<Materials />");
    b.replace("<Layers/>", "<Layers />");
    // Line ends are first brought to a bare newline; otherwise the last replacement would turn an
    // existing pair into two carriage returns and a newline. Breaks inside values are character
    // references and stay untouched.
    b.replace("\r\n", "\n");
    while (b.endsWith('\n'))
        b.chop(1);
    b.replace("\n", "\r\n");
    // The UTF-8 byte order mark goes on last, in front of the XML declaration; readDetailFile
    // strips it again.
    return QByteArray("\xEF\xBB\xBF") + b;
}

// Fills a local document and moves it to doc only at the end, so on failure doc keeps its old
// contents and error, if given, receives the reason. doc itself must not be null.
bool readDetailFile(const QByteArray &data, Document *doc, QString *error)
{
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    // Tested before anything is copied or parsed. Exactly 16 MiB still passes.
    if (data.size() > kMaxBytes)
        return fail(QStringLiteral("Файлът е повреден: по-голям е от 16 MiB."));
    QByteArray bytes = data;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);

    Document d = emptyRead();
    // Points to the shape list of the open block or view, and is null outside them. It leads into
    // the last item of a growing list, so it is set anew after each append, which could move the
    // items.
    QList<Shape> *current = nullptr;
    bool rootSeen = false;
    int elements = 0;
    QXmlStreamReader xml(bytes);
    // The loop also ends at a parsing error, which is why the error is examined only after it.
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // Counts each start tag, known or not: the 200000th is accepted and the next one stops
            // the reading.
            if (++elements > kMaxElements)
                return fail(QStringLiteral("Файлът е повреден: има повече от 200 000 елемента."));
            const QStringView name = xml.name();
            const Attrs a(xml.attributes());
            // The first element must be the root. Later ones are recognised by name alone, at
            // whatever depth they stand, and unknown names are passed over.
            if (!rootSeen) {
                if (name != QLatin1String("DetailDocument"))
                    return fail(QStringLiteral("Файлът не е строителен детайл (.detail)."));
                rootSeen = true;
                // A missing or unreadable version counts as 0 and is accepted.
                if (a.integer("FormatVersion") >= 2)
                    return fail(QStringLiteral("Файлът е от по-нова версия на формата."));
                d.title = a.text("Title");
                // Without the attribute the units of a new Document remain.
                if (a.has("Units"))
                    d.units = a.text("Units");
            } else if (name == QLatin1String("Sheet")) {
                d.sheetFormat = a.text("Format");
                // The fallback size applies only to a missing attribute; an unreadable one gives
                // 0.
                d.sheetWidth = a.number("Width", 420);
                d.sheetHeight = a.number("Height", 297);
                d.frame = a.flag("Frame", true);
                d.titleBlock = a.flag("TitleBlock", true);
                d.object = a.text("Object");
                d.drawing = a.text("Drawing");
                d.subtitle = a.text("Subtitle");
                d.part = a.text("Part");
                d.date = a.text("Date");
                d.number = a.text("Number");
                d.author = a.text("Author");
            } else if (name == QLatin1String("Legend")) {
                d.legendVisible = a.flag("Visible", true);
                d.legendTitle = a.text("Title");
                d.legendX = a.number("X", 0);
                d.legendY = a.number("Y", 0);
                d.legendWidth = a.number("Width", 115);
                d.legendUsedOnly = a.flag("UsedOnly", false);
                // Set whenever the file has a Legend element, even one without coordinates, which
                // then lies at 0,0.
                d.legendPlaced = true;
            } else if (name == QLatin1String("Layer")) {
                Layer l;
                l.id = a.text("Id");
                l.name = a.text("Name");
                l.visible = a.flag("Visible", true);
                l.locked = a.flag("Locked", false);
                l.printable = a.flag("Print", true);
                d.layers.append(l);
            } else if (name == QLatin1String("Material")) {
                Material m;
                m.id = a.text("Id");
                m.category = a.text("Category");
                m.number = a.integer("Number");
                m.name = a.text("Name");
                m.description = a.text("Description");
                m.fill = a.text("Fill");
                m.pattern = a.text("Pattern", QStringLiteral("None"));
                m.patternColor = a.text("PatternColor");
                m.patternScale = a.number("PatternScale", 1);
                m.stroke = a.text("Stroke", kDefaultStroke);
                m.weight = a.number("Weight", 0.25);
                m.thickness = a.number("Thickness", 0);
                d.materials.append(m);
            } else if (name == QLatin1String("Block")) {
                Block b;
                b.id = a.text("Id");
                b.name = a.text("Name");
                d.blocks.append(b);
                current = &d.blocks.last().shapes;
            } else if (name == QLatin1String("View")) {
                View v;
                v.id = a.text("Id");
                v.title = a.text("Name");
                // A missing scale means 1, but an unreadable one becomes 0, which validate reports
                // as an error.
                v.scale = a.number("Scale", 1);
                v.place = QPointF(a.number("X", 0), a.number("Y", 0));
                v.paper = a.flag("Paper", false);
                v.showTitle = a.flag("ShowTitle", true);
                v.titlePos = QPointF(a.number("TitleX", 0), a.number("TitleY", 0));
                v.frameRect = QRectF(a.number("FrameX", 0), a.number("FrameY", 0), a.number("FrameWidth", 0),
                                     a.number("FrameHeight", 0));
                v.source = a.text("Source");
                v.clip = a.points("Clip");
                v.label = a.text("Label");
                d.views.append(v);
                current = &d.views.last().shapes;
            } else if (name == QLatin1String("Shape")) {
                // A shape outside any block or view has no list to go to and is dropped without an
                // error.
                if (current)
                    current->append(readShape(a));
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // From here until the next block or view starts, shapes have no owner.
            if (xml.name() == QLatin1String("Block") || xml.name() == QLatin1String("View"))
                current = nullptr;
        }
    }
    // Input that is cut off or badly formed ends up here, with the parser's own description added
    // to the message.
    if (xml.hasError())
        return fail(QStringLiteral("Файлът е повреден: %1").arg(xml.errorString()));
    if (!rootSeen)
        return fail(QStringLiteral("Файлът е повреден: %1").arg(QStringLiteral("в него няма XML елемент.")));
    *doc = std::move(d);
    return true;
}

} // namespace det
