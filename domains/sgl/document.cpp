/*
 * Ties montages to the order store: it recognises their document ids, names their files, validates
 * their text and loads them from an order. Validation and loading share one path, which parses the
 * text and then checks the resulting montage, so both report the same problems for the same text.
 */
#include "domains/sgl/document.h"

#include "domains/sgl/check.h"
#include "domains/sgl/montage.h"
#include "domains/sgl/textform.h"
#include "orders/orderstore.h"

#include <QRegularExpression>

#include <algorithm>

namespace sgl {

namespace {
const QString kIdPrefix = QStringLiteral("sglobka/");

// The montage is returned even when problems were found, so callers must look at *problems before
// relying on it. The list is replaced, not extended, and the pointer must not be null.
Montage readChecked(const QString &text, QStringList *problems)
{
    QStringList found;
    Montage m = parse(text, &found);
    found << check(m);
    *problems = found;
    return m;
}
} // namespace

QString docId(const QString &name)
{
    return kIdPrefix + name;
}

// The bare prefix gives an empty name too, so loadAll() skips such an id although owns() accepts
// it.
QString nameOf(const QString &documentId)
{
    return documentId.startsWith(kIdPrefix) ? documentId.mid(kIdPrefix.size()) : QString();
}

bool validName(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[a-z0-9][a-z0-9-]{0,39}$"));
    return re.match(name).hasMatch();
}

bool SglobkaDocument::owns(const QString &docId) const
{
    return docId.startsWith(kIdPrefix);
}

QString SglobkaDocument::fileName(const QString &docId) const
{
    return QStringLiteral("сглобки/%1.md").arg(nameOf(docId));
}

QString SglobkaDocument::titleFor(const QString &docId) const
{
    return QStringLiteral("Сглобка „%1“").arg(nameOf(docId));
}

bool SglobkaDocument::validate(const QString &text, QStringList *problems) const
{
    QStringList found;
    (void)readChecked(text, &found);
    if (problems)
        *problems = found;
    return found.isEmpty();
}

void addDocumentKinds(OrderStore &store)
{
    store.addType(new SglobkaDocument);
}

QList<Stored> loadAll(const OrderStore *store, const QString &orderId)
{
    QList<Stored> out;
    if (!store || !store->hasOrder(orderId))
        return out;
    QStringList ids = store->documentIds(orderId);
    // Fixes the order of the result: the montages come out sorted by name, since their ids share
    // one prefix.
    std::sort(ids.begin(), ids.end());
    for (const QString &id : std::as_const(ids)) {
        const QString name = nameOf(id);
        if (name.isEmpty())
            continue;
        Stored s;
        s.id = id;
        s.name = name;
        // This call also fills s.version, so it has to come before the test below, which leaves
        // out documents without a positive version.
        const QString text = store->document(orderId, id, &s.version);
        if (s.version <= 0)
            continue;
        // A montage with problems stays in the list and carries them in s.problems.
        s.montage = readChecked(text, &s.problems);
        out.append(s);
    }
    return out;
}

// Reads and checks all montages of the order before picking one by name. A null stored turns the
// call into a test of existence.
bool loadOne(const OrderStore *store, const QString &orderId, const QString &name, Stored *stored)
{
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

} // namespace sgl
