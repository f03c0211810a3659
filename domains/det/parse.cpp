// Reading a drawing's text: the header lines, the sections with their
// materials, layers, blocks and views, and the finishing steps.
#include "domains/det/textform.h"

#include <QRegularExpression>

namespace det {

namespace {

// Patterns shared by the parser's line readers. They are anchored at the start and, apart from
// scalePrefix, at the end as well, so a line with stray text around the expected form fails to
// match and is reported instead of being half read.
struct ParsePatterns
{
    // Takes the Latin x, the Cyrillic х or the sign × between the sides, with optional blanks and
    // a decimal point: "420 x 297.5" captures 420 and 297.5.
    QRegularExpression customSheet{
        QStringLiteral("^(\\d+(?:\\.\\d+)?)\\s*[xх×]\\s*(\\d+(?:\\.\\d+)?)$")};
    // The file name may itself contain commas, because the page part has to close the value:
    // "план, етаж 2.pdf, стр. 3" gives the file "план, етаж 2.pdf" and page 3.
    QRegularExpression underlay{QStringLiteral("^(.+?)\\s*,\\s*стр\\.\\s*(\\d+)$")};
    // Has no end anchor because it is removed from a value, not matched against the whole of it:
    // "М 1:10" and "1:10" both become "10", and a bare "10" stays as it is.
    QRegularExpression scalePrefix{QStringLiteral("^(М\\s*)?1\\s*:\\s*"),
                                   QRegularExpression::CaseInsensitiveOption};
    // Captures the id, the optional number after № and the optional rest after the colon. Group 3
    // stays unset when there is no colon, which materialLine tells apart from a colon with nothing
    // after it.
    QRegularExpression material{
        QStringLiteral("^-\\s*([^\\s:]+)(?:\\s+№\\s*(\\d+))?\\s*(?::\\s*(.*))?$")};
    // The lazy id stops at the first colon, so in "- a: b: c" the id is "a" and the rest "b: c".
    QRegularExpression layer{QStringLiteral("^-\\s*(\\S+?)\\s*:\\s*(.*)$")};

    ParsePatterns()
    {
        // Compiles the patterns at once instead of during the first matches. The list holds
        // pointers so that the members themselves are prepared and not copies of them.
        for (QRegularExpression *re : {&customSheet, &underlay, &scalePrefix, &material, &layer})
            re->optimize();
    }
};

const ParsePatterns &parsePatterns()
{
    // Built on the first call and shared by later parses. Initialising a local static is
    // thread-safe, and the object is const from then on.
    static const ParsePatterns patterns;
    return patterns;
}

// Decides which reader gets a plain line. Parsing starts in Header, and each "## " heading moves
// it on.
enum class Section { Header, Materials, Layers, Elements };
// Says where parsed elements are stored. It matters only while the section is Elements.
enum class Target { Sheet, Block, View };

// One parse: the document read so far and where the next lines go.
class Parser
{
public:
    explicit Parser(QList<QString> *errors) : m_errors(errors) {}

    // Call it once per Parser: the document, the views and the flags are not reset between runs.
    Document run(const QString &text);

private:
    // Reports a problem without stopping the parse. Both values go into a single arg() call, so a
    // "%1" inside the quoted user text is not taken for a placeholder.
    void message(const QString &m)
    {
        if (m_errors)
            m_errors->append(QStringLiteral("Ред %1: %2").arg(QString::number(m_lineNo), m));
    }

    void headerLine(const QString &line);
    void sheetValue(const QString &value);
    void legendValue(const QString &value);
    void heading(const QString &text);
    void blockHeading(const QString &rest);
    void changesHeading();
    void viewHeading(const QString &rest, bool fragment);
    void materialLine(const QString &line);
    void layerLine(const QString &line);
    void elementLine(const QString &line);
    void finish();

    // Looks only through m_views. The sheet's own view is kept in m_sheet and is not found here,
    // so callers have to check for it separately.
    bool hasDeclaredView(const QString &id) const
    {
        for (const View &v : m_views) {
            if (v.id == id)
                return true;
        }
        return false;
    }

