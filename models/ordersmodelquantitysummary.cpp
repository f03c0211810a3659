// The order hub's summary of the quantity books: one entry per book that
// exists, with its sheets, markups, estimate template and check texts.
#include "models/ordersmodel.h"

#include "domains/kol/documents.h"

namespace {

template<typename BookT>
QVariantMap qtySummaryEntry(const OrderStore &store, const QString &part, const QString &icon,
                            const BookT &book, int version, int items, const QString &itemsLabel)
{
    const DocumentType *type = store.type(part);
    const kol::Issues issues = kol::check(book);
    return {{QStringLiteral("part"), part},
            {QStringLiteral("title"), type ? type->titleFor(part) : part},
            {QStringLiteral("icon"), icon},
            {QStringLiteral("version"), version},
            {QStringLiteral("sheets"), int(book.sheets.size())},
            {QStringLiteral("items"), items},
            {QStringLiteral("itemsLabel"), itemsLabel},
            {QStringLiteral("errors"), issues.errors},
            {QStringLiteral("warnings"), issues.warnings},
            {QStringLiteral("estimate"), !book.estimate.sections.isEmpty()},
            {QStringLiteral("estimateRows"), book.estimate.rowCount()}};
}

} // namespace

QVariantList OrdersModel::quantitiesSummary(const QString &orderId, int revision) const
{
    Q_UNUSED(revision);
    if (!holds(orderId))
        return {};
    const OrderStore &s = *store();
    const QString marks = QStringLiteral("Маркировки");
    QVariantList out;
    int version = 0;

    const kol::Book book = kol::loadBook(&s, orderId, &version);
    if (version > 0) {
        QVariantMap entry = qtySummaryEntry(s, QStringLiteral("kol"), QStringLiteral("straighten"), book, version,
                                            int(book.elements.size()), QStringLiteral("Елементи"));
        qsizetype rebarItems = 0;
        for (const kol::Rebar &r : book.rebars)
            rebarItems += r.items().size();
        entry.insert(QStringLiteral("rebars"), int(rebarItems));
        out << entry;
    }

    version = 0;
    const kol::ArhBook arh = kol::loadArh(&s, orderId, &version);
    if (version > 0)
        out << qtySummaryEntry(s, QStringLiteral("kola"), QStringLiteral("architecture"), arh, version,
                               int(arh.items.size()), marks);

    // The water and sewer book would stand here; the order store keeps no
    // such document yet.

    version = 0;
    const kol::WoodBook wood = kol::loadWood(&s, orderId, &version);
    if (version > 0)
        out << qtySummaryEntry(s, QStringLiteral("kold"), QStringLiteral("carpenter"), wood, version,
                               int(wood.items.size()), marks);

    version = 0;
    const kol::SteelBook steel = kol::loadSteel(&s, orderId, &version);
    if (version > 0)
        out << qtySummaryEntry(s, QStringLiteral("kolm"), QStringLiteral("construction"), steel, version,
                               int(steel.items.size()), marks);
    return out;
}
