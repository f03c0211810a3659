// The estimate's records, its ids, its loading and its document kind.
#include "domains/ing/plan.h"

#include "domains/ing/log.h"
#include "orders/orderstore.h"

#include <QSet>

#include <algorithm>

namespace ing {

namespace {

// Scans from the front, so of several records sharing an id the first is found; T needs only a
// member named id.
template<typename T>
int indexById(const QList<T> &list, const QString &id)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i).id == id)
            return int(i);
    return -1;
}

// "%1 … два пъти." once for every repetition of an id, in list order.
template<typename T>
void repeats(const QList<T> &list, const QString &message, QStringList &out)
{
    QSet<QString> seen;
    for (const T &record : list) {
        if (seen.contains(record.id))
            out << message.arg(record.id);
        // Inserting after the test keeps the first occurrence silent: an id written three times
        // gives two messages.
        seen.insert(record.id);
    }
}

} // namespace

int Plan::pointIndex(const QString &id) const
{
    return indexById(points, id);
}

int Plan::itemIndex(const QString &id) const
{
    return indexById(items, id);
}

QString Plan::nextPointId() const
{
    // Held in 64 bits because the ids are read as int: with 2147483647 in use, largest + 1 must
    // not overflow.
    qint64 largest = 0;
    for (const Point &p : points) {
        bool ok = false;
        // Drops the first character without checking it, so "Т12" gives 12; an id whose rest is
        // not a 32-bit number is passed over.
        const int n = p.id.mid(1).toInt(&ok);
        if (ok)
            largest = std::max<qint64>(largest, n);
    }
    return QStringLiteral("Т") + QString::number(largest + 1);
}

const QStringList &itemTypes()
{
    static const QStringList types{
        QStringLiteral("проектиране"), QStringLiteral("подготовка"), QStringLiteral("смр"),
        QStringLiteral("изпитване"), QStringLiteral("документация"), QStringLiteral("надзор"),
        QStringLiteral("събитие"), QStringLiteral("друго")};
    return types;
}

Plan load(const OrderStore *store, const QString &orderId, int *version)
{
    int v = 0;
    const QString text = store ? store->document(orderId, QStringLiteral("ing"), &v) : QString();
    if (version)
        *version = v;
    // Without a store v is still 0, so the empty plan is returned and nothing is parsed or logged.
    if (v <= 0)
        return Plan();
    QStringList messages;
    Plan plan = parse(text, &messages);
    if (!messages.isEmpty())
        qCDebug(lcIng) << "estimate of" << orderId << "read with" << messages.size() << "messages";
    return plan;
}

QString EngineeringDocument::fileName(const QString &docId) const
{
    Q_UNUSED(docId);
    return QStringLiteral("ксс/inzhenering.md");
}

bool EngineeringDocument::validate(const QString &text, QStringList *messages) const
{
    // Gathered in a separate list, so that entries already in the caller's messages cannot make a
    // good text fail.
    QStringList found;
    const Plan plan = parse(text, &found);
    repeats(plan.points, QStringLiteral("Точка %1 е записана два пъти."), found);
    repeats(plan.items, QStringLiteral("Позиция %1 е записана два пъти."), found);
    if (messages)
        *messages << found;
    return found.isEmpty();
}

void addDocumentTypes(OrderStore &store)
{
    store.addType(new EngineeringDocument);
}

} // namespace ing