    // Belongs to the caller and may be null, in which case the parser's own messages are dropped
    // and the parse goes on.
    QList<QString> *m_errors;
    Document m_doc;
    // Kept apart from the declared views so that elements under "## Лист" have a place to go
    // wherever that heading stands, even if it comes several times.
    View m_sheet = sheetView();
    QList<View> m_views; // declared views, in order of their headings
    Section m_section = Section::Header;
    Target m_target = Target::Sheet;
    int m_lineNo = 0;
    // Set by the heading, not by the first layer line, so an empty "## Слоеве" section leaves the
    // drawing with no layers instead of the standard set.
    bool m_layersDeclared = false;
};

// Walks the text once. Titles and headings are handled here, and other lines go to the reader for
// the current section. Readers report what they cannot use and return, so one bad line does not
// end the parse. finish() must come last, since it needs the complete header, layer list and
// views.
Document Parser::run(const QString &text)
{
    // Drops whatever layers a new Document starts with, so that the duplicate check in layerLine
    // sees only layers declared in the text. finish() puts in the standard set when none were
    // declared.
    m_doc.layers.clear();
    QString all = text;
    all.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QStringList lines = all.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Counts from 1 and includes blank and comment lines, so the number in a message matches
        // the line in the user's text.
        m_lineNo = int(i + 1);
        const QString line = lines.at(i).trimmed();
        // A comment has to take up the whole line. A "//" after other text is passed on as part of
        // that line.
        if (line.isEmpty() || line.startsWith(QLatin1String("//")))
            continue;
        // The blank after the mark keeps "## " headings out of this branch. A title is accepted in
        // whatever section it appears, and the last one wins.
        if (line.startsWith(QLatin1String("# "))) {
            m_doc.title = line.mid(2).trimmed();
            continue;
        }
        if (line.startsWith(QLatin1String("## "))) {
            heading(line.mid(3).trimmed());
            continue;
        }
        switch (m_section) {
        case Section::Header:
            headerLine(line);
            break;
        case Section::Materials:
            materialLine(line);
            break;
        case Section::Layers:
            layerLine(line);
            break;
        case Section::Elements:
            elementLine(line);
            break;
        }
    }
    finish();
    return m_doc;
}

// Splits at the first colon, so a value may hold more of them: "Чертеж: План: кота 0" has the
// value "План: кота 0". A repeated key overwrites the earlier value, and a rejected one leaves the
// field as it was.
void Parser::headerLine(const QString &line)
{
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    // Zero is refused together with -1, because a line starting with a colon has no key.
    if (colon <= 0) {
        message(QStringLiteral("Очаква се „Име: стойност“ или раздел „## …“."));
        return;
    }
    // The written form is kept for messages, while the lower-case copy makes the comparison ignore
    // case.
    const QString keyWritten = line.left(colon).trimmed();
    const QString key = keyWritten.toLower();
    const QString value = line.mid(colon + 1).trimmed();
    const QString lower = value.toLower();

    // Words other than да and не are reported and leave the field untouched.
    auto yesNo = [&](bool *field) {
        if (lower == QStringLiteral("да"))
            *field = true;
        else if (lower == QStringLiteral("не"))
            *field = false;
        else
            message(QStringLiteral("„%1“ е да или не.").arg(keyWritten));
    };

    if (key == QStringLiteral("вид")) {
        if (lower == QStringLiteral("детайл") || lower == QStringLiteral("скица") || lower == QStringLiteral("екзекутив"))
            m_doc.kind = lower;
        else
            message(QStringLiteral("„Вид“ е детайл, скица или екзекутив."));
    } else if (key == QStringLiteral("лист")) {
        sheetValue(value);
    } else if (key == QStringLiteral("единици")) {
        // An unknown word gives an empty result here, which is why emptiness serves as the test
        // for a bad unit.
        const QString units = unitWords().value(lower);
        if (!units.isEmpty())
            m_doc.units = units;
        else
            message(QStringLiteral("„Единици“ е mm, cm или m."));
    } else if (key == QStringLiteral("рамка")) {
        yesNo(&m_doc.frame);
    } else if (key == QStringLiteral("антетка")) {
        yesNo(&m_doc.titleBlock);
    } else if (key == QStringLiteral("подложка")) {
        const QRegularExpressionMatch m = parsePatterns().underlay.match(value);
        bool ok = false;
        // Read as a 64-bit number and then limited to the range of int, so the cast below cannot
        // overflow. A number too long even for 64 bits clears ok and ends in the message.
        const qlonglong page = m.hasMatch() ? m.captured(2).toLongLong(&ok) : 0;
        if (ok && page >= 1 && page <= 2147483647LL) {
            m_doc.underlayFile = m.captured(1).trimmed();
            m_doc.underlayPage = int(page);
        } else {
            message(QStringLiteral("„Подложка“ е „файл.pdf, стр. N“ — листът от проекта, върху който се нанасят промените."));
        }
    } else if (key == QStringLiteral("обект")) {
        m_doc.object = value;
    } else if (key == QStringLiteral("чертеж")) {
        m_doc.drawing = value;
    } else if (key == QStringLiteral("подзаглавие")) {
        m_doc.subtitle = value;
    } else if (key == QStringLiteral("част")) {
        m_doc.part = value;
    } else if (key == QStringLiteral("автор")) {
        m_doc.author = value;
    } else if (key == QStringLiteral("дата")) {
        m_doc.date = value;
    } else if (key == QStringLiteral("номер")) {
        m_doc.number = value;
    } else if (key == QStringLiteral("легенда")) {
        legendValue(value);
    } else {
        message(QStringLiteral("Непознат ред „%1“. Заглавните редове са Вид, Лист, Единици, Чертеж, "
                               "Подзаглавие, Обект, Част, Автор, Дата, Номер, Рамка, Антетка, Легенда.")
                    .arg(keyWritten));
    }
}

// Tries a custom size first and a named format second. A named format that is not understood
// returns before anything is stored, so the previous sheet stays.
void Parser::sheetValue(const QString &value)
{
    const QString v = value.simplified();
    const QString bad = QStringLiteral(
        "„Лист“ е A4, A3, A2 или A1 (с „легнал“ или „изправен“) или размер в mm „420x297“.");
    const QRegularExpressionMatch custom = parsePatterns().customSheet.match(v);
    if (custom.hasMatch()) {
        const double w = custom.captured(1).toDouble();
        const double h = custom.captured(2).toDouble();
        m_doc.sheetFormat = QStringLiteral("Custom");
        m_doc.sheetWidth = w;
        m_doc.sheetHeight = h;
        // Sides outside 50 to 2000 are reported, but the size stays in the document as written.
        if (w < 50 || w > 2000 || h < 50 || h > 2000)
            message(bad);
        return;
    }
    const QStringList words = v.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) {
        message(bad);
        return;
    }
    QString name = words.first().toUpper();
    // The Cyrillic and the Latin letter look the same on screen. After toUpper(), "а3" typed on a
    // Cyrillic keyboard becomes the Latin "A3" that is looked up.
    name.replace(QChar(0x0410), QLatin1Char('A')); // Cyrillic А
    const SheetFormat *format = sheetFormat(name);
    const QString orientation = words.size() > 1 ? words.at(1).toLower() : QString();
    // Landscape is the default: with no second word the long side becomes the width, just as with
    // "легнал". Another second word is rejected below.
    const bool portrait = orientation == QStringLiteral("изправен");
    if (!format || (!orientation.isEmpty() && !portrait && orientation != QStringLiteral("легнал"))) {
        message(bad);
        return;
    }
    m_doc.sheetFormat = format->name;
    m_doc.sheetWidth = portrait ? format->shortSide : format->longSide;
    m_doc.sheetHeight = portrait ? format->longSide : format->shortSide;
}

