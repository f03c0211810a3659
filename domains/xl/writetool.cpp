// write_workbook, with the sheet summary and the issue list that the
// checking tool shares, and the refusal of formulas that reach outside.
#include "domains/xl/tools.h"

#include "domains/xl/computed.h"
#include "domains/xl/refs.h"
#include "domains/xl/stored.h"
#include "domains/xl/workbook.h"
#include "orders/orderstore.h"

#include <QJsonArray>

#include <algorithm>

namespace xl {

// Walks the sheets of the view rather than those of the stored book, so sheets that exist only in
// the base are listed too. The phrase for an own sheet gives its cell count, the kind of cells and
// the last used cell.
QString sheetsSummary(const Stored &stored, const Computed &view)
{
    QStringList phrases;
    for (int i = 0; i < view.sheetCount(); ++i) {
        const QString &name = view.names.at(i);
        // ownIndex leads from a sheet of the view to its place in stored.book.sheets. A negative
        // index means the workbook holds nothing of its own for that sheet, so there are no cells
        // to count.
        const int own = view.ownIndex.value(i, -1);
        if (own < 0) {
            phrases << QStringLiteral("„%1“ — от основата, без промени").arg(name);
            continue;
        }
        // The book and the view are passed in separately, so the index is checked against the
        // book's own list before it is used; an index past the end counts as 0 cells.
        const int count = own < stored.book.sheets.size() ? int(stored.book.sheets.at(own).cells.size()) : 0;
        // Three cases: no base at all, a sheet that changes one of the base's sheets, and a sheet
        // added beside the base's sheets.
        const QString kind = !view.hasBase           ? QStringLiteral("клетки")
            : view.baseSheets.value(i, nullptr) ? QStringLiteral("променени клетки")
                                                 : QStringLiteral("клетки (нов лист)");
        // The extent gives a column count, while cellName takes a column index from 0, hence the
        // minus one: 20 rows and 5 columns read as E20. A sheet without rows shows a dash, since
        // row 0 has no cell name.
        int rows = 0, cols = 0;
        view.extent(i, &rows, &cols);
        const QString last = rows == 0 ? QStringLiteral("—") : cellName(rows, cols < 2 ? 0 : cols - 1);
        phrases << QStringLiteral("„%1“ — %2 %3, до %4").arg(name, QString::number(count), kind, last);
    }
    // The phrases above use the arg overload that fills several places in one pass, so a sheet
    // name containing something like %2 is not substituted a second time.
    return phrases.join(QStringLiteral("; "));
}

// Errors come before warnings, and each block ends with a line feed so that the caller can append
// its closing sentence directly. Each list is cut to its first 25 messages without a note about
// the rest.
QString issuesText(const CheckResult &result)
{
    QString text;
    if (!result.errors.isEmpty())
        text += QStringLiteral("ГРЕШКИ (спират записа във файл):\n- ")
            + result.errors.mid(0, 25).join(QStringLiteral("\n- ")) + QLatin1Char('\n');
    if (!result.warnings.isEmpty())
        text += QStringLiteral("ВНИМАНИЕ:\n- ") + result.warnings.mid(0, 25).join(QStringLiteral("\n- "))
            + QLatin1Char('\n');
    return text;
}

// Works on tokens instead of searching the text, so a listed name inside a quoted string does not
// count. Returns the upper-case name without its file prefix, which the caller puts in its
// message.
QString outwardFunction(const QString &formula)
{
    // Excel runs these on opening the exported file: they fetch from the
    // network, talk to other programs or call code.
    static const QStringList outward{QStringLiteral("WEBSERVICE"), QStringLiteral("FILTERXML"),
                                     QStringLiteral("HYPERLINK"),  QStringLiteral("RTD"),
                                     QStringLiteral("CALL"),       QStringLiteral("REGISTER.ID"),
                                     QStringLiteral("IMAGE")};
    const QList<Token> tokens = tokenize(formula);
    // A name counts as a call only when an opening parenthesis is the next token. The bound i + 1
    // keeps that look ahead inside the list.
    for (int i = 0; i + 1 < tokens.size(); ++i) {
        if (tokens.at(i).kind != Token::Name || tokens.at(i + 1).kind != Token::LeftParen)
            continue;
        QString name = tokens.at(i).text.toUpper();
        // The prefixes are removed in the order in which they are nested, so both _xlfn.IMAGE and
        // _xlfn._xlws.IMAGE come down to IMAGE. The comparison list therefore holds bare
        // upper-case names only.
        for (const QLatin1String prefix : {QLatin1String("_XLFN."), QLatin1String("_XLWS.")}) {
            if (name.startsWith(prefix))
                name = name.mid(prefix.size());
        }
        if (outward.contains(name))
            return name;
    }
    return QString();
}

} // namespace xl

