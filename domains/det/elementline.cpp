// The small readers of the text form and the element lines of the view and
// block sections: "вид [аргументи]: точки ; опция=стойност".
#include "domains/det/textform.h"
#include "domains/det/textwords.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace det {

namespace {

// Turns one line of the text form into a Shape and supplies the number, point, colour, id and
// escape helpers used on the way. parseElementLine cuts the line at its first colon, looks the
// keyword up in the elementWords table, breaks the rest up with splitOptions, reads the first
// piece as points and applies the other pieces as options. Messages go to an error list that may
// be null. A line whose colon, keyword or points cannot be read gives no shape; other problems are
// reported and the shape is still returned. The same table serves elementKeyword, which goes from
// a shape back to its word.
struct ReaderPatterns
{
    QRegularExpression color{QStringLiteral("^#[0-9A-Fa-f]{6}$")};
    // One letter or digit, then up to 39 more characters, so an id cannot begin with a dot, dash
    // or underscore.
    QRegularExpression drawingId{QStringLiteral("^[A-Za-z0-9][A-Za-z0-9_.-]{0,39}$")};

    // Compiles both patterns during construction, so the matches made later through the const
    // reference find them ready.
    ReaderPatterns()
    {
        color.optimize();
        drawingId.optimize();
    }
};

const ReaderPatterns &readerPatterns()
{
    // Built on the first call and shared, read-only, by the later ones; the language makes this
    // initialisation happen once even with several threads.
    static const ReaderPatterns patterns;
    return patterns;
}

// The options an element line takes, in the order the messages name them.
const QString kElementOptions = QStringLiteral(
    "текст, материал, линия, цвят, щрих, запълване, шарка, стрелка, дебелина, страна, префикс, "
    "размер, ъгъл, подравняване, получер, мащаб, огледало, подравнен, група, чертожен слой");

void report(QList<QString> *errors, int lineNo, const QString &message)
{
    // A null list means the caller wants only the result. Both values go into one arg call, so a
    // "%1" inside the message, which may quote the user's line, is not taken for a placeholder.
    if (errors)
        errors->append(QStringLiteral("Ред %1: %2").arg(QString::number(lineNo), message));
}

} // namespace

// Splits at semicolons, except those written "\;", and trims each piece: "0,0 ; текст=a\;b" gives
// "0,0" and "текст=a;b". Empty pieces are kept, so positions hold and the first piece is the text
// before the first semicolon.
QStringList splitOptions(const QString &text)
{
    QStringList pieces;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Only the pair "\;" is consumed here. A backslash before anything else stays, so "\n"
        // reaches unescapeText intact.
        if (c == QLatin1Char('\\') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char(';')) {
            current += QLatin1Char(';');
            ++i;
        } else if (c == QLatin1Char(';')) {
            pieces << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    // The last piece has no semicolon after it. Adding it unconditionally also means the list has
    // at least one entry, even for empty text, which parseElementLine relies on.
    pieces << current.trimmed();
    return pieces;
}

namespace {

// A number as the writer writes it back: to 0.001, half away from zero. Beyond
// kMaxTextNumber a number is no drawing's and is not read.
constexpr double kMaxTextNumber = 1e12;

bool asWritten(double v, double *out)
{
    if (!std::isfinite(v) || std::fabs(v) > kMaxTextNumber)
        return false;
    *out = std::round(v * 1000.0) / 1000.0 + 0.0; // + 0.0: no negative zero
    return true;
}

} // namespace

// Takes a decimal comma as well as a point, so "12,5" reads as 12.5 and 12.3456 becomes 12.346.
// Empty text fails, and a failure leaves the value unchanged.
bool parseNumber(const QString &text, double *value)
{
    QString t = text;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    t = t.trimmed();
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && asWritten(v, value);
}

// Here the comma separates x from y, so decimals need a point, and "10, 20" fails because the
// space cuts the pair in two. Empty text succeeds with no points; whether that is enough is for
// the caller to decide.
bool parsePoints(const QString &text, QList<QPointF> *points)
{
    // Collected apart and handed over at the end, so a bad pair midway leaves the caller's list as
    // it was.
    QList<QPointF> read;
    const QStringList parts = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QStringList xy = part.split(QLatin1Char(','));
        if (xy.size() != 2)
            return false;
        bool okX = false, okY = false;
        const double x = xy.at(0).toDouble(&okX);
        const double y = xy.at(1).toDouble(&okY);
        double wx = 0, wy = 0;
        if (!okX || !okY || !asWritten(x, &wx) || !asWritten(y, &wy))
            return false;
        read << QPointF(wx, wy);
    }
    *points = read;
    return true;
}

