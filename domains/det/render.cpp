// Writing a drawing as its canonical text: fixed order of lines and
// sections, defaults left out, numbers through num().
#include "domains/det/textform.h"
#include "domains/det/textwords.h"

#include <cmath>

namespace det {

namespace {

// Tolerates rounding noise, so a computed 0.1 + 0.2 counts as equal to 0.3 and a default value is
// not written out because of it.
bool differs(double a, double b)
{
    return std::abs(a - b) > 1e-9;
}

// Wider tolerance than in differs(): sides within 0.01 of a named format still count as that
// format.
bool sameSides(double w, double h, double a, double b)
{
    return std::abs(w - a) <= 0.01 && std::abs(h - b) <= 0.01;
}

// Prefers the format name with its orientation, and falls back to the two sides when the format is
// unknown or its sides fit neither way round. The stored sides decide, so a format name with
// changed sides is written as numbers.
QString sheetLine(const Document &d)
{
    if (const SheetFormat *f = sheetFormat(d.sheetFormat)) {
        if (sameSides(d.sheetWidth, d.sheetHeight, f->longSide, f->shortSide))
            return QStringLiteral("Лист: %1 легнал").arg(f->name);
        if (sameSides(d.sheetWidth, d.sheetHeight, f->shortSide, f->longSide))
            return QStringLiteral("Лист: %1 изправен").arg(f->name);
    }
    return QStringLiteral("Лист: %1x%2").arg(num(d.sheetWidth), num(d.sheetHeight));
}

bool standardLayerSet(const QList<Layer> &layers)
{
    return layers == standardLayers();
}

// Leaves out values equal to the defaults. The parser does not touch a field whose option is
// absent, so the literals here have to match the initial values in Material, or a material would
// change when read back.
QString materialLine(const Material &m)
{
    QString line = QStringLiteral("- ") + m.id;
    if (m.number > 0)
        line += QStringLiteral(" №") + QString::number(m.number);
    // The colon is written even for an empty name. The line then reads "- id:  — text", and the
    // parser skips the blanks after the colon and takes the leading dash as the sign of a
    // description without a name.
    line += QStringLiteral(": ") + escapeText(m.name);
    if (!m.description.isEmpty())
        line += QStringLiteral(" — ") + escapeText(m.description);
    if (!m.fill.isEmpty())
        line += QStringLiteral(" ; запълване=") + m.fill;
    if (m.pattern != QLatin1String("None"))
        line += QStringLiteral(" ; шарка=") + m.pattern;
    if (!m.patternColor.isEmpty())
        line += QStringLiteral(" ; цвят на шарката=") + m.patternColor;
    if (differs(m.patternScale, 1))
        line += QStringLiteral(" ; гъстота=") + num(m.patternScale);
    // Compared without regard to case, since colours may reach the document in either form.
    if (m.stroke.compare(QLatin1String("#111111"), Qt::CaseInsensitive) != 0)
        line += QStringLiteral(" ; цвят=") + m.stroke;
    if (differs(m.weight, 0.25))
        line += QStringLiteral(" ; линия=") + num(m.weight);
    if (m.thickness > 0)
        line += QStringLiteral(" ; дебелина=") + num(m.thickness);
    if (!m.category.isEmpty())
        line += QStringLiteral(" ; категория=") + escapeText(m.category);
    return line;
}

// Titles, layer names, the legend title and categories are read back through
// the option splitter like names: escaped the same way, so that a ";" or a
// line break in them cannot cut the line.
QString viewHeading(const View &v)
{
    // A fragment heading whose source did not read still keeps its cut-out
    // and letter: written as a fragment, they read back.
    const bool fragment = !v.source.isEmpty() || !v.clip.isEmpty() || !v.label.isEmpty();
    // The values go into one arg() call, so a percent sign in a title is not mistaken for a
    // placeholder. Scale and place are written even at their defaults, because the parser reports
    // a view that lacks them.
    QString line = QStringLiteral("## %1 %2: %3 ; мащаб=%4 ; място=%5,%6")
                       .arg(fragment ? QStringLiteral("Фрагмент") : QStringLiteral("Изглед"), v.id,
                            escapeText(v.title), num(v.scale), num(v.place.x()), num(v.place.y()));
    if (fragment)
        line += QStringLiteral(" ; от=%1 ; изрез=%2 ; буква=%3").arg(v.source, pointsText(v.clip), v.label);
    // A title position of 0,0 counts as not set and is left out.
    if (differs(v.titlePos.x(), 0) || differs(v.titlePos.y(), 0))
        line += QStringLiteral(" ; заглавие=%1,%2").arg(num(v.titlePos.x()), num(v.titlePos.y()));
    if (!v.showTitle)
        line += QStringLiteral(" ; без заглавие");
    // The same condition the parser sets for a frame, so an empty rectangle means no frame and is
    // not written.
    if (v.frameRect.width() > 0 && v.frameRect.height() > 0)
        line += QStringLiteral(" ; рамка=%1,%2,%3,%4")
                    .arg(num(v.frameRect.x()), num(v.frameRect.y()), num(v.frameRect.width()),
                         num(v.frameRect.height()));
    return line;
}

} // namespace

// Comma inside a pair and a blank between pairs: the points (0, 0) and (120, 40) become "0,0
// 120,40". An empty list gives an empty string.
QString pointsText(const QList<QPointF> &points)
{
    QStringList parts;
    parts.reserve(points.size());
    for (const QPointF &p : points)
        parts << num(p.x()) + QLatin1Char(',') + num(p.y());
    return parts.join(QLatin1Char(' '));
}

// Builds the line as head, colon, points, then the options in a fixed order. The switch decides
// what belongs in the head for each kind, and the code after it adds the options shared by the
// kinds. In blockMode the layer is left out.
QString renderShape(const Shape &s, const Document &document, bool blockMode)
{
    QString head = elementKeyword(s);
    QStringList options;
    const QString text = QStringLiteral("текст=") + escapeText(s.text);
    // Set by the kinds that name their material before the colon, so that it is not written a
    // second time as an option.
    bool materialInHead = false;

    switch (s.kind) {
    case Shape::Polyline:
        // Only a closed polyline carries its material in the head. An open one falls through to
        // the "материал=" option below.
        if (s.closed) {
            materialInHead = true;
            if (!s.material.isEmpty())
                head += QLatin1Char(' ') + s.material;
        }
        break;
    case Shape::Rectangle:
    case Shape::Ellipse:
        materialInHead = true;
        if (!s.material.isEmpty())
            head += QLatin1Char(' ') + s.material;
        break;
    case Shape::Position:
        materialInHead = true;
        if (!s.material.isEmpty())
            head += QLatin1Char(' ') + s.material;
        if (!s.text.isEmpty())
            options << text;
        break;
    case Shape::Band:
        materialInHead = true;
        // A band without its own thickness is written as read, without one.
        head += QLatin1Char(' ') + s.material;
        if (s.thickness > 0)
            head += QLatin1Char(' ') + num(s.thickness);
        break;
    case Shape::TextBlock:
        // The width stands in the head and is written whatever it is, and so is the text option,
        // even when empty.
        head += QLatin1Char(' ') + num(s.width);
        options << text;
        break;
    case Shape::Text:
    case Shape::Dimension:
    case Shape::Leader:
        if (!s.text.isEmpty())
            options << text;
        break;
    case Shape::Level:
    case Shape::Slope:
        if (!s.text.isEmpty()) {
            // The text normally goes into the head, before the colon. One holding a colon, a
            // semicolon or a line break would cut the line there, so a slope such as "1:2" is
            // written as the escaped "текст=" option instead.
            if (s.text.contains(QLatin1Char(':')) || s.text.contains(QLatin1Char(';'))
                || s.text.contains(QLatin1Char('\n')))
                options << text;
            else
                head += QLatin1Char(' ') + s.text;
        }
        break;
    case Shape::Insert:
        head += QLatin1Char(' ') + s.block;
        break;
    case Shape::Line:
    case Shape::Arc:
    case Shape::BreakLine:
        break;
    }

    if (!s.material.isEmpty() && !materialInHead)
        options << QStringLiteral("материал=") + s.material;
    if (s.kind == Shape::Band && s.side != QLatin1String("Left"))
        options << QStringLiteral("страна=") + alignWords().word(s.side);
    if (!s.prefix.isEmpty()) {
        // Quotes keep a blank at either end, which would otherwise be lost among the blanks around
        // the option. front() and back() need the non-empty check above.
        const bool padded = s.prefix.front().isSpace() || s.prefix.back().isSpace();
        options << QStringLiteral("префикс=")
                + (padded ? QLatin1Char('"') + s.prefix + QLatin1Char('"') : s.prefix);
    }
    if (s.aligned)
        options << QStringLiteral("подравнен");
    if (differs(s.weight, 0.25))
        options << QStringLiteral("линия=") + num(s.weight);
    if (s.stroke.compare(QLatin1String("#111111"), Qt::CaseInsensitive) != 0)
        options << QStringLiteral("цвят=") + s.stroke;
    if (s.dash != QLatin1String("Solid"))
        options << QStringLiteral("щрих=") + dashWords().word(s.dash);
    if (!s.fill.isEmpty())
        options << QStringLiteral("запълване=") + s.fill;
    if (s.pattern != QLatin1String("None"))
        options << QStringLiteral("шарка=") + s.pattern;
    // Both ends are tested first, since either of the single tests would also hold for a shape
    // with two arrows.
    if (s.startArrow && s.endArrow)
        options << QStringLiteral("стрелка=двете");
    else if (s.startArrow)
        options << QStringLiteral("стрелка=начало");
    else if (s.endArrow)
        options << QStringLiteral("стрелка=край");
    if (differs(s.size, 2.5))
        options << QStringLiteral("размер=") + num(s.size);
    if (differs(s.angle, 0))
        options << QStringLiteral("ъгъл=") + num(s.angle);
    // Values other than Left and Center are written as "дясно".
    if (s.align != QLatin1String("Left"))
        options << QStringLiteral("подравняване=")
                + (s.align == QLatin1String("Center") ? QStringLiteral("център") : QStringLiteral("дясно"));
    if (s.bold)
        options << QStringLiteral("получер");
    if (s.kind == Shape::Insert && differs(s.factor, 1))
        options << QStringLiteral("мащаб=") + num(s.factor);
    if (s.mirror)
        options << QStringLiteral("огледало");
    if (s.group > 0)
        options << QStringLiteral("група=") + QString::number(s.group);
    // A layer equal to the assigned one is left out, because the parser's finish() works it out
    // again for shapes without a layer. With an empty layer list it is written regardless, and
    // assignedLayer is not asked.
    if (!blockMode && !s.layer.isEmpty()) {
        const bool noLayers = document.layers.isEmpty();
        if (noLayers || s.layer != assignedLayer(document, s))
            options << QStringLiteral("чертожен слой=") + s.layer;
    }

    QString line = head + QStringLiteral(": ") + pointsText(s.points);
    for (const QString &o : options)
        line += QStringLiteral(" ; ") + o;
    return line;
}

// Writes header, materials, layers, blocks and views in that order. The parser hands each element
// line the document read so far, so definitions have to come before the elements that name them.
QString renderDocument(const Document &d)
{
    const bool executive = d.kind == QStringLiteral("екзекутив");
    QStringList lines;
    lines << QStringLiteral("# ") + d.title;
    lines << QStringLiteral("Вид: ") + d.kind;
    // This kind names its underlay in place of a sheet size. Frame, title block and legend are
    // also skipped below, as the parser switches them off for it anyway.
    if (executive)
        lines << QStringLiteral("Подложка: %1, стр. %2").arg(d.underlayFile, QString::number(d.underlayPage));
    else
        lines << sheetLine(d);
    const QString unitWord = unitWords().word(d.units);
    // Falls back to mm when the stored unit has no word in the table, so the line keeps a readable
    // value.
    lines << QStringLiteral("Единици: ") + (unitWord.isEmpty() ? QStringLiteral("mm") : unitWord);

    const QList<std::pair<QString, QString>> titleBlock = {
        {QStringLiteral("Обект"), d.object},     {QStringLiteral("Чертеж"), d.drawing},
        {QStringLiteral("Подзаглавие"), d.subtitle}, {QStringLiteral("Част"), d.part},
        {QStringLiteral("Автор"), d.author},     {QStringLiteral("Дата"), d.date},
        {QStringLiteral("Номер"), d.number},
    };
    // Values are written unescaped, since the parser takes all that follows the first colon as the
    // value. Empty ones are left out.
    for (const auto &[key, value] : titleBlock) {
        if (!value.isEmpty())
            lines << key + QStringLiteral(": ") + value;
    }

    if (!executive) {
        if (!d.frame)
            lines << QStringLiteral("Рамка: не");
        if (!d.titleBlock)
            lines << QStringLiteral("Антетка: не");
        QString legend = QStringLiteral("Легенда: ");
        // The place is written even if the parser computed it, so after reading back it counts as
        // placed and no longer follows a change of sheet width. The options after it are also
        // written for a hidden legend.
        legend += d.legendVisible
            ? QStringLiteral("%1 %2 %3").arg(num(d.legendX), num(d.legendY), num(d.legendWidth))
            : QStringLiteral("няма");
        if (d.legendUsedOnly)
            legend += QStringLiteral(" ; само използваните");
        if (d.legendTitle != QStringLiteral("ЛЕГЕНДА"))
            legend += QStringLiteral(" ; заглавие=") + escapeText(d.legendTitle);
        lines << legend;
    }

    if (!d.materials.isEmpty()) {
        // The empty string gives a blank line before the section, which the parser skips.
        lines << QString() << QStringLiteral("## Материали");
        for (const Material &m : d.materials)
            lines << materialLine(m);
    }

    // An empty list also differs from the standard set, so the heading is written with nothing
    // below it. That heading is what tells the parser not to bring the standard layers back.
    if (!standardLayerSet(d.layers)) {
        lines << QString() << QStringLiteral("## Слоеве");
        for (const Layer &l : d.layers) {
            lines << QStringLiteral("- %1: %2%3%4%5")
                         .arg(l.id, escapeText(l.name), l.visible ? QString() : QStringLiteral(" ; скрит"),
                              l.locked ? QStringLiteral(" ; заключен") : QString(),
                              l.printable ? QString() : QStringLiteral(" ; без печат"));
        }
    }

    for (const Block &b : d.blocks) {
        // The name goes out as it is, because the block heading is read without splitting off
        // options.
        lines << QString() << QStringLiteral("## Блок %1: %2").arg(b.id, b.name);
        for (const Shape &s : b.shapes)
            lines << renderShape(s, d, true);
    }

    for (const View &v : d.views) {
        if (v.paper) {
            // The parser creates the sheet's view without a heading, so an empty one can be left
            // out with nothing lost.
            if (v.shapes.isEmpty())
                continue;
            lines << QString() << QStringLiteral("## Лист");
        } else if (executive && v.id == changesViewId()) {
            lines << QString() << QStringLiteral("## Промени");
        } else {
            lines << QString() << viewHeading(v);
        }
        for (const Shape &s : v.shapes)
            lines << renderShape(s, d, false);
    }

    // Ends the text with a line break, so the last line is closed like the others.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace det