QString WriteWorkbookTool::name() const
{
    return QStringLiteral("write_workbook");
}

// The agent learns the input rules from this text, and they mirror what run and SheetApplier do:
// null skips a cell, new input is laid over the stored book, reset starts over. A change of
// behaviour there needs a change of wording here.
QString WriteWorkbookTool::description() const
{
    return QStringLiteral(
        "Създава или допълва таблица — работна книга на Excel като видим документ (tablica/<name>); файла .xlsx "
        "записва потребителят с бутона „Запази в Excel…“. Промените се наслагват върху вече записаното (reset: "
        "true — от нулата). sheets: за всеки лист rows — блокове от редове с начална клетка at и values (ред по "
        "ред, клетка по клетка; null — пропусната клетка); стойност: число (JSON число, не текст!), текст или "
        "формула „=…“ в записа на Excel — английски имена, запетая между аргументите, десетична точка "
        "(=ROUND(C4*D4,2), =SUM(E4:E20), ='Друг лист'!B7). Оформление (само за нова книга): styles — range и "
        "bold, italic, border, wrap, align (ляво/център/дясно), fill и color (RRGGBB), format (0.00, #,##0.00, "
        "0%), size; widths — {\"A\": 8, \"C:E\": 12}; merges; freeze (A4 — редовете над и колоните вляво "
        "остават). clear — обхвати за изчистване; rename, delete — за листа. В нова книга ред 1 е за "
        "бележката за ИИ, която програмата слага — започни от ред 2. base — прикачен .xlsx/.xlsm като основа "
        "(при създаването): клетките се нанасят върху негово копие, а оформлението, другите листове, формулите "
        "и диаграмите му остават; тогава даваш само клетки (и clear) с адресите от файла; нов лист в основата "
        "е без оформление; редове и колони не се вмъкват. Програмата смята формулите и връща проверката.");
}

namespace {

// A schema node of one JSON type. The description key is left out when there is no text, so the
// schema carries no empty descriptions.
QJsonObject typed(const char *type, const QString &description = QString())
{
    QJsonObject p{{QStringLiteral("type"), QLatin1String(type)}};
    if (!description.isEmpty())
        p.insert(QStringLiteral("description"), description);
    return p;
}

QJsonObject arrayOf(const QJsonObject &items, const QString &description = QString())
{
    QJsonObject p{{QStringLiteral("type"), QStringLiteral("array")}, {QStringLiteral("items"), items}};
    if (!description.isEmpty())
        p.insert(QStringLiteral("description"), description);
    return p;
}

} // namespace

