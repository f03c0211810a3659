/*
 * Turns a source word into a schedule: one branch converts the plan stored with the order, the
 * other finds an input record, checks its file path and reads the file. Both report failure the
 * same way, by a schedule without tasks and a text for the user in *error, so callers test the
 * tasks and not the description.
 */
#include "domains/seq/source.h"

#include "core/safepath.h"
#include "domains/lkg/document.h"
#include "domains/seq/log.h"
#include "domains/seq/ownschedule.h"
#include "domains/tp/schedule/scheduleload.h"
#include "orders/orderstore.h"

#include <QJsonObject>

namespace seq {

namespace {

const QString kNoActivities = QStringLiteral("графикът няма дейности.");

// Lets the out pointers be null without a test at each place that fills them.
void set(QString *out, const QString &text)
{
    if (out)
        *out = text;
}

tp::Schedule ownSchedule(const OrderStore *store, const QString &orderId, QString *description, QString *error)
{
    int version = 0;
    const lkg::Plan plan = lkg::loadPlan(store, orderId, &version);
    // version starts at 0, so an order without a plan is told apart from a stored plan that is
    // empty, which goes on to the test of the tasks below.
    if (version < 1) {
        set(error, QStringLiteral("По поръчката няма линеен график, направен в програмата — посочете прикачен график."));
        return tp::Schedule();
    }
    set(description, QStringLiteral("графикът на програмата (версия %1)").arg(version));
    tp::Schedule schedule = fromPlan(plan);
    if (schedule.tasks.isEmpty())
        set(error, kNoActivities);
    return schedule;
}

tp::Schedule attached(const OrderStore *store, const QString &orderId, const QString &source, QString *description,
                      QString *error)
{
    // A null store gives an empty record and so returns below, before store->orderDir() is
    // reached.
    const QJsonObject input = store ? store->findInput(orderId, source) : QJsonObject();
    if (input.isEmpty()) {
        set(error, QStringLiteral("Няма входящ документ „%1“.").arg(source));
        return tp::Schedule();
    }
    const QString name = input.value(QStringLiteral("name")).toString();
    // The record's "file" is outside data: it is joined through the checked
    // rule, so that it cannot lead out of the order folder.
    QString refused;
    const QString path =
        safepath::join(store->orderDir(orderId), input.value(QStringLiteral("file")).toString(), &refused);
    if (path.isEmpty()) {
        qCWarning(lcSeq) << "input" << input.value(QStringLiteral("id")).toString() << "of" << orderId
                         << "names a file outside the order folder";
        set(error, QStringLiteral("„%1“: %2").arg(name, refused));
        return tp::Schedule();
    }
    QString readError;
    QString kind;
    tp::Schedule schedule = tp::readScheduleFile(path, &readError, &kind);
    // The reader's own message wins; kNoActivities covers a file that gave neither tasks nor a
    // message.
    if (schedule.tasks.isEmpty())
        set(error, QStringLiteral("„%1“: %2").arg(name, readError.isEmpty() ? kNoActivities : readError));
    set(description, QStringLiteral("„%1“ (%2)").arg(name, kind));
    return schedule;
}

} // namespace

tp::Schedule loadSource(const OrderStore *store, const QString &orderId, const QString &source,
                        QString *description, QString *error)
{
    // The match is exact, so "LKG" is looked up as an attached input.
    if (source.isEmpty() || source == QStringLiteral("lkg"))
        return ownSchedule(store, orderId, description, error);
    return attached(store, orderId, source, description, error);
}

} // namespace seq
