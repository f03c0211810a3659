// The text form of the structural book: sheets, one section per level with a
// table per element kind, the rebar notes, the totals and the estimate. The
// computed columns and sections are written for the reader of the document
// and never read back.
#include "domains/kol/bookgroups.h"
#include "domains/kol/bookreader.h"
#include "domains/kol/books.h"
#include "domains/kol/elementq.h"
#include "domains/kol/ks/booktables.h"
#include "domains/kol/num.h"
#include "domains/kol/report.h"

#include <QHash>

#include <algorithm>
#include <climits>
#include <cmath>

namespace kol {

namespace {

const QString kTitle = QStringLiteral("Количества — част Конструктивна");

// A whole number of a cell, truncated toward zero and kept inside 32 bits;
// false when the cell does not read.
bool readWhole(const QString &cell, int *out)
{
    double v = 0;
    if (!parseNum(cell, &v))
        return false;
    // Truncation comes first, so 2.9 gives 2 and -2.9 gives -2. The range test must come before
    // the cast, because casting a double outside the range of int is undefined behaviour in C++.
    v = std::trunc(v);
    *out = v >= double(INT_MAX) ? INT_MAX : v <= double(INT_MIN) ? INT_MIN : int(v);
    return true;
}

// A heading text on one line; a line feed inside would start a new line.
QString oneLine(const QString &text)
{
    QString t = text;
    // The two characters are replaced one by one, so a CR LF pair becomes two spaces; trimming
    // touches only the ends of the text.
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t.trimmed();
}

// Turns the callbacks of BookReader into records of the book. m_section says what the next table
// row means, while m_level and m_kind supply what an element row does not carry itself: the level
// comes from the last "## Ниво …" heading and the kind from the "###" heading under it.
class Reader : public BookReader
{
public:
    // The base class gets the estimate of the same book, while this class fills the sheets,
    // elements and rebars. The book must outlive the reader, which keeps the pointer.
    Reader(Book *book, QStringList *errors) : BookReader(&book->estimate, errors), m_book(book) {}

private:
    // None is the state after a heading that was refused, and also between a level heading and its
    // first kind heading. readsRows() is false there, so tables in that state add no records.
    enum class Section { None, Sheets, Totals, Rebar, Template, Elements };

    void error(int n, const QString &text) { message(n, text); }

    // Totals are left out because render() computes them anew from the elements; the estimate's
    // template is entered through enterTemplate() of the base class instead.
    bool readsRows() const override
    {
        return m_section == Section::Sheets || m_section == Section::Elements
               || m_section == Section::Rebar;
    }

    void row(int n, const QStringList &cells) override
    {
        // The last branch takes the row for rebar without testing the section, so it relies on
        // readsRows() letting just these three sections through. A new section with rows needs a
        // change in both methods.
        if (m_section == Section::Sheets)
            m_book->sheets << parseSheetRow(header(), cells);
        else if (m_section == Section::Elements)
            m_book->elements << element(n, cells);
        else
            m_book->rebars << rebar(n, cells);
    }

    void section(int n, const QString &text) override
    {
        // Both are reset before the heading is matched, so an unknown heading cannot let its rows
        // fall into the previous section.
        m_kind = nullptr;
        m_section = Section::None;
        auto is = [&text](const char *name) {
            return text.compare(QString::fromUtf8(name), Qt::CaseInsensitive) == 0;
        };
        if (is("Сметка")) {
            m_section = Section::Template;
            enterTemplate();
        } else if (is("Листове")) {
            m_section = Section::Sheets;
        } else if (is("Общо")) {
            m_section = Section::Totals;
        } else if (is("Армировка")) {
            m_section = Section::Rebar;
        } else if (text.startsWith(QStringLiteral("Ниво"), Qt::CaseInsensitive)) {
            // "Ниво" is four characters long, so "Ниво +3,00" leaves the level "+3,00". The
            // section stays None until a kind heading follows. An empty name is reported here, and
            // the kind headings under it are then refused as standing outside a level.
            m_level = text.mid(4).trimmed();
            if (m_level.isEmpty())
                error(n, QStringLiteral("нивото е без име."));
        } else {
            error(n, QStringLiteral("непознат раздел „%1“ (очакват се „Листове“, „Ниво …“ и "
                                    "„Общо“).")
                         .arg(text));
        }
    }

    void subsection(int n, const QString &text) override
    {
        // The column names of the previous table must go before the early return below, so that
        // they are not applied to a table under the new heading.
        clearHeader();
        if (m_section == Section::Totals || m_section == Section::Template)
            return;
        // From here each refusal returns with the section at None, so the rows under a refused
        // kind are skipped. Elements is set at the very end, once both the kind and the level are
        // known.
        m_kind = nullptr;
        m_section = Section::None;
        // The stem is matched before the kind lookup, so that both "Стълбище" and "Стълбища" get
        // their own message and not the one for an unknown kind.
        if (text.startsWith(QStringLiteral("Стълбищ"), Qt::CaseInsensitive)) {
            error(n, QStringLiteral("стълбищата не се смятат."));
            return;
        }
        const KindInfo *kind = findKind(text);
        if (!kind) {
            error(n, QStringLiteral("непознат вид „%1“.").arg(text));
            return;
        }
        if (m_level.isEmpty()) {
            error(n, QStringLiteral("„%1“ е извън ниво (нужно е „## Ниво …“ преди него).").arg(text));
            return;
        }
        m_kind = kind;
        m_section = Section::Elements;
    }