// The first piece gives the place or hides the legend, and the following pieces are options that
// apply in both cases. An empty first piece is allowed, as in "; само използваните", and leaves
// the placing to finish().
void Parser::legendValue(const QString &value)
{
    const QStringList pieces = splitOptions(value);
    // Relies on splitOptions returning at least one piece, even for an empty value.
    const QString first = pieces.first();
    if (first.toLower() == QStringLiteral("няма")) {
        m_doc.legendVisible = false;
    } else if (!first.isEmpty()) {
        const QStringList numbers = first.simplified().split(QLatin1Char(' '));
        double x = 0, y = 0, w = 0;
        // Exactly three numbers are needed, with a width of at least 30: "12 200 115" is accepted,
        // "12 200 20" is reported. Nothing is stored until all the tests pass.
        if (numbers.size() == 3 && parseNumber(numbers.at(0), &x) && parseNumber(numbers.at(1), &y)
            && parseNumber(numbers.at(2), &w) && w >= 30) {
            m_doc.legendX = x;
            m_doc.legendY = y;
            m_doc.legendWidth = w;
            // Tells finish() to keep these numbers instead of computing the default place.
            m_doc.legendPlaced = true;
        } else {
            message(QStringLiteral("„Легенда“ е „x y ширина“ в mm върху листа (ширина от 30 нагоре) или „няма“."));
        }
    }
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QString &piece = pieces.at(i);
        const QString lower = piece.toLower();
        if (piece.isEmpty())
            continue;
        if (lower == QStringLiteral("само използваните"))
            m_doc.legendUsedOnly = true;
        else if (lower.startsWith(QStringLiteral("заглавие=")))
            m_doc.legendTitle = piece.mid(9).trimmed();
        else
            message(QStringLiteral("„Легенда“: непозната опция „%1“ (само използваните, заглавие=…).").arg(piece));
    }
}

