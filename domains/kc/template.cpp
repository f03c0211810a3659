// Filling the client's bill-of-quantities workbook in place: the sheets the
// bill was read from are read again, every priced position gets its unit
// price and a value formula, and the client's summary rows get subtotals,
// contingency, VAT and the total with VAT as formulas with the program's
// figures as cached results. Only these cells change; the workbook keeps
// everything else.
#include "domains/kc/export.h"
#include "core/bgcount.h"

#include "core/safepath.h"
#include "domains/an/money.h"
#include "domains/kc/log.h"
#include "domains/kss/bill.h"
#include "formats/xf.h"
#include "formats/xlsxbook.h"
#include "orders/orderstore.h"

#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <utility>

namespace kc {

namespace {

// The attached template: the last input named like the bill's file.
struct Template
{
    bool found = false;
    QString path; // empty when the stored file name is unsafe
    QString suffix;
    QHash<QString, tp::KssColumns> columns;
};

Template findTemplate(const OrderStore *store, const QString &orderId, const QString &kssFile)
{
    Template t;
    if (!store || kssFile.isEmpty())
        return t;
    const QJsonArray inputs = store->inputs(orderId);
    for (const QJsonValue &v : inputs) {
        const QJsonObject rec = v.toObject();
        if (rec.value(QLatin1String("name")).toString() != kssFile)
            continue;
        const QString file = rec.value(QLatin1String("file")).toString();
        t.found = true;
        t.suffix = QFileInfo(file).suffix().toLower();
        t.path = safepath::join(store->orderDir(orderId), file);
        t.columns = tp::columnsFromJson(rec.value(QLatin1String("columns")).toObject());
    }
    return t;
}

// One sheet of the template taken for filling.
struct TakenSheet
{
    QString name;
    QList<QStringList> rows;
    tp::Kss kss;
};

std::optional<TakenSheet> readTaken(const Template &t, const QString &sheet)
{
    TakenSheet s;
    s.name = sheet;
    s.rows = xf::readSheet(t.path, sheet);
    const auto mapping = t.columns.constFind(sheet);
    s.kss = tp::parseKssTable(s.rows, mapping != t.columns.cend() ? &mapping.value() : nullptr, 0);
    s.kss.sheet = sheet;
    if (s.kss.positions.isEmpty())
        return std::nullopt;
    return s;
}

// The bill's sheets that yield positions; else the first sheet of the
// workbook that does, alone.
QList<TakenSheet> takeSheets(const Template &t, const QStringList &kssSheets)
{
    QList<TakenSheet> taken;
    if (t.path.isEmpty())
        return taken;
    for (const QString &sheet : kssSheets) {
        if (auto s = readTaken(t, sheet))
            taken << *s;
    }
    if (!taken.isEmpty())
        return taken;
    for (const QString &sheet : xf::sheetNames(t.path)) {
        if (auto s = readTaken(t, sheet))
            return {*s};
    }
    return taken;
}

xf::Edit edit(int row0, int col, int kind, double number, const QString &text = {})
{
    xf::Edit e;
    e.row = row0 + 1;
    e.col = col;
    e.kind = kind;
    e.number = number;
    e.text = text;
    return e;
}

xf::Edit numberEdit(int row0, int col, double value) { return edit(row0, col, 0, value); }
xf::Edit formulaEdit(int row0, int col, const QString &formula, double cached)
{
    return edit(row0, col, 1, cached, formula);
}
xf::Edit textEdit(int row0, int col, const QString &text) { return edit(row0, col, 2, 0, text); }

QString cellOf(const QList<QStringList> &rows, int row, int col)
{
    return row >= 0 && row < rows.size() && col >= 0 ? rows.at(row).value(col) : QString();
}

// A percentage as a formula writes it: shortest form, decimal point.
QString formulaNumber(double x)
{
    return xlsxtext::number(x);
}

// What one call has done so far.
struct Progress
{
    int filled = 0;
    int empty = 0;
    int sums = 0;
    QStringList unmatched; // "„лист“ ред N (why)"
    QStringList added;
    QStringList quoted;
    QList<xf::SheetEdits> edits;
};

// The state of the summary rows of one sheet. Rows are 0-based; formulas
// get them 1-based.
class Summaries
{
public:
    Summaries(QString valueCol, int headerRow, double vatPercent, const QHash<int, double> &values)
        : v(std::move(valueCol)), header(headerRow), vat(vatPercent), values(values)
    {
    }
    void group(int row) { stack.append(row); }
    // The edit of a summary row, if it gets one.
    std::optional<xf::Edit> total(int row, const QString &label, int col);

private:
    QString ref(int row) const { return v + QString::number(row + 1); }
    QString baseWithContingency() const
    {
        return contingencyRow < 0 ? ref(baseRow) : QStringLiteral("%1+%2").arg(ref(baseRow), ref(contingencyRow));
    }
    std::optional<xf::Edit> subtotal(int row, const QString &lower, int col);

