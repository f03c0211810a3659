// Stand-ins for functions built elsewhere at the same time.
#include "domains/tp/checkhistory.h"
#include "domains/tp/reqcheck.h"
#include "domains/tp/stilizvori.h"
#include "core/fileio.h"
#include "domains/tp/ordertexts.h"
#include "orders/orderstore.h"

#include <QFile>
#include <QJsonDocument>

namespace tp {

// Gives each distinct error key of this run the number stored for it, or 0 when it is new. The
// file is rewritten whole, so keys that are absent from this run drop out of it.
QHash<QString, int> otbelezhiProverka(const OrderStore *store, const QString &orderId,
                                      const QList<CheckIssue> &issues)
{
    // This must be read before the write below replaces the same file.
    const QHash<QString, int> before = opitiNaGreshkite(store, orderId);
    QHash<QString, int> out;
    QJsonObject greshki;
    int broi = 0;
    for (const CheckIssue &i : issues) {
        if (!i.error)
            continue;
        // Counted before the duplicate test: three errors sharing one key make broi 3 but leave
        // one entry in greshki.
        ++broi;
        const QString key = greshkaKluch(i.code, i.doc, i.message);
        if (out.contains(key))
            continue;
        out.insert(key, before.value(key, 0));
        greshki.insert(key, QJsonObject{{QStringLiteral("n"), out.value(key)},
                                        {QStringLiteral("red"), QString()}});
    }
    if (store && store->hasOrder(orderId)) {
        const QJsonObject o{{QStringLiteral("beleg"), -1}, {QStringLiteral("broi"), broi},
                            {QStringLiteral("greshki"), greshki}};
        (void)writeFileViaTemp(tpDir(store, orderId) + QStringLiteral("/proverka-hod.json"),
                               QJsonDocument(o).toJson(QJsonDocument::Compact));
    }
    return out;
}

QHash<QString, int> opitiNaGreshkite(const OrderStore *store, const QString &orderId)
{
    QHash<QString, int> out;
    if (!store || !store->hasOrder(orderId))
        return out;
    QFile f(tpDir(store, orderId) + QStringLiteral("/proverka-hod.json"));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QJsonObject g = QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("greshki")).toObject();
    // An entry is either an object with "n" or a bare number; {"n": 2} and 2 both read as 2.
    for (auto it = g.begin(); it != g.end(); ++it)
        out.insert(it.key(), it.value().isObject() ? it.value().toObject().value(QStringLiteral("n")).toInt()
                                                   : it.value().toInt());
    return out;
}

QJsonObject lastCheck(const OrderStore *store, const QString &orderId)
{
    if (!store || !store->hasOrder(orderId))
        return {};
    QFile f(tpDir(store, orderId) + QStringLiteral("/proverka.json"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Text that is not a JSON object gives an empty object here, so the result then holds "stale"
    // alone, while a file that cannot be opened gives a fully empty result.
    QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    o.insert(QStringLiteral("stale"), false);
    return o;
}

QString redZaSpisak(const QString &line, int position, int width)
{
    const QString t = line.trimmed();
    if (t.size() <= width)
        return t;
    // About a third of the window lies before the position: width 90 and position 100 start at 70
    // and show 90 characters. A negative position starts at 0. The ellipses come on top of the
    // width.
    const int start = qMax(0, position < 0 ? 0 : position - width / 3);
    return (start > 0 ? QStringLiteral("…") : QString()) + t.mid(start, width)
        + (start + width < t.size() ? QStringLiteral("…") : QString());
}

QSet<unsigned long> dvoikiNaBazata(long long n)
{
    Q_UNUSED(n);
    return {};
}

} // namespace tp
