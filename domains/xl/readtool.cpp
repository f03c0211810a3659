// read_excel, the cell source over a read file, the range dump and the
// schema builders the workbook tools share, and the tools' rows.
#include "domains/xl/tools.h"

#include "agent/tools/tooltable.h"
#include "domains/xl/computed.h"
#include "domains/xl/refs.h"
#include "domains/xl/stored.h"
#include "folders/registry.h"
#include "folders/resolve.h"
#include "orders/orderstore.h"

#include <QFileInfo>

#include <algorithm>
#include <memory>

namespace xl {

int FileSource::sheetCount() const
{
    return int(m_data->sheets.size());
}

int FileSource::sheetIndex(const QString &name) const
{
    return m_data->sheetIndex(name);
}

// False means there is no such cell, and then out is left as it was. Rows count from 1 and columns
// from 0, as in the parser.
bool FileSource::cell(int sheet, int row, int col, CellView *out) const
{
    if (sheet < 0 || sheet >= m_data->sheets.size())
        return false;
    const BookSheet &s = m_data->sheets.at(sheet);
    if (s.cells.isEmpty())
        return false;
    const auto it = s.cells.constFind(cellKey(row, col));
    if (it == s.cells.constEnd())
        return false;
    out->value = it->value;
    out->formula = it->formula;
    // The value of a formula cell is the result stored in the file, and the flag marks it as such.
    out->hasCachedResult = !it->formula.isEmpty();
    return true;
}

// Both outputs are written in either case; an unknown sheet counts as empty.
void FileSource::extent(int sheet, int *rows, int *cols) const
{
    if (sheet < 0 || sheet >= m_data->sheets.size()) {
        *rows = 0;
        *cols = 0;
        return;
    }
    *rows = m_data->sheets.at(sheet).rows;
    *cols = m_data->sheets.at(sheet).cols;
}

// Keeps a cell's text on one line of the dump by showing each line feed as a visible sign. That
// swap keeps the length, so the limit counts characters of the original; the ellipsis comes on top
// of it.
QString clipText(const QString &text, int limit)
{
    QString t = text;
    t.replace(QLatin1Char('\n'), QChar(0x23CE));
    if (t.size() > limit)
        t = t.left(limit) + QChar(0x2026);
    return t;
}

// Appends one line per non-empty row and returns the last row dealt with. A result equal to row2
// means the range is finished; a smaller one means the size limit stopped it, and the caller can
// go on from the next row.
int dumpRange(Source *source, Calc *calc, int sheet, int row1, int col1, int row2, int col2, bool formulas,
              const ValueText &valueText, QString *out)
{
    // Happens when the range starts below the used rows: rows 50 to 60 of a sheet with 25 come in
    // as 50 to 25, and the result 25 reads as finished.
    if (row1 > row2)
        return row2;
    int lastAppended = -1;
    for (int row = row1; row <= row2; ++row) {
        QStringList parts;
        for (int col = col1; col1 <= col2 && col <= col2; ++col) {
            CellView view;
            if (!source->cell(sheet, row, col, &view))
                continue;
            // Plain values are taken as read; only formulas go through calc, which computes them.
            const Value v = view.formula.isEmpty() ? view.value : calc->value(sheet, row, col);
            QString part = colLetters(col) + QLatin1Char('=') + clipText(valueText(row, col, v), 90);
            if (formulas && !view.formula.isEmpty())
                part += QStringLiteral(" {=%1}").arg(clipText(view.formula, 120));
            parts << part;
        }
        // An empty row gets no line but still counts as dealt with when the range is finished.
        if (parts.isEmpty())
            continue;
        const QString line = QString::number(row) + QStringLiteral(": ") + parts.join(QStringLiteral(" | "))
            + QLatin1Char('\n');
        // The first line is appended whatever its size, so a portion always moves forward. If row
        // 37 was the last one written and row 40 does not fit, 37 is returned and the next portion
        // starts at 38, passing the empty rows again.
        if (lastAppended >= 0 && out->size() + line.size() > kDumpLimit)
            return lastAppended;
        out->append(line);
        lastAppended = row;
    }
    return row2;
}

// Properties outside the list are refused by the schema, and "required" is left out altogether
// when there is nothing to require.
QJsonObject objectSchema(const QJsonObject &properties, const QJsonArray &required)
{
    QJsonObject o{{QStringLiteral("type"), QStringLiteral("object")},
                  {QStringLiteral("properties"), properties},
                  {QStringLiteral("additionalProperties"), false}};
    if (!required.isEmpty())
        o.insert(QStringLiteral("required"), required);
    return o;
}

QJsonObject stringProperty(const QString &description)
{
    QJsonObject p{{QStringLiteral("type"), QStringLiteral("string")}};
    if (!description.isEmpty())
        p.insert(QStringLiteral("description"), description);
    return p;
}

void addToolRows(ToolTable &table)
{
    // Each may read a large workbook and compute its formulas.
    table.add({
        {136, [] { return new ReadExcelTool; }, ToolThread::Worker},
        {137, [] { return new WriteWorkbookTool; }, ToolThread::Worker},
        {138, [] { return new CheckWorkbookTool; }, ToolThread::Worker},
    });
}

} // namespace xl