// The schema is built from the inside out: row blocks and styles first, then the sheet that holds
// them, then the whole input. The keys are the same strings that run and SheetApplier read, so a
// renamed key must change in both places.
QJsonObject WriteWorkbookTool::schema() const
{
    using xl::objectSchema;
    using xl::stringProperty;
    // The inner arrays of values have no item type, because one line may mix numbers, texts,
    // formulas and null.
    const QJsonObject rowBlock = objectSchema(
        QJsonObject{
            {QStringLiteral("at"), stringProperty(QStringLiteral("Началната клетка — A2"))},
            {QStringLiteral("values"),
             arrayOf(QJsonObject{{QStringLiteral("type"), QStringLiteral("array")}},
                     QStringLiteral("Редове от клетки: число, текст, „=формула“ или null"))},
        },
        QJsonArray{QStringLiteral("at"), QStringLiteral("values")});
    const QJsonObject style = objectSchema(
        QJsonObject{
            {QStringLiteral("range"), stringProperty()},
            {QStringLiteral("bold"), typed("boolean")},
            {QStringLiteral("italic"), typed("boolean")},
            {QStringLiteral("border"), typed("boolean")},
            {QStringLiteral("wrap"), typed("boolean")},
            {QStringLiteral("align"),
             QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                         {QStringLiteral("enum"), QJsonArray{QStringLiteral("ляво"), QStringLiteral("център"),
                                                             QStringLiteral("дясно")}}}},
            {QStringLiteral("fill"), stringProperty(QStringLiteral("RRGGBB"))},
            {QStringLiteral("color"), stringProperty(QStringLiteral("RRGGBB"))},
            {QStringLiteral("format"), stringProperty(QStringLiteral("0.00"))},
            {QStringLiteral("size"), typed("number")},
        },
        QJsonArray{QStringLiteral("range")});
    const QJsonObject sheet = objectSchema(
        QJsonObject{
            {QStringLiteral("name"), stringProperty()},
            {QStringLiteral("rows"), arrayOf(rowBlock)},
            {QStringLiteral("clear"), arrayOf(stringProperty())},
            {QStringLiteral("styles"), arrayOf(style)},
            {QStringLiteral("widths"), typed("object", QStringLiteral("{\"A\": 8, \"C:E\": 12}"))},
            {QStringLiteral("merges"), arrayOf(stringProperty())},
            {QStringLiteral("freeze"), stringProperty()},
            {QStringLiteral("rename"), stringProperty()},
            {QStringLiteral("delete"), typed("boolean")},
        },
        QJsonArray{QStringLiteral("name")});
    // run hands base_version to the store as the expected version of the document. It is required
    // even for a new workbook, where 0 fits: that is the version of a book that was not loaded.
    QJsonObject version = typed("integer");
    version.insert(QStringLiteral("minimum"), 0);
    return objectSchema(
        QJsonObject{
            {QStringLiteral("name"),
             stringProperty(QStringLiteral("Името на таблицата: малки латински букви, цифри и тирета (armirovka-plochi)"))},
            {QStringLiteral("title"), stringProperty(QStringLiteral("Заглавието — и името на файла при запис"))},
            {QStringLiteral("base"), stringProperty(QStringLiteral("Прикачен .xlsx/.xlsm — основа (само при създаване)"))},
            {QStringLiteral("reset"), typed("boolean")},
            {QStringLiteral("delete"), typed("boolean", QStringLiteral("Маха таблицата"))},
            {QStringLiteral("sheets"), arrayOf(sheet)},
            {QStringLiteral("base_version"), version},
        },
        QJsonArray{QStringLiteral("name"), QStringLiteral("base_version")});
}

// Names the document this call is about to change as the order id, a slash and the document id.
// The name is trimmed exactly as in run, so both speak of the same document; its validity is
// checked only in run.
QString WriteWorkbookTool::writesDocument(const QJsonObject &input, const ToolContext &context) const
{
    return context.orderId + QLatin1Char('/') + xl::bookDocId(input.value(QStringLiteral("name")).toString().trimmed());
}

QString WriteWorkbookTool::icon() const
{
    return QStringLiteral("table_chart");
}

// The title is reduced to one line of at most 60 characters for display; the workbook itself gets
// the full title in run. Without a title the workbook's name stands in.
QString WriteWorkbookTool::title(const QJsonObject &input) const
{
    if (input.value(QStringLiteral("delete")).toBool())
        return QStringLiteral("Маха таблица");
    QString t = input.value(QStringLiteral("title")).toString().simplified().left(60);
    if (t.isEmpty())
        t = input.value(QStringLiteral("name")).toString();
    return QStringLiteral("Пише таблица „%1“").arg(t);
}