bool isColor(const QString &text)
{
    return readerPatterns().color.match(text).hasMatch();
}

bool isDrawingId(const QString &text)
{
    return readerPatterns().drawingId.match(text).hasMatch();
}

// Undoes only "\n"; the escaped semicolons have already been undone by splitOptions.
QString unescapeText(const QString &text)
{
    QString t = text;
    t.replace(QLatin1String("\\n"), QLatin1String("\n"));
    return t;
}

// Keeps a text within one line and one option: a line break becomes "\n" and a semicolon "\;".
// Reading it back takes splitOptions first, then unescapeText.
QString escapeText(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    t.replace(QLatin1Char(';'), QLatin1String("\\;"));
    return t;
}

// The flags after the kind are closed and circle. They tell apart the words that share a kind:
// "контур" is a closed Polyline, and "окръжност" is an Ellipse given by centre and radius. The
// order is also the one in which the unknown-element message lists the words.
const QList<ElementWord> &elementWords()
{
    static const QList<ElementWord> words = {
        {QStringLiteral("линия"), Shape::Line},
        {QStringLiteral("полилиния"), Shape::Polyline},
        {QStringLiteral("контур"), Shape::Polyline, true},
        {QStringLiteral("правоъгълник"), Shape::Rectangle},
        {QStringLiteral("елипса"), Shape::Ellipse},
        {QStringLiteral("дъга"), Shape::Arc},
        {QStringLiteral("слой"), Shape::Band},
        {QStringLiteral("текст"), Shape::Text},
        {QStringLiteral("абзац"), Shape::TextBlock},
        {QStringLiteral("размер"), Shape::Dimension},
        {QStringLiteral("кота"), Shape::Level},
        {QStringLiteral("надпис"), Shape::Leader},
        {QStringLiteral("позиция"), Shape::Position},
        {QStringLiteral("наклон"), Shape::Slope},
        {QStringLiteral("прекъсване"), Shape::BreakLine},
        {QStringLiteral("блок"), Shape::Insert},
        {QStringLiteral("окръжност"), Shape::Ellipse, false, true},
    };
    return words;
}

QString elementKeyword(const Shape &shape)
{
    // The closed flag counts only for polylines, so a stray one on another kind does not spoil the
    // match. The circle entry is passed over, so a shape read from "окръжност" is written as
    // "елипса".
    for (const ElementWord &w : elementWords()) {
        if (w.kind == shape.kind && w.closed == (shape.kind == Shape::Polyline && shape.closed) && !w.circle)
            return w.word;
    }
    return QStringLiteral("линия");
}