    // Lets the callers below pass UTF-8 literals. They ask for a column without its unit,
    // "Височина" where writeElements() writes "Височина, m"; matching the two is the base class's
    // part.
    QString cell(const QStringList &cells, const char *name)
    {
        return BookReader::cell(cells, QString::fromUtf8(name));
    }

    // A cell that does not read is reported, but the element is still returned and row() appends
    // it. One pass can thus report several faults, and the caller has to look at the errors before
    // using the book.
    Element element(int n, const QStringList &cells)
    {
        Element e;
        e.kind = m_kind->kind;
        e.level = m_level;
        e.name = cell(cells, "Елемент");
        e.sheet = cell(cells, "Лист");
        // No error is raised when the step does not read, since the column is written just for
        // kinds with steps; the record then keeps its default.
        int step = 0;
        if (readWhole(cell(cells, "Стъпало"), &step))
            e.step = step;
        if (!parseNum(cell(cells, "Височина"), &e.height))
            error(n, QStringLiteral("височината на %1 не е число.").arg(e.name));
        e.note = cell(cells, "Бележка");
        if (!parsePolygon(cell(cells, "Контур"), &e.outline))
            error(n, QStringLiteral("контурът на %1 не се чете („x y; x y; …“ в pt).").arg(e.name));
        // The separator is the one writeElements() joins with, spaces included: "0 0; 9 0; 9 9 + 1
        // 1; 2 1; 2 2" gives two holes. An empty cell splits into one empty part, which the loop
        // skips. A hole that does not read is reported and left out, while the others are kept.
        const QStringList parts = cell(cells, "Отвори").split(QStringLiteral(" + "));
        for (const QString &part : parts) {
            if (part.trimmed().isEmpty())
                continue;
            QPolygonF hole;
            if (parsePolygon(part, &hole))
                e.holes << hole;
            else
                error(n, QStringLiteral("отвор на %1 не се чете.").arg(e.name));
        }
        return e;
    }

    Rebar rebar(int n, const QStringList &cells)
    {
        Rebar r;
        // One variable serves both whole numbers, so each is copied into the record only after a
        // successful read; otherwise the record's default stays.
        int whole = 0;
        if (readWhole(cell(cells, "№"), &whole))
            r.no = whole;
        r.sheet = cell(cells, "Лист");
        r.level = cell(cells, "Ниво");
        r.element = cell(cells, "Елемент");
        if (readWhole(cell(cells, "Бр. елементи"), &whole))
            r.elements = whole;
        r.original = cell(cells, "На чертежа");
        r.text = cell(cells, "Запис");
        r.note = cell(cells, "Бележка");
        QString shapeError;
        if (!parseShapes(cell(cells, "Форми"), &r.shapes, &shapeError))
            error(n, shapeError + QLatin1Char('.'));
        // The place of the note uses the polygon syntax with a single vertex: "120 80" is
        // accepted, while "120 80; 130 90" reads as two points and is refused by the size test.
        QPolygonF point;
        if (parsePolygon(cell(cells, "Точка"), &point) && point.size() == 1) {
            r.x = point.first().x();
            r.y = point.first().y();
        } else {
            error(n, QStringLiteral("точката на армировка № %1 не се чете („x y“ в pt).").arg(r.no));
        }
        return r;
    }