namespace {

using namespace xl;

// The operations of one element of "sheets" on the working workbook.
struct SheetApplier
{
    // The applier owns none of what it points to. It changes the workbook in place even after it
    // has recorded an issue, which works because run throws the working copy away as soon as there
    // is one.
    Workbook *work;
    const BookData *baseData; // null when the base was not read
    // Says that a base is named, not that it was read: with an unreadable base this is true while
    // baseData is null. Code that looks into the base must test baseData.
    bool hasBase;
    QStringList *issues;
    // Counts the values put, not distinct cells: a cell written twice in one call adds 2.
    int *count;

    // Handles one sheet element: find or create the sheet, then rename, clear, fill and format it.
    // Clearing comes before the rows, so one element can empty A2:E20 and write new values there.
    // The sheet is looked up by name for each element, so an element after a rename must use the
    // new name.
    void apply(const QJsonObject &e)
    {
        const QString name = e.value(QStringLiteral("name")).toString().trimmed();
        QString reason;
        if (!validSheetName(name, &reason)) {
            *issues << reason;
            return;
        }
        int index = work->sheetIndex(name);
        // Deletion ends the element, and its other keys are ignored. Only the workbook's own sheet
        // is removed; for a new book, deleting a sheet that is not there passes silently.
        if (e.value(QStringLiteral("delete")).toBool()) {
            if (index >= 0)
                work->sheets.removeAt(index);
            else if (hasBase)
                *issues << QStringLiteral("лист „%1“ е от основата — листове от основата не се махат").arg(name);
            return;
        }
        // An unknown name creates the sheet, even if the element holds nothing else. When the base
        // has a sheet of that name, the base's spelling is taken over, so the own sheet and the
        // base sheet carry the same name.
        if (index < 0) {
            Sheet s;
            const int inBase = baseData ? baseData->sheetIndex(name) : -1;
            s.name = inBase >= 0 ? baseData->sheets.at(inBase).name : name;
            work->sheets << s;
            index = int(work->sheets.size()) - 1;
        }
        // The reference is taken only after a possible append, which may move the list's elements.
        // The steps below must not add or remove sheets while they use it.
        Sheet &sheet = work->sheets[index];
        rename(sheet, index, e.value(QStringLiteral("rename")).toString().trimmed());
        clear(sheet, e.value(QStringLiteral("clear")).toArray());
        rows(sheet, e.value(QStringLiteral("rows")).toArray());
        styles(sheet, e.value(QStringLiteral("styles")).toArray());
        widths(sheet, e.value(QStringLiteral("widths")).toObject());
        // Merges are added to those already present, with duplicates recognised by their trimmed
        // upper-case text. The range itself is not parsed here.
        for (const QJsonValue &m : e.value(QStringLiteral("merges")).toArray()) {
            const QString text = m.toString().trimmed().toUpper();
            if (!sheet.merges.contains(text))
                sheet.merges << text;
        }
        // The presence of the key is tested, not its value: a missing key keeps the current
        // freeze, while an empty string removes it.
        if (e.contains(QStringLiteral("freeze")))
            sheet.freeze = e.value(QStringLiteral("freeze")).toString().trimmed().toUpper();
    }

    void rename(Sheet &sheet, int index, const QString &to)
    {
        if (to.isEmpty())
            return;
        QString reason;
        // A sheet that changes one of the base's sheets is tied to it by name; under another name
        // it would no longer find its counterpart.
        if (hasBase && baseData && baseData->sheetIndex(sheet.name) >= 0) {
            *issues << QStringLiteral("лист „%1“ е от основата — не се преименува").arg(sheet.name);
            return;
        }
        if (!validSheetName(to, &reason)) {
            *issues << reason;
            return;
        }
        const int other = work->sheetIndex(to);
        // The sheet's own entry is skipped, so a rename that changes only the case, such as data
        // to Data, is allowed. A match with a different sheet is refused, ignoring case, because
        // sheets are looked up that way.
        bool taken = false;
        for (int i = 0; i < work->sheets.size(); ++i) {
            if (i != index && work->sheets.at(i).name.compare(to.trimmed(), Qt::CaseInsensitive) == 0)
                taken = true;
        }
        if (other >= 0 && taken) {
            *issues << QStringLiteral("вече има лист „%1“").arg(to);
            return;
        }
        sheet.name = to;
    }

