/*
 * Writes an order's results to the file a URL points to and answers the outcome as a map. The
 * saves that write share one course: refuse an unknown order, turn the URL into a path with
 * savePath, build the bytes or hand the path to a domain writer, then answer "error", or "ok" with
 * the path. Where the result is loaded or built here, that mostly comes before the path, so a
 * missing result is reported ahead of a bad address. Nothing is remembered between calls: each one
 * reads the order store afresh.
 */
#include "models/exporters.h"

#include "domains/an/export.h"
#include "domains/kc/compare.h"
#include "domains/kc/export.h"
#include "domains/ing/plan.h"
#include "domains/ing/workbook.h"
#include "domains/an/loader.h"
#include "domains/lkg/document.h"
#include "domains/lkg/files/files.h"
#include "domains/seq/report.h"
#include "domains/seq/workbook.h"
#include "core/fileio.h"
#include "domains/tp/assembly/bidanalysisdocument.h"
#include "formats/ainotice.h"
#include "models/appsettings.h"
#include "orders/orderstore.h"

#include <QFileInfo>

namespace {
QVariantMap errorMap(const QString &message)
{
    return {{QStringLiteral("error"), message}};
}
} // namespace

// The store is borrowed and not deleted here, so it must outlive this object. It may be null: the
// saves then answer as for an unknown order.
ResultExporters::ResultExporters(const OrderStore *store, WordTemplate wordTemplate)
    : m_store(store)
    , m_wordTemplate(std::move(wordTemplate))
{
}

QByteArray ResultExporters::wordTemplate() const
{
    // Asked for at each call and not kept, so a changed template counts from the next save.
    return m_wordTemplate ? m_wordTemplate() : AppSettings::instance()->wordTemplateData();
}

ResultExporters::~ResultExporters() = default;

QVariantMap ResultExporters::notAvailable()
{
    return errorMap(QStringLiteral("Този запис още не е наличен в програмата."));
}

QString ResultExporters::savePath(const QUrl &url, const QString &extension, QString *error)
{
    // Only a file chosen on the disk is written: any other address would
    // otherwise become a path taken from the working folder.
    const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
    // A file URL can still hold a relative path, as "file:a.xlsx" does, so being local is not
    // enough.
    if (path.isEmpty() || !QFileInfo(path).isAbsolute()) {
        if (error)
            *error = QStringLiteral("„%1“ не е файл на диска.").arg(url.toDisplayString());
        return {};
    }
    // The ending is compared without regard to case and is added, not exchanged: for ".xlsx",
    // "Report.XLSX" stays as it is, while "report.xls" becomes "report.xls.xlsx".
    if (!path.endsWith(extension, Qt::CaseInsensitive))
        return path + extension;
    return path;
}

QVariantMap ResultExporters::forOrder(const QString &orderId) const
{
    if (!m_store || !m_store->hasOrder(orderId))
        return errorMap(QStringLiteral("Няма такава поръчка."));
    return notAvailable();
}

QVariantMap ResultExporters::forDocument(const QString &orderId, const QString &docId,
                                         const QString &missing) const
{
    // The caller's text answers both an unknown order and an unknown document. The id is only
    // compared with the order's list.
    if (!m_store || !m_store->hasOrder(orderId) || !m_store->documentIds(orderId).contains(docId))
        return errorMap(missing);
    return notAvailable();
}

QVariantMap ResultExporters::saveTpAnalysis(const QString &orderId, const QUrl &url)
{
    // forOrder repeats this test, so from here it gives the unknown-order error and not
    // notAvailable(). The other saves rely on the same.
    if (!m_store || !m_store->hasOrder(orderId))
        return forOrder(orderId);
    QString error;
    const QByteArray docx = tp::analiz::docx(m_store, orderId, wordTemplate(), &error);
    // Empty bytes mean failure, even when no reason was given; the general sentence then stands in
    // for it.
    if (docx.isEmpty())
        return errorMap(error.isEmpty() ? QStringLiteral("Анализът не може да се сглоби.") : error);
    const QString path = savePath(url, QStringLiteral(".docx"), &error);
    if (path.isEmpty())
        return errorMap(error);
    if (!writeFileViaTemp(path, ainotice::docx(docx), &error))
        return errorMap(QStringLiteral("Файлът не е записан: %1").arg(error));
    return {{QStringLiteral("ok"), true}, {QStringLiteral("path"), path}};
}