    Book *m_book;
    Section m_section = Section::None;
    // Non-null exactly while m_section is Elements, which is why element() uses it without a test.
    const KindInfo *m_kind = nullptr;
    QString m_level;
};

// Footing steps stand together: by the first place of their name, then by
// step. Gives the order of the group's positions.
QList<int> footingOrder(const QList<const Element *> &elements)
{
    // Maps each name to the position where it first occurs. For F1 step 1, F2 step 1, F1 step 2
    // the map holds F1 = 0 and F2 = 1, and the sort below gives the positions 0, 2, 1. Being
    // stable, it keeps rows with the same name and step in their given order.
    QHash<QString, int> first;
    QList<int> order;
    for (int i = 0; i < elements.size(); ++i) {
        if (!first.contains(elements.at(i)->name))
            first.insert(elements.at(i)->name, i);
        order << i;
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int fa = first.value(elements.at(a)->name);
        const int fb = first.value(elements.at(b)->name);
        return fa != fb ? fa < fb : elements.at(a)->step < elements.at(b)->step;
    });
    return order;
}

// Sorts positions and not the elements themselves, because group.mpp runs parallel to
// group.elements and both are read with the same index.
void writeElements(const KindGroup &group, QStringList &lines)
{
    const KindInfo &kind = *group.kind;
    QList<int> order;
    if (kind.hasSteps) {
        order = footingOrder(group.elements);
    } else {
        for (int i = 0; i < group.elements.size(); ++i)
            order << i;
    }
    // The header and the cells are built separately and must gain their columns in the same order:
    // the step stands third for kinds with steps, the holes last for kinds with holes.
    QStringList header{QStringLiteral("Елемент"), QStringLiteral("Лист")};
    if (kind.hasSteps)
        header << QStringLiteral("Стъпало");
    header << QStringLiteral("Височина, m") << QStringLiteral("Площ, m²")
           << QStringLiteral("Обем, m³") << QStringLiteral("Обрамчване, m²")
           << QStringLiteral("Бележка") << QStringLiteral("Контур, pt");
    if (kind.hasHoles)
        header << QStringLiteral("Отвори, pt");
    lines << QStringLiteral("### ") + kind.plural << md::row(header)
          << md::separator(int(header.size()));
    for (int i : order) {
        const Element *e = group.elements.at(i);
        const ElementQ q = compute(*e, group.mpp.at(i));
        QStringList cells{md::clean(e->name), md::clean(e->sheet)};
        if (kind.hasSteps)
            cells << QString::number(e->step);
        cells << num(e->height, 3) << num(q.area, 3) << num(q.volume, 3) << num(q.formwork, 3)
              << md::clean(e->note) << formatPolygon(e->outline);
        if (kind.hasHoles) {
            QStringList holes;
            for (const QPolygonF &h : e->holes)
                holes << formatPolygon(h);
            cells << holes.join(QStringLiteral(" + "));
        }
        lines << md::row(cells);
    }
    lines << QString();
}

void writeRebars(const Book &book, QStringList &lines)
{
    if (book.rebars.isEmpty())
        return;
    const QStringList header{
        QStringLiteral("№"),          QStringLiteral("Лист"),       QStringLiteral("Ниво"),
        QStringLiteral("Елемент"),    QStringLiteral("Бр. елементи"), QStringLiteral("На чертежа"),
        QStringLiteral("Запис"),      QStringLiteral("За Zamrik"),  QStringLiteral("Пръти"),
        QStringLiteral("Дължина, m"), QStringLiteral("Тегло, kg"),  QStringLiteral("Форми"),
        QStringLiteral("Точка, pt"),  QStringLiteral("Бележка")};
    lines << QStringLiteral("## Армировка") << QString() << md::row(header)
          << md::separator(int(header.size()));
    for (const Rebar &r : book.rebars) {
        // The sums run over the items the note expands to and are made anew at each writing. The
        // bar sum is 64-bit, so adding the items does not wrap at the 32-bit limit.
        qint64 bars = 0;
        double length = 0;
        double weight = 0;
        for (const RebarItem &item : r.items()) {
            bars += item.bars();
            length += item.totalLength();
            weight += item.weight();
        }
        lines << md::row({QString::number(r.no), md::clean(r.sheet), md::clean(r.level),
                          md::clean(r.element), QString::number(r.elements),
                          md::clean(r.original), md::clean(r.text), md::clean(r.zm7Text()),
                          QString::number(bars), num(length, 3), num(weight, 3),
                          md::clean(formatShapes(r.shapes)),
                          num(r.x, 2) + QLatin1Char(' ') + num(r.y, 2), md::clean(r.note)});
    }
    lines << QString();
}

void writeTotals(const Book &book, QStringList &lines)
{
    const QList<Total> rows = totals(book);
    if (rows.isEmpty())
        return;
    lines << QStringLiteral("## Общо") << QString()
          << QStringLiteral("| Ниво | Вид | Брой | Площ, m² | Обем, m³ | Обрамчване, m² |")
          << QStringLiteral("|---|---|---|---|---|---|");
    for (const Total &t : rows) {
        // A kind without a row in the kind table leaves its cell empty, so the line still has the
        // six columns of the header.
        const KindInfo *kind = kindInfo(t.kind);
        lines << md::row({md::clean(t.level), kind ? kind->plural : QString(),
                          QString::number(t.count), num(t.area, 3), num(t.volume, 3),
                          num(t.formwork, 3)});
    }
    lines << QString();
}

} // namespace

Book parse(const QString &text, QStringList *errors)
{
    Book book;
    // Errors are gathered locally, so the caller may pass null; otherwise the list is replaced,
    // not appended to. The book is returned with whatever was read even when there are errors.
    QStringList found;
    Reader(&book, &found).read(text);
    if (errors)
        *errors = found;
    return book;
}

QString render(const Book &book)
{
    QStringList lines{QStringLiteral("# ") + kTitle, QString()};
    lines << sheetTable(book.sheets);
    // Writing regroups the elements by level and kind, so a book parsed from this text may hold
    // them in another order than the book that was rendered.
    for (const LevelGroup &level : groupByLevelAndKind(book)) {
        lines << QStringLiteral("## Ниво %1").arg(oneLine(level.level)) << QString();
        for (const KindGroup &group : level.kinds)
            writeElements(group, lines);
    }
    writeRebars(book, lines);
    writeTotals(book, lines);
    // The estimate goes last, with the tables that ks::tablesFor() derives from the same book.
    lines << estimateSection(book.estimate, ks::tablesFor(book));
    return lines.join(QLatin1Char('\n'));
}

} // namespace kol
