// The save of an order's analyses as a file: the checks before writing, the
// header from the order parameters and the choice of writer.
#include "domains/an/export.h"
#include "core/bgcount.h"

#include "domains/an/coverage.h"
#include "domains/an/document.h"
#include "domains/an/log.h"
#include "domains/kss/billload.h"
#include "orders/orderstore.h"
#include "orders/paramsdocument.h"

namespace an {

namespace {

// Sets the message alone, so a refused save carries no path and no note.
SaveResult failed(const QString &message)
{
    SaveResult r;
    r.error = message;
    return r;
}

// Names one gap at most, and missing analyses come first: with 2 positions missing and 3 residuals
// only the 2 are mentioned. Empty when there is neither.
QString successNote(const Report &report)
{
    if (!report.missing.isEmpty())
        return QStringLiteral("без анализ: ") + bgnum::counted(report.missing.size(), QStringLiteral("позиция"), QStringLiteral("позиции"));
    if (!report.residuals.isEmpty())
        return QStringLiteral("%1 %2 с целта")
            .arg(bgnum::counted(report.residuals.size(), QStringLiteral("анализ"), QStringLiteral("анализа")),
                 bgnum::noun(double(report.residuals.size()), QStringLiteral("не съвпада"),
                             QStringLiteral("не съвпадат")));
    return {};
}

} // namespace

ExportInfo exportInfo(const OrderStore &store, const QString &orderId)
{
    const QMap<QString, QString> params =
        ParamsDocument::parse(store.document(orderId, QStringLiteral("params")));
    // The labels are Cyrillic literals, hence the conversion from UTF-8. An absent label and one
    // holding only spaces both come back empty, which is what the fallbacks below test.
    const auto value = [&params](const char *label) {
        return params.value(QString::fromUtf8(label)).trimmed();
    };
    ExportInfo info;
    // The object's name is sought under two labels in turn, then taken from the order's own name.
    // The client and participant have no such fallback and may stay empty.
    info.object = value("Обект");
    if (info.object.isEmpty())
        info.object = value("Наименование");
    if (info.object.isEmpty())
        info.object = store.orderName(orderId);
    info.client = value("Възложител");
    info.participant = value("Участник");
    return info;
}

// Every check comes before the writer is called, so a refused save does not touch the target file.
SaveResult saveAnalyses(const OrderStore &store, const QString &orderId, const QString &path,
                        const QString &format)
{
    if (!store.hasOrder(orderId))
        return failed(QStringLiteral("Няма такава поръчка."));
    int version = 0;
    const Book book = loadBook(&store, orderId, &version);
    // A stored version may still hold no analyses, so both conditions are tested.
    if (version < 1 || book.analyses.isEmpty())
        return failed(QStringLiteral("Още няма анализи."));
    const Report report = an::report(book, tp::loadKss(&store, orderId, false));
    // Errors block the save, and the first is given as the reason. Warnings, missing analyses and
    // residuals do not.
    if (!report.errors.isEmpty())
        return failed(QStringLiteral("Анализите имат грешки: %1").arg(report.errors.first()));
    // The match is exact, case included; any other format text selects the workbook.
    const bool zm7 = format == u"zm7";
    const QString ext = zm7 ? QStringLiteral(".zm7") : QStringLiteral(".xlsx");
    SaveResult result;
    // The extension is compared without regard to case: "a.ZM7" is kept for zm7, while "a.xlsx"
    // becomes "a.xlsx.zm7".
    result.path = path.endsWith(ext, Qt::CaseInsensitive) ? path : path + ext;
    const ExportInfo info = exportInfo(store, orderId);
    const bool written = zm7 ? writeZm7(book, info, result.path, &result.error)
                             : writeXlsx(book, info, result.path, &result.error);
    // The writer has left its reason in the result. A fresh failure is returned instead of that
    // result, which already holds the path.
    if (!written) {
        qCWarning(lcAn) << "analyses not saved:" << result.error;
        return failed(result.error);
    }
    result.ok = true;
    result.note = successNote(report);
    return result;
}

} // namespace an