QString XlTool::sections() const
{
    return QStringLiteral("06");
}

QString ReadExcelTool::name() const
{
    return QStringLiteral("read_excel");
}

// The text promises the line format that dumpRange() writes and the defaults that run() applies,
// so these have to change together.
QString ReadExcelTool::description() const
{
    return QStringLiteral(
        "Чете Excel файл клетка по клетка — с адресите, стойностите и ФОРМУЛИТЕ (read_input дава само "
        "стойностите като текст). file — входящ документ или „Папка/…/файл“ от закачена папка; book — вместо "
        "него: собствена таблица (с изчислените стойности). Без sheet — листовете с обхвата, броя формули и "
        "началото на всеки. Със sheet — клетките на range (A1:H60; без него — от началото), на порции; редът "
        "е „ред: A=стойност | E=стойност {=формула}“. От .xls и .csv се четат само стойностите.");
}

// Nothing is marked as required, because either file or book will do; run() reports the case where
// both are missing.
QJsonObject ReadExcelTool::schema() const
{
    return xl::objectSchema(QJsonObject{
        {QStringLiteral("file"), xl::stringProperty(QStringLiteral("Входящ документ или път в закачена папка"))},
        {QStringLiteral("book"), xl::stringProperty(QStringLiteral("Името на собствена таблица (вместо file)"))},
        {QStringLiteral("sheet"), xl::stringProperty()},
        {QStringLiteral("range"), xl::stringProperty(QStringLiteral("A1:H60"))},
        {QStringLiteral("formulas"),
         QJsonObject{{QStringLiteral("type"), QStringLiteral("boolean")},
                     {QStringLiteral("description"), QStringLiteral("Формулите до стойностите (по подразбиране да)")}}},
    });
}

QString ReadExcelTool::icon() const
{
    return QStringLiteral("table_view");
}

QString ReadExcelTool::title(const QJsonObject &input) const
{
    const QString file = input.value(QStringLiteral("file")).toString();
    // Without a slash lastIndexOf() gives -1, so mid(0) keeps the whole name; "Папка/а.xlsx" is
    // cut to "а.xlsx".
    const QString last = file.mid(file.lastIndexOf(QLatin1Char('/')) + 1);
    const QString subject = !last.isEmpty()
        ? QStringLiteral("„%1“").arg(last)
        : QStringLiteral("таблицата „%1“").arg(input.value(QStringLiteral("book")).toString());
    const QString sheet = input.value(QStringLiteral("sheet")).toString();
    if (!sheet.isEmpty())
        return QStringLiteral("Чете лист „%1“ от %2").arg(sheet, subject);
    return QStringLiteral("Чете Excel %1").arg(subject);
}

namespace {

// Takes counts, while cellName() wants a column from 0: 20 rows and 5 columns give A1:E20. With no
// columns or one, the range ends in column A.
QString usedRange(int rows, int cols)
{
    if (rows < 1)
        return QStringLiteral("празен");
    return QStringLiteral("A1:") + xl::cellName(rows, cols < 2 ? 0 : cols - 1);
}

// Which functions of the cells read the program does not compute: their
// cells show the results the file stored (or "?" without one).
QString uncomputedNote(const xl::Calc &calc)
{
    // The names gather on calc while formulas are computed, so this has to be called after the
    // dumps.
    if (calc.unknownFunctions.isEmpty())
        return {};
    QStringList names(calc.unknownFunctions.cbegin(), calc.unknownFunctions.cend());
    // Sorted so that the wording does not depend on the order in which the names are stored.
    names.sort();
    return QStringLiteral("Функциите %1 програмата не смята — формулите с тях показват стойностите, записани във "
                          "файла („?“, където няма такава).\n")
        .arg(names.join(QStringLiteral(", ")));
}

QString sheetsCount(int n)
{
    return n == 1 ? QStringLiteral("1 лист") : QStringLiteral("%1 листа").arg(n);
}

} // namespace

