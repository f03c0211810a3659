/*
 * Answers how one order's technical proposal is to be written, working from the order's
 * parameters, its style file and the versions of its stored documents. Nothing is cached here, so
 * each call reads them again. orderParam fetches a raw value, the helpers named nameri… recognise
 * it, and the bool they fill is used only when they return true. The questions build on one
 * another: minStranici asks zadalzhitelnaBaza, which asks barzoTP and zapochnataPrediStila.
 */
#include "domains/tp/documents/proposalmodes.h"

#include "domains/tp/documents/modes.h"
#include "domains/tp/documents/tpkinds.h"
#include "domains/tp/documents/importrecord.h"
#include "orders/orderstore.h"
#include "orders/paramsdocument.h"

#include <QFile>

namespace tp {

namespace {

// Tests the pointer before using it, so code after a true result may dereference the store.
bool modesKnown(const OrderStore *store, const QString &orderId)
{
    return store && store->hasOrder(orderId);
}

// Some chapter of the proposal has been written.
bool modesChapterWritten(const OrderStore &store, const QString &orderId)
{
    for (const QString &id : store.documentIds(orderId)) {
        if (TpChapterDocument::isChapterId(id) && store.version(orderId, id) > 0)
            return true;
    }
    return false;
}

// A decimal whole number that fits an int.
bool modesWholeNumber(const QString &text, int *out)
{
    bool ok = false;
    const int n = text.toInt(&ok, 10);
    if (ok)
        *out = n;
    return ok;
}

} // namespace

QString orderParam(const OrderStore *store, const QString &orderId, const QString &label)
{
    if (!modesKnown(store, orderId))
        return QString();
    const QMap<QString, QString> params =
        ParamsDocument::parse(store->document(orderId, QStringLiteral("params")));
    // A missing label and a blank value both come out empty, so callers cannot tell them apart.
    return params.value(label).trimmed();
}

bool barzoTP(const OrderStore *store, const QString &orderId)
{
    bool b = false;
    return nameriVid(orderParam(store, orderId, vidParametar()), &b) && b;
}

bool bezSpirane(const OrderStore *store, const QString &orderId)
{
    bool without = false;
    // The approvals parameter counts only under variant B; for variant A its value is not even
    // read.
    return barzoTP(store, orderId)
           && nameriOdobrenia(orderParam(store, orderId, odobreniaParametar()), &without) && without;
}

QString stilFail(const OrderStore *store, const QString &orderId)
{
    if (!store)
        return QString();
    return store->orderDir(orderId) + QLatin1Char('/') + OrderStore::DocsDir
           + QStringLiteral("/тп/stil.md");
}

QString stilNaPoruchkata(const OrderStore *store, const QString &orderId)
{
    if (!modesKnown(store, orderId))
        return QString();
    QFile file(stilFail(store, orderId));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll()).trimmed();
}

bool zapochnataPrediStila(const OrderStore *store, const QString &orderId)
{
    if (!modesKnown(store, orderId) || barzoTP(store, orderId))
        return false;
    // Only whether a style is recognised matters here, not which one, so the bool is left out.
    if (nameriStil(orderParam(store, orderId, stilParametar())))
        return false;
    if (!stilNaPoruchkata(store, orderId).isEmpty())
        return false;
    return modesChapterWritten(*store, orderId);
}

bool lipsvaVariant(const OrderStore *store, const QString &orderId)
{
    if (!modesKnown(store, orderId) || nameriVid(orderParam(store, orderId, vidParametar())))
        return false;
    if (store->version(orderId, QStringLiteral("tp/karta")) > 0)
        return false;
    if (isImported(store, orderId))
        return false;
    return !modesChapterWritten(*store, orderId);
}

bool zadalzhitelnaBaza(const OrderStore *store, const QString &orderId)
{
    if (!modesKnown(store, orderId))
        return false;
    return barzoTP(store, orderId) || !zapochnataPrediStila(store, orderId);
}

bool edinenStil(const OrderStore *store, const QString &orderId)
{
    if (!modesKnown(store, orderId))
        return false;
    bool unified = false;
    if (nameriStil(orderParam(store, orderId, stilParametar()), &unified))
        return unified;
    // Without a recognised style the unified one is the default, except for an order whose
    // chapters were begun before it.
    return !zapochnataPrediStila(store, orderId);
}

int minStranici(const OrderStore *store, const QString &orderId)
{
    if (!zadalzhitelnaBaza(store, orderId))
        return 0;
    int minimum = 0;
    // A missing, non-numeric or negative value gives 200, while an explicit 0 is kept and switches
    // the minimum off: "150" gives 150, "-5" gives 200.
    if (!modesWholeNumber(orderParam(store, orderId, minStraniciParametar()), &minimum)
        || minimum < 0)
        minimum = 200;
    int limit = 0;
    if (!modesWholeNumber(orderParam(store, orderId, QStringLiteral("Ограничение на страниците")),
                          &limit))
        limit = 0;
    // The limit drops the minimum altogether instead of lowering it: with a minimum of 200, a
    // limit of 120 gives 0 and a limit of 200 or 250 gives 200. A limit of 0 counts as none.
    return limit > 0 && limit < minimum ? 0 : minimum;
}

QString lipsvaVariantText()
{
    return QStringLiteral(
        "Не е избран вариант на техническото предложение. Първо choose_tp_variant — програмата "
        "пита потребителя (Вариант А или Вариант Б) и записва избора му. Ако потребителят вече го "
        "е казал с думи в задачата — запиши го с update_order_params („Вид на ТП: вариант А“ или "
        "„вариант Б“). Сам вариант не избираш.");
}

} // namespace tp