QVariantMap ResultExporters::saveAnalyses(const QString &orderId, const QUrl &url, const QString &format)
{
    if (!m_store || !m_store->hasOrder(orderId))
        return forOrder(orderId);
    // Any format but "zm7" gets the workbook's extension, while the format itself goes on to the
    // writer unchanged.
    const QString extension = format == QLatin1String("zm7") ? QStringLiteral(".zm7") : QStringLiteral(".xlsx");
    QString error;
    const QString path = savePath(url, extension, &error);
    if (path.isEmpty())
        return errorMap(error);
    const an::SaveResult saved = an::saveAnalyses(*m_store, orderId, path, format);
    if (!saved.ok)
        return errorMap(saved.error);
    return {{QStringLiteral("ok"), true}, {QStringLiteral("path"), saved.path}, {QStringLiteral("note"), saved.note}};
}

an::ExportInfo ResultExporters::header(const OrderStore &store, const QString &orderId)
{
    return an::exportInfo(store, orderId);
}

an::Book ResultExporters::tiedAnalyses(const OrderStore *store, const QString &orderId, const lkg::Plan &plan)
{
    // An empty book is also what an order without analyses should look like to saveSchedule: it
    // tests the book for emptiness, not the plan's flag, to decide whether the schedule is tied.
    if (!store || !plan.normsFromAnalyses)
        return an::Book();
    return an::loadOrderAnalyses(store, orderId).book;
}

QString ResultExporters::scheduleExtension(const QString &format, bool tied)
{
    if (format == u"msp")
        return QStringLiteral(".xml");
    if (format == u"xlsx")
        return QStringLiteral(".xlsx");
    return tied ? QStringLiteral(".zm7") : QStringLiteral(".zmgantt");
}

// "msp" is MS Project XML, "xlsx" the workbook with the diagrams; any other
// format is the Zamrik file: the estimate with the schedule when the
// schedule takes its norms from the analyses and the order has some, else
// the schedule alone.
QVariantMap ResultExporters::saveSchedule(const QString &orderId, const QUrl &url, const QString &format)
{
    if (!m_store || !m_store->hasOrder(orderId))
        return forOrder(orderId);
    int version = 0;
    const lkg::Plan plan = lkg::loadPlan(m_store, orderId, &version);
    // The version tells whether there is a plan at all; the plan returned is not used before this
    // test.
    if (version < 1)
        return errorMap(QStringLiteral("Още няма график."));
    // A plan with errors is not written in any format. Only the first error is shown.
    const lkg::CheckResult check = lkg::check(plan);
    if (!check.errors.isEmpty())
        return errorMap(QStringLiteral("Графикът има грешки: %1").arg(check.errors.first()));
    // This branch leaves before a path is made, so it passes the URL itself on.
    if (format == u"xlsx")
        return saveScheduleXlsx(orderId, url, plan);
    const bool msp = format == u"msp";
    // "msp" does not need the analyses, so they are not loaded. tied is then false, which does no
    // harm: scheduleExtension looks at the format first.
    const an::Book analyses = msp ? an::Book() : tiedAnalyses(m_store, orderId, plan);
    const bool tied = !analyses.analyses.isEmpty();
    QString error;
    // tied must be known before the path, since it decides the extension. For a tied schedule
    // "plan" becomes "plan.zm7", and "plan.zmgantt" becomes "plan.zmgantt.zm7".
    const QString path = savePath(url, scheduleExtension(format, tied), &error);
    if (path.isEmpty())
        return errorMap(error);
    QByteArray bytes;
    // The choice rests on the same msp and tied as the extension, so the content and the file's
    // ending agree.
    if (msp)
        bytes = lkg::mspXml(plan, header(*m_store, orderId).participant);
    else if (tied)
        bytes = lkg::zm7Xml(plan, &analyses, header(*m_store, orderId));
    else
        bytes = lkg::zmganttXml(plan);
    if (!lkg::writeFile(path, bytes, &error))
        return errorMap(error);
    QString note;
    if (format == u"zm")
        note = tied ? QStringLiteral("сметката с анализите и графика") : QStringLiteral("самостоятелен график");
    return {{QStringLiteral("ok"), true}, {QStringLiteral("path"), path}, {QStringLiteral("note"), note}};
}