// A returned shape does not mean a clean line, so callers must look at the errors too. For
// example, "слой бетон 200: 0,0 5000,0 ; линия=0.5" gives keyword "слой", material "бетон",
// thickness 200, two points and weight 0.5.
std::optional<Shape> parseElementLine(const Document &document, const QString &line, int lineNo,
                                      QList<QString> *errors)
{
    auto message = [&](const QString &m) { report(errors, lineNo, m); };

    // Only the first colon divides the line, so option values may contain colons of their own.
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        message(QStringLiteral("Елементът е „вид [аргументи]: точки ; опция=стойност“ — липсва двоеточието."));
        return std::nullopt;
    }
    const QString head = line.left(colon).trimmed();
    const qsizetype space = head.indexOf(QLatin1Char(' '));
    const QString keyword = (space < 0 ? head : head.left(space)).toLower();
    const QString argument = space < 0 ? QString() : head.mid(space + 1).trimmed();

    const ElementWord *word = nullptr;
    for (const ElementWord &w : elementWords()) {
        if (w.word == keyword) {
            word = &w;
            break;
        }
    }
    if (!word) {
        QStringList listed;
        // The circle word is left out because the message text names it itself at the end.
        for (const ElementWord &w : elementWords()) {
            if (!w.circle)
                listed << w.word;
        }
        message(QStringLiteral("Непознат елемент „%1“. Видовете са: %2, окръжност.")
                    .arg(keyword, listed.join(QStringLiteral(", "))));
        return std::nullopt;
    }

    Shape shape;
    shape.kind = word->kind;
    shape.closed = word->closed;
    shape.line = lineNo;

    const QStringList pieces = splitOptions(line.mid(colon + 1));
    if (!parsePoints(pieces.first(), &shape.points)) {
        message(QStringLiteral("Точките са „x,y x,y …“ с десетична точка (истински mm в изгледа): „%1“.")
                    .arg(pieces.first().left(60)));
        return std::nullopt;
    }

    // The argument before the colon.
    switch (shape.kind) {
    // These kinds take no argument; one that is given is reported and dropped, and the shape is
    // kept.
    case Shape::Line:
    case Shape::Arc:
    case Shape::Text:
    case Shape::Dimension:
    case Shape::Leader:
    case Shape::BreakLine:
        if (!argument.isEmpty())
            message(QStringLiteral("„%1“ няма аргумент преди двоеточието („%2“).").arg(keyword, argument));
        break;
    case Shape::Polyline:
        if (shape.closed)
            shape.material = argument;
        else if (!argument.isEmpty())
            message(QStringLiteral("Полилинията няма аргумент; за запълнен контур с материал — „контур материал: точки“."));
        break;
    case Shape::Rectangle:
    case Shape::Ellipse:
    case Shape::Position:
        shape.material = argument;
        break;
    case Shape::Band: {
        // A thickness in the line wins over the material's own, which is used only when no second
        // word stands there. A second word that is not a positive number is reported and does not
        // fall back to the material.
        const QStringList words = argument.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty()) {
            message(QStringLiteral("Слоят е „слой материал дебелина: точки“ — липсва материалът."));
            break;
        }
        shape.material = words.first();
        if (words.size() >= 2) {
            double t = 0;
            if (parseNumber(words.at(1), &t) && t > 0)
                shape.thickness = t;
            else
                message(QStringLiteral("Слоят е „слой материал дебелина: точки“ — дебелината е в истински mm."));
        } else if (const Material *m = document.material(shape.material)) {
            shape.thickness = m->thickness;
        }
        break;
    }
    case Shape::TextBlock: {
        double w = 0;
        if (parseNumber(argument, &w) && w >= 10)
            shape.width = w;
        else
            message(QStringLiteral("Абзацът е „абзац ширина: x,y ; текст=…“ — ширината е в mm върху листа (от 10 нагоре)."));
        break;
    }
    case Shape::Level:
    case Shape::Slope:
        // The argument is the text here, and a later "текст" option replaces it.
        shape.text = unescapeText(argument);
        break;
    case Shape::Insert:
        shape.block = argument;
        if (argument.isEmpty())
            message(QStringLiteral("Блокът е „блок ид: x,y“."));
        break;
    }

    // The options after the points, a later one overriding an earlier one.
    double radius = 0;
    // Starts at 1 because piece 0 held the points.
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QString &piece = pieces.at(i);
        // A trailing or doubled semicolon leaves an empty piece, which is no error.
        if (piece.isEmpty())
            continue;
        // Cuts at the first equals sign, so a value may contain others. A piece without one is all
        // key with an empty value, which is how flags such as "получер" are written.
        const qsizetype eq = piece.indexOf(QLatin1Char('='));
        const QString key = (eq < 0 ? piece : piece.left(eq)).trimmed().toLower();
        const QString value = eq < 0 ? QString() : piece.mid(eq + 1).trimmed();
        auto badValue = [&] {
            message(QStringLiteral("„%1“: стойността на „%2“ не се разбира („%3“).")
                        .arg(keyword, key, value.left(40)));
        };
        double n = 0;
        // Tried once for every option. On failure n stays 0, so the numeric branches test isNumber
        // before using it.
        const bool isNumber = parseNumber(value, &n);

        if (key == QStringLiteral("текст")) {
            // Trimmed after unescaping, so line breaks written at either end of the text go too.
            shape.text = unescapeText(eq < 0 ? QString() : piece.mid(eq + 1)).trimmed();
        } else if (key == QStringLiteral("материал")) {
            shape.material = value;
        } else if (key == QStringLiteral("чертожен слой")) {
            shape.layer = value;
        } else if (key == QStringLiteral("група")) {
            // The range is tested before the cast, since converting a double outside int's range
            // is undefined. 2.5 is reported and stored as 0; -3 is reported but stored as it is.
            const bool whole = isNumber && n == std::floor(n) && n >= double(std::numeric_limits<int>::min())
                && n <= double(std::numeric_limits<int>::max());
            shape.group = whole ? int(n) : 0;
            if (!whole || n < 0)
                badValue();
        } else if (key == QStringLiteral("линия")) {
            if (isNumber && n > 0 && n <= 5)
                shape.weight = n;
            else
                badValue();
        } else if (key == QStringLiteral("цвят")) {
            shape.stroke = value.toUpper();
            if (!isColor(value))
                badValue();
        } else if (key == QStringLiteral("щрих")) {
            // A word not in the table gives an empty string, which is reported and leaves the
            // earlier dash in place.
            const QString dash = dashWords().value(value.toLower());
            if (!dash.isEmpty())
                shape.dash = dash;
            else
                badValue();
        } else if (key == QStringLiteral("запълване")) {
            shape.fill = value.toUpper();
            if (!isColor(value))
                badValue();
        } else if (key == QStringLiteral("шарка")) {
            shape.pattern = value;
            if (!patterns().contains(value))
                badValue();
        } else if (key == QStringLiteral("стрелка")) {
            const QString v = value.toLower();
            const bool both = v == QStringLiteral("двете");
            // Both ends are set each time, so a later option replaces the earlier one: "край" and
            // then "начало" leaves only the start arrow.
            shape.startArrow = both || v == QStringLiteral("начало");
            shape.endArrow = both || v == QStringLiteral("край");
            if (!shape.startArrow && !shape.endArrow)
                badValue();
        } else if (key == QStringLiteral("дебелина")) {
            if (isNumber && n > 0)
                shape.thickness = n;
            else
                badValue();
        } else if (key == QStringLiteral("страна")) {
            const QString side = alignWords().value(value.toLower());
            if (!side.isEmpty())
                shape.side = side;
            else
                badValue();
        } else if (key == QStringLiteral("префикс")) {
            QString p = value;
            // Quotes let a prefix keep its outer spaces, which trimming would otherwise remove.
            // The size test stops a lone quote from counting as both opening and closing.
            if (p.size() > 1 && p.startsWith(QLatin1Char('"')) && p.endsWith(QLatin1Char('"')))
                p = p.mid(1, p.size() - 2);
            shape.prefix = p;
        } else if (key == QStringLiteral("размер")) {
            if (isNumber && n >= 1 && n <= 50)
                shape.size = n;
            else
                badValue();
        } else if (key == QStringLiteral("ъгъл")) {
            if (isNumber)
                shape.angle = n;
            else
                badValue();
        } else if (key == QStringLiteral("подравняване")) {
            // Uses the same word table as "страна", but an unknown word here sets "Left" instead
            // of keeping the earlier value.
            const QString align = alignWords().value(value.toLower());
            shape.align = align.isEmpty() ? QStringLiteral("Left") : align;
            if (align.isEmpty())
                badValue();
        } else if (key == QStringLiteral("получер")) {
            shape.bold = true;
        } else if (key == QStringLiteral("мащаб")) {
            if (isNumber && n > 0)
                shape.factor = n;
            else
                badValue();
        } else if (key == QStringLiteral("огледало")) {
            shape.mirror = true;
        } else if (key == QStringLiteral("подравнен")) {
            // The radius is accepted only for the circle word; on an "елипса" it falls through to
            // the unknown-option message.
            shape.aligned = true;
        } else if (key == QStringLiteral("радиус") && word->circle) {
            if (isNumber && n > 0)
                radius = n;
            else
                badValue();
        } else {
            message(QStringLiteral("„%1“: непозната опция „%2“. Опциите са %3.")
                        .arg(keyword, piece.left(40), kElementOptions));
        }
    }

    // Waits until the loop is done because the radius comes as an option. The centre is replaced
    // by two opposite corners of the bounding square: centre 100,50 with radius 20 becomes 80,30
    // and 120,70.
    if (word->circle) {
        if (shape.points.size() == 1 && radius > 0) {
            const QPointF c = shape.points.first();
            shape.points = {c - QPointF(radius, radius), c + QPointF(radius, radius)};
        } else {
            message(QStringLiteral("Окръжността е „окръжност [материал]: cx,cy ; радиус=R“."));
        }
    }
    // Too few points is only reported, and the shape is still returned.
    if (shape.kind == Shape::Polyline && shape.closed && shape.points.size() < 3)
        message(QStringLiteral("Контурът иска поне 3 точки."));
    return shape;
}

} // namespace det
