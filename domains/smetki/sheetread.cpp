// Price lines of one sheet: a bill of quantities read by its headers (or by
// a mapping given for the sheet), else a price list found by its own header
// words; the price column chosen among several, the currency and VAT of
// every price, and the kind of every line.
#include "domains/smetki/estimatefile.h"
#include "domains/smetki/readrules.h"
#include "domains/smetki/regex.h"

#include "domains/an/money.h"
#include "formats/doccontent.h"

#include <QRegularExpression>

namespace smetki {

using namespace detail;

namespace {

// The cell, or an empty text outside the rows.
QString cellAt(const SheetRows &rows, int row, int column)
{
    // An unset column of -1 and a row shorter than its header both read as an empty text, so
    // callers may pass a column that was never found.
    if (row < 0 || row >= rows.size() || column < 0)
        return {};
    const QStringList &cells = rows.at(row);
    return column < cells.size() ? cells.at(column) : QString();
}

bool cellPresent(const SheetRows &rows, int row, int column)
{
    return row >= 0 && row < rows.size() && column >= 0 && column < rows.at(row).size();
}

QString placeOf(const DocSheet &sheet, int rowIndex)
{
    // rowIndex counts from 0 within the rows held here, and rowOffset stands for those before
    // them: offset 10 and index 4 give "ред 15".
    return QStringLiteral("лист „%1“, ред %2").arg(sheet.name).arg(sheet.rowOffset + rowIndex + 1);
}

// Currency and VAT of the lines priced from one column label.
void markCurrency(Entry &e, int code)
{
    // A label that names both currencies counts as unknown, like one that names none. eur is then
    // false without meaning leva, and sheetCurrency may still settle the line.
    e.currencyKnown = code == Euro || code == Leva;
    e.eur = code == Euro;
}

bool labourSheet(const QString &fileName, const QString &sheetName)
{
    // "труд" must stand as a word of its own, in the file name or the sheet name. A mention of
    // materials or machinery in either name vetoes it, so "Труд и материали" is no labour sheet.
    static const QRegularExpression labour
        = compiled(QStringLiteral("(?:^|[^\\p{L}])труд(?:$|[^\\p{L}])"), kCi | kUnicode);
    static const QRegularExpression other = compiled(QStringLiteral("материал|механиз"), kCi | kUnicode);
    const QString text = fileName + QLatin1Char(' ') + sheetName;
    return matches(labour, text) && !matches(other, text);
}

// The bill of quantities as tp::parseKssTable reads it, priced.
QList<Entry> billLines(const DocSheet &sheet, const tp::Kss &kss, const tp::KssColumns *columns,
                       bool labour)
{
    static const QRegularExpression valueWords = compiled(
        QStringLiteral("стойност|цена|сума|лв|€|eur|евро"), kCi | kUnicode);
    const SheetRows &rows = sheet.rows;
    const int h = kss.headerRow;
    PriceColumns pc = priceColumns(rows, h, kss.priceCol);
    // A price column set in the mapping replaces the found one and drops the kind columns with it,
    // which also turns off the summing below.
    if (columns && columns->price >= 0)
        pc = PriceColumns{columns->price, {}};
    const int n = pc.column;
    // Kinds are summed only beside a separate plain price column. When the chosen column is itself
    // a kind's price, a row without that price must not pass off the other kinds as the same
    // thing.
    const bool sumKinds = pc.kindColumns.size() >= 2 && !pc.kindColumns.contains(n);
    const QString priceLabel = headerLabel(rows, h, n);
    const QString valueLabel = headerLabel(rows, h, kss.valueCol);
    const QString nameHeader = cellAt(rows, h, kss.nameCol);
    // With a mapping the value column serves whatever its label says; without one its label has to
    // name a value, a price or a currency.
    const bool valueServes = kss.valueCol >= 0 && (columns || matches(valueWords, valueLabel));

    QList<Entry> lines;
    for (const tp::KssPosition &p : kss.positions) {
        if (!isPriceLine(p.name, p.unit))
            continue;
        double price = 0;
        bool priced = false;
        bool fromValue = false;
        bool mayLabel = true;
        // The price is sought in three steps, each tried only when the one before gave nothing:
        // the chosen column, the sum of the kinds, the value divided by the quantity.
        if (positiveNumber(cellAt(rows, p.row, n), &price)) {
            priced = true;
        } else if (sumKinds) {
            double sum = 0;
            for (const int k : pc.kindColumns) {
                double v = 0;
                // Cells that are no number are passed over, so labour 3, an empty materials cell
                // and machinery 7 give 10. Only the sum has to be above 0.
                if (an::parseNumber(cellAt(rows, p.row, k), &v))
                    sum += v;
            }
            if (sum > 0) {
                price = sum;
                priced = true;
                mayLabel = false;
            }
        }
        // The test for a quantity above 0 also guards the division: a value of 120 for 8 units
        // gives a price of 15.
        if (!priced && valueServes && p.hasQty && p.qty > 0) {
            double value = 0;
            if (positiveNumber(cellAt(rows, p.row, kss.valueCol), &value)) {
                price = value / p.qty;
                priced = true;
                fromValue = true;
            }
        }
        if (!priced)
            continue;
        // The column the price came from speaks first for the currency. The other label is asked
        // only when the first names none, so "Ед. цена" beside "Стойност, лв" gives leva, while a
        // label naming both currencies stays undecided. VAT is read from the source column alone.
        const QString &source = fromValue ? valueLabel : priceLabel;
        int code = currencyOf(source);
        if (code == NoCurrency)
            code = currencyOf(fromValue ? priceLabel : valueLabel);
        Entry e;
        markCurrency(e, code);
        e.withVat = mentionsVat(source);
        // A kind named by the column is more exact than one taken from the file or sheet name, so
        // the labour mark is only the second choice.
        if (mayLabel && namesKind(source))
            e.label = source.left(60);
        else if (labour)
            e.label = QStringLiteral("труд");
        e.kind = kindOfRow(sheet.name, nameHeader, p.group, p.unit);
        e.name = p.name;
        e.unit = p.unit;
        e.group = p.group;
        e.qty = p.qty;
        e.hasQty = p.hasQty;
        e.price = price;
        e.place = placeOf(sheet, p.row);
        lines.append(e);
    }
    return lines;
}

// The cell below a header cell, simplified, names a part of its column.
bool isSubHeader(const QString &below)
{
    // Refusing numbers keeps a row of column numbers, or a first data row right under the header,
    // from being glued onto the labels.
    return !below.isEmpty() && below.size() <= 39 && !isNumber(below) && !below.startsWith(QLatin1Char('['));
}

// A price list without a bill's headers: a name column and a price column
// among the first 40 rows, group headings as rows without a price.
QList<Entry> ownHeaderLines(const DocSheet &sheet)
{
    // Matched against lowered text, hence no case option; the words need only begin the cell.
    static const QRegularExpression nameWords = compiled(
        QStringLiteral("^(?:наименование|описание|материал|ресурс|машина|машини|механизация|продукт|"
                       "артикул|стока|вид|съоръжение|услуга|видове)"),
        kUnicode);
    static const QRegularExpression skipped
        = compiled(QStringLiteral("^(общо|всичко|стойност|ддс|сума|забележк)"), kCi | kUnicode);
    static const QStringList unitStarts = {QStringLiteral("мярка"), QStringLiteral("м-ка"),
                                           QStringLiteral("ед.м"), QStringLiteral("ед. м"),
                                           QStringLiteral("мерна")};
    static const QStringList priceStarts = {QStringLiteral("цена"), QStringLiteral("ед. цена"),
                                            QStringLiteral("ед.цена"), QStringLiteral("единична цена")};
    const auto startsWithAny = [](const QString &t, const QStringList &starts) {
        for (const QString &s : starts) {
            if (t.startsWith(s))
                return true;
        }
        return false;
    };

    const SheetRows &rows = sheet.rows;
    int header = -1;
    int nameCol = -1;
    int unitCol = -1;
    const int limit = int(qMin<qsizetype>(40, rows.size()));
    // The first row holding both a name header and a price header wins; a unit header is optional.
    for (int i = 0; i < limit && header < 0; ++i) {
        int name = -1;
        int unit = -1;
        bool price = false;
        const QStringList &cells = rows.at(i);
        for (int c = 0; c < cells.size(); ++c) {
            const QString t = cells.at(c).simplified().toLower();
            // The chain gives a cell one role at most, and the first fitting cell keeps the name
            // or unit role. The length limit keeps a sentence that happens to begin with such a
            // word from passing for a header.
            if (name < 0 && t.size() <= 49 && matches(nameWords, t))
                name = c;
            else if (unit < 0 && (startsWithAny(t, unitStarts) || t == u"единица"))
                unit = c;
            else if (startsWithAny(t, priceStarts))
                price = true;
        }
        if (price && name >= 0) {
            header = i;
            nameCol = name;
            unitCol = unit;
        }
    }
    if (header < 0)
        return {};
    // This search is stricter than the one above, since it refuses totals: a lone "Цена обща"
    // makes a header row but yields no price column, and the sheet then gives no lines.
    const int priceCol = priceColumns(rows, header, -1).column;
    if (priceCol < 0)
        return {};
    const QString nameHeader = cellAt(rows, header, nameCol);

    QList<Entry> lines;
    QString group;
    for (int i = header + 1; i < rows.size(); ++i) {
        const QString name = cellAt(rows, i, nameCol);
        if (name.isEmpty() || matches(skipped, name))
            continue;
        const QString unit = unitCol >= 0 ? cellAt(rows, i, unitCol) : QString();
        if (!isPriceLine(name, unit))
            continue;
        const QString priceCell = cellAt(rows, i, priceCol);
        double price = 0;
        if (positiveNumber(priceCell, &price)) {
            Entry e;
            e.name = name;
            e.unit = unit;
            e.group = group;
            e.kind = kindOfRow(sheet.name, nameHeader, group, unit);
            e.price = price;
            e.place = placeOf(sheet, i);
            // The group heading holds for all lines below it until the next heading replaces it.
            // Only an empty price cell makes a heading; a row with a zero or unreadable price is
            // neither a line nor a heading.
            lines.append(e);
        } else if (priceCell.isEmpty()) {
            group = name;
        }
    }
    const QString priceLabel = headerLabel(rows, header, priceCol);
    const int code = currencyOf(priceLabel);
    const bool vat = mentionsVat(priceLabel);
    const QString label = namesKind(priceLabel) ? priceLabel.left(60) : QString();
    // All lines share one price column, so its label settles currency, VAT and kind label for the
    // whole list at once.
    for (Entry &e : lines) {
        markCurrency(e, code);
        e.withVat = vat;
        e.label = label;
    }
    return lines;
}

} // namespace

QString headerLabel(const SheetRows &rows, int h, int c, QString *headerCellOut)
{
    const QString below = cellAt(rows, h + 1, c).simplified();
    const bool sub = isSubHeader(below);
    QString head = cellAt(rows, h, c).simplified();
    if (sub && head.isEmpty()) {
        // A header merged over several columns stands in its first one.
        for (int k = c - 1; k >= 0; --k) {
            // The merged header is taken to reach only over neighbouring columns that have
            // something below them; the first gap ends the walk. With "Ед. цена" over "труд" and
            // an empty cell over "материали", the second column becomes "Ед. цена материали".
            if (!cellPresent(rows, h + 1, k) || cellAt(rows, h + 1, k).isEmpty())
                break;
            head = cellAt(rows, h, k).simplified();
            if (!head.isEmpty())
                break;
        }
    }
    // The header part is handed out after the walk to the left, so it includes a header borrowed
    // from a merged cell.
    if (headerCellOut)
        *headerCellOut = head;
    return sub ? head + QLatin1Char(' ') + below : head;
}

PriceColumns priceColumns(const SheetRows &rows, int h, int fallback)
{
    PriceColumns out;
    out.column = fallback;
    if (h < 0 || h >= rows.size())
        return out;
    // The sub-header row may be longer than the header row when the last header is merged, so the
    // wider of the two sets the range.
    qsizetype n = rows.at(h).size();
    if (h + 1 < rows.size())
        n = qMax(n, rows.at(h + 1).size());
    // Starting below 0 lets even the poorest match, which scores 0, replace the fallback.
    int best = -1;
    // headerLabel of every column in one pass: `carried` is the header that
    // a sub-header of column i without one of its own takes from the left.
    QString carried;
    for (int i = 0; i < n; ++i) {
        const QString own = cellAt(rows, h, i).simplified();
        const QString below = cellAt(rows, h + 1, i).simplified();
        const bool sub = isSubHeader(below);
        const QString head = sub && own.isEmpty() ? carried : own;
        const QString label = sub ? head + QLatin1Char(' ') + below : head;
        // An empty cell below ends the reach of a merged header, just as it stops the walk in
        // headerLabel. The two must stay in step, or billLines would describe a column by another
        // label than the one it was chosen by.
        if (!cellPresent(rows, h + 1, i) || cellAt(rows, h + 1, i).isEmpty())
            carried.clear();
        else if (!own.isEmpty())
            carried = own;
        // Only the header part is tested, so a sub-header "цена" under "Стойност" does not make a
        // unit price. Headers of totals and overlong texts are left out before they can be scored
        // or listed as kind columns.
        const QString lower = head.toLower();
        if (!lower.contains(u"цена") || lower.contains(u"обща") || lower.contains(u"стойност")
            || lower.size() > 60)
            continue;
        const bool kind = namesKind(label);
        if (kind)
            out.kindColumns.append(i);
        const int currency = currencyOf(label);
        // Each weight exceeds the lighter ones together, so the absence of a kind decides before
        // VAT, and VAT before currency. "Ед. цена €" scores 14, "Ед. цена, лв" 12, "Ед. цена с
        // ДДС, €" 10 and "Ед. цена труд, €" 6. A label with no currency, or with both, gets the
        // middle 1.
        const int score = (kind ? 0 : 8) + (mentionsVat(label) ? 0 : 4)
            + (currency == Euro ? 2 : currency == Leva ? 0 : 1);
        // The strict comparison keeps the leftmost of equally good columns.
        if (score > best) {
            best = score;
            out.column = i;
        }
    }
    return out;
}

bool isPriceLine(const QString &name, const QString &unit)
{
    static const QRegularExpression letters = compiled(QStringLiteral("\\p{L}{2,}"), kUnicode);
    // These words count only at the start of the name, so a position that mentions one of them
    // later on stays a price line.
    static const QRegularExpression totals = compiled(
        QStringLiteral("^(?:общо|всичко|стойност|ддс|сума|забележк|печалба|преки|допълнителни|"
                       "непредвидени|върху |в т\\.ч|—|σ)"),
        kCi | kUnicode);
    return matches(letters, name) && !matches(totals, name) && unit.trimmed() != u"%";
}

int currencyOf(const QString &text)
{
    // The letters around a word are checked so that "лев" inside "Плевен" names no currency, while
    // "лв." and "/лв/" do. The sign € needs no such border and counts right after a digit.
    static const QRegularExpression leva = compiled(
        QStringLiteral("(?:^|[^\\p{L}])(?:лв|лева|лев|bgn)(?:$|[^\\p{L}])"), kCi | kUnicode);
    static const QRegularExpression euro = compiled(
        QStringLiteral("€|(?:^|[^\\p{L}])(?:евро|eur|euro)(?:$|[^\\p{L}])"), kCi | kUnicode);
    // The two flags combine into the values of Currency, both together giving BothCurrencies.
    return (matches(euro, text) ? Euro : 0) | (matches(leva, text) ? Leva : 0);
}

bool mentionsVat(const QString &text)
{
    // The word before "ддс" is required, so neither "без ДДС" nor a bare "ДДС" counts as a price
    // with VAT.
    static const QRegularExpression vat = compiled(
        QStringLiteral("(?:^|[^\\p{L}])(?:с|със|вкл\\.?|включен[оа]?)\\s+ддс"), kCi | kUnicode);
    return matches(vat, text);
}

bool namesKind(const QString &text)
{
    QString t = text.toLower();
    // A hyphen with its blank goes first: removing the bare hyphen earlier would leave the blank
    // inside the word, and "ме- ханизация" would not be recognised. Soft hyphens go last.
    t.remove(QStringLiteral("- "));
    t.remove(QLatin1Char('-'));
    t.remove(QChar(0x00AD));
    return t.contains(u"труд") || t.contains(u"материал") || t.contains(u"механиз");
}

bool sectionKind(const QString &text, Kind *kind)
{
    static const QRegularExpression materials = compiled(
        QStringLiteral("(?:^|\\s)материал(?:и|ите)?(?:$|[\\s:,.])"), kUnicode);
    static const QRegularExpression machinery = compiled(
        QStringLiteral("(?:^|\\s)(?:механизация(?:та)?|машини(?:те)?)(?:$|[\\s:,.])"), kUnicode);
    static const QRegularExpression labour = compiled(
        QStringLiteral("(?:^|\\s)(?:труд|работна ръка|часови ставки)(?:$|[\\s:,.])"), kUnicode);
    const qsizetype cut = text.lastIndexOf(QStringLiteral(" › "));
    // The separator is three characters long, hence the 3. Lowering the text here is what lets the
    // patterns above do without a case option.
    const QString last = (cut < 0 ? text : text.mid(cut + 3)).simplified().toLower();
    // Titles that speak of works or mounting are work sections even when they mention materials or
    // machines.
    if (last.size() > 60 || last.contains(u"работи") || last.contains(u"монтаж"))
        return false;
    const bool m = matches(materials, last);
    const bool x = matches(machinery, last);
    const bool l = matches(labour, last);
    // Exactly one kind must be named: "Труд и материали" matches two and decides nothing. *kind is
    // written only on success.
    if (int(m) + int(x) + int(l) != 1)
        return false;
    if (kind)
        *kind = m ? Kind::Material : x ? Kind::Machinery : Kind::Labour;
    return true;
}

Kind kindOfRow(const QString &sheetName, const QString &nameHeader, const QString &group,
               const QString &unit)
{
    const QString u = normUnit(unit);
    // The unit is tested before any title, so machine or man hours keep their kind under whatever
    // section they stand.
    if (u == u"мсм" || u == u"машсм" || u == u"машч" || u == u"мч")
        return Kind::Machinery;
    if (u == u"чч" || u == u"човч" || u == u"чд" || u == u"човд")
        return Kind::Labour;
    Kind kind = Kind::Smr;
    // The first title that names a kind ends the search, from the closest to the farthest: group,
    // name header, sheet. A labour group therefore settles the matter, and the sheet is not asked
    // even when the unit then turns the line into СМР.
    if (!sectionKind(group, &kind) && !sectionKind(nameHeader, &kind) && !sectionKind(sheetName, &kind))
        return Kind::Smr;
    if (kind == Kind::Labour && !unit.trimmed().isEmpty())
        return Kind::Smr;
    return kind;
}

void sheetCurrency(QList<Entry> &lines, const DocSheet &sheet)
{
    constexpr qsizetype kMaxText = 200000;
    QString text;
    for (const QStringList &row : sheet.rows) {
        // The limit is checked between rows, so the text may exceed it by one row; currencies
        // named further down are not seen.
        if (text.size() >= kMaxText)
            break;
        for (const QString &cell : row) {
            if (!cell.isEmpty() && cell.size() < 120) {
                text += cell;
                // The line break keeps neighbouring cells apart: "лв" followed by "м2" would
                // otherwise run together and no longer be found as a word.
                text += QLatin1Char('\n');
            }
        }
    }
    const int code = currencyOf(text);
    if (code != Euro && code != Leva)
        return;
    for (Entry &e : lines) {
        // A currency known from a column label is kept, even where the sheet as a whole names the
        // other one.
        if (!e.currencyKnown) {
            e.currencyKnown = true;
            e.eur = code == Euro;
        }
    }
}

QList<Entry> parseSheet(const DocSheet &sheet, const QString &fileName, const tp::KssColumns *columns)
{
    const bool labour = labourSheet(fileName, sheet.name);
    const tp::Kss kss = tp::parseKssTable(sheet.rows, columns, sheet.rowOffset);
    QList<Entry> lines;
    if (!kss.positions.isEmpty())
        lines = billLines(sheet, kss, columns, labour);
    // A mapping rules out the search for own headers: if it leads to no priced lines, the result
    // is empty.
    if (!columns && lines.isEmpty())
        lines = ownHeaderLines(sheet);
    sheetCurrency(lines, sheet);
    return lines;
}

bool looksLikePrices(const DocSheet &sheet)
{
    static const QRegularExpression speaks = compiled(
        QStringLiteral("цен|стойност|оферт|сметк|€|(?:^|[^\\p{L}])(?:лв|лева|eur|bgn|price|rate|cost|"
                       "amount|total)(?:$|[^\\p{L}])"),
        kCi | kUnicode);
    if (sheet.rows.isEmpty())
        return false;
    // Two tests in turn: price words in the sheet's name or its first 60 rows, then five rows
    // anywhere in the sheet shaped like priced items.
    bool speaksOfPrices = matches(speaks, sheet.name);
    const qsizetype head = qMin<qsizetype>(60, sheet.rows.size());
    for (qsizetype i = 0; i < head && !speaksOfPrices; ++i)
        speaksOfPrices = matches(speaks, sheet.rows.at(i).join(QLatin1Char(' ')));
    if (!speaksOfPrices)
        return false;
    int priceRows = 0;
    for (const QStringList &row : sheet.rows) {
        int numbers = 0;
        bool longText = false;
        for (const QString &cell : row) {
            double v = 0;
            if (an::parseNumber(cell, &v)) {
                // Zero and negative numbers count neither as numbers nor as text.
                if (v > 0)
                    ++numbers;
            } else if (cell.size() > 11) {
                longText = true;
            }
        }
        // Such a row has 2 to 12 positive numbers and a text of at least 12 characters. The
        // counter comes last in the condition, so only rows that pass the rest raise it; they need
        // not be adjacent.
        if (numbers >= 2 && numbers <= 12 && longText && ++priceRows >= 5)
            return true;
    }
    return false;
}

} // namespace smetki