// Picks a source first, an own workbook or a read file, and from there on works through the Source
// interface alike for both. Without a sheet it lists the sheets with the beginning of the first
// ones; with a sheet it dumps one portion of the range and says how to ask for the next.
ToolResult ReadExcelTool::run(const QJsonObject &input, const ToolContext &context)
{
    using namespace xl;
    if (!context.store || context.orderId.isEmpty() || !context.store->hasOrder(context.orderId))
        return ToolResult::error(QStringLiteral("Този чат не е свързан с поръчка."));
    const QString file = input.value(QStringLiteral("file")).toString().trimmed();
    const QString bookName = input.value(QStringLiteral("book")).toString().trimmed();
    // A missing or non-boolean value counts as true.
    const bool formulas = input.value(QStringLiteral("formulas")).toBool(true);

    // What one run keeps alive: the read data, the own workbook and the
    // source over them.
    BookData data;
    // These are declared before source, and so destroyed after it, because the source is built on
    // pointers to them.
    BookData baseData;
    Stored stored;
    std::unique_ptr<Source> source;
    // Set only for an own workbook; later code tells the two cases apart by it. It does not own
    // the object, which source keeps.
    const Computed *view = nullptr;
    QString label;
    QString note;
    // If both are given, book wins and file is not looked at.
    if (!bookName.isEmpty()) {
        if (!loadBook(context.store, context.orderId, bookName, &stored))
            return ToolResult::error(QStringLiteral("Няма таблица „%1“.").arg(bookName));
        // Stays null when there is no base file or it cannot be read; the workbook is then
        // computed without a base.
        const BookData *base = nullptr;
        if (!stored.basePath.isEmpty()) {
            baseData = readBook(stored.basePath);
            if (baseData.ok)
                base = &baseData;
        }
        auto computed = std::make_unique<Computed>(&stored.book, base);
        // Taken before the move below; moving the owner leaves the object where it is, so the
        // pointer stays valid.
        view = computed.get();
        source = std::move(computed);
        label = QStringLiteral("таблицата „%1“").arg(bookName);
    } else if (!file.isEmpty()) {
        QString name;
        QString path;
        // An input document of the order comes first; only a name with a slash that matches none
        // is looked up in the attached folders.
        const QJsonObject record = context.store->findInput(context.orderId, file);
        if (!record.isEmpty()) {
            name = record.value(QStringLiteral("name")).toString();
            path = context.store->orderDir(context.orderId) + QLatin1Char('/')
                + record.value(QStringLiteral("file")).toString();
        } else if (file.contains(QLatin1Char('/'))) {
            QString error;
            const QString resolved =
                folders::resolve(folders::Registry::instance()->forOrder(context.orderId), file, &error);
            // A folder can resolve too, so only a regular file is accepted. Anything else leaves
            // path empty and ends in the common error below.
            if (!resolved.isEmpty() && QFileInfo(resolved).isFile()) {
                name = file;
                path = resolved;
            }
        }
        if (path.isEmpty())
            return ToolResult::error(
                QStringLiteral("Няма входящ документ „%1“ (get_order) и такъв файл в закачените папки (list_folder).")
                    .arg(file));
        data = readBook(path);
        if (!data.ok)
            return ToolResult::error(QStringLiteral("„%1“ не се чете като таблица: %2").arg(name, data.error));
        source = std::make_unique<FileSource>(&data);
        note = data.note;
        label = QStringLiteral("„%1“").arg(name);
    } else {
        return ToolResult::error(
            QStringLiteral("Дай file (входящ документ или път в закачена папка) или book (собствена таблица)."));
    }

    const int n = source->sheetCount();
    QStringList names;
    for (int i = 0; i < n; ++i)
        names << (view ? view->names.at(i) : data.sheets.at(i).name);
    // One calc serves the whole run, so the functions it could not compute add up over all the
    // sheets dumped.
    Calc calc(source.get());
    // The file's sheet, or the base sheet under an own sheet; null when none.
    auto record = [&](int sheet) -> const BookSheet * {
        if (view)
            return view->baseSheets.value(sheet, nullptr);
        return sheet >= 0 && sheet < data.sheets.size() ? &data.sheets.at(sheet) : nullptr;
    };
    // The callback below receives a row and a column but no sheet, so this must be set to the
    // sheet's index before each dumpRange().
    int dumped = -1;
    const ValueText valueText = [&](int row, int col, const Value &v) {
        const BookSheet *s = record(dumped);
        // A date is stored as a number, and only the file's cell record tells that it is one. For
        // an own workbook the record is the base sheet's cell at the same address.
        if (s && v.kind == Value::Number) {
            const auto it = s->cells.constFind(cellKey(row, col));
            if (it != s->cells.constEnd() && it->date) {
                // A copy takes the computed value, so that the date shown is the current one and
                // the read data stays unchanged.
                Cell c = *it;
                c.value = v;
                return cellText(c, false);
            }
        }
        return v.display(QString(), false);
    };

    const QString sheetText = input.value(QStringLiteral("sheet")).toString().trimmed();
    ToolResult r;
    if (sheetText.isEmpty()) {
        QString text = QStringLiteral("%1 — %2:\n").arg(label, sheetsCount(n));
        if (!note.isEmpty())
            text += note + QLatin1Char('\n');
        // At most 30 sheets are listed, though the heading gives the full count, and only the
        // first 8 show their beginning.
        for (int i = 0; i < std::min(n, 30); ++i) {
            int rows = 0, cols = 0;
            source->extent(i, &rows, &cols);
            const BookSheet *s = record(i);
            QString extra;
            if (s) {
                if (s->formulas >= 1)
                    extra += QStringLiteral(", формули %1").arg(s->formulas);
                if (!s->merges.isEmpty())
                    extra += QStringLiteral(", слети обхвати %1").arg(s->merges.size());
                if (s->hidden)
                    extra += QStringLiteral(", скрит");
            }
            text += QStringLiteral("\nЛист „%1“ — %2%3\n").arg(names.at(i), usedRange(rows, cols), extra);
            if (i < 8 && rows >= 1) {
                QString begin;
                dumped = i;
                // As many as 400 rows are scanned, although few lines are kept, so that empty rows
                // at the top do not hide the data. With no columns the last column is -1 and
                // nothing is dumped.
                dumpRange(source.get(), &calc, i, 1, 0, std::min(rows, 400), std::min(cols, 41) - 1, formulas,
                          valueText, &begin);
                QStringList parts = begin.split(QLatin1Char('\n'));
                // The dump ends with a line feed, so splitting gives one empty part at the end: 12
                // rows make 13 parts, and the cut keeps exactly those 12 rows.
                if (parts.size() >= 13)
                    parts = parts.mid(0, 12);
                text += parts.join(QLatin1Char('\n')) + QLatin1Char('\n');
            }
        }
        text += uncomputedNote(calc);
        text += QStringLiteral("\nЗа клетките на лист — sheet (и range).");
        r.text = text;
        r.detail = sheetsCount(n);
        return r;
    }

    const int sheet = source->sheetIndex(sheetText);
    if (sheet < 0 || sheet >= n)
        return ToolResult::error(
            QStringLiteral("Няма лист „%1“. Листовете: %2.").arg(sheetText, names.join(QStringLiteral(", "))));
    int rows = 0, cols = 0;
    source->extent(sheet, &rows, &cols);
    // Without a range the whole used area is taken, with rows from 1 and columns from 0.
    int row1 = 1, col1 = 0, row2 = rows, col2 = cols < 2 ? 0 : cols - 1;
    const QString range = input.value(QStringLiteral("range")).toString().trimmed().toUpper();
    if (!range.isEmpty()) {
        int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
        if (!parseRange(range, &r1, &c1, &r2, &c2))
            return ToolResult::error(QStringLiteral("„%1“ не е обхват (A1:H60, C:C).").arg(range));
        col1 = c1;
        col2 = c2;
        // Whole columns, such as C:C, come back with row 0 and take all the used rows.
        if (r1 == 0) {
            row1 = 1;
            row2 = rows;
        } else {
            row1 = r1;
            // Only the rows are cut to the used area: A1:H60 on a sheet with 25 rows ends at 25.
            // Columns beyond it simply find no cells.
            row2 = std::min(r2, rows);
        }
    }
    QString dump;
    dumped = sheet;
    const int last = dumpRange(source.get(), &calc, sheet, row1, col1, row2, col2, formulas, valueText, &dump);
    QString text = QStringLiteral("%1, лист „%2“ (използван обхват %3), редове %4–%5:\n")
                       .arg(label, names.at(sheet), usedRange(rows, cols), QString::number(row1),
                            QString::number(last));
    text += dump.isEmpty() ? QStringLiteral("(няма клетки в обхвата)\n") : dump;
    // At most 40 merged ranges are named, and the ellipsis appears from the 41st on.
    if (const BookSheet *s = record(sheet); s && !s->merges.isEmpty())
        text += QStringLiteral("Слети обхвати: %1%2\n")
                    .arg(s->merges.mid(0, 40).join(QStringLiteral(", ")),
                         s->merges.size() >= 41 ? QStringLiteral("…") : QString());
    // Gives the rest as a range that can be passed back unchanged: A1:H900 stopped after row 310
    // offers A311:H900.
    if (last < row2)
        text += QStringLiteral("[Има още — следващата порция: range %1%2:%3%4.]\n")
                    .arg(colLetters(col1), QString::number(last + 1), colLetters(col2), QString::number(row2));
    if (!note.isEmpty())
        text += note + QLatin1Char('\n');
    text += uncomputedNote(calc);
    r.text = text;
    r.detail = QStringLiteral("„%1“ · редове %2–%3").arg(names.at(sheet), QString::number(row1), QString::number(last));
    return r;
}
