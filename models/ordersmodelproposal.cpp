// The proposal's actions of the orders model: its base and schedule from
// attached inputs, the whole-proposal check with its findings workbook, and
// the proposal as DOCX.
#include "models/ordersmodel.h"

#include "core/fileio.h"
#include "core/safepath.h"
#include "domains/tp/checks/checkhistory.h"
#include "domains/tp/assembly/assembly.h"
#include "domains/tp/checks/ordercheck.h"
#include "domains/tp/documents/ordertexts.h"
#include "domains/tp/knowledge/basechapterstore.h"
#include "domains/tp/schedule/scheduleload.h"
#include "domains/tp/schedule/schedulestore.h"
#include "formats/xlsxbook.h"
#include "models/appsettings.h"
#include "models/exporters.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace {

// Answer of both input actions when inputFile gives an empty path: the same text covers an unknown
// order, an unknown input and a join that yields no path.
const QString kNoInput = QStringLiteral("Няма такъв входящ документ.");

// The file of an attached input, kept inside the order folder; empty when
// the order has no such input.
struct InputFile
{
    // An empty path is the sign of failure that decomposeInput and importSchedule test; the name
    // is not looked at for that.
    QString path;
    QString name;
};

InputFile inputFile(const OrderStore &store, const QString &orderId, const QString &inputId)
{
    // Asked first, so the record and the order folder are looked up only for an order the store
    // has.
    if (!store.hasOrder(orderId))
        return {};
    const QJsonObject record = store.findInput(orderId, inputId);
    if (record.isEmpty())
        return {};
    const QString path =
        safepath::join(store.orderDir(orderId), record.value(QStringLiteral("file")).toString());
    return {path, record.value(QStringLiteral("name")).toString()};
}

QString sourceLabel(const QString &name)
{
    return QStringLiteral("входящ документ „%1“").arg(name);
}

// Errors first; then by document (the whole proposal's empty id first),
// then by line; otherwise in the order the check stored them.
QList<QJsonObject> findingOrder(const QJsonArray &issues)
{
    QList<QJsonObject> list;
    for (const QJsonValue &v : issues)
        list.append(v.toObject());
    // Stored as a warning without document, an error in "b" and an error in "a", three findings
    // come out as the error in "a", the error in "b", then the warning. The sort must stay stable:
    // findings equal in all three keys keep their stored order only because of it.
    std::stable_sort(list.begin(), list.end(), [](const QJsonObject &a, const QJsonObject &b) {
        const bool ea = a.value(QStringLiteral("sev")).toString() == QLatin1String("error");
        const bool eb = b.value(QStringLiteral("sev")).toString() == QLatin1String("error");
        if (ea != eb)
            return ea;
        const QString da = a.value(QStringLiteral("doc")).toString();
        const QString db = b.value(QStringLiteral("doc")).toString();
        if (da != db)
            return da < db;
        // A finding without a line number reads as 0 here and so comes before the numbered lines
        // of its document.
        return a.value(QStringLiteral("line")).toInt() < b.value(QStringLiteral("line")).toInt();
    });
    return list;
}

} // namespace

// An empty string means success; anything else is the text to show. So the last return must not
// pass on an empty error and puts its own sentence in its place.
QString OrdersModel::decomposeInput(const QString &orderId, const QString &inputId)
{
    (void)storeForAction();
    const InputFile input = inputFile(*m_store, orderId, inputId);
    if (input.path.isEmpty())
        return kNoInput;
    // The suffix is taken from the stored file, not from the name shown to the user. It is what
    // follows the last dot in lower case: "Plan.DOCX" passes, "plan.docx.pdf" is refused.
    const QString suffix = QFileInfo(input.path).suffix().toLower();
    if (suffix != QLatin1String("docx") && suffix != QLatin1String("docm"))
        return QStringLiteral("Основата се разлага от .docx (Word).");
    const tp::Decomposition decomposition =
        tp::decomposeDocx(input.path, tp::decomposeOptions(AppSettings::instance()->techDbFolder()));
    if (!decomposition.ok)
        return decomposition.error;
    QString error;
    // Stored whole: a note of the store stays in the base's own report.
    if (tp::storeBase(m_store.get(), orderId, decomposition, sourceLabel(input.name), UserAuthor, &error))
        return QString();
    return error.isEmpty() ? QStringLiteral("Основата не е записана.") : error;
}

