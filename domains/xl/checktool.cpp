// check_workbook: the check of one own workbook, its computed values on
// request, and the buttons that open and save it.
#include "domains/xl/tools.h"

#include "domains/xl/computed.h"
#include "domains/xl/refs.h"
#include "domains/xl/stored.h"
#include "orders/orderstore.h"

#include <QStringList>

#include <algorithm>

QString CheckWorkbookTool::name() const
{
    return QStringLiteral("check_workbook");
}

QString CheckWorkbookTool::description() const
{
    return QStringLiteral(
        "Проверката на таблица: грешките във формулите (запис, препратки към липсващи листове, кръгови "
        "препратки), формулите с резултат грешка, функциите, които програмата не смята, и текстовете, които "
        "изглеждат като числа. Със sheet и range — изчислените стойности на клетките (свери сборовете и "
        "контролните числа с източника). Без грешки — под инструмента са „Отвори таблицата“ и „Запази в "
        "Excel…“.");
}

QJsonObject CheckWorkbookTool::schema() const
{
    // Only the name is required. The range is read only when a sheet is given, so a range alone
    // changes nothing in the reply.
    return xl::objectSchema(QJsonObject{{QStringLiteral("name"), xl::stringProperty()},
                                        {QStringLiteral("sheet"), xl::stringProperty()},
                                        {QStringLiteral("range"), xl::stringProperty(QStringLiteral("A2:F40"))}},
                            QJsonArray{QStringLiteral("name")});
}

QString CheckWorkbookTool::icon() const
{
    return QStringLiteral("fact_check");
}

QString CheckWorkbookTool::title(const QJsonObject &) const
{
    return QStringLiteral("Проверява таблицата");
}

