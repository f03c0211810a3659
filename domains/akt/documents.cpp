/*
 * Keeps construction acts and their common site data as text documents of an order and reads them
 * back as parsed values. The two document classes answer questions about ids, file names, titles
 * and validity by handing ids and texts to the akt parsers. The loaders go from an order id
 * through the stored ids and texts to structs. addDocumentKinds registers both classes with the
 * store.
 */
#include "domains/akt/documents.h"

#include "domains/akt/forms.h"
#include "domains/akt/identity.h"
#include "domains/akt/validation.h"
#include "orders/orderstore.h"

#include <algorithm>

namespace {

bool holdsOrder(const OrderStore *store, const QString &orderId)
{
    return store && !orderId.isEmpty() && store->hasOrder(orderId);
}

} // namespace

QString AktDataDocument::fileName(const QString &) const
{
    return QStringLiteral("актове/danni.md");
}

bool AktDataDocument::validate(const QString &text, QStringList *messages) const
{
    QList<QString> found;
    (void)akt::parseSiteData(text, &found);
    if (messages)
        messages->append(found);
    return found.isEmpty();
}

// The id is taken apart and built again, and only an unchanged result counts: "akt/7-2" does not
// equal the rebuilt "akt/7-02" and is refused. The zero test stands apart because a form such as
// "07" could survive the round trip.
bool AktDocument::owns(const QString &docId) const
{
    QString form;
    int number = 0;
    return akt::parseActDocId(docId, &form, &number) && number >= 1 && !form.startsWith(u'0')
           && akt::actDocId(form, number) == docId;
}

QString AktDocument::fileName(const QString &docId) const
{
    return akt::actFileName(docId);
}

QString AktDocument::titleFor(const QString &docId) const
{
    QString form;
    int number = 0;
    if (akt::parseActDocId(docId, &form, &number)) {
        if (const akt::Form *f = akt::findForm(form))
            return akt::actTitle(*f, number);
    }
    return title();
}

bool AktDocument::validate(const QString &text, QStringList *messages) const
{
    QList<QString> found;
    const akt::Act act = akt::parseAct(text, &found);
    // The form is looked up by what the text says, not by the document id. Without a catalogue
    // entry there are no rules to check against, so the unknown form itself becomes a finding.
    if (const akt::Form *form = akt::findForm(act.form))
        found.append(akt::validateAct(act, *form));
    else
        found.append(QStringLiteral("Непознат образец „%1“ — образците са 1, 2, 2а, 3–17.").arg(act.form));
    if (messages)
        messages->append(found);
    return found.isEmpty();
}

namespace akt {

SiteData loadSiteData(const OrderStore *store, const QString &orderId, int *version)
{
    if (!holdsOrder(store, orderId))
        return {};
    int v = 0;
    const QString text = store->document(orderId, QStringLiteral("akt-danni"), &v);
    if (version)
        *version = v;
    return parseSiteData(text, nullptr);
}

QList<LoadedAct> loadActs(const OrderStore *store, const QString &orderId)
{
    QList<LoadedAct> acts;
    if (!holdsOrder(store, orderId))
        return acts;
    for (const QString &id : store->documentIds(orderId)) {
        QString form;
        if (!parseActDocId(id, &form, nullptr))
            continue;
        LoadedAct loaded;
        loaded.id = id;
        const QString text = store->document(orderId, id, &loaded.version);
        if (loaded.version <= 0)
            continue;
        loaded.act = parseAct(text, nullptr);
        // Taken from the id, so an act whose text names another form is still placed by its id.
        loaded.form = findForm(form);
        acts.append(loaded);
    }
    const QList<Form> &catalogue = forms();
    const auto position = [&](const LoadedAct &a) -> qsizetype {
        // The subtraction gives the catalogue index only while findForm returns pointers into the
        // list of forms(); 999 puts unknown forms behind it.
        return a.form ? a.form - catalogue.constData() : 999;
    };
    std::stable_sort(acts.begin(), acts.end(), [&](const LoadedAct &a, const LoadedAct &b) {
        const qsizetype pa = position(a), pb = position(b);
        if (pa != pb)
            return pa < pb;
        return a.act.number < b.act.number;
    });
    return acts;
}

int nextNumber(const OrderStore *store, const QString &orderId, const QString &form)
{
    int largest = 0;
    if (!holdsOrder(store, orderId))
        return 1;
    for (const QString &id : store->documentIds(orderId)) {
        QString idForm;
        int number = 0;
        if (parseActDocId(id, &idForm, &number) && idForm == form && store->version(orderId, id) > 0)
            largest = std::max(largest, number);
    }
    // Gaps are not filled: with 1 and 3 in use the next number is 4.
    return largest + 1;
}

void addDocumentKinds(OrderStore &store)
{
    store.addType(new AktDataDocument);
    store.addType(new AktDocument);
}

} // namespace akt
