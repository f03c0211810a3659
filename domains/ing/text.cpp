// The estimate's Markdown text form: the title, seven parameter lines before
// the first section, then seven tables. Reading never fails; every line it
// cannot use becomes a message "Ред N: …".
#include "domains/ing/plan.h"

#include "domains/kol/markdown.h"
#include "domains/kol/num.h"

#include <QRegularExpression>

namespace ing {

namespace {

// Used for writing only. The reader skips every line that begins with "# ", so another title would
// not make older texts unreadable.
const QString kTitle = QStringLiteral("Инженерингова сметка");

// The values are indexes into labels() and into the array in render, so the three must keep one
// order. A new parameter needs an entry in each of them and a case in Reader::parameter;
// LabelCount has to stay last, as it is the size.
enum Label { Value, Quote, File, Term, Criterion, Structure, Tests, LabelCount };

const QStringList &labels()
{
    // These strings are also the keys by which parameter() recognises a line. After a change of
    // wording, texts stored earlier would get "непознат параметър" for that line and lose its
    // value.
    static const QStringList list{
        QStringLiteral("Прогнозна стойност, € без ДДС"), QStringLiteral("Цитат за прогнозната стойност"),
        QStringLiteral("Файл на прогнозната стойност"), QStringLiteral("Срок"),
        QStringLiteral("Критерий"), QStringLiteral("Структура"), QStringLiteral("Изпитвания")};
    return list;
}

// The first seven values index sections(). SectionCount ends the loop in render, and Unknown
// stands after it so that it cannot be taken for a real section.
enum Section { Limits, DesignParts, Points, Items, Assumptions, Exclusions, MissingRefs, SectionCount, Unknown };

// Each section's title and column names, in the order of the records.
struct SectionForm
{
    QString title;
    QStringList columns;
};

// Titles are matched exactly when a text is read. The columns give the header row in render, so
// the order of each list must be the order in which rowsOf puts the cells.
const QList<SectionForm> &sections()
{
    static const QList<SectionForm> list{
        {QStringLiteral("Ограничения"), {QStringLiteral("Група"), QStringLiteral("Максимум"), QStringLiteral("Цитат")}},
        {QStringLiteral("Проектни части"), {QStringLiteral("Част"), QStringLiteral("Условна"), QStringLiteral("Основание")}},
        {QStringLiteral("Точки"),
         {QStringLiteral("Т"), QStringLiteral("Файл"), QStringLiteral("Раздел"), QStringLiteral("Точка"),
          QStringLiteral("Вид"), QStringLiteral("Текст"), QStringLiteral("Бележка")}},
        {QStringLiteral("Позиции"),
         {QStringLiteral("№"), QStringLiteral("Вид"), QStringLiteral("Основание"), QStringLiteral("Характер"),
          QStringLiteral("Част"), QStringLiteral("Количество откъде"), QStringLiteral("Бележка")}},
        {QStringLiteral("Допускания"), {QStringLiteral("Тема"), QStringLiteral("Допускане"), QStringLiteral("Основание")}},
        {QStringLiteral("Не е включено"), {QStringLiteral("Какво"), QStringLiteral("Причина"), QStringLiteral("Основание")}},
        {QStringLiteral("Липсващи препратки"), {QStringLiteral("Препратка"), QStringLiteral("Къде"), QStringLiteral("Бележка")}},
    };
    return list;
}

QString clean(const QString &text)
{
    return kol::md::clean(text);
}

QString ids(const QStringList &list)
{
    return list.join(QStringLiteral(", "));
}

// Accepts more than ids() writes: "Т1, Т3;Т5" gives three ids. Skipping empty parts makes an empty
// cell an empty list rather than a list with one blank id. An id must have no space, comma or
// semicolon inside, or it would come back as two.
QStringList splitIds(const QString &cell)
{
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    return cell.split(separators, Qt::SkipEmptyParts);
}

// The rows of one section, each as its cells.
QList<QStringList> rowsOf(const Plan &plan, Section section)
{
    // The cells have no names here; their position alone ties them to the columns in sections(). A
    // field added to a record needs its cell and its column at the same place, and a line in
    // Reader::record.
    QList<QStringList> rows;
    switch (section) {
    case Limits:
        for (const Limit &l : plan.limits)
            rows << QStringList{clean(l.group), kol::num(l.max, 2), clean(l.quote)};
        break;
    case DesignParts:
        // A part that is not conditional gets an empty cell. The reader takes exactly "да" as true
        // and anything else as false.
        for (const DesignPart &d : plan.designParts)
            rows << QStringList{clean(d.name), d.conditional ? QStringLiteral("да") : QString(), ids(d.basis)};
        break;
    case Points:
        for (const Point &p : plan.points)
            rows << QStringList{p.id, clean(p.file), clean(p.section), clean(p.place), p.kind, clean(p.text),
                                clean(p.note)};
        break;
    case Items:
        for (const Item &i : plan.items)
            rows << QStringList{clean(i.id), i.type, ids(i.basis), i.nature, clean(i.part), clean(i.qtyBasis),
                                clean(i.note)};
        break;
    case Assumptions:
        for (const Assumption &a : plan.assumptions)
            rows << QStringList{clean(a.topic), clean(a.text), clean(a.basis)};
        break;
    case Exclusions:
        for (const Exclusion &e : plan.exclusions)
            rows << QStringList{clean(e.what), clean(e.why), clean(e.basis)};
        break;
    case MissingRefs:
        for (const MissingRef &m : plan.missingRefs)
            rows << QStringList{clean(m.ref), clean(m.where), clean(m.note)};
        break;
    // SectionCount and Unknown have no rows.
    default:
        break;
    }
    return rows;
}

// Takes the text line by line and gathers the plan and the messages. What a line means depends on
// those before it: parameters come until the first section heading, then table rows, the first of
// each table being its header. A line with a fault adds a message and the reading goes on.
class Reader
{
public:
    Plan plan;
    QStringList messages;