    void clear(Sheet &sheet, const QJsonArray &ranges)
    {
        for (const QJsonValue &v : ranges) {
            const QString given = v.toString();
            const QString text = given.trimmed().toUpper();
            int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
            if (!parseRange(text, &r1, &c1, &r2, &c2)) {
                *issues << QStringLiteral("лист „%1“: „%2“ не е обхват").arg(sheet.name, given);
                continue;
            }
            // Whole columns arrive from parseRange as rows 0 and 0, which Sheet::clear takes as
            // all rows: B:B gives rows 0 to 0 and column 1, and clears the whole of column B.
            sheet.clear(r1, c1, r2, c2);
            // Removing own cells says nothing about the cells of the base, so with a base the
            // range is also remembered in the sheet. A new book has no other cells to clear and
            // needs no record.
            if (hasBase && !sheet.cleared.contains(text))
                sheet.cleared << text;
        }
    }

    // Lays each block out from its start cell, row by row. With at C4 and values [[1, null, "x"],
    // [5]], C4 becomes 1, D4 keeps what it had, E4 becomes x and C5 becomes 5.
    void rows(Sheet &sheet, const QJsonArray &blocks)
    {
        for (const QJsonValue &b : blocks) {
            const QJsonObject block = b.toObject();
            const QString at = block.value(QStringLiteral("at")).toString();
            int row0 = 0, col0 = 0;
            if (!parseCellRef(at.toUpper(), &row0, &col0)) {
                *issues << QStringLiteral("лист „%1“: „%2“ не е адрес на клетка").arg(sheet.name, at);
                continue;
            }
            const QJsonArray values = block.value(QStringLiteral("values")).toArray();
            bool outside = false;
            for (int i = 0; i < values.size(); ++i) {
                // An element that is not an array is taken as a line with one cell, so [1, 2] at
                // A2 fills A2 and A3 downwards.
                const QJsonArray line =
                    values.at(i).isArray() ? values.at(i).toArray() : QJsonArray{values.at(i)};
                for (int j = 0; j < line.size(); ++j) {
                    // The limits are those of the sheet, and they also keep the column within the
                    // low 20 bits of cellKey, where a larger one would run into the row. The flag
                    // gives one message for the block instead of one for each cell outside.
                    if (row0 + i > kMaxRow || col0 + j > kMaxCol)
                        outside = true;
                    else
                        put(sheet, row0 + i, col0 + j, line.at(j));
                }
            }
            if (outside)
                *issues << QStringLiteral("лист „%1“: блокът от „%2“ излиза извън листа (до XFD1048576)")
                               .arg(sheet.name, at);
        }
    }

    // Turns one JSON value into a cell by its JSON type. A string of digits therefore stays a
    // text, and a boolean becomes the word for yes or no. Null, an empty string, an array or an
    // object leaves the present cell as it is; emptying a cell is the work of clear.
    void put(Sheet &sheet, int row, int col, const QJsonValue &v)
    {
        TCell cell;
        if (v.isDouble()) {
            cell.kind = TCell::Number;
            cell.number = v.toDouble();
        } else if (v.isBool()) {
            cell.kind = TCell::Text;
            cell.text = v.toBool() ? QStringLiteral("да") : QStringLiteral("не");
        } else if (v.isString()) {
            const QString s = v.toString();
            if (s.isEmpty())
                return;
            // A lone "=" has no formula after it and is kept as text. The size test must stay
            // together with the prefix test for that.
            if (s.size() > 1 && s.startsWith(QLatin1Char('='))) {
                cell.kind = TCell::Formula;
                cell.text = normalizeFormula(s);
                // The test runs on the normalized text, the same text that would be stored and
                // later exported. A refused formula is not put in the sheet, and its issue stops
                // the whole write.
                const QString outward = outwardFunction(cell.text);
                if (!outward.isEmpty()) {
                    *issues << QStringLiteral("лист „%1“: %2 — функцията %3 не се разрешава (връзка навън).")
                                   .arg(sheet.name, cellName(row, col), outward);
                    return;
                }
            } else {
                cell.kind = TCell::Text;
                cell.text = s;
            }
        } else {
            return;
        }
        // Insert replaces an earlier cell with the same key, so when blocks overlap the later
        // value wins.
        sheet.cells.insert(cellKey(row, col), cell);
        ++*count;
    }