// The first word picks the section and the remainder is handed to the block or view reader.
// Materials and layers may be reopened, and their lines then add to the same lists.
void Parser::heading(const QString &text)
{
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    const QString word = (space < 0 ? text : text.left(space)).toLower();
    const QString rest = space < 0 ? QString() : text.mid(space + 1).trimmed();
    if (word == QStringLiteral("материали")) {
        m_section = Section::Materials;
    } else if (word == QStringLiteral("слоеве")) {
        m_section = Section::Layers;
        m_layersDeclared = true;
    } else if (word == QStringLiteral("лист")) {
        m_section = Section::Elements;
        m_target = Target::Sheet;
    } else if (word == QStringLiteral("блок")) {
        blockHeading(rest);
    } else if (word == QStringLiteral("промени")) {
        changesHeading();
    } else if (word == QStringLiteral("изглед")) {
        viewHeading(rest, false);
    } else if (word == QStringLiteral("фрагмент")) {
        viewHeading(rest, true);
    } else {
        message(QStringLiteral("Непознат раздел „%1“. Разделите са Материали, Слоеве, Блок, Лист, Изглед, "
                               "Фрагмент (и Промени при екзекутив).")
                    .arg(text.left(40)));
        // Lines under an unknown heading are read as header lines, so they do not end up in the
        // section before it.
        m_section = Section::Header;
    }
}

// A block with a bad or repeated id is reported and still added. Otherwise the elements below it
// would land in whatever was open before.
void Parser::blockHeading(const QString &rest)
{
    Block block;
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    block.id = (colon < 0 ? rest : rest.left(colon)).trimmed();
    // Without a colon the id doubles as the name. The name is taken whole, with no option
    // splitting, so it may contain semicolons.
    block.name = colon < 0 ? block.id : rest.mid(colon + 1).trimmed();
    if (!isDrawingId(block.id))
        message(QStringLiteral("Блокът е „## Блок ид: Име“ — идентификаторът е на латиница."));
    if (m_doc.block(block.id))
        message(QStringLiteral("Блокът „%1“ се повтаря.").arg(block.id));
    m_doc.blocks << block;
    m_section = Section::Elements;
    // Valid only after the append above, since elementLine stores into the last block.
    m_target = Target::Block;
}

// Adds the ready-made changes view, which needs no id, scale or place in the text. A repeated
// heading is reported and opens a further view, to which the following lines go.
void Parser::changesHeading()
{
    if (hasDeclaredView(changesViewId()))
        message(QStringLiteral("„## Промени“ се повтаря."));
    m_views << changesView();
    m_section = Section::Elements;
    m_target = Target::View;
}