    // Expects the line already trimmed, since the prefixes are tested at its very start. The title
    // test does not catch section headings, because "## " has a second "#" where "# " has a space.
    void line(int number, const QString &text)
    {
        m_line = number;
        if (text.isEmpty() || text.startsWith(QLatin1String("# ")))
            return;
        if (text.startsWith(QLatin1String("## ")))
            openSection(text.mid(3).trimmed());
        else if (m_inSection)
            tableRow(text);
        else
            parameter(text);
    }

private:
    void message(const QString &text) { messages << QStringLiteral("Ред %1: ").arg(m_line) + text; }

    void parameter(const QString &text)
    {
        // The first colon divides the line, so a value may hold others: "Срок: 30 дни: проект"
        // gives the value "30 дни: проект". A line with no colon, or with nothing before it, is
        // refused.
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            return message(QStringLiteral("очаква се „Параметър: стойност“."));
        const QString name = text.left(colon).trimmed();
        const QString value = text.mid(colon + 1).trimmed();
        // For a name that is not in the list indexOf gives -1, which no case matches, so it ends
        // in the default branch.
        switch (labels().indexOf(name)) {
        case Value:
            // A value that does not read leaves none, not an earlier line's.
            plan.estimatedValue = 0;
            // An empty value is valid and means that there is no estimate; parseNum is then not
            // called and no message is given.
            plan.hasEstimatedValue = !value.isEmpty() && kol::parseNum(value, &plan.estimatedValue);
            if (!value.isEmpty() && !plan.hasEstimatedValue)
                message(QStringLiteral("прогнозната стойност не е число."));
            break;
        case Quote: plan.estimatedQuote = value; break;
        case File: plan.estimatedFile = value; break;
        case Term: plan.term = value; break;
        case Criterion: plan.criterion = value; break;
        case Structure: plan.structure = value; break;
        case Tests:
            // The text is kept even when it is neither of the two wordings, so the message comes
            // without loss of what was written.
            plan.tests = value;
            if (!value.isEmpty() && value != kTestsInPrices && value != kTestsSeparate)
                message(QStringLiteral("изпитванията са „%1“ или „%2“.").arg(kTestsInPrices, kTestsSeparate));
            break;
        default:
            message(QStringLiteral("непознат параметър „%1“.").arg(name));
        }
    }

    void openSection(const QString &title)
    {
        // Stays true to the end of the text, so a parameter line below the first heading is taken
        // for a bad table row. The header is cleared so that the new table's first row becomes its
        // own header instead of a record under the old one.
        m_inSection = true;
        m_header.clear();
        // Set before the search, so a title that matches nothing does not leave its rows to the
        // section before it.
        m_section = Unknown;
        for (qsizetype i = 0; i < sections().size(); ++i)
            if (sections().at(i).title == title)
                m_section = Section(i);
        if (m_section == Unknown)
            message(QStringLiteral("непознат раздел „%1“.").arg(title));
    }

    void tableRow(const QString &text)
    {
        if (!text.startsWith(QLatin1Char('|')))
            return message(QStringLiteral("очаква се ред от таблица."));
        if (kol::md::isSeparator(text))
            return;
        const QStringList cells = kol::md::cells(text);
        // The header is whatever first row follows the heading; the separator line was passed over
        // above and cannot take its place.
        if (m_header.isEmpty()) { // cells() gives at least one cell
            m_header = cells;
            return;
        }
        record(cells);
    }