QString OrdersModel::importSchedule(const QString &orderId, const QString &inputId)
{
    (void)storeForAction();
    const InputFile input = inputFile(*m_store, orderId, inputId);
    if (input.path.isEmpty())
        return kNoInput;
    QString error;
    // Success is judged by the tasks, not by the error text, because the reader may fill in both.
    // The error is shown only when there are no tasks, with a fixed sentence if it is empty.
    const tp::Schedule schedule = tp::readScheduleFile(input.path, &error);
    if (schedule.tasks.isEmpty())
        return error.isEmpty() ? QStringLiteral("Графикът няма дейности.") : error;
    // A note the reader left about a schedule it did read is no failure.
    QString storeError;
    if (tp::storeSchedule(m_store.get(), orderId, schedule, input.name, sourceLabel(input.name), UserAuthor,
                          &storeError, input.path))
        return QString();
    return storeError.isEmpty() ? QStringLiteral("Графикът не е записан.") : storeError;
}

QVariantMap OrdersModel::runCheck(const QString &orderId)
{
    (void)storeForAction();
    if (!holds(orderId))
        return {};
    const tp::CheckReport report = tp::checkOrder(m_store.get(), orderId, imageRoots(),
                                                  AppSettings::instance()->wordTemplateData(), true);
    // Just the two counts go back; the findings themselves are read through checkResult. A check
    // without findings gives two zeros, while an order not held gives an empty map.
    return {{QStringLiteral("errors"), report.errors()}, {QStringLiteral("warnings"), report.warnings()}};
}

QVariantMap OrdersModel::checkResult(const QString &orderId, int revision) const
{
    Q_UNUSED(revision);
    if (!holds(orderId))
        return {};
    // The revision selects nothing: the answer is the last check at the moment of the call.
    return tp::lastCheck(m_store.get(), orderId).toVariantMap();
}

QVariantMap OrdersModel::lastOutput(const QString &orderId, int revision) const
{
    Q_UNUSED(revision);
    // Only the folder of an order the store holds is read.
    if (!holds(orderId))
        return {};
    // Tells a file that could not be read from an empty one. Text that is not a JSON object still
    // ends as an empty map, since Qt then gives an empty object.
    bool read = false;
    const QString text = readTextFile(tp::tpDir(m_store.get(), orderId) + QStringLiteral("/izhod.json"), &read);
    if (!read)
        return {};
    return QJsonDocument::fromJson(text.toUtf8()).object().toVariantMap();
}

QVariantMap OrdersModel::saveDocx(const QString &orderId, const QUrl &url, bool force)
{
    return exporters().saveDocx(orderId, url, force);
}

QString OrdersModel::exportCheck(const QString &orderId, const QUrl &url)
{
    (void)storeForAction();
    if (!holds(orderId))
        return NoOrder;
    // Exports the last stored check and does not run a new one; without one the caller gets a
    // message before any target path is worked out.
    const QJsonObject last = tp::lastCheck(m_store.get(), orderId);
    if (last.isEmpty())
        return QStringLiteral("Проверката още не е пускана.");
    QString error;
    const QString path = ResultExporters::savePath(url, QStringLiteral(".xlsx"), &error);
    if (path.isEmpty())
        return error;
    XlsxSheet sheet;
    sheet.name = QStringLiteral("Проверка");
    // Headers, widths and the cells of every row below are matched by position, six of each; a
    // column added or moved must change in all three.
    sheet.headers = {QStringLiteral("№"),   QStringLiteral("Вид"), QStringLiteral("Документ"),
                     QStringLiteral("Ред"), QStringLiteral("Код"), QStringLiteral("Находка")};
    sheet.widths = {6, 11, 34, 7, 18, 110};
    int n = 0;
    // Rows are numbered after sorting, so the first column runs 1, 2, 3 down the sheet whatever
    // order the findings were stored in.
    for (const QJsonObject &issue : findingOrder(last.value(QStringLiteral("issues")).toArray())) {
        const QString doc = issue.value(QStringLiteral("doc")).toString();
        const int line = issue.value(QStringLiteral("line")).toInt();
        sheet.rows.append({QString::number(++n),
                           issue.value(QStringLiteral("sev")).toString() == QLatin1String("error")
                               ? QStringLiteral("ГРЕШКА")
                               : QStringLiteral("ВНИМАНИЕ"),
                           doc.isEmpty() ? QStringLiteral("Цялото ТП") : documentTitle(doc),
                           line >= 1 ? QString::number(line) : QString(),
                           issue.value(QStringLiteral("code")).toString(),
                           issue.value(QStringLiteral("message")).toString()});
    }
    // Success is reported as an empty string, so a failed write without a text of its own gets a
    // fixed sentence.
    if (!writeXlsx(path, sheet, &error))
        return error.isEmpty() ? QStringLiteral("Файлът не е записан.") : error;
    return QString();
}