// Reads both views and fragments, the flag opening three more options. The view is appended
// whatever was wrong with its heading, so its elements keep a home, and a missing scale or place
// gets a neutral value plus a message.
void Parser::viewHeading(const QString &rest, bool fragment)
{
    View view;
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    view.id = (colon < 0 ? rest : rest.left(colon)).trimmed();
    const QStringList pieces = splitOptions(colon < 0 ? QString() : rest.mid(colon + 1));
    view.title = pieces.first();
    if (!isDrawingId(view.id))
        message(QStringLiteral("Изгледът е „## Изглед ид: Заглавие ; мащаб=10 ; място=x,y“ — идентификаторът е на латиница."));

    // Track whether a valid value was seen, not merely whether the option was written. A bad scale
    // therefore yields two messages, one for the value and one for the lack of a scale.
    bool goodScale = false;
    bool goodPlace = false;
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QString &piece = pieces.at(i);
        if (piece.isEmpty())
            continue;
        const qsizetype eq = piece.indexOf(QLatin1Char('='));
        // An option without an equals sign becomes a key with an empty value, which is how "без
        // заглавие" is recognised.
        const QString key = (eq < 0 ? piece : piece.left(eq)).trimmed().toLower();
        const QString value = eq < 0 ? QString() : piece.mid(eq + 1).trimmed();
        QList<QPointF> points;
        // Stays true for options that issue their own message, so the general one at the end of
        // the loop is not added to it.
        bool understood = true;
        if (key == QStringLiteral("мащаб")) {
            QString n = value;
            // Leaves just the denominator: "мащаб=М 1:10" and "мащаб=10" both store 10. Accepted
            // values are above 0 and up to 5000.
            n.remove(parsePatterns().scalePrefix);
            double s = 0;
            if (parseNumber(n, &s) && s > 0 && s <= 5000) {
                view.scale = s;
                goodScale = true;
            } else {
                message(QStringLiteral("„мащаб“ е знаменателят: мащаб=10 е М 1:10."));
            }
        } else if (key == QStringLiteral("място")) {
            // One point exactly: "10,20" is taken, while "10,20 30,40" is refused as not
            // understood.
            understood = parsePoints(value, &points) && points.size() == 1;
            if (understood) {
                view.place = points.first();
                goodPlace = true;
            }
        } else if (key == QStringLiteral("заглавие")) {
            understood = parsePoints(value, &points) && points.size() == 1;
            if (understood)
                view.titlePos = points.first();
        } else if (key == QStringLiteral("без заглавие")) {
            view.showTitle = false;
        } else if (key == QStringLiteral("рамка")) {
            const QStringList parts = value.split(QLatin1Char(','));
            double r[4] = {0, 0, 0, 0};
            bool ok = parts.size() == 4;
            // Stops at the first part that is not a number, leaving ok false. The offsets may be
            // negative, but width and height have to be above zero.
            for (int k = 0; ok && k < 4; ++k)
                ok = parseNumber(parts.at(k), &r[k]);
            if (ok && r[2] > 0 && r[3] > 0)
                view.frameRect = QRectF(r[0], r[1], r[2], r[3]);
            else
                message(QStringLiteral("„рамка“ е x,y,ширина,височина в mm върху листа спрямо началото на изгледа."));
        } else if (fragment && key == QStringLiteral("от")) {
            view.source = value;
        } else if (fragment && key == QStringLiteral("изрез")) {
            // The cut-out is given by two points, so another count is refused and the clip is left
            // unchanged.
            understood = parsePoints(value, &points) && points.size() == 2;
            if (understood)
                view.clip = points;
        } else if (fragment && key == QStringLiteral("буква")) {
            view.label = value;
        } else {
            understood = false;
        }
        if (!understood) {
            message(QStringLiteral("%1 „%2“: „%3“ не се разбира. Опциите са мащаб=N, място=x,y, заглавие=x,y, "
                                   "без заглавие, рамка=x,y,ш,в%4.")
                        .arg(fragment ? QStringLiteral("Фрагмент") : QStringLiteral("Изглед"), view.id, piece,
                             fragment ? QStringLiteral(", от=изглед, изрез=x1,y1 x2,y2, буква=А") : QString()));
        }
    }
    if (!goodScale) {
        view.scale = 1;
        message(QStringLiteral("Изглед „%1“ няма мащаб (мащаб=10 е М 1:10).").arg(view.id));
    }
    if (!goodPlace) {
        view.place = QPointF();
        message(QStringLiteral("Изглед „%1“ няма място върху листа (място=x,y в mm — там отива началото 0,0 на изгледа).")
                    .arg(view.id));
    }
    // Must run before the append, or the view would find itself and be reported as repeated.
    if (hasDeclaredView(view.id))
        message(QStringLiteral("Изгледът „%1“ се повтаря.").arg(view.id));
    // The sheet is not in m_views, so the duplicate check above cannot catch this id.
    if (view.id == QLatin1String("paper"))
        message(QStringLiteral("„paper“ е самият лист — изберете друг идентификатор."));
    m_views << view;
    m_section = Section::Elements;
    m_target = Target::View;
}

