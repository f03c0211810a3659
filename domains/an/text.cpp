/*
 * Reads the analyses book from its text form and writes it back. parse() hands numbered lines to a
 * BookReader, which tracks the current section and the analysis being read, fills the book and
 * records a message for input it can't use instead of stopping. render() writes parameters, price
 * lists and analyses in that order, with the headings and labels the reader looks for. The two
 * directions must stay in step: a heading, label or column changed in one has to change in the
 * other. The unit price is written for people to read and is ignored when read back.
 */
#include "domains/an/book.h"
#include "domains/an/bounds.h"
#include "domains/an/mdtable.h"
#include "domains/an/pricing.h"

#include <QRegularExpression>

// The text form of the analyses book: parameters, three price lists and the
// analyses with their resource tables.
namespace an {

namespace {

enum class Section { None, Params, Labour, Materials, Machinery, Analyses };

// Parallel to paramLabels(): entry i is the field behind label i, for reading and for writing
// alike. A new parameter needs its label, field and bound at the same index in all three lists.
double Params::*const kParamFields[] = {
    &Params::labourPercent, &Params::materialsPercent, &Params::machineryPercent,
    &Params::profitPercent, &Params::hourlyRate,       &Params::shiftHours,
};
const Bound kParamBounds[] = {
    bounds::kPercent, bounds::kPercent,    bounds::kPercent,
    bounds::kPercent, bounds::kHourlyRate, bounds::kShiftHours,
};

class BookReader
{
public:
    Book book;

    void readLine(int number, const QString &line);

private:
    template<typename... Args>
    void message(const QString &text, const Args &...args)
    {
        // The text is joined before the arguments are filled in, so %1 is the line number and
        // callers count their own placeholders from %2. All arguments are replaced in one pass, so
        // a "%1" inside a quoted value stays as it is.
        book.messages << (QStringLiteral("ред %1: ") + text).arg(QString::number(m_line), args...);
    }
    // False, with a message naming the line and the field, for a value
    // outside the bound; the caller then keeps the field as it was.
    bool bounded(const QString &field, double value, Bound bound)
    {
        const QString problem = boundProblem(field, value, bound);
        if (!problem.isEmpty())
            book.messages << QStringLiteral("ред %1: ").arg(m_line) + problem;
        return problem.isEmpty();
    }
    void heading(const QString &line);
    void parameter(const QString &line);
    void resourceRow(const QString &line, Kind kind);
    void analysisLine(const QString &line);
    void attribute(const QString &line);
    void lineRow(const QString &line);

