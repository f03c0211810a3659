// The analyses workbook: the bill links to the analyses, the analyses look
// their prices up on one sheet per resource kind, and the percentages come
// from the parameters sheet. Every formula carries the program's figure as
// its cached result. Rows here are those written; the notice that save()
// puts into row 1 moves everything one row down.
#include "domains/an/export.h"

#include "domains/an/pricing.h"
#include "formats/xlsxbook.h"

#include <QHash>

#include <algorithm>

namespace an {

namespace {

// Builds a style field by field; unnamed fields keep XlsxStyle's defaults.
struct Style
{
    XlsxStyle s;
    Style &bold() { s.bold = true; return *this; }
    Style &italic() { s.italic = true; return *this; }
    Style &size(double v) { s.size = v; return *this; }
    Style &color(const char *v) { s.color = QLatin1String(v); return *this; }
    Style &fill(const char *v) { s.fill = QLatin1String(v); return *this; }
    Style &format(const char *v) { s.numFmt = QLatin1String(v); return *this; }
    Style &align(int v) { s.align = v; return *this; }
    Style &wrap() { s.wrap = true; return *this; }
    Style &border() { s.border = true; return *this; }
    // Lets a chain of setters initialise an XlsxStyle directly. The setters return a reference to
    // the temporary, so the copy has to be taken within the same expression, as all the constants
    // below do.
    operator XlsxStyle() const { return s; }
};

constexpr int kLeft = 1;
constexpr int kCentre = 2;
constexpr int kRight = 3;

// The styles of the workbook, Arial 10 unless a size is given.
namespace st {
const XlsxStyle title = Style().bold().size(14);
const XlsxStyle centredTitle = Style().bold().size(14).align(kCentre);
const XlsxStyle header = Style().bold().fill("D9D9D9");
const XlsxStyle headerLeft = Style().bold().fill("D9D9D9").align(kLeft);
const XlsxStyle headerCentre = Style().bold().fill("D9D9D9").align(kCentre);
const XlsxStyle billHeaderLeft = Style().bold().fill("D9D9D9").wrap().border().align(kLeft);
const XlsxStyle billHeaderCentre = Style().bold().fill("D9D9D9").wrap().border().align(kCentre);
const XlsxStyle columnNumbers = Style().italic().size(9).color("808080").align(kCentre);
const XlsxStyle note = Style().italic().size(9).color("808080");
const XlsxStyle plain = Style();
const XlsxStyle bold = Style().bold();
const XlsxStyle amount = Style().format("0.00");
const XlsxStyle boldAmount = Style().bold().format("0.00");
const XlsxStyle rightText = Style().align(kRight);
const XlsxStyle norm = Style().format("0.0000").align(kRight);
const XlsxStyle coefficient = Style().format("0.##").align(kRight);
const XlsxStyle money = Style().format("0.00").align(kRight);
const XlsxStyle boldMoney = Style().bold().format("0.00").align(kRight);
const XlsxStyle boldNorm = Style().bold().format("0.0000").align(kRight);
const XlsxStyle band = Style().bold().fill("D9D9D9");
const XlsxStyle bandUnit = Style().bold().italic().fill("D9D9D9").align(kRight);
const XlsxStyle bandMoney = Style().bold().format("0.00").align(kRight).fill("D9D9D9");
const XlsxStyle cell = Style().border();
const XlsxStyle nameCell = Style().border().wrap();
const XlsxStyle quantityCell = Style().format("0.00##").align(kRight).border();
const XlsxStyle moneyCell = Style().format("0.00").align(kRight).border();
const XlsxStyle group = Style().bold().fill("F2F2F2").wrap().border();
const XlsxStyle groupMoney = Style().bold().format("0.00").align(kRight).border().fill("F2F2F2");
const XlsxStyle totalLabel = Style().bold().align(kRight);
} // namespace st

QString sheetName(Kind kind)
{
    return kindName(kind);
}

// The address is absolute, so it survives copying a formula to another cell: row 9 gives $B$9 on
// the parameters sheet. The rows passed in must agree with those that paramsSheet writes.
QString paramsRef(int row)
{
    return XlsxBook::quoteSheet(QStringLiteral("Параметри")) + QStringLiteral("!$B$%1").arg(row);
}

// Picks the figure cached in a kind's title row and again as the base of its overhead; the final 0
// is reached only by a value outside the enumeration.
double computedTotal(const Computation &c, Kind kind)
{
    switch (kind) {
    case Kind::Labour:
        return c.labour;
    case Kind::Materials:
        return c.materials;
    case Kind::Machinery:
        return c.machinery;
    }
    return 0;
}

double overheadOf(const Computation &c, Kind kind)
{
    switch (kind) {
    case Kind::Labour:
        return c.overheadLabour;
    case Kind::Materials:
        return c.overheadMaterials;
    case Kind::Machinery:
        return c.overheadMachinery;
    }
    return 0;
}

double percentOf(const Params &p, Kind kind)
{
    switch (kind) {
    case Kind::Labour:
        return p.labourPercent;
    case Kind::Materials:
        return p.materialsPercent;
    case Kind::Machinery:
        return p.machineryPercent;
    }
    return 0;
}

// Where an analysis ended up on the analyses sheet: the row of its price and the figure cached
// there. analysisBlock fills it and billRow reads it.
struct PriceLink
{
    int row = 0;
    double unitPrice = 0;
};

// A group header already written on the bill whose subtotal is still pending, because its last row
// is not known until the group closes.
struct OpenGroup
{
    QString name;
    int row = 0;
    CentSum total;
};

// Writes one workbook, once: the sheets share m_x, and the price links, open groups and running
// sum build up during run() and are not reset. The analyses must be written before the bill, since
// the bill's links need the row of each price. The book and the info are held by reference and
// must outlive the writer.
class WorkbookWriter
{
public:
    WorkbookWriter(const Book &book, const ExportInfo &info)
        : m_book(book), m_index(book), m_info(info)
    {
    }
    [[nodiscard]] bool run(const QString &path, QString *error);

private:
    void paramsSheet();
    void kindSheet(Kind kind, int sheet);
    void analysesHead();
    int analysisBlock(const Analysis &a, int h);
    int kindSection(const Analysis &a, Kind kind, int t, const Computation &c);
    void lineRow(const Line &line, int kindSheetIndex, int r);
    void overheadRows(int o, const int titles[3], const Computation &c);
    void totalRows(int o, const int titles[3], const Computation &c);
    void signature(int s);
    void billHead();
    void billRows();
    void billRow(const Analysis &a, int r);
    void closeGroups(qsizetype keep, int r);
    void billTotals(int r);