    QString v;
    int header;
    double vat;
    const QHash<int, double> &values;
    QList<int> stack;
    int baseRow = -1;
    int contingencyRow = -1;
    int vatRow = -1;
    double base = 0;
    double contingency = 0;
    double vatAmount = 0;
};

std::optional<xf::Edit> Summaries::total(int row, const QString &label, int col)
{
    const QString lower = label.toLower();
    // A remark gets nothing, also one that speaks of VAT.
    if (lower.startsWith(u"забележк"))
        return std::nullopt;
    const bool hasBase = baseRow >= 0;
    if (hasBase && lower.contains(u"без ддс")) {
        // The total before VAT again: base and contingency, never VAT.
        return formulaEdit(row, col, baseWithContingency(), an::round2(base + contingency));
    }
    if (hasBase && lower.contains(u"ддс") && !lower.contains(u"с ддс")
        && !lower.contains(u"вкл")) {
        const double p = labelPercent(label, vat);
        const QString of =
            contingencyRow < 0 ? ref(baseRow) : QStringLiteral("(%1)").arg(baseWithContingency());
        vatAmount = an::round2((base + contingency) * p / 100);
        vatRow = row;
        return formulaEdit(row, col, QStringLiteral("ROUND(%1*%2/100,2)").arg(of, formulaNumber(p)), vatAmount);
    }
    if (hasBase && lower.contains(u"непредвид")) {
        const double p = labelPercent(label, 0);
        if (!(p > 0))
            return std::nullopt;
        contingency = an::round2(base * p / 100);
        contingencyRow = row;
        return formulaEdit(row, col, QStringLiteral("ROUND(%1*%2/100,2)").arg(ref(baseRow), formulaNumber(p)),
                           contingency);
    }
    if (hasBase
        && (lower.contains(u"с ддс") || lower.startsWith(u"всичко")
            || lower.contains(u"вкл"))) {
        QString formula = baseWithContingency();
        double sum = base + (contingencyRow >= 0 ? contingency : 0);
        if (vatRow >= 0) {
            formula += QLatin1Char('+') + ref(vatRow);
            sum += vatAmount;
        }
        return formulaEdit(row, col, formula, an::round2(sum));
    }
    return subtotal(row, lower, col);
}

std::optional<xf::Edit> Summaries::subtotal(int row, const QString &lower, int col)
{
    static const QRegularExpression topLevel(
        QStringLiteral("^(общо|всичко|сума|стойност)(\\s+(без\\s+ддс|стойност|сума|по\\s+сметката|по\\s+ксс|"
                       "за\\s+обекта|кcc|ксс))?\\s*[:.]?$"));
    int start = header;
    bool top = true;
    if (!stack.isEmpty()) {
        if (topLevel.match(lower.simplified()).hasMatch()) {
            stack.clear();
        } else {
            start = stack.takeLast();
            top = false;
        }
    }
    const int first = start + 2;
    const int last = std::max(first, row);
    an::CentSum sum;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it.key() > start && it.key() < row)
            sum.add(it.value());
    }
    const double cached = an::round2(sum.value());
    if (top) {
        baseRow = row;
        base = cached;
        contingencyRow = vatRow = -1;
        contingency = vatAmount = 0;
    }
    return formulaEdit(row, col, QStringLiteral("SUBTOTAL(9,%1%2:%1%3)").arg(v).arg(first).arg(last), cached);
}

// True when a quantity cell holds text that a spreadsheet cannot multiply.
bool isTextQuantity(const QString &cell)
{
    const QString t = cell.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    t.toDouble(&ok);
    return !ok;
}