    // Each style object is written as the attribute text of a style line and read back with
    // parseStyle. Input from the tool thus meets the same rules as the stored text, and only what
    // parseStyle accepted reaches the sheet.
    void styles(Sheet &sheet, const QJsonArray &list)
    {
        for (const QJsonValue &v : list) {
            const QJsonObject o = v.toObject();
            Style s;
            s.range = o.value(QStringLiteral("range")).toString().trimmed().toUpper();
            s.bold = o.value(QStringLiteral("bold")).toBool();
            s.italic = o.value(QStringLiteral("italic")).toBool();
            s.border = o.value(QStringLiteral("border")).toBool();
            s.wrap = o.value(QStringLiteral("wrap")).toBool();
            s.align = o.value(QStringLiteral("align")).toString();
            s.fill = o.value(QStringLiteral("fill")).toString();
            s.color = o.value(QStringLiteral("color")).toString();
            s.format = o.value(QStringLiteral("format")).toString().trimmed();
            s.size = o.value(QStringLiteral("size")).toDouble(0);
            Style read;
            QString reason;
            if (!parseStyle(s.range, styleText(s), &read, &reason)) {
                *issues << QStringLiteral("лист „%1“: %2").arg(sheet.name, reason);
                continue;
            }
            // A style replaces an earlier one with the same range text; the two are not merged.
            // Bold on A2:E2 followed by a call with only a fill for A2:E2 leaves the fill alone.
            // Ranges that merely overlap are both kept.
            sheet.styles.removeIf([&](const Style &old) { return old.range == read.range; });
            // A style without a single attribute is not stored, so with the removal above it
            // serves to drop the formatting of its range.
            if (read.bold || read.italic || read.border || read.wrap || !read.fill.isEmpty() || !read.color.isEmpty()
                || !read.format.isEmpty() || !read.align.isEmpty() || read.size > 0)
                sheet.styles << read;
        }
    }

    void widths(Sheet &sheet, const QJsonObject &map)
    {
        QStringList keys = map.keys();
        // Keys are applied in text order, and a later one overwrites the columns it shares with an
        // earlier one. For {"B": 20, "A:C": 8} the range goes first, then B: columns A and C get 8
        // and B gets 20.
        std::sort(keys.begin(), keys.end());
        for (const QString &key : keys) {
            const QString columns = key.trimmed().toUpper();
            const QJsonValue v = map.value(key);
            // A width that is not a JSON number becomes 0 and so fails the range test below,
            // together with negative widths and those above 255.
            const double width = v.isDouble() ? v.toDouble() : 0;
            // A single column is doubled into a range, A into A:A, so that parseRange can read
            // both forms.
            const QString range = columns.contains(QLatin1Char(':')) ? columns : columns + QLatin1Char(':') + columns;
            int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
            if (!(width > 0 && width <= 255) || !parseRange(range, &r1, &c1, &r2, &c2)) {
                *issues << QStringLiteral("лист „%1“: ширина „%2“ — колона или обхват от колони и число до 255")
                               .arg(sheet.name, key);
                continue;
            }
            // One key sets at most 500 columns, which keeps A:XFD from storing 16384 separate
            // widths.
            for (int c = c1; c <= std::min(c2, c1 + 499); ++c)
                sheet.widths.insert(c, width);
        }
    }
};

// Recognises errors in formulas by the opening words of the check's messages. run lets only these
// through to the store, so the words here must stay the same as in the messages that check
// produces.
bool formulaPhase(const QString &error)
{
    return error.startsWith(QStringLiteral("Формули")) || error.startsWith(QStringLiteral("Кръгови"));
}

} // namespace

