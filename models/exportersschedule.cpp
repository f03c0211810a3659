// The linear schedule as the six-sheet workbook: the order's diagrams
// (from its schedule, analyses, priced bill and diagram settings), its
// analyses whether or not the schedule was built from them, and the export
// header.
#include "models/exporters.h"

#include "domains/an/export.h"
#include "domains/an/loader.h"
#include "domains/dg/diagrams.h"
#include "domains/lkg/plan.h"
#include "domains/lkg/workbook.h"
#include "orders/orderstore.h"

QVariantMap ResultExporters::saveScheduleXlsx(const QString &orderId, const QUrl &url, const lkg::Plan &plan)
{
    QString error;
    const QString path = savePath(url, QStringLiteral(".xlsx"), &error);
    if (path.isEmpty())
        return {{QStringLiteral("error"), error}};
    const an::Sourced analyses = an::loadOrderAnalyses(m_store, orderId);
    const an::Book *book = analyses.book.analyses.isEmpty() ? nullptr : &analyses.book;
    const dg::Diagrams diagrams = dg::load(m_store, orderId);
    if (!lkg::writeXlsx(plan, diagrams, book, header(*m_store, orderId), path, &error))
        return {{QStringLiteral("error"), error}};
    return {{QStringLiteral("ok"), true}, {QStringLiteral("path"), path}, {QStringLiteral("note"), QString()}};
}
