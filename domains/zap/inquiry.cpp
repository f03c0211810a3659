// The inquiry's names, its quantity text, the commercial-terms detector, the
// loading of an order's inquiries and its document kind.
#include "domains/zap/inquiry.h"

#include "core/bgnum.h"
#include "orders/orderstore.h"

#include <QRegularExpression>

#include <algorithm>

namespace zap {

namespace {

const QString kIdPrefix = QStringLiteral("zapitvane/");

} // namespace

QString kol(double value)
{
    // At most three decimals, no grouping; bgnum gives zero without a sign.
    return bgnum::plain(value, 3);
}

QString docId(const QString &name)
{
    return kIdPrefix + name;
}

QString nameOf(const QString &docId)
{
    // The bare prefix "zapitvane/" also gives an empty name, and loadAll() passes over such a
    // document.
    return docId.startsWith(kIdPrefix) ? docId.mid(kIdPrefix.size()) : QString();
}

bool validName(const QString &name)
{
    // The anchoring makes the whole name match; without it "ab/c" would pass on its "ab". The
    // first character plus up to 39 more makes the limit of 40.
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9][a-z0-9-]{0,39}")));
    return re.match(name).hasMatch();
}

bool targovskoUslovie(const QString &text)
{
    // Most alternatives are word stems, so "плащан" finds "плащане" and "плащания" alike. The
    // Unicode option is needed for \b: without it Cyrillic letters are not word characters, and
    // "аванс" after a space would not be found.
    static const QRegularExpression re(
        QStringLiteral("плащан|\\bаванс|неустойк|удръжк|гаранция\\s+за\\s+(добро\\s+)?изпълнение|"
                       "цена(та)?\\s+на\\s+договора|възнаграждени"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return re.match(text).hasMatch();
}

QList<Stored> loadAll(const OrderStore *store, const QString &orderId)
{
    QList<Stored> out;
    if (!store || !store->hasOrder(orderId))
        return out;
    QStringList ids = store->documentIds(orderId);
    std::sort(ids.begin(), ids.end());
    for (const QString &id : std::as_const(ids)) {
        const QString name = nameOf(id);
        if (name.isEmpty())
            continue;
        int version = 0;
        const QString text = store->document(orderId, id, &version);
        // The version starts at 0, so a document for which the store reports no version is left
        // out instead of being parsed as an empty inquiry.
        if (version > 0)
            out.append(Stored{id, name, version, parse(text)});
    }
    return out;
}

bool loadOne(const OrderStore *store, const QString &orderId, const QString &name, Stored *stored)
{
    // Every inquiry of the order is read and parsed to find one, so a null store or an unknown
    // order simply ends as not found. Without `stored` the call only tests that the name exists.
    const QList<Stored> all = loadAll(store, orderId);
    for (const Stored &s : all) {
        if (s.name == name) {
            if (stored)
                *stored = s;
            return true;
        }
    }
    return false;
}

bool ZapitvaneDocument::owns(const QString &docId) const
{
    return docId.startsWith(kIdPrefix);
}

QString ZapitvaneDocument::fileName(const QString &docId) const
{
    return QStringLiteral("запитвания/%1.md").arg(nameOf(docId));
}

QString ZapitvaneDocument::titleFor(const QString &docId) const
{
    return QStringLiteral("Запитване „%1“").arg(nameOf(docId));
}

bool ZapitvaneDocument::validate(const QString &text, QStringList *messages) const
{
    // Parsing does not fail, so a missing part shows up as an empty field or list. All findings
    // are collected before the answer, and `messages` is overwritten even when there are none.
    const Zapitvane z = parse(text);
    QStringList found;
    if (z.predmet.trimmed().isEmpty())
        found << QStringLiteral("Липсва заглавният ред „# Запитване за оферта: …“.");
    if (z.pozicii.isEmpty())
        found << QStringLiteral("Запитването няма позиции.");
    for (const QList<Zadalzhenie> *list : {&z.zadalzhenia, &z.iziskvania})
        for (const Zadalzhenie &r : *list)
            if (r.tekst.trimmed().isEmpty() || r.osnovanie.trimmed().isEmpty()
                || r.fayl.trimmed().isEmpty() || r.citat.trimmed().isEmpty())
                found << QStringLiteral("%1: липсва текстът, основанието, източникът или цитатът.").arg(r.id);
    for (const Figura &f : z.figuri)
        if (f.nadpis.trimmed().isEmpty() || f.sglobka.isEmpty() == f.chertezh.isEmpty())
            found << QStringLiteral("%1: фигурата е с надпис и с източник — „сглобка <име>, лист N, "
                                    "изрезка M“ или „чертеж <име>“.")
                         .arg(f.id);
    if (messages)
        *messages = found;
    return found.isEmpty();
}

void addDocumentKinds(OrderStore &store)
{
    store.addType(new ZapitvaneDocument);
}

} // namespace zap