// The priced position of a template row: the one with the row's number on
// its sheet, of several the one with its name. -1 when the row leads to no
// single position of its name, with the reason in *why.
int matchRow(const PositionIndex &index, const Priced &bill, const QString &sheet, const tp::KssPosition &at,
             QString *why)
{
    const QString number = QStringLiteral("№ ") + at.ref();
    const QList<int> numbered = index.onSheet(sheet, at.ref());
    if (numbered.isEmpty()) {
        *why = number + QStringLiteral(" го няма");
        return -1;
    }
    const QList<int> named = index.named(numbered, at.name);
    if (named.isEmpty()) {
        *why = numbered.size() == 1 ? QStringLiteral("%1 е „%2“").arg(number, bill.positions.at(numbered.first()).name)
                                    : number + QStringLiteral(" е с друго наименование");
        return -1;
    }
    // Positions of one number and name fill the row alike when their prices agree.
    const Position &first = bill.positions.at(named.first());
    for (const int i : named) {
        const Position &p = bill.positions.at(i);
        if (p.hasUnitPrice != first.hasUnitPrice || p.unitPrice != first.unitPrice) {
            *why = number + QStringLiteral(" е на няколко позиции");
            return -1;
        }
    }
    return named.first();
}

// One taken sheet: the added columns, the priced rows and the summary rows.
class SheetFiller
{
public:
    SheetFiller(const TakenSheet &sheet, const Priced &bill, const PositionIndex &index, bool several)
        : s(sheet), bill(bill), index(index),
          // A sheet the bill was not read from (the fallback) is looked up on every sheet.
          lookupSheet(bill.kssSheets.contains(sheet.name) ? sheet.name : QString()),
          suffix(several ? QStringLiteral(", лист „%1“").arg(sheet.name) : QString())
    {
    }
    void fill(Progress &progress);

private:
    void columns(Progress &progress);
    void position(const tp::KssPosition &at, Progress &progress);

    const TakenSheet &s;
    const Priced &bill;
    const PositionIndex &index;
    const QString lookupSheet;
    const QString suffix;
    int priceCol = -1;
    int valueCol = -1;
    QList<xf::Edit> edits;
    QHash<int, double> values; // position row → its value
};

void SheetFiller::columns(Progress &progress)
{
    const tp::Kss &k = s.kss;
    QStringList header = k.headerRow >= 0 ? s.rows.value(k.headerRow) : QStringList();
    while (!header.isEmpty() && header.constLast().trimmed().isEmpty())
        header.removeLast();
    priceCol = k.priceCol;
    valueCol = k.valueCol;
    if (priceCol < 0) {
        priceCol = std::max(int(header.size()), std::max(k.unitCol, k.qtyCol) + 1);
        if (k.headerRow >= 0)
            edits << textEdit(k.headerRow, priceCol, QStringLiteral("Ед. цена, €"));
        progress.added << QStringLiteral("колона „Ед. цена“ (%1%2)").arg(xf::colName(priceCol), suffix);
    }
    if (valueCol < 0) {
        valueCol = priceCol + 1;
        if (k.headerRow >= 0)
            edits << textEdit(k.headerRow, valueCol, QStringLiteral("Стойност, €"));
        progress.added << QStringLiteral("колона „Стойност“ (%1%2)").arg(xf::colName(valueCol), suffix);
    }
}

void SheetFiller::position(const tp::KssPosition &at, Progress &progress)
{
    // A row that leads to no single priced position of its name stays as the
    // client wrote it rather than take a stranger's price, and is named.
    QString why;
    const int found = matchRow(index, bill, lookupSheet, at, &why);
    if (found < 0) {
        progress.unmatched << QStringLiteral("„%1“ ред %2 (%3)").arg(s.name, QString::number(at.row + 1), why);
        return;
    }
    const Position *p = &bill.positions.at(found);
    if (!p->hasUnitPrice) {
        ++progress.empty;
        return;
    }
    const int row = at.row;
    edits << numberEdit(row, priceCol, p->unitPrice);
    const double value = an::round2((at.hasQty ? at.qty : 0) * p->unitPrice);
    const int qtyCol = s.kss.qtyCol;
    if (qtyCol >= 0 && !isTextQuantity(cellOf(s.rows, row, qtyCol))) {
        edits << formulaEdit(row, valueCol,
                             QStringLiteral("ROUND(%1%2*%3%2,2)")
                                 .arg(xf::colName(qtyCol), QString::number(row + 1), xf::colName(priceCol)),
                             value);
    } else {
        edits << numberEdit(row, valueCol, value);
    }
    values.insert(row, value);
    ++progress.filled;
}