// Reads "- id №N: name — description ; options". With "- bet №3: Бетон — C20 ; линия=0.5" the id
// is "bet", the number 3, the name "Бетон", the description "C20" and the weight 0.5. Problems in
// the id or the options are reported, and the material is still added with what was understood.
void Parser::materialLine(const QString &line)
{
    const QRegularExpressionMatch m = parsePatterns().material.match(line);
    if (!m.hasMatch()) {
        message(QStringLiteral("Материалът е „- ид [№N]“ (от базата) или „- ид [№N]: Име [— текст за легендата] "
                               "[; запълване=#RRGGBB ; шарка=… ; дебелина=…]“."));
        return;
    }
    Material material;
    material.id = m.captured(1);
    bool ok = false;
    const int number = m.captured(2).toInt(&ok);
    // Zero stands for no number, and also for one too large for int. The writer leaves № out for
    // it.
    material.number = ok ? number : 0;

    // Without a colon the name and description keep their initial values, while an empty rest
    // after a colon sets the name to empty.
    const bool hasRest = m.capturedStart(3) >= 0;
    const QStringList pieces = splitOptions(hasRest ? m.captured(3) : QString());
    if (hasRest) {
        const QString first = pieces.first();
        const QString dash = QStringLiteral(" — ");
        // A description with no name starts with the dash itself, so the search for a dash with
        // blanks on both sides would miss it.
        if (first.startsWith(QStringLiteral("— "))) {
            material.description = first.mid(2).trimmed();
        } else if (const qsizetype at = first.indexOf(dash); at >= 0) {
            material.name = first.left(at).trimmed();
            material.description = first.mid(at + dash.size()).trimmed();
        } else {
            material.name = first;
        }
    }
    if (!isDrawingId(material.id))
        message(QStringLiteral("Идентификаторът „%1“ е от латински букви, цифри, „-“, „_“ и „.“.").arg(material.id));
    if (m_doc.material(material.id))
        message(QStringLiteral("Материалът „%1“ се повтаря.").arg(material.id));

    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QString &piece = pieces.at(i);
        if (piece.isEmpty())
            continue;
        const qsizetype eq = piece.indexOf(QLatin1Char('='));
        const QString key = (eq < 0 ? piece : piece.left(eq)).trimmed().toLower();
        const QString value = eq < 0 ? QString() : piece.mid(eq + 1).trimmed();
        double n = 0;
        const bool isNumber = parseNumber(value, &n);
        bool accepted = true;
        // Each test joins the key with the check of its value, so a known key with a bad value
        // falls through to the final else and is reported like an unknown one.
        if (key == QStringLiteral("запълване") && isColor(value))
            material.fill = value.toUpper();
        else if (key == QStringLiteral("шарка") && patterns().contains(value))
            material.pattern = value;
        else if (key == QStringLiteral("цвят на шарката") && isColor(value))
            material.patternColor = value.toUpper();
        else if (key == QStringLiteral("гъстота") && isNumber && n > 0)
            material.patternScale = n;
        else if (key == QStringLiteral("цвят") && isColor(value))
            material.stroke = value.toUpper();
        else if (key == QStringLiteral("линия") && isNumber && n > 0 && n <= 5)
            material.weight = n;
        else if (key == QStringLiteral("дебелина") && isNumber && n >= 0)
            material.thickness = n;
        else if (key == QStringLiteral("категория"))
            material.category = value;
        else
            accepted = false;
        if (!accepted) {
            message(QStringLiteral("Материал „%1“: „%2“ не се разбира. Опциите са запълване=#RRGGBB, шарка=%3, "
                                   "цвят на шарката=#RRGGBB, гъстота=число, цвят=#RRGGBB, линия=mm, дебелина=mm, "
                                   "категория=текст.")
                        .arg(material.id, piece, patterns().mid(1).join(QLatin1Char('|'))));
        }
    }
    m_doc.materials << material;
}

