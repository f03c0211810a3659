// The order hub's summary of the quantity books: one entry per book that
// exists, with its sheets, markups, estimate template and check texts; the
// water and sewer book gives four figures of its computation instead.
#include "models/ordersmodel.h"

#include "domains/kol/documents.h"
#include "domains/vik/compute.h"
#include "domains/vik/document.h"
#include "domains/vik/numbers.h"
#include "domains/vik/plantable.h"

namespace {

// Builds the hub entry for the four book kinds that share sheets, an estimate and kol::check; a
// further kind fits only if it offers the same members. The item count and its label come from the
// caller, because the kol book counts its elements while the other three count items.
template<typename BookT>
QVariantMap qtySummaryEntry(const OrderStore &store, const QString &part, const QString &icon,
                            const BookT &book, int version, int items, const QString &itemsLabel)
{
    // The store may have no type for the part, and the entry then shows the part's key as its
    // title.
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

// The entries follow the order of the blocks here: kol, kola, vik, kold, kolm. A book that does
// not exist leaves no entry at all, so a reader must find an entry by its "part" and not by its
// place in the list.
QVariantList OrdersModel::quantitiesSummary(const QString &orderId, int revision) const
{
    Q_UNUSED(revision);
    // The guard stands before the store is dereferenced, so an order that is not held gives an
    // empty list and loads nothing.
    if (!holds(orderId))
        return {};
    const OrderStore &s = *store();
    const QString marks = QStringLiteral("Маркировки");
    QVariantList out;
    // One variable serves all five loads, and a value above zero is the sign that the book exists.
    // It is set back to 0 before each later load, so that the version of one book can't be taken
    // for that of the next.
    int version = 0;

    const kol::Book book = kol::loadBook(&s, orderId, &version);
    if (version > 0) {
        QVariantMap entry = qtySummaryEntry(s, QStringLiteral("kol"), QStringLiteral("straighten"), book, version,
                                            int(book.elements.size()), QStringLiteral("Елементи"));
        // Counts the items inside the rebar entries and not the entries themselves: two entries
        // with 3 and 5 items give 8.
        qsizetype rebarItems = 0;
        for (const kol::Rebar &r : book.rebars)
            rebarItems += r.items().size();
        // Only the kol entry carries this key.
        entry.insert(QStringLiteral("rebars"), int(rebarItems));
        out << entry;
    }

    version = 0;
    const kol::ArhBook arh = kol::loadArh(&s, orderId, &version);
    if (version > 0)
        out << qtySummaryEntry(s, QStringLiteral("kola"), QStringLiteral("architecture"), arh, version,
                               int(arh.items.size()), marks);

    version = 0;
    const vik::Book vikBook = vik::load(&s, orderId, &version);
    if (version > 0) {
        // Computed once and handed on to the plan, so the pipe length, the row count and the
        // markups all rest on the same result.
        const vik::Result result = vik::compute(vikBook);
        double pipes = 0;
        for (const vik::Span &span : result.spans)
            pipes += span.length;
        const DocumentType *type = s.type(QStringLiteral("vik"));
        const kol::PlainBook plan = vik::plan(vikBook, result);
        // Each figure is a pair of label and value. Two values are plain numbers and two are
        // finished texts with their unit, so a reader must accept both.
        const QVariantList stats{
            QVariantList{QStringLiteral("Трасета с профил"), int(vikBook.routes.size())},
            QVariantList{QStringLiteral("Тръби"), vik::num(pipes, 2) + QStringLiteral(" m")},
            QVariantList{QStringLiteral("Маркировки върху ситуацията"), int(plan.markups.size())},
            QVariantList{QStringLiteral("Количествена сметка"), QStringLiteral("%1 реда").arg(result.rows.size())}};
        // Keeps the keys of qtySummaryEntry, with zeros and an empty label where the figures stand
        // instead, and adds "stats". Unfinished work counts as errors here, so a book with no
        // other errors still shows it.
        out << QVariantMap{{QStringLiteral("part"), QStringLiteral("vik")},
                           {QStringLiteral("title"), type ? type->titleFor(QStringLiteral("vik")) : QStringLiteral("vik")},
                           {QStringLiteral("icon"), QStringLiteral("plumbing")},
                           {QStringLiteral("version"), version},
                           {QStringLiteral("sheets"), 0},
                           {QStringLiteral("items"), 0},
                           {QStringLiteral("itemsLabel"), QString()},
                           {QStringLiteral("errors"), result.errors + result.unfinished},
                           {QStringLiteral("warnings"), result.warnings},
                           {QStringLiteral("estimate"), false},
                           {QStringLiteral("estimateRows"), 0},
                           {QStringLiteral("stats"), stats}};
    }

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