void SheetFiller::fill(Progress &progress)
{
    columns(progress);
    for (const tp::KssPosition &at : s.kss.positions)
        position(at, progress);
    Summaries sums(xf::colName(valueCol), s.kss.headerRow, bill.vatPercent, values);
    for (const tp::KssGroupRow &g : s.kss.groupRows) {
        if (g.kind == QLatin1String("group")) {
            sums.group(g.row);
        } else if (auto e = sums.total(g.row, g.title, valueCol)) {
            edits << *e;
            ++progress.sums;
        }
    }
    progress.edits.append({s.name, edits});
    progress.quoted << QStringLiteral("„%1“").arg(s.name);
}

// The rows left empty for want of a matching position, the first ten named.
QString unmatchedNote(const QStringList &rows)
{
    constexpr int kNamed = 10;
    if (rows.isEmpty())
        return QString();
    QString note = QStringLiteral("; празни без съответствие в остойностената КСС: ")
                   + rows.mid(0, kNamed).join(QStringLiteral(", "));
    if (rows.size() > kNamed)
        note += QStringLiteral(" и още ") + bgnum::counted(rows.size() - kNamed, QStringLiteral("ред"), QStringLiteral("реда"));
    return note;
}

QString fillNote(const Priced &bill, const Progress &p)
{
    const QString empty = p.empty ? QStringLiteral(" (%1 без цена — празни)").arg(p.empty) : QString();
    const QString added = p.added.isEmpty() ? QString() : QStringLiteral("; добавена ") + p.added.join(QStringLiteral(" и "));
    return QStringLiteral("попълнен образецът „%1“, %2 %3: %4 с цена%5, %6 със суми%7%8")
        .arg(bill.kssFile, p.quoted.size() == 1 ? QStringLiteral("лист") : QStringLiteral("листове"),
             p.quoted.join(QStringLiteral(", ")), bgnum::counted(p.filled, QStringLiteral("позиция"), QStringLiteral("позиции")), empty, bgnum::counted(p.sums, QStringLiteral("ред"), QStringLiteral("реда")), unmatchedNote(p.unmatched), added);
}

bool newWorkbook(const OrderStore *store, const QString &orderId, const Priced &bill, const QString &path,
                 QString *error, QString *note, const QString &why)
{
    if (note)
        *note = why;
    const an::ExportInfo info = store ? an::exportInfo(*store, orderId) : an::ExportInfo();
    return writeNewXlsx(bill, info, path, error);
}

} // namespace

double labelPercent(const QString &label, double fallback)
{
    static const QRegularExpression re(QStringLiteral("(\\d+(?:[.,]\\d+)?)\\s*%"));
    const QRegularExpressionMatch m = re.match(label);
    double p = 0;
    if (!m.hasMatch() || !an::parseNumber(m.captured(1), &p))
        return fallback;
    return p;
}

bool writeTemplate(const OrderStore *store, const QString &orderId, const Priced &bill, const QString &path,
                   QString *error, QString *note)
{
    const Template t = findTemplate(store, orderId, bill.kssFile);
    if (!t.found) {
        return newWorkbook(store, orderId, bill, path, error, note,
                           QStringLiteral("няма прикачен образец — нов файл с колоните на КСС"));
    }
    if (t.suffix != u"xlsx" && t.suffix != u"xlsm") {
        return newWorkbook(store, orderId, bill, path, error, note,
                           QStringLiteral("образецът е .%1 (не .xlsx) — нов файл с колоните на КСС").arg(t.suffix));
    }
    const QList<TakenSheet> taken = takeSheets(t, bill.kssSheets);
    if (taken.isEmpty()) {
        if (error)
            *error = QStringLiteral("В образеца „%1“ не са намерени позициите на КСС.").arg(bill.kssFile);
        return false;
    }
    const PositionIndex index(bill);
    Progress progress;
    for (const TakenSheet &s : taken)
        SheetFiller(s, bill, index, taken.size() > 1).fill(progress);
    if (!xf::fill(t.path, path, progress.edits, error, false)) {
        qCWarning(lcKc) << "template not filled:" << (error ? *error : QString());
        return false;
    }
    if (note)
        *note = fillNote(bill, progress);
    return true;
}

} // namespace kc