QVariantMap ResultExporters::saveKsc(const QString &orderId, const QUrl &url, const QString &format)
{
    if (!m_store || !m_store->hasOrder(orderId))
        return forOrder(orderId);
    // The extension depends on the bill (".xlsm" for a macro template):
    // kc::savePriced sets it.
    QString error;
    const QString path = savePath(url, QString(), &error);
    if (path.isEmpty())
        return errorMap(error);
    // An engineering estimate is saved as its own workbook, joining the
    // priced bill with the estimate's points, items and scope.
    const OrderStore *store = m_store;
    // The lambda holds orderId by reference, so it may be called only while this method runs and
    // must not be kept. The estimate is loaded inside it, so that work is done only if the writer
    // is called.
    const kc::EngineeringWriter engineering = [store, &orderId](const kc::Priced &bill, const QString &file,
                                                                QString *reason) {
        return ing::writeXlsx(ing::load(store, orderId), bill, an::exportInfo(*store, orderId).object, file, reason);
    };
    const an::SaveResult saved = kc::savePriced(*m_store, orderId, path, format, engineering);
    if (!saved.ok)
        return errorMap(saved.error);
    // The path comes from the writer's result and not from savePath, because the extension is
    // settled there.
    return {{QStringLiteral("ok"), true}, {QStringLiteral("path"), saved.path}, {QStringLiteral("note"), saved.note}};
}

QVariantMap ResultExporters::saveComparison(const QString &orderId, const QUrl &url)
{
    if (!m_store || !m_store->hasOrder(orderId))
        return forOrder(orderId);
    QString error;
    const QString path = savePath(url, QStringLiteral(".xlsx"), &error);
    if (path.isEmpty())
        return errorMap(error);
    // Whether there is anything to compare is left to cmp::saveComparison; its reason is passed on
    // as the error.
    const an::SaveResult saved = cmp::saveComparison(*m_store, orderId, path);
    if (!saved.ok)
        return errorMap(saved.error);
    return {{QStringLiteral("ok"), true}, {QStringLiteral("path"), saved.path}};
}

QVariantMap ResultExporters::saveSequenceCheck(const QString &orderId, const QUrl &url)
{
    if (!m_store || !m_store->hasOrder(orderId))
        return forOrder(orderId);
    int version = 0;
    const seq::Report report = seq::loadReport(m_store, orderId, &version);
    // As with the schedule, a version below 1 means nothing is stored, and this is answered before
    // the URL is looked at.
    if (version < 1)
        return errorMap(QStringLiteral("Още няма проверка на графика."));
    QString error;
    const QString path = savePath(url, QStringLiteral(".xlsx"), &error);
    if (path.isEmpty())
        return errorMap(error);
    if (!seq::writeXlsx(report, path, &error))
        return errorMap(error);
    return {{QStringLiteral("ok"), true}, {QStringLiteral("path"), path}};
}

QVariantMap ResultExporters::saveEstimate(const QString &orderId, const QUrl &, const QString &)
{
    // The URL and the kind are ignored and no file is written: a known order gets notAvailable(),
    // an unknown one the error.
    return forOrder(orderId);
}