    Section m_section = Section::None;
    int m_current = -1; // index of the analysis being read
    int m_line = 0;
};

// Headings change the state, and every other line goes to the handler of the current section. A
// "### " line is not taken for a section heading, because its third character is "#" and not a
// blank.
void BookReader::readLine(int number, const QString &raw)
{
    m_line = number;
    const QString line = raw.trimmed();
    // The document title, with a single "#", is skipped here, as is a line that begins a comment;
    // later lines of a longer comment would be read as content.
    if (line.isEmpty() || line.startsWith(QStringLiteral("<!--")) || line.startsWith(QStringLiteral("# ")))
        return;
    if (line.startsWith(QStringLiteral("## ")))
        return heading(line);
    switch (m_section) {
    case Section::Params:
        return parameter(line);
    case Section::Labour:
        return resourceRow(line, Kind::Labour);
    case Section::Materials:
        return resourceRow(line, Kind::Materials);
    case Section::Machinery:
        return resourceRow(line, Kind::Machinery);
    case Section::Analyses:
        return analysisLine(line);
    case Section::None:
        break;
    }
    message(QStringLiteral("текст извън раздел"));
}

// Matching is by the start of the title and ignores case, so "## Труд (ч.ч.)" still opens the
// labour list.
void BookReader::heading(const QString &line)
{
    static const QList<QPair<QString, Section>> titles = {
        {QStringLiteral("параметри"), Section::Params},
        {QStringLiteral("труд"), Section::Labour},
        {QStringLiteral("материали"), Section::Materials},
        {QStringLiteral("механизация"), Section::Machinery},
        {QStringLiteral("анализи"), Section::Analyses},
    };
    const QString title = line.mid(3).trimmed();
    const QString lower = title.toLower();
    // Reset before the lookup: after an unknown heading the lines that follow are reported as
    // outside a section and can't land in the previous analysis.
    m_current = -1;
    m_section = Section::None;
    for (const auto &[word, section] : titles) {
        if (lower.startsWith(word)) {
            m_section = section;
            return;
        }
    }
    message(QStringLiteral("непознат раздел „%2“"), title);
}

void BookReader::parameter(const QString &line)
{
    // The last colon splits the line, so a label may itself contain one; the value may not.
    const qsizetype colon = line.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return message(QStringLiteral("очаква се „Параметър: стойност“"));
    const QString label = line.left(colon).trimmed();
    const QString value = line.mid(colon + 1).trimmed();
    double v = 0;
    if (!parseNumber(value, &v)) {
        // An empty value is no error: renderParams() writes one for an hourly rate that isn't set.
        // The field keeps its default.
        if (!value.isEmpty())
            message(QStringLiteral("„%2“ не е число"), value);
        return;
    }
    const qsizetype i = paramLabels().indexOf(label);
    if (i < 0)
        return message(QStringLiteral("непознат параметър „%2“"), label);
    if (bounded(label, v, kParamBounds[i]))
        book.params.*kParamFields[i] = v;
}

// Turns one table row into a resource. Lines that aren't table rows are skipped silently, and
// cells missing from a short row read as empty strings.
void BookReader::resourceRow(const QString &line, Kind kind)
{
    if (!line.startsWith(QLatin1Char('|')) || md::isSeparator(line))
        return;
    const QStringList c = md::cells(line);
    // The header row is known only by its first cell, so this word must match the header
    // renderResources() writes.
    if (c.value(0) == QStringLiteral("Код"))
        return;
    Resource r;
    r.kind = kind;
    r.code = c.value(0);
    r.name = c.value(1);
    r.unit = c.value(2);
    if (r.name.isEmpty())
        return message(QStringLiteral("ресурс без наименование"));
    // Labour has no price column, so the fourth cell is parsed only for the other kinds. A price
    // outside the bound becomes 0, but the resource is still added.
    if (kind != Kind::Labour && !parseNumber(c.value(3), &r.price))
        message(QStringLiteral("цената на „%2“ не е число"), r.name);
    else if (!bounded(QStringLiteral("Цена“ на „") + r.name, r.price, magnitude(bounds::kUnitPrice)))
        r.price = 0;
    // Fills in the usual unit for labour and machinery; a material without a unit stays without
    // one.
    if (r.unit.isEmpty() && kind == Kind::Labour)
        r.unit = QStringLiteral("ч.ч.");
    if (r.unit.isEmpty() && kind == Kind::Machinery)
        r.unit = QStringLiteral("мсм");
    book.resources << r;
}

void BookReader::analysisLine(const QString &line)
{
    // The code is everything up to the first "]" and needs at least one character, even a blank.
    // "### [1.2] Зидария" gives code "1.2" and name "Зидария".
    static const QRegularExpression headingRe(QStringLiteral("^###\\s*\\[([^\\]]+)\\]\\s*(.*)$"));
    const QRegularExpressionMatch m = headingRe.match(line);
    if (m.hasMatch()) {
        Analysis a;
        a.code = m.captured(1).trimmed();
        a.name = m.captured(2).trimmed();
        book.analyses << a;
        // An index is kept and not a pointer, since adding further analyses can move the list's
        // elements.
        m_current = int(book.analyses.size()) - 1;
        return;
    }
    if (m_current < 0)
        return message(QStringLiteral("текст извън анализ"));
    if (line.startsWith(QLatin1Char('|')))
        return lineRow(line);
    attribute(line);
}

// Handles a "key: value" line of the current analysis; analysisLine() has already made sure that
// m_current is valid.
void BookReader::attribute(const QString &line)
{
    Analysis &a = book.analyses[m_current];
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    // Without a colon, or with nothing before it, the key is empty and the line ends in the
    // unknown-line message below.
    const QString key = colon > 0 ? line.left(colon).trimmed().toLower() : QString();
    const QString value = line.mid(colon + 1).trimmed();
    if (key == QStringLiteral("група")) {
        a.group = value;
    } else if (key == QStringLiteral("шифър")) {
        a.cipher = value;
    } else if (key == QStringLiteral("мярка")) {
        a.unit = value;
    } else if (key == QStringLiteral("количество")) {
        // The flag tells a missing quantity from a quantity of 0. An empty value clears it without
        // a message, and a value outside the bound clears both flag and number.
        a.hasQuantity = parseNumber(value, &a.quantity);
        if (!a.hasQuantity && !value.isEmpty())
            message(QStringLiteral("количеството не е число"));
        if (a.hasQuantity && !bounded(QStringLiteral("Количество"), a.quantity, magnitude(bounds::kQuantity))) {
            a.hasQuantity = false;
            a.quantity = 0;
        }
    } else if (key == QStringLiteral("цел")) {
        a.hasTarget = parseNumber(value, &a.target);
        if (!a.hasTarget && !value.isEmpty())
            message(QStringLiteral("целевата цена не е число"));
        if (a.hasTarget && !bounded(QStringLiteral("Цел"), a.target, magnitude(bounds::kUnitPrice))) {
            a.hasTarget = false;
            a.target = 0;
        }
    } else if (key != QStringLiteral("единична цена")) {
        message(QStringLiteral("непознат ред в анализ [%2]: „%3“"), a.code, line.left(80));
    }
}

void BookReader::lineRow(const QString &line)
{
    if (md::isSeparator(line))
        return;
    const QStringList c = md::cells(line);
    if (c.value(0) == QStringLiteral("Вид"))
        return;
    Line l;
    // Without a known kind the row can't be placed in any table, so it is dropped; a bad norm or
    // coefficient below only gives a message and keeps the row.
    if (!kindFromName(c.value(0), &l.kind))
        return message(QStringLiteral("видът „%2“ не е Труд, Материали или Механизация"), c.value(0));
    l.resource = c.value(1);
    if (!parseNumber(c.value(2), &l.norm))
        message(QStringLiteral("РН на „%2“ не е число"), l.resource);
    else if (!bounded(QStringLiteral("РН“ на „") + l.resource, l.norm, magnitude(bounds::kNorm)))
        l.norm = 0;
    // An empty coefficient cell is allowed and leaves the default of Line in place; one outside
    // the bound falls back to 1, which leaves the norm unscaled.
    if (!c.value(3).isEmpty() && !parseNumber(c.value(3), &l.coefficient))
        message(QStringLiteral("К на „%2“ не е число"), l.resource);
    else if (!bounded(QStringLiteral("К“ на „") + l.resource, l.coefficient, magnitude(bounds::kCoefficient)))
        l.coefficient = 1;
    l.partial = c.value(4).toLower().contains(QStringLiteral("частично"));
    book.analyses[m_current].lines << l;
}

} // namespace

Book parse(const QString &text)
{
    BookReader reader;
    // Empty lines are kept by the split, so i + 1 is the true line number in the messages.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i)
        reader.readLine(i + 1, lines.at(i));
    return reader.book;
}

namespace {

void renderParams(const Params &params, QString &out)
{
    out += QStringLiteral("# КСС с анализи\n\n## Параметри\n");
    const QStringList &labels = paramLabels();
    for (int i = 0; i < labels.size(); ++i) {
        const double v = params.*kParamFields[i];
        QString value;
        // Only the hourly rate may be left blank, when it isn't above 0; the other parameters are
        // written even when they are 0.
        if (kParamFields[i] != &Params::hourlyRate)
            value = num(v, -1);
        else if (v > 0)
            value = num(v, 2);
        out += labels.at(i) + QStringLiteral(": ") + value + QLatin1Char('\n');
    }
}

// Resources come out grouped by kind, so a book that mixes kinds returns from a round trip in that
// order, with the order inside each kind kept.
void renderResources(const Book &book, QString &out)
{
    for (Kind kind : kKinds) {
        out += QStringLiteral("\n## ") + kindName(kind) + QLatin1Char('\n');
        // The labour table leaves the price out altogether, so a price held by a labour resource
        // doesn't survive writing.
        const bool withPrice = kind != Kind::Labour;
        out += withPrice ? QStringLiteral("| Код | Наименование | Мярка | Цена, € |\n|---|---|---|---|\n")
                      : QStringLiteral("| Код | Наименование | Мярка |\n|---|---|---|\n");
        for (const Resource &r : book.resources) {
            if (r.kind != kind)
                continue;
            out += QStringLiteral("| ") + md::cell(r.code) + QStringLiteral(" | ") + md::cell(r.name)
                + QStringLiteral(" | ") + md::cell(r.unit);
            if (withPrice)
                out += QStringLiteral(" | ") + num(r.price, 2);
            out += QStringLiteral(" |\n");
        }
    }
}

// The code inside the heading's brackets: on one line and without "]", so
// that it reads back as the same heading; a blank keeps an empty code a heading.
QString headingCode(const QString &code)
{
    // For example, "A]1" with a line break and "B" after it becomes "A1 B".
    QString c = code.simplified();
    c.remove(QLatin1Char(']'));
    return c.isEmpty() ? QStringLiteral(" ") : c;
}

// Texts are simplified to one line each, since a line break would start a new line for the reader.
// Optional attributes are left out when empty or when their flag is off.
void renderAnalysis(const BookIndex &index, const Analysis &a, QString &out)
{
    out += QStringLiteral("\n### [") + headingCode(a.code) + QStringLiteral("] ") + a.name.simplified()
        + QLatin1Char('\n');
    if (!a.group.simplified().isEmpty())
        out += QStringLiteral("Група: ") + a.group.simplified() + QLatin1Char('\n');
    if (!a.cipher.simplified().isEmpty())
        out += QStringLiteral("Шифър: ") + a.cipher.simplified() + QLatin1Char('\n');
    out += QStringLiteral("Мярка: ") + a.unit.simplified() + QLatin1Char('\n');
    if (a.hasQuantity)
        out += QStringLiteral("Количество: ") + num(a.quantity, -1) + QLatin1Char('\n');
    if (a.hasTarget)
        out += QStringLiteral("Цел: ") + num(a.target, 2) + QLatin1Char('\n');
    out += QStringLiteral("| Вид | Ресурс | РН | К | Бележка |\n|---|---|---|---|---|\n");
    // Lines are grouped by kind as the price lists are, keeping their order within a kind.
    for (Kind kind : kKinds) {
        for (const Line &l : a.lines) {
            if (l.kind != kind)
                continue;
            out += QStringLiteral("| ") + kindName(kind) + QStringLiteral(" | ") + md::cell(l.resource)
                + QStringLiteral(" | ") + num(l.norm, -1) + QStringLiteral(" | ") + num(l.coefficient, -1)
                + QStringLiteral(" | ") + (l.partial ? QStringLiteral("частично") : QString())
                + QStringLiteral(" |\n");
        }
    }
    out += QStringLiteral("Единична цена: ") + num(compute(index, a).unitPrice, 2)
        + QStringLiteral(" (изчислена)\n");
}

} // namespace

QString render(const Book &book)
{
    QString out;
    renderParams(book.params, out);
    renderResources(book, out);
    out += QStringLiteral("\n## Анализи\n");
    // Built once from the finished book and shared by all analyses when their unit prices are
    // computed.
    const BookIndex index(book);
    for (const Analysis &a : book.analyses)
        renderAnalysis(index, a, out);
    return out;
}

} // namespace an