// Works on a copy in memory and writes it once at the end: load, settle title and base, apply the
// sheets, check, write. A failure before the write leaves the stored workbook as it was. The
// answer is then built from the workbook loaded again.
ToolResult WriteWorkbookTool::run(const QJsonObject &input, const ToolContext &context)
{
    using namespace xl;
    if (!context.store || context.orderId.isEmpty() || !context.store->hasOrder(context.orderId))
        return ToolResult::error(QStringLiteral("Този чат не е свързан с поръчка."));
    const QString name = input.value(QStringLiteral("name")).toString().trimmed();
    if (!validBookName(name))
        return ToolResult::error(QStringLiteral(
            "Името на таблицата е от малки латински букви, цифри и тирета, до 40 знака (напр. armirovka-plochi)."));
    const int expected = input.value(QStringLiteral("base_version")).toInt(0);
    Stored stored;
    // When the workbook does not exist, stored keeps its defaults, an empty book with version 0,
    // and the code below may still read it.
    const bool exists = loadBook(context.store, context.orderId, name, &stored);
    const QString docId = bookDocId(name);

    // Deletion is settled before the other input is looked at, so title, base and sheets have no
    // effect in such a call.
    if (input.value(QStringLiteral("delete")).toBool()) {
        if (!exists)
            return ToolResult::error(QStringLiteral("Няма таблица „%1“.").arg(name));
        QString error;
        if (!context.store->remove(context.orderId, docId, context.by, &error))
            return ToolResult::error(error);
        ToolResult r;
        r.text = QStringLiteral("Таблицата „%1“ е махната.").arg(name);
        r.detail = name;
        return r;
    }

    const bool reset = input.value(QStringLiteral("reset")).toBool();
    Workbook work;
    // Reset drops the sheets but keeps the base, so a book over a base stays over it unless this
    // call names another. Without reset the stored book is the starting point and the input is
    // laid over it.
    if (exists) {
        if (reset)
            work.base = stored.book.base;
        else
            work = stored.book;
    }
    // Messages from reading the old text do not belong to the text about to be written.
    work.errors.clear();
    if (input.contains(QStringLiteral("title")))
        work.title = input.value(QStringLiteral("title")).toString().simplified();
    // An empty title falls back to the stored one, also after a reset, and for a new workbook to
    // its name.
    if (work.title.isEmpty())
        work.title = exists ? stored.book.title : name;

    QStringList issues;
    const QString baseText = input.value(QStringLiteral("base")).toString().trimmed();
    if (!baseText.isEmpty()) {
        // The base may be set for a new workbook, on reset, or when it names the present base
        // again. A different base is otherwise accepted only while the workbook has no cells,
        // since cell addresses already written refer to the old base.
        bool resolve = !exists || reset || stored.book.base.compare(baseText, Qt::CaseInsensitive) == 0;
        if (!resolve && stored.book.cellCount() > 0) {
            issues << QStringLiteral("таблицата вече е %1 — основата се задава при създаването или с reset: true")
                          .arg(stored.book.base.isEmpty() ? QStringLiteral("нова книга")
                                                          : QStringLiteral("върху „%1“").arg(stored.book.base));
        } else {
            resolve = true;
        }
        if (resolve && issues.isEmpty()) {
            // The name recorded for the input replaces the text given. When no input is found the
            // given text stays, so that basePathFor below can report the problem.
            const QJsonObject record = context.store->findInput(context.orderId, baseText);
            work.base = record.isEmpty() ? baseText : record.value(QStringLiteral("name")).toString();
        }
    }

    // Must live to the end of the method: base points into it, and both the applier and the
    // computed view use that pointer.
    BookData baseData;
    const BookData *base = nullptr;
    if (!work.base.isEmpty()) {
        QString message;
        const QString path = basePathFor(context.store, context.orderId, work.base, &message);
        if (!path.isEmpty()) {
            baseData = readBook(path);
            if (baseData.ok)
                base = &baseData;
            else
                message = QStringLiteral("Основата „%1“ не се чете: %2").arg(work.base, baseData.error);
        }
        // Collects both kinds of failure, a base that could not be resolved to a path and a file
        // that could not be read.
        if (!message.isEmpty())
            issues << message;
    }
    const bool hasBase = !work.base.isEmpty();

    int count = 0;
    SheetApplier applier{&work, base, hasBase, &issues, &count};
    // Elements run in their order on the same workbook, so a later one sees the sheets an earlier
    // one created, renamed or removed.
    for (const QJsonValue &e : input.value(QStringLiteral("sheets")).toArray())
        applier.apply(e.toObject());
    // Issues are gathered over the whole input before stopping, so the agent can correct them
    // together. One is enough to prevent the write.
    if (!issues.isEmpty())
        return ToolResult::error(QStringLiteral("Нищо не е записано:\n- ") + issues.join(QStringLiteral("\n- ")));

    const CheckResult checked = check(work, base, QString());
    // Errors in formulas do not stop the write: the workbook is stored and the agent can correct
    // it in a later call, while the export still refuses it. A single error of another kind stops
    // everything. With no errors the test passes.
    if (!std::all_of(checked.errors.cbegin(), checked.errors.cend(), formulaPhase))
        return ToolResult::error(QStringLiteral("Нищо не е записано:\n- ")
                                 + checked.errors.join(QStringLiteral("\n- ")));

    QString error;
    // The expected version goes to the store with the text, and a refusal comes back as the tool's
    // error. The count of cells put goes along as the description of the change.
    if (!context.store->write(context.orderId, docId, render(work), context.by,
                              QStringLiteral("%1 клетки").arg(count), expected, &error))
        return ToolResult::error(error);

    // The workbook is read back, so the version, title and sheet summary in the answer describe
    // what the store holds, not the working copy.
    Stored loaded;
    if (!loadBook(context.store, context.orderId, name, &loaded))
        return ToolResult::error(QStringLiteral("Няма таблица „%1“.").arg(name));
    // The view gets pointers to the loaded book and to the base, and both outlive it.
    const Computed view(&loaded.book, base);
    ToolResult r;
    r.text = QStringLiteral("Записано (версия %1): таблицата „%2“ — %3. Листове: %4.\n")
                 .arg(QString::number(loaded.version), loaded.book.title,
                      hasBase ? QStringLiteral("върху копие на „%1“").arg(loaded.book.base)
                              : QStringLiteral("нова книга"),
                      sheetsSummary(loaded, view));
    r.text += QStringLiteral("Формули: %1%2.\n")
                  .arg(QString::number(checked.formulas),
                       checked.errorFormulas >= 1 ? QStringLiteral(", с грешка %1").arg(checked.errorFormulas)
                                                  : QString());
    r.text += issuesText(checked);
    // Tells the agent its next step: check_workbook when there are no errors, otherwise a
    // correction.
    r.text += checked.errors.isEmpty() ? QStringLiteral("Изчислените стойности и бутоните за запис — check_workbook.")
                                       : QStringLiteral("Поправи грешките и провери пак.");
    r.detail = QStringLiteral("%1 клетки%2")
                   .arg(QString::number(count), checked.errors.isEmpty()
                                                    ? QString()
                                                    : QStringLiteral(" · %1 грешки").arg(checked.errors.size()));
    // At most eight lines, up to four errors and then up to four warnings; the text above carries
    // the longer lists.
    r.lines = checked.errors.mid(0, 4) + checked.warnings.mid(0, 4);
    return r;
}
