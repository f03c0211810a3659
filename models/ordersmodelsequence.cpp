// The sequence check view and the user's marks on its findings: the check
// document "ptg" as one map, and a finding marked as no problem (or opened
// again) as a new version of that document.
#include "models/ordersmodel.h"

#include "domains/seq/report.h"

namespace {

// The author of the marks the user sets in the check view.
const QString kCheckAuthor = QStringLiteral("потребител");

QVariantMap findingMap(const seq::Finding &f, int no)
{
    return {{QStringLiteral("no"), no},
            {QStringLiteral("sev"), f.sev == seq::Sev::Error ? QStringLiteral("error") : QStringLiteral("warn")},
            {QStringLiteral("code"), f.code},
            {QStringLiteral("n"), f.n},
            {QStringLiteral("n2"), f.related},
            {QStringLiteral("text"), f.text},
            {QStringLiteral("status"), f.reason},
            {QStringLiteral("model"), f.model}};
}

} // namespace

QVariantMap OrdersModel::sequenceCheck(const QString &orderId, int revision) const
{
    Q_UNUSED(revision);
    if (!holds(orderId))
        return {};
    int version = 0;
    const seq::Report report = seq::loadReport(m_store.get(), orderId, &version);
    if (version < 1)
        return {{QStringLiteral("exists"), false}};
    int errors = 0;
    int warnings = 0;
    int closed = 0;
    QVariantList findings;
    findings.reserve(report.findings.size());
    for (qsizetype i = 0; i < report.findings.size(); ++i) {
        const seq::Finding &f = report.findings.at(i);
        if (!f.reason.isEmpty())
            ++closed;
        else if (f.sev == seq::Sev::Error)
            ++errors;
        else
            ++warnings;
        findings << findingMap(f, int(i + 1));
    }
    return {{QStringLiteral("exists"), true},
            {QStringLiteral("version"), version},
            {QStringLiteral("source"),
             report.source == u"lkg" ? QStringLiteral("графикът на програмата") : report.source},
            {QStringLiteral("deadline"), report.deadline},
            {QStringLiteral("checked"), report.checked},
            {QStringLiteral("activities"), report.activities},
            {QStringLiteral("errors"), errors},
            {QStringLiteral("warnings"), warnings},
            {QStringLiteral("closed"), closed},
            {QStringLiteral("findings"), findings}};
}

QString OrdersModel::acceptFinding(const QString &orderId, int no, const QString &reason, int version)
{
    OrderStore &store = storeForAction();
    int current = 0;
    seq::Report report = store.hasOrder(orderId) ? seq::loadReport(&store, orderId, &current) : seq::Report();
    if (no < 1 || current < 1 || no > report.findings.size())
        return QStringLiteral("Няма такава констатация.");
    const QString why = reason.simplified();
    report.findings[no - 1].reason = why.isEmpty() ? QString() : QStringLiteral("не е проблем (потребител): %1").arg(why);
    const QString summary =
        (why.isEmpty() ? QStringLiteral("отново открита [%1]") : QStringLiteral("не е проблем [%1]")).arg(no);
    // The version the caller showed: a check written since is not marked.
    QString error;
    if (!store.write(orderId, QStringLiteral("ptg"), seq::render(report), kCheckAuthor, summary,
                     version >= 1 ? version : current, &error))
        return error;
    return {};
}