// Loads one stored workbook of the order, checks it and builds the reply. The text holds the full
// report, while detail and lines hold a short form of the same findings. A missing order, an
// unknown workbook, an unknown sheet or a malformed range ends the call with an error result
// instead.
ToolResult CheckWorkbookTool::run(const QJsonObject &input, const ToolContext &context)
{
    using namespace xl;
    // The store pointer is tested first because hasOrder is called through it, so the order of
    // these conditions must stay.
    if (!context.store || context.orderId.isEmpty() || !context.store->hasOrder(context.orderId))
        return ToolResult::error(QStringLiteral("Този чат не е свързан с поръчка."));
    const QString name = input.value(QStringLiteral("name")).toString().trimmed();
    Stored stored;
    // A name that matches no stored workbook is answered with the names that do exist, so that the
    // next call can use one of them. With no workbooks at all, the sentence with the list is left
    // out.
    if (!loadBook(context.store, context.orderId, name, &stored)) {
        QStringList names;
        for (const Stored &s : loadBooks(context.store, context.orderId))
            names << s.name;
        return ToolResult::error(
            QStringLiteral("Няма таблица „%1“.%2")
                .arg(name, names.isEmpty()
                               ? QString()
                               : QStringLiteral(" Таблиците на обекта: %1.").arg(names.join(QStringLiteral(", ")))));
    }

    // Starts as the reason kept with the stored workbook and is replaced only when there is a base
    // path but reading it fails.
    QString baseMessage = stored.baseError;
    BookData baseData;
    // Set only after a successful read. It points at baseData, which therefore lives in the scope
    // of the whole function: the check, the view and the dump all work over it.
    const BookData *base = nullptr;
    if (!stored.basePath.isEmpty()) {
        baseData = readBook(stored.basePath);
        if (baseData.ok)
            base = &baseData;
        else
            baseMessage = QStringLiteral("Основата „%1“ не се чете: %2").arg(stored.book.base, baseData.error);
    }
    const CheckResult checked = check(stored.book, base, baseMessage);
    // The view keeps pointers to the stored workbook and to the base, and the evaluator reads
    // through the view, so they are built in this order and must live until the dump is done.
    Computed view(&stored.book, base);
    Calc calc(&view);
    // True when the workbook names a base, even one that could not be read. It only chooses the
    // wording of the report.
    const bool overBase = !stored.book.base.isEmpty();

    QString text = QStringLiteral("Таблицата „%1“ (версия %2) — %3. Листове: %4.\nФормули: %5%6%7.\n")
                       .arg(stored.book.title, QString::number(stored.version),
                            overBase ? QStringLiteral("върху копие на „%1“").arg(stored.book.base)
                                     : QStringLiteral("нова книга"),
                            sheetsSummary(stored, view), QString::number(checked.formulas),
                            checked.errorFormulas >= 1 ? QStringLiteral(", с грешка %1").arg(checked.errorFormulas)
                                                       : QString(),
                            checked.uncomputed >= 1
                                ? QStringLiteral(", несметнати от програмата %1").arg(checked.uncomputed)
                                : QString());
    text += issuesText(checked);

    const QString sheetText = input.value(QStringLiteral("sheet")).toString().trimmed();
    const bool valuesSound = std::all_of(checked.errors.cbegin(), checked.errors.cend(), [](const QString &e) {
        return e.contains(QStringLiteral("Формули"));
    });
    if (!sheetText.isEmpty() && valuesSound) {
        const int sheet = view.sheetIndex(sheetText);
        if (sheet < 0)
            return ToolResult::error(QStringLiteral("Няма лист „%1“. Листовете: %2.")
                                         .arg(sheetText, view.names.join(QStringLiteral(", "))));
        int rows = 0, cols = 0;
        view.extent(sheet, &rows, &cols);
        // Rows count from 1 and columns from 0: a used area of 40 rows and 6 columns gives rows 1
        // to 40 and columns 0 to 5, that is A to F. Without a range the whole used area is taken.
        int row1 = 1, col1 = 0, row2 = rows, col2 = cols < 2 ? 0 : cols - 1;
        const QString range = input.value(QStringLiteral("range")).toString().trimmed().toUpper();
        if (!range.isEmpty()) {
            int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
            if (!parseRange(range, &r1, &c1, &r2, &c2))
                return ToolResult::error(QStringLiteral("„%1“ не е обхват.").arg(range));
            // Whole columns such as B:D come with row 0, which stands for every used row, from 1
            // to the last.
            row1 = r1 == 0 ? 1 : r1;
            row2 = r1 == 0 ? rows : r2;
            col1 = c1;
            col2 = c2;
        }
        // The end row is cut to the used area, so A2:F5000 on a sheet of 40 rows ends at row 40.
        // The columns stay as asked.
        row2 = std::min(row2, rows);
        QString dump;
        const int last = dumpRange(
            &view, &calc, sheet, row1, col1, row2, col2, true,
            [](int, int, const Value &v) { return v.display(QString(), false); }, &dump);
        text += QStringLiteral("\nЛист „%1“, изчислените стойности, редове %2–%3:\n")
                    .arg(view.names.at(sheet), QString::number(row1), QString::number(last));
        text += dump;
        // When the dump stopped early, the reply names the range to ask for next. Stopping at row
        // 60 of A2:F200 gives A61:F200.
        if (last < row2)
            text += QStringLiteral("[Има още — range %1%2:%3%4.]\n")
                        .arg(colLetters(col1), QString::number(last + 1), colLetters(col2), QString::number(row2));
    }

    ToolResult r;
    // The open and save actions are added only when there are no errors; warnings alone do not
    // hold them back.
    if (!checked.errors.isEmpty()) {
        text += QStringLiteral("\nПоправи грешките (write_workbook) и провери пак.");
    } else {
        text += QStringLiteral("\nБез грешки. Кажи на потребителя за бутоните под този инструмент — „Отвори "
                               "таблицата“ и „Запази в Excel…“ (файла го пише програмата; %1). Ти не записваш "
                               "файлове.")
                    .arg(overBase ? QStringLiteral("копие на основата с промените — оригиналът не се пипа")
                                  : QStringLiteral("в ред 1 на всеки лист е бележката, че съдържанието е от ИИ"));
        // The actions carry the name the workbook is stored under, not its title, which is only
        // shown.
        r.ui.insert(QStringLiteral("actions"),
                    QStringList{QStringLiteral("open-tab:") + stored.name, QStringLiteral("save-tab-xlsx:") + stored.name});
    }
    r.text = text;
    // Errors take precedence: the number of warnings appears in the verdict only when there are no
    // errors.
    const QString verdict = !checked.errors.isEmpty() ? QStringLiteral("%1 грешки").arg(checked.errors.size())
        : !checked.warnings.isEmpty()                  ? QStringLiteral("%1 за внимание").arg(checked.warnings.size())
                                                       : QStringLiteral("без забележки");
    r.detail = QStringLiteral("%1 · %2").arg(stored.book.title.left(50), verdict);
    // At most four errors and four warnings are listed here.
    r.lines = checked.errors.mid(0, 4) + checked.warnings.mid(0, 4);
    return r;
}
