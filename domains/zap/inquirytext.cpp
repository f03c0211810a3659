// The text form of an inquiry: the writer and the reader. The reader takes
// what it recognises line by line and passes over the rest; the problems of
// a text are the document kind's to report.
#include "domains/zap/inquiry.h"

#include "domains/zap/textform.h"

#include <QRegularExpression>

#include <cmath>

namespace zap {

namespace {

// The chapter headings serve both directions: render() writes them after "## " and
// TextReader::line() compares the trimmed rest of such a line with them for equality. Rewording
// one makes the reader pass over that chapter in texts already stored under the old wording.
const QString kScope = QStringLiteral("Обхват");
const QString kPositions = QStringLiteral("Позиции");
const QString kObligations = QStringLiteral("Задължения");
const QString kRequirements = QStringLiteral("Технически изисквания");
const QString kTerms = QStringLiteral("Срокове");
const QString kFigures = QStringLiteral("Детайли и схеми");
const QString kDrawings = QStringLiteral("Чертежи към запитването");
const QString kTableHeader = QStringLiteral("| № | Наименование | М-ка | К-во | Група |");
const QString kTableRule = QStringLiteral("|---|---|---|---|---|");

// A value over several lines: every line trimmed, inner blank lines kept.
QString block(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    // Trimming each line matches the reader, which trims a line before it looks at it: "  a \n\n
    // b" becomes "a\n\nb".
    for (QString &line : lines)
        line = line.trimmed();
    return lines.join(QLatin1Char('\n')).trimmed();
}

// A table cell: one line, with no "|" that would split it.
QString cell(const QString &text)
{
    QString out = oneLine(text);
    // The replacement is one way: "А|Б" is stored as "А/Б" and read back so. Left in, the bar
    // would shift the cells after it by one column in tableCells().
    out.replace(QLatin1Char('|'), QLatin1Char('/'));
    return out;
}

void renderRecords(QStringList &lines, const QString &heading, const QString &label,
                   const QList<Zadalzhenie> &records)
{
    if (records.isEmpty())
        return;
    lines << QStringLiteral("## %1").arg(heading) << QString();
    for (const Zadalzhenie &z : records) {
        lines << QStringLiteral("### %1").arg(z.id) << QString();
        lines << QStringLiteral("%1: %2").arg(label, block(z.tekst));
        lines << QStringLiteral("Основание: %1").arg(oneLine(z.osnovanie));
        lines << QStringLiteral("Източник: %1").arg(oneLine(z.fayl));
        lines << QStringLiteral("Цитат: „%1“").arg(oneLine(z.citat));
        lines << QString();
    }
}

// The reader's patterns, compiled once; all case-sensitive, with \d, \s and
// \S in their ASCII sense.
struct TextPatterns
{
    QRegularExpression title{QStringLiteral("^#\\s+Запитване за оферта:\\s*(.*)$")};
    QRegularExpression field{
        QStringLiteral("^(Обект|Срок за оферта|Валидност на офертата|За контакт):\\s*(.*)$")};
    QRegularExpression record{QStringLiteral("^###\\s+([ЗИ]-\\d+)\\s*$")};
    QRegularExpression figure{QStringLiteral("^###\\s+(Ф-\\d+)\\.?\\s*(.*)$")};
    QRegularExpression labelled{
        QStringLiteral("^(Задължение|Изискване|Основание|Източник|Цитат|Пояснение):\\s*(.*)$")};
    // render() writes this form for a figure with `sglobka`: "сглобка vazel-1, лист 2, изрезка 3"
    // gives "vazel-1", 2 and 3. The name must have no spaces, or the value does not match.
    QRegularExpression clip{
        QStringLiteral("^сглобка\\s+(\\S+),\\s*лист\\s+(\\d+),\\s*изрезка\\s+(\\d+)$")};
    QRegularExpression scheme{QStringLiteral("^чертеж\\s+(\\S+)$")};
    // "- plan.pdf, стр. 3 — Кофраж" gives the file, "3" and the description. The lazy first group
    // lets the page part be split off the name; without a page the second capture is empty, which
    // toInt() turns into 0.
    QRegularExpression drawing{QStringLiteral("^-\\s+(.+?)(?:,\\s*стр\\.\\s*(\\d+))?\\s+—\\s*(.*)$")};
};

const TextPatterns &patterns()
{
    static const TextPatterns p;
    return p;
}

// A number of digits as an int; 0 when it lies outside the int range.
int toInt(const QString &digits)
{
    bool ok = false;
    const int n = digits.toInt(&ok);
    return ok ? n : 0;
}

// A quantity cell: spaces between digit groups and a decimal comma allowed;
// anything else that does not read as a number gives 0.
double quantity(QString text)
{
    text.remove(QLatin1Char(' '));
    text.remove(QChar(0x00A0));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

// Expects a line that begins with "|", as positionRow() has checked. The closing bar is dropped
// before the split, else the row would end in an extra empty cell: "| 1 | Бетон |" gives "1" and
// "Бетон".
QStringList tableCells(const QString &line)
{
    QString inner = line.mid(1);
    if (inner.endsWith(QLatin1Char('|')))
        inner.chop(1);
    QStringList cells = inner.split(QLatin1Char('|'));
    for (QString &c : cells)
        c = c.trimmed();
    return cells;
}

// The reader's state: the section, the record and the field that
// continuation lines go to.
struct TextReader
{
    Zapitvane z;
    QString section;
    // False until the first "## " line and never reset; the header fields are read only while it
    // is false.
    bool inSection = false;
    Zadalzhenie *record = nullptr;
    Figura *figure = nullptr;
    QString *target = nullptr;

    void line(const QString &raw);
    void positionRow(const QString &line);
    void recordLine(const QString &line);
    void figureLine(const QString &line);
    void appendToTarget(const QString &line)
    {
        // A null `target` drops the line. Blank lines are dropped as well, since render() puts one
        // after each record and it is not part of the value.
        if (target && !line.isEmpty())
            *target += QLatin1Char('\n') + line;
    }
};

void TextReader::line(const QString &raw)
{
    const TextPatterns &p = patterns();
    const QString line = raw.trimmed();
    // Tested before the section, so a title line counts wherever it stands, and the last one read
    // wins.
    if (const QRegularExpressionMatch m = p.title.match(line); m.hasMatch()) {
        z.predmet = m.captured(1).trimmed();
        return;
    }
    // "### " does not match here, its third character being "#"; record and figure headings
    // therefore go on to the reader of their section.
    if (line.startsWith(QLatin1String("## "))) {
        section = line.mid(3).trimmed();
        inSection = true;
        record = nullptr;
        figure = nullptr;
        // Only the scope and the terms are free text from their heading on. In the record and
        // figure sections a labelled line sets the target, and until then continuation lines are
        // dropped.
        target = section == kScope ? &z.obhvat : section == kTerms ? &z.srokove : nullptr;
        return;
    }
    if (!inSection) {
        const QRegularExpressionMatch m = p.field.match(line);
        if (!m.hasMatch())
            return;
        const QString label = m.captured(1);
        const QString value = m.captured(2).trimmed();
        if (label == QStringLiteral("Обект"))
            z.obekt = value;
        else if (label == QStringLiteral("Срок за оферта"))
            z.srok_oferta = value;
        else if (label == QStringLiteral("Валидност на офертата"))
            z.validnost = value;
        else
            z.kontakt = value;
        return;
    }
    if (section == kScope || section == kTerms) {
        // Blank lines before the first text are skipped and later ones kept: "", "a", "", "b", ""
        // gives "a\n\nb\n", and parse() trims the end.
        if (!target || (target->isEmpty() && line.isEmpty()))
            return;
        if (!target->isEmpty())
            *target += QLatin1Char('\n');
        *target += line;
    } else if (section == kPositions) {
        positionRow(line);
    } else if (section == kObligations || section == kRequirements) {
        recordLine(line);
    } else if (section == kFigures) {
        figureLine(line);
    } else if (section == kDrawings) {
        const QRegularExpressionMatch m = p.drawing.match(line);
        if (m.hasMatch())
            z.chertezhi.append({m.captured(1).trimmed(), toInt(m.captured(2)), m.captured(3).trimmed()});
    }
}

void TextReader::positionRow(const QString &line)
{
    if (line.startsWith(QStringLiteral("Източник:"))) {
        z.iztochnik = line.mid(9).trimmed();
        return;
    }
    if (!line.startsWith(QLatin1Char('|')) || line.startsWith(QLatin1String("|---"))
        || line.startsWith(QStringLiteral("| № ")))
        return;
    const QStringList c = tableCells(line);
    // A row with too few cells is read as if the missing ones were empty, so the index stays in
    // range; cells after the fifth are ignored. A row without a name is dropped.
    const auto at = [&c](int i) { return i < c.size() ? c.at(i) : QString(); };
    Pozicia row{at(0), at(1), at(2), quantity(at(3)), at(4)};
    if (!row.ime.isEmpty())
        z.pozicii.append(row);
}

void TextReader::recordLine(const QString &line)
{
    const TextPatterns &p = patterns();
    if (const QRegularExpressionMatch m = p.record.match(line); m.hasMatch()) {
        // The section, not the letter of the id, decides the list. The pointer is taken after the
        // append, which may move the elements.
        QList<Zadalzhenie> &list = section == kObligations ? z.zadalzhenia : z.iziskvania;
        list.append(Zadalzhenie{m.captured(1), {}, {}, {}, {}});
        record = &list.last();
        target = nullptr;
        return;
    }
    if (const QRegularExpressionMatch m = p.labelled.match(line); m.hasMatch() && record) {
        const QString label = m.captured(1);
        // The pattern also matches "Пояснение", which no branch takes here: `field` stays null and
        // the lines after it are dropped until the next label.
        QString *field = nullptr;
        if (label == QStringLiteral("Задължение") || label == QStringLiteral("Изискване"))
            field = &record->tekst;
        else if (label == QStringLiteral("Основание"))
            field = &record->osnovanie;
        else if (label == QStringLiteral("Източник"))
            field = &record->fayl;
        else if (label == QStringLiteral("Цитат"))
            field = &record->citat;
        if (field)
            *field = m.captured(2).trimmed();
        target = field;
        return;
    }
    appendToTarget(line);
}

void TextReader::figureLine(const QString &line)
{
    const TextPatterns &p = patterns();
    if (const QRegularExpressionMatch m = p.figure.match(line); m.hasMatch()) {
        z.figuri.append(Figura{m.captured(1), m.captured(2).trimmed(), {}, 0, 0, {}, {}});
        figure = &z.figuri.last();
        target = nullptr;
        return;
    }
    if (const QRegularExpressionMatch m = p.labelled.match(line); m.hasMatch() && figure) {
        const QString label = m.captured(1);
        const QString value = m.captured(2).trimmed();
        target = nullptr;
        if (label == QStringLiteral("Източник")) {
            // One source line sets either the three values of a clip or `chertezh`; a value in
            // neither form changes nothing, so a new figure keeps its empty names and zeros.
            if (const QRegularExpressionMatch c = p.clip.match(value); c.hasMatch()) {
                figure->sglobka = c.captured(1);
                figure->list = toInt(c.captured(2));
                figure->izrezka = toInt(c.captured(3));
            } else if (const QRegularExpressionMatch d = p.scheme.match(value); d.hasMatch()) {
                figure->chertezh = d.captured(1);
            }
        } else if (label == QStringLiteral("Пояснение")) {
            figure->poyasnenie = value;
            target = &figure->poyasnenie;
        }
        return;
    }
    appendToTarget(line);
}

// A quote kept without one enclosing pair of „ “.
QString unquoted(const QString &quote)
{
    QString q = quote.trimmed();
    if (q.size() > 1 && q.startsWith(QChar(0x201E)) && q.endsWith(QChar(0x201C)))
        q = q.mid(1, q.size() - 2);
    return q;
}

} // namespace

QString oneLine(QString text)
{
    // The text form is read line by line, so a break left in a heading or a labelled value would
    // split it; "a\r\n  b" becomes "a b".
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.simplified();
}

// Writes what parse() reads back. The header fields must come before the first "## ", where alone
// the reader looks for them. Scope and positions are written even when empty, the other chapters
// only when they have content.
QString render(const Zapitvane &z)
{
    QStringList lines;
    lines << QStringLiteral("# Запитване за оферта: %1").arg(oneLine(z.predmet)) << QString();
    const std::pair<QString, const QString *> fields[] = {
        {QStringLiteral("Обект"), &z.obekt},
        {QStringLiteral("Срок за оферта"), &z.srok_oferta},
        {QStringLiteral("Валидност на офертата"), &z.validnost},
        {QStringLiteral("За контакт"), &z.kontakt},
    };
    for (const auto &[label, value] : fields)
        if (!value->trimmed().isEmpty())
            lines << QStringLiteral("%1: %2").arg(label, oneLine(*value));
    lines << QString();
    lines << QStringLiteral("## %1").arg(kScope) << QString() << block(z.obhvat) << QString();
    lines << QStringLiteral("## %1").arg(kPositions) << QString();
    if (!z.iztochnik.isEmpty())
        lines << QStringLiteral("Източник: %1").arg(oneLine(z.iztochnik));
    lines << kTableHeader << kTableRule;
    // All values go in through one arg() call, which replaces the markers in a single pass; with
    // chained calls a "%2" inside a name would be taken for a marker.
    for (const Pozicia &p : z.pozicii)
        lines << QStringLiteral("| %1 | %2 | %3 | %4 | %5 |")
                     .arg(cell(p.nomer), cell(p.ime), cell(p.mqrka), kol(p.kolichestvo), cell(p.grupa));
    lines << QString();
    renderRecords(lines, kObligations, QStringLiteral("Задължение"), z.zadalzhenia);
    renderRecords(lines, kRequirements, QStringLiteral("Изискване"), z.iziskvania);
    if (!z.srokove.trimmed().isEmpty())
        lines << QStringLiteral("## %1").arg(kTerms) << QString() << block(z.srokove) << QString();
    if (!z.figuri.isEmpty()) {
        lines << QStringLiteral("## %1").arg(kFigures) << QString();
        for (const Figura &f : z.figuri) {
            lines << QStringLiteral("### %1. %2").arg(f.id, oneLine(f.nadpis)) << QString();
            // `sglobka` takes precedence over `chertezh`. Both wordings have to keep matching the
            // reader's `clip` and `scheme` patterns.
            const QString source = !f.sglobka.isEmpty()
                                       ? QStringLiteral("сглобка %1, лист %2, изрезка %3")
                                             .arg(f.sglobka, QString::number(f.list),
                                                  QString::number(f.izrezka))
                                       : QStringLiteral("чертеж %1").arg(f.chertezh);
            lines << QStringLiteral("Източник: %1").arg(source);
            lines << QStringLiteral("Пояснение: ") + block(f.poyasnenie);
            lines << QString();
        }
    }
    if (!z.chertezhi.isEmpty()) {
        lines << QStringLiteral("## %1").arg(kDrawings) << QString();
        // A page below 1 means that none is given; it is left out and read back as 0.
        for (const ChertezhRed &c : z.chertezhi)
            lines << QStringLiteral("- %1%2 — %3")
                         .arg(oneLine(c.fayl),
                              c.stranica >= 1 ? QStringLiteral(", стр. %1").arg(c.stranica) : QString(),
                              oneLine(c.opisanie));
        lines << QString();
    }
    return lines.join(QLatin1Char('\n'));
}

Zapitvane parse(const QString &text)
{
    // The reader's pointers name the last record of a list, or a field of
    // it, and are set again whenever that list grows.
    TextReader reader;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines)
        reader.line(line);
    Zapitvane z = std::move(reader.z);
    z.obhvat = z.obhvat.trimmed();
    z.srokove = z.srokove.trimmed();
    // Unquoting waits until the whole text is read, since a quote may go on over further lines and
    // have its closing mark on the last.
    for (QList<Zadalzhenie> *list : {&z.zadalzhenia, &z.iziskvania})
        for (Zadalzhenie &r : *list)
            r.citat = unquoted(r.citat);
    return z;
}

} // namespace zap