// The options can only switch a layer away from its initial state, so their order does not matter.
// A layer with a bad id, no name or a repeated id is reported but kept.
void Parser::layerLine(const QString &line)
{
    const QRegularExpressionMatch m = parsePatterns().layer.match(line);
    if (!m.hasMatch()) {
        message(QStringLiteral("Слоят на чертежа е „- ид: Име [; скрит] [; заключен] [; без печат]“."));
        return;
    }
    Layer layer;
    layer.id = m.captured(1);
    const QStringList pieces = splitOptions(m.captured(2));
    layer.name = pieces.first();
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QString &piece = pieces.at(i);
        const QString lower = piece.toLower();
        if (piece.isEmpty())
            continue;
        if (lower == QStringLiteral("скрит"))
            layer.visible = false;
        else if (lower == QStringLiteral("заключен"))
            layer.locked = true;
        else if (lower == QStringLiteral("без печат"))
            layer.printable = false;
        else
            message(QStringLiteral("Слой „%1“: непозната опция „%2“.").arg(layer.id, piece));
    }
    if (!isDrawingId(layer.id) || layer.name.isEmpty())
        message(QStringLiteral("Слоят иска идентификатор на латиница и име."));
    if (m_doc.hasLayer(layer.id))
        message(QStringLiteral("Слоят „%1“ се повтаря.").arg(layer.id));
    m_doc.layers << layer;
}

void Parser::elementLine(const QString &line)
{
    // Receives the document as read up to this line, so materials, blocks and layers declared
    // further down are not in it yet. A line that gives no shape adds nothing.
    std::optional<Shape> shape = parseElementLine(m_doc, line, m_lineNo, m_errors);
    if (!shape)
        return;
    switch (m_target) {
    case Target::Sheet:
        m_sheet.shapes << *shape;
        break;
    case Target::Block:
        // The list cannot be empty here, because blockHeading appends a block before it selects
        // this target. The views below follow the same rule.
        m_doc.blocks.last().shapes << *shape;
        break;
    case Target::View:
        m_views.last().shapes << *shape;
        break;
    }
}

// Fills in what depends on the whole text. The layers are settled first, because assignedLayer
// works on the document in the final loop.
void Parser::finish()
{
    if (!m_layersDeclared)
        m_doc.layers = standardLayers();
    if (!m_doc.legendPlaced) {
        // Puts the legend 9 mm from the right edge: on a sheet 420 wide it starts at 296 and,
        // being 115 wide, ends at 411.
        m_doc.legendX = m_doc.sheetWidth - 124;
        m_doc.legendY = 9;
        m_doc.legendWidth = 115;
    }
    // The sheet comes first and the declared views follow in the order of their headings.
    m_doc.views = QList<View>{m_sheet} + m_views;
    const bool executive = m_doc.kind == QStringLiteral("екзекутив");
    // Overrides whatever the header said about these three, so their order against "Вид" in the
    // text makes no difference.
    if (executive) {
        m_doc.frame = false;
        m_doc.titleBlock = false;
        m_doc.legendVisible = false;
    }
    // Works on views alone. Shapes inside blocks keep their colour and get no layer here, and
    // renderDocument writes them without one.
    for (View &view : m_doc.views) {
        for (Shape &shape : view.shapes) {
            // Looks at the stored value, so a shape stored with #111111 is recoloured however it
            // came by that colour.
            if (executive && shape.stroke == QLatin1String("#111111"))
                shape.stroke = executiveColor();
            if (shape.layer.isEmpty())
                shape.layer = assignedLayer(m_doc, shape);
        }
    }
}

} // namespace

// Returns a document even when there were errors, so callers have to look at the list to learn of
// them. New messages are appended without clearing the list, and a null pointer discards the
// parser's own.
Document parseDocument(const QString &text, QList<QString> *errors)
{
    Parser parser(errors);
    return parser.run(text);
}

} // namespace det