    const Book &m_book;
    const BookIndex m_index; // the book is not changed while it is written
    const ExportInfo &m_info;
    XlsxBook m_x;
    int m_kss = 0;
    int m_an = 0;
    // Sheet indices by int(Kind), so the kinds must number 0 to 2; titles in analysisBlock and the
    // parameter rows rely on the same numbering.
    int m_kinds[3] = {0, 0, 0};
    int m_params = 0;
    QHash<QString, PriceLink> m_prices;
    // The group path of the row being written, outermost first; the element at index i is the open
    // group of depth i.
    QList<OpenGroup> m_open;
    // Sum of the rounded row values, kept apart from the groups so that positions without a group
    // count too.
    CentSum m_sum;
};

bool WorkbookWriter::run(const QString &path, QString *error)
{
    // All sheets are added before any is filled: this fixes the order of the tabs, and lineRow
    // reads a kind sheet's name through its index.
    m_kss = m_x.addSheet(QStringLiteral("КСС"));
    m_an = m_x.addSheet(QStringLiteral("Анализи"));
    for (Kind k : kKinds)
        m_kinds[int(k)] = m_x.addSheet(sheetName(k));
    m_params = m_x.addSheet(QStringLiteral("Параметри"));
    paramsSheet();
    for (Kind k : kKinds)
        kindSheet(k, m_kinds[int(k)]);
    analysesHead();
    // Rows up to 7 belong to the heading. analysisBlock returns its price row, so adding 3 leaves
    // two empty rows before the next header: a price in row 30 puts the next analysis at row 33.
    int h = 8;
    for (const Analysis &a : m_book.analyses)
        h = analysisBlock(a, h) + 3;
    signature(h);
    billHead();
    billRows();
    return m_x.save(path, error);
}

// The row numbers here are part of the formulas elsewhere: overheadRows refers to rows 4 to 6,
// totalRows to row 7 for the profit and the labour sheet to row 9 for the hourly rate. Moving a
// row means changing those references as well.
void WorkbookWriter::paramsSheet()
{
    const int s = m_params;
    m_x.setWidth(s, 1, 42);
    m_x.setWidth(s, 2, 12);
    m_x.setWidth(s, 3, 10);
    m_x.setString(s, 1, 1, QStringLiteral("ПАРАМЕТРИ"), st::title);
    m_x.setString(s, 3, 1, QStringLiteral("Параметър"), st::header);
    m_x.setString(s, 3, 2, QStringLiteral("Стойност"), st::header);
    m_x.setString(s, 3, 3, QStringLiteral("Мярка"), st::header);
    const Params &p = m_book.params;
    const QStringList labels = {QStringLiteral("Допълнителни разходи върху Труд"),
                                QStringLiteral("Допълнителни разходи върху Материали"),
                                QStringLiteral("Допълнителни разходи върху Механизация"),
                                QStringLiteral("Печалба")};
    // The first three follow the numbering of Kind, because overheadRows finds a percentage at row
    // 4 + int(kind).
    const double values[] = {p.labourPercent, p.materialsPercent, p.machineryPercent, p.profitPercent};
    for (int i = 0; i < 4; ++i) {
        m_x.setString(s, 4 + i, 1, labels[i], st::plain);
        m_x.setNumber(s, 4 + i, 2, values[i], st::amount);
        m_x.setString(s, 4 + i, 3, QStringLiteral("%"), st::plain);
    }
    m_x.setString(s, 9, 1, QStringLiteral("Часова ставка (за всички работници)"), st::bold);
    m_x.setNumber(s, 9, 2, p.hourlyRate, st::boldAmount);
    m_x.setString(s, 9, 3, QStringLiteral("€/ч.ч."), st::plain);
    m_x.setString(s, 10, 1, QStringLiteral("Продължителност на машиносмяна"), st::plain);
    // General format: a shift of 7.5 hours shows as such, not rounded to 8.
    m_x.setNumber(s, 10, 2, p.shiftHours, st::plain);
    m_x.setString(s, 10, 3, QStringLiteral("раб. часа"), st::plain);
}

// Lists the resources of one kind. The name must stay in column B, the unit in C and the price in
// D: the analyses look up the name in B:D and take the second or third column of that range.
void WorkbookWriter::kindSheet(Kind kind, int s)
{
    m_x.setWidth(s, 1, 12);
    m_x.setWidth(s, 2, 44);
    m_x.setWidth(s, 3, 8);
    m_x.setWidth(s, 4, 10);
    m_x.setString(s, 1, 1, kindName(kind).toUpper(), st::title);
    if (kind == Kind::Labour)
        m_x.setString(s, 2, 2,
                      QStringLiteral("Цената е единната часова ставка от „Параметри“ — еднаква за всички работници."),
                      st::note);
    if (kind == Kind::Machinery)
        m_x.setString(s, 2, 2,
                      QStringLiteral("Цената е за цяла машиносмяна (мсм) с включен машинист; 1 мсм = %1 раб. часа.")
                          .arg(num(m_book.params.shiftHours, -1)),
                      st::note);
    const QStringList heads = {QStringLiteral("Код"), QStringLiteral("Наименование"), QStringLiteral("Мярка"),
                               QStringLiteral("Цена")};
    for (int c = 0; c < heads.size(); ++c)
        m_x.setString(s, 3, c + 1, heads[c], st::header);
    int r = 4;
    for (const Resource &res : m_book.resources) {
        if (res.kind != kind)
            continue;
        m_x.setString(s, r, 1, res.code, st::plain);
        m_x.setString(s, r, 2, res.name, st::plain);
        m_x.setString(s, r, 3, res.unit, st::plain);
        // Each worker's price is a formula on the one hourly rate, so changing that single cell
        // reprices all labour; the price stored with a labour resource is not used here.
        if (kind == Kind::Labour)
            m_x.setFormula(s, r, 4, paramsRef(9), m_book.params.hourlyRate, st::amount);
        else
            m_x.setNumber(s, r, 4, res.price, st::amount);
        ++r;
    }
    m_x.freeze(s, 4, 1);
}

// Column letters matter to the formulas below: B holds the name looked up, D the norm, E the
// coefficient, F the price and G the amount.
void WorkbookWriter::analysesHead()
{
    const int s = m_an;
    const double widths[] = {12, 44, 6, 9.5, 5, 8.5, 10};
    for (int c = 0; c < 7; ++c)
        m_x.setWidth(s, c + 1, widths[c]);
    m_x.merge(s, 2, 1, 2, 7);
    m_x.setString(s, 2, 1, QStringLiteral("АНАЛИЗНИ ЦЕНИ С ФОРМУЛИ"), st::centredTitle);
    const QStringList heads = {QStringLiteral("Осн."), QStringLiteral("Описание"), QStringLiteral("м-ка"),
                               QStringLiteral("РН"),   QStringLiteral("К"),        QStringLiteral("Цена"),
                               QStringLiteral("Общо")};
    for (int c = 0; c < heads.size(); ++c) {
        m_x.setString(s, 4, c + 1, heads[c], c < 2 ? st::headerLeft : st::headerCentre);
        m_x.setString(s, 5, c + 1, QStringLiteral("[%1]").arg(c + 1), st::columnNumbers);
    }
    m_x.freeze(s, 6, 1);
}

// One analysis from its header row h; returns its price row.
int WorkbookWriter::analysisBlock(const Analysis &a, int h)
{
    // The block grows with its lines. With h = 8, two lines of the first kind, one of the second
    // and none of the third, the titles fall in rows 10, 14 and 17, the overheads start at o = 19
    // and the price stands in p = 30.
    const int s = m_an;
    const Computation c = compute(m_index, a);
    for (int col = 1; col <= 7; ++col)
        m_x.setStyle(s, h, col, st::band);
    m_x.setString(s, h, 1, QStringLiteral("%1. %2").arg(a.code, a.name), st::band);
    if (!a.unit.isEmpty())
        m_x.setString(s, h, 7, QStringLiteral("за %1").arg(a.unit), st::bandUnit);
    // Title rows by int(Kind); the overheads and the totals refer to the sums in column G of these
    // rows.
    int titles[3] = {0, 0, 0};
    int t = h + 2;
    for (Kind k : kKinds) {
        titles[int(k)] = t;
        t = kindSection(a, k, t, c);
    }
    const int o = t;
    overheadRows(o, titles, c);
    totalRows(o, titles, c);
    const int p = o + 11;
    for (int col = 1; col <= 7; ++col)
        m_x.setStyle(s, p, col, st::band);
    m_x.setString(s, p, 2, QStringLiteral("Общо"), st::band);
    // Row o + 8 holds the cost and o + 9 the profit, both placed by totalRows; the price is their
    // sum.
    m_x.setFormula(s, p, 7, QStringLiteral("G%1+G%2").arg(o + 8).arg(o + 9), c.unitPrice, st::bandMoney);
    m_prices.insert(a.code, {p, c.unitPrice});
    return p;
}

// The title row t of one kind and its lines; returns the next title row.
int WorkbookWriter::kindSection(const Analysis &a, Kind kind, int t, const Computation &c)
{
    const int s = m_an;
    m_x.setString(s, t, 2, kindName(kind), st::bold);
    int r = t + 1;
    double norms = 0;
    for (const Line &line : a.lines) {
        if (line.kind != kind)
            continue;
        lineRow(line, m_kinds[int(kind)], r++);
        norms += line.norm;
    }
    // r stands one past the last line: with the title in row 10 and two lines, r is 13 and the
    // count 2.
    const int count = r - t - 1;
    // Without lines a plain 0 is written. A sum from t + 1 to t would span the title cell itself
    // and make the formula circular.
    if (count == 0) {
        m_x.setNumber(s, t, 7, 0, st::boldMoney);
        return t + 2;
    }
    m_x.setFormula(s, t, 7, QStringLiteral("SUM(G%1:G%2)").arg(t + 1).arg(t + count), computedTotal(c, kind),
                   st::boldMoney);
    // Only labour norms share one unit that makes sense to add up. The sum takes the norm column
    // as it stands, without the coefficients.
    if (kind == Kind::Labour)
        m_x.setFormula(s, t, 4, QStringLiteral("SUM(D%1:D%2)").arg(t + 1).arg(t + count), round4(norms),
                       st::boldNorm);
    // One empty row separates the kinds: the title in row 10 with lines in 11 and 12 puts the next
    // title in row 14.
    return t + count + 2;
}

void WorkbookWriter::lineRow(const Line &line, int kindSheetIndex, int r)
{
    const int s = m_an;
    // Null when the book has no such resource. The line then shows the name it carries and an
    // empty unit, and the lookup, finding no row on the kind sheet, falls back to "" and 0.
    const Resource *res = m_index.resource(line.kind, line.resource);
    const QString kindSheet = XlsxBook::quoteSheet(m_x.sheets[kindSheetIndex].name);
    const double price = m_index.priceOf(line.kind, line.resource);
    // This text is the key of both lookups below, so it has to equal the name in column B of the
    // kind sheet; the registered spelling is used whenever there is one.
    m_x.setString(s, r, 2, res ? res->name : line.resource, st::plain);
    m_x.setFormulaText(s, r, 3,
                       QStringLiteral("IFERROR(VLOOKUP($B%1,%2!$B:$D,2,FALSE),\"\")").arg(r).arg(kindSheet),
                       res ? res->unit : QString(), st::rightText);
    m_x.setNumber(s, r, 4, line.norm, st::norm);
    m_x.setNumber(s, r, 5, line.coefficient, st::coefficient);
    m_x.setFormula(s, r, 6, QStringLiteral("IFERROR(VLOOKUP($B%1,%2!$B:$D,3,FALSE),0)").arg(r).arg(kindSheet),
                   price, st::money);
    // Each line is rounded by itself, so the sums above add whole cents: 0.35 × 1.2 × 18.30 =
    // 7.686 shows as 7.69.
    m_x.setFormula(s, r, 7, QStringLiteral("ROUND(D%1*E%1*F%1,2)").arg(r),
                   lineTotal(line.norm, line.coefficient, price), st::money);
}

// Row o carries the sum and the three rows after it one kind each: percentage in D, the kind's
// total in F, amount in G. A labour total of 12.35 at 80 % gives 9.88. The rows stay even for a
// kind without lines, which keeps the distance from o to the price row fixed at 11.
void WorkbookWriter::overheadRows(int o, const int titles[3], const Computation &c)
{
    const int s = m_an;
    m_x.setString(s, o, 2, QStringLiteral("Допълнителни разходи"), st::bold);
    m_x.setFormula(s, o, 7, QStringLiteral("SUM(G%1:G%2)").arg(o + 1).arg(o + 3), c.overheads, st::boldMoney);
    const QStringList labels = {QStringLiteral("върху Труд"), QStringLiteral("върху Материали"),
                                QStringLiteral("върху Механизация")};
    for (Kind k : kKinds) {
        const int i = int(k);
        const int r = o + 1 + i;
        m_x.setString(s, r, 2, labels[i], st::plain);
        m_x.setString(s, r, 3, QStringLiteral("%"), st::rightText);
        m_x.setFormula(s, r, 4, paramsRef(4 + i), percentOf(m_book.params, k), st::money);
        m_x.setFormula(s, r, 6, QStringLiteral("G%1").arg(titles[i]), computedTotal(c, k), st::money);
        m_x.setFormula(s, r, 7, QStringLiteral("ROUND(D%1*F%1/100,2)").arg(r), overheadOf(c, k), st::money);
    }
}

// Fills rows o + 5 to o + 9, the first of them only a heading. Direct costs of 100.00 and
// overheads of 12.50 make a cost of 112.50; a profit of 10 % on it is 11.25, and the price row
// then shows 123.75. Profit is thus charged on the overheads as well as on the direct costs.
void WorkbookWriter::totalRows(int o, const int titles[3], const Computation &c)
{
    const int s = m_an;
    m_x.setString(s, o + 5, 2, QStringLiteral("Общо"), st::bold);
    m_x.setString(s, o + 6, 2, QStringLiteral("преки"), st::plain);
    m_x.setFormula(s, o + 6, 7, QStringLiteral("G%1+G%2+G%3").arg(titles[0]).arg(titles[1]).arg(titles[2]),
                   c.direct, st::money);
    m_x.setString(s, o + 7, 2, QStringLiteral("допълнителни"), st::plain);
    // Repeats the overheads for the reader; the cost and the profit base below take them from row
    // o directly.
    m_x.setFormula(s, o + 7, 7, QStringLiteral("G%1").arg(o), c.overheads, st::money);
    m_x.setString(s, o + 8, 2, QStringLiteral("общо"), st::plain);
    m_x.setFormula(s, o + 8, 7, QStringLiteral("G%1+G%2").arg(o + 6).arg(o), c.cost, st::money);
    m_x.setString(s, o + 9, 2, QStringLiteral("печалба"), st::plain);
    m_x.setString(s, o + 9, 3, QStringLiteral("%"), st::rightText);
    m_x.setFormula(s, o + 9, 4, paramsRef(7), m_book.params.profitPercent, st::money);
    m_x.setFormula(s, o + 9, 6, QStringLiteral("G%1+G%2").arg(o + 6).arg(o), c.cost, st::money);
    m_x.setFormula(s, o + 9, 7, QStringLiteral("ROUND(D%1*F%1/100,2)").arg(o + 9), c.profit, st::money);
}

// s is the row where another analysis would have begun, which is 8 for a book without analyses.
// Missing names leave a bracketed placeholder to fill in by hand.
void WorkbookWriter::signature(int s)
{
    const int sh = m_an;
    m_x.setString(sh, s + 1, 1, QStringLiteral("Възложител:"), st::bold);
    m_x.setString(sh, s + 2, 2, m_info.client.isEmpty() ? QStringLiteral("/[възложител]/") : m_info.client,
                  st::plain);
    m_x.setString(sh, s + 4, 1, QStringLiteral("Изпълнител:"), st::bold);
    m_x.setString(sh, s + 5, 2,
                  m_info.participant.isEmpty() ? QStringLiteral("/[изпълнител]/") : m_info.participant,
                  st::plain);
}

// Rows 1 to 4 are the heading and billRows starts at row 5, the row where the total's range starts
// too; the three have to move together.
void WorkbookWriter::billHead()
{
    const int s = m_kss;
    const double widths[] = {9, 14, 56, 8, 11, 11, 13};
    for (int c = 0; c < 7; ++c)
        m_x.setWidth(s, c + 1, widths[c]);
    m_x.setString(s, 1, 1, QStringLiteral("КОЛИЧЕСТВЕНО-СТОЙНОСТНА СМЕТКА"), st::title);
    if (!m_info.object.isEmpty())
        m_x.setString(s, 2, 1, m_info.object, st::bold);
    const QStringList heads = {QStringLiteral("№"),        QStringLiteral("Шифър"),
                               QStringLiteral("Наименование на СМР"), QStringLiteral("Мярка"),
                               QStringLiteral("Количество"), QStringLiteral("Ед. цена, €"),
                               QStringLiteral("Стойност, €")};
    for (int c = 0; c < heads.size(); ++c)
        m_x.setString(s, 4, c + 1, heads[c], c < 3 ? st::billHeaderLeft : st::billHeaderCentre);
    m_x.freeze(s, 5, 1);
}

// Group headers appear where the path changes from one analysis to the next. After "А › Б", a
// position in "А › В" keeps А open, closes Б and opens В. The book is not regrouped: a group that
// returns after another one gets a second header and a subtotal of its own.
void WorkbookWriter::billRows()
{
    const int s = m_kss;
    int r = 5;
    for (const Analysis &a : m_book.analyses) {
        const QStringList parts = groupParts(a.group);
        // Length of the path shared with the open groups. It stops at the first difference, so a
        // subgroup of the same name under another parent is opened anew.
        qsizetype k = 0;
        while (k < parts.size() && k < m_open.size() && parts[k] == m_open[k].name)
            ++k;
        // Must run before new headers are written: r is still the row just after the group's last
        // position, which ends its subtotal range.
        closeGroups(k, r);
        for (qsizetype i = k; i < parts.size(); ++i) {
            for (int col = 1; col <= 7; ++col)
                m_x.setStyle(s, r, col, st::group);
            // Depth shows as three spaces per level; an outermost group has none.
            m_x.setString(s, r, 3, QString(3 * i, QLatin1Char(' ')) + parts[i], st::group);
            m_open.append({parts[i], r, {}});
            ++r;
        }
        billRow(a, r++);
    }
    // Closes what the last analysis left open, so that each header has its subtotal before the
    // totals are written.
    closeGroups(0, r);
    billTotals(r);
}

void WorkbookWriter::billRow(const Analysis &a, int r)
{
    const int s = m_kss;
    m_x.setString(s, r, 1, a.code, st::cell);
    m_x.setString(s, r, 2, a.cipher, st::cell);
    m_x.setString(s, r, 3, a.name, st::nameCell);
    m_x.setString(s, r, 4, a.unit, st::cell);
    // Without a quantity the cell keeps its border but stays blank and not 0. The product below
    // then comes to 0, the same as the value cached with it.
    if (a.hasQuantity)
        m_x.setNumber(s, r, 5, a.quantity, st::quantityCell);
    else
        m_x.setStyle(s, r, 5, st::quantityCell);
    // The link goes to the last analysis of this code, and so does its value.
    const PriceLink link = m_prices.value(a.code);
    m_x.setFormula(s, r, 6, XlsxBook::quoteSheet(QStringLiteral("Анализи")) + QStringLiteral("!$G$%1").arg(link.row),
                   link.unitPrice, st::moneyCell);
    const double value = a.hasQuantity ? round2(link.unitPrice * a.quantity) : 0.0;
    m_x.setFormula(s, r, 7, QStringLiteral("ROUND(E%1*F%1,2)").arg(r), value, st::moneyCell);
    // The value goes to the innermost group only; closeGroups hands it on to the parents. Adding
    // it to every open group here would count it twice.
    if (!m_open.isEmpty())
        m_open.last().total.add(value);
    m_sum.add(value);
}

// Closes the open groups deeper than `keep`, innermost first; r is the next
// free row.
void WorkbookWriter::closeGroups(qsizetype keep, int r)
{
    // Going innermost first lets a closed group's total reach its parent before the parent's own
    // total is taken.
    while (m_open.size() > keep) {
        const OpenGroup g = m_open.takeLast();
        const double total = round2(g.total.value());
        // SUBTOTAL leaves out other SUBTOTAL cells in its range, so nested groups are not counted
        // twice. With an outer header in row 5, an inner one in row 6 and positions in rows 7 and
        // 8, the inner formula covers G7:G8 and the outer G6:G8, skipping G6. The maximum keeps
        // the range from running backwards.
        m_x.setFormula(m_kss, g.row, 7,
                       QStringLiteral("SUBTOTAL(9,G%1:G%2)").arg(g.row + 1).arg(std::max(r - 1, g.row + 1)),
                       total, st::groupMoney);
        if (!m_open.isEmpty())
            m_open.last().total.add(total);
    }
}

void WorkbookWriter::billTotals(int r)
{
    const int s = m_kss;
    // One row is left empty between the last position and the totals.
    const int t = r + 1;
    const double sum = round2(m_sum.value());
    // VAT is taken on the rounded sum, as the formula does: 1234.56 gives 246.912, written as
    // 246.91, and a final total of 1481.47.
    const double vat = round2(sum * 0.2);
    m_x.setString(s, t, 6, QStringLiteral("Общо без ДДС:"), st::totalLabel);
    // The range spans the group rows too, which SUBTOTAL skips. For a book without analyses r is 5
    // and the lower limit makes the range G5:G5, clear of the total's own cell in row 6.
    m_x.setFormula(s, t, 7, QStringLiteral("SUBTOTAL(9,G5:G%1)").arg(std::max(r - 1, 5)), sum, st::boldMoney);
    m_x.setString(s, t + 1, 6, QStringLiteral("ДДС 20 %:"), st::totalLabel);
    m_x.setFormula(s, t + 1, 7, QStringLiteral("ROUND(G%1*0.2,2)").arg(t), vat, st::boldMoney);
    m_x.setString(s, t + 2, 6, QStringLiteral("Общо с ДДС:"), st::totalLabel);
    m_x.setFormula(s, t + 2, 7, QStringLiteral("G%1+G%2").arg(t).arg(t + 1), round2(sum + vat), st::boldMoney);
}

} // namespace

QStringList groupParts(const QString &group)
{
    QStringList parts;
    for (const QString &p : group.split(QStringLiteral(" › "), Qt::SkipEmptyParts)) {
        // SkipEmptyParts drops only parts with no characters at all; one made of spaces, as
        // between the separators of "А ›   › Б", becomes empty by trimming and is dropped here,
        // leaving "А" and "Б".
        const QString t = p.trimmed();
        if (!t.isEmpty())
            parts << t;
    }
    return parts;
}

bool writeXlsx(const Book &book, const ExportInfo &info, const QString &path, QString *error)
{
    // A new writer for each call, because its links, groups and sum belong to a single workbook.
    WorkbookWriter writer(book, info);
    return writer.run(path, error);
}

} // namespace an