    // Finds the cell by the column's name in the header just read, not by position, so a table
    // with its columns in another order still reads.
    QString cell(const QStringList &cells, const char *column) const
    {
        return kol::md::cell(cells, kol::md::colIndex(m_header, QString::fromUtf8(column)));
    }

    void record(const QStringList &c)
    {
        switch (m_section) {
        case Limits: {
            Limit l{cell(c, "Група"), 0, cell(c, "Цитат")};
            if (!kol::parseNum(cell(c, "Максимум"), &l.max)) {
                // Resets whatever the failed reading may have left. The limit is kept with its
                // group and quote, and the message points to its line.
                l.max = 0;
                message(QStringLiteral("максимумът не е число."));
            }
            plan.limits << l;
            break;
        }
        case DesignParts:
            plan.designParts << DesignPart{cell(c, "Част"), cell(c, "Условна") == QStringLiteral("да"),
                                           splitIds(cell(c, "Основание"))};
            break;
        case Points: {
            const Point p{cell(c, "Т"),   cell(c, "Файл"),  cell(c, "Раздел"), cell(c, "Точка"),
                          cell(c, "Вид"), cell(c, "Текст"), cell(c, "Бележка")};
            // An empty kind is allowed, as it marks a point not classified yet. Another wording is
            // reported, but the point stays in the plan as written.
            if (!p.kind.isEmpty() && p.kind != kPointWork && p.kind != kPointNoWork)
                message(QStringLiteral("видът на точката е „%1“ или „%2“.").arg(kPointWork, kPointNoWork));
            plan.points << p;
            break;
        }
        case Items: {
            const Item i{cell(c, "№"),    cell(c, "Вид"),        splitIds(cell(c, "Основание")),
                         cell(c, "Характер"), cell(c, "Част"), cell(c, "Количество"), cell(c, "Бележка")};
            // The position is kept with its unknown type, so the rest of its row is not lost.
            if (!itemTypes().contains(i.type))
                message(QStringLiteral("непознат вид на позиция „%1“.").arg(i.type));
            plan.items << i;
            break;
        }
        case Assumptions:
            plan.assumptions << Assumption{cell(c, "Тема"), cell(c, "Допускане"), cell(c, "Основание")};
            break;
        case Exclusions:
            plan.exclusions << Exclusion{cell(c, "Какво"), cell(c, "Причина"), cell(c, "Основание")};
            break;
        case MissingRefs:
            plan.missingRefs << MissingRef{cell(c, "Препратка"), cell(c, "Къде"), cell(c, "Бележка")};
            break;
        default: // rows of an unknown section are read and dropped
            break;
        }
    }

    int m_line = 0;
    bool m_inSection = false;
    Section m_section = Unknown;
    QStringList m_header;
};

} // namespace

Plan parse(const QString &text, QStringList *errors)
{
    Reader reader;
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Trimming also removes the carriage return of a text with Windows line ends. Lines count from
    // 1, as in an editor, so "Ред 1" is the title line.
    for (qsizetype i = 0; i < lines.size(); ++i)
        reader.line(int(i) + 1, lines.at(i).trimmed());
    // Messages are added to the list that the caller passes, not put in place of what it holds;
    // with a null pointer they are dropped and the plan is returned all the same.
    if (errors)
        *errors << reader.messages;
    return reader.plan;
}

// Writes the form that parse reads, in a fixed order. Every parameter and section is present even
// when empty, so an empty plan still gives seven labels and seven tables with just a header and a
// separator.
QString render(const Plan &plan)
{
    // The order must follow Label, since each value is joined to the label with the same index. A
    // missing estimate is written as an empty value and not as 0, which parse would read back as a
    // number that was given.
    const QString values[LabelCount] = {
        plan.hasEstimatedValue ? kol::num(plan.estimatedValue, 2) : QString(),
        clean(plan.estimatedQuote),
        clean(plan.estimatedFile),
        clean(plan.term),
        clean(plan.criterion),
        clean(plan.structure),
        plan.tests,
    };
    QStringList lines{QStringLiteral("# ") + kTitle, QString()};
    for (int i = 0; i < LabelCount; ++i)
        lines << labels().at(i) + QStringLiteral(": ") + values[i];
    for (int s = 0; s < SectionCount; ++s) {
        const SectionForm &form = sections().at(s);
        lines << QString() << QStringLiteral("## ") + form.title << kol::md::row(form.columns)
              << kol::md::separator(int(form.columns.size()));
        for (const QStringList &row : rowsOf(plan, Section(s)))
            lines << kol::md::row(row);
    }
    // The closing line break leaves one empty piece when parse splits the text, and Reader::line
    // skips it.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace ing
