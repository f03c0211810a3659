/*
 * Connects the stored "ksa" document with the analyses book and with the bill of quantities.
 * Reading goes through loadBook, which parses the text and lays the hourly rate of the order
 * parameters over it, so the prices that kssOfBook computes follow those parameters and not the
 * rate written in the document. validate checks the text by itself, without that rate.
 */
#include "domains/an/document.h"

#include "domains/an/money.h"
#include "domains/an/pricing.h"
#include "orders/orderstore.h"
#include "orders/paramsdocument.h"

namespace an {

QString AnalysesDocument::fileName(const QString &docId) const
{
    Q_UNUSED(docId);
    return QStringLiteral("ксс/analizi.md");
}

bool AnalysesDocument::validate(const QString &text, QStringList *messages) const
{
    const Issues issues = check(parse(text));
    if (messages)
        *messages = issues.errors;
    return issues.errors.isEmpty();
}

tp::Kss AnalysesDocument::kssFromDocument(const OrderStore &store, const QString &orderId) const
{
    int version = 0;
    const Book book = loadBook(&store, orderId, &version);
    // Both a document never stored and a book without analyses give an empty bill, not an error.
    if (version < 1 || book.analyses.isEmpty())
        return tp::Kss();
    return kssOfBook(book);
}

void addDocumentKinds(OrderStore &store)
{
    store.addType(new AnalysesDocument);
}

Book loadBook(const OrderStore *store, const QString &orderId, int *version)
{
    int current = 0;
    const QString text =
        store ? store->document(orderId, QStringLiteral("ksa"), &current) : QString();
    if (version)
        *version = current;
    // Version 0 or blank text skips the parser and gives a default book, which still receives the
    // order's rate below.
    Book book = current <= 0 || text.trimmed().isEmpty() ? Book() : parse(text);
    const double rate = orderHourlyRate(store, orderId);
    if (rate > 0)
        book.params.hourlyRate = rate;
    return book;
}

double orderHourlyRate(const OrderStore *store, const QString &orderId)
{
    if (!store)
        return 0;
    const QMap<QString, QString> params =
        ParamsDocument::parse(store->document(orderId, QStringLiteral("params")));
    // QMap iterates in key order and the key is matched by its beginning, so a name with a unit
    // after it also fits. A matching entry whose value is no number is passed over and the search
    // goes on.
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        double rate = 0;
        if (it.key().startsWith(QStringLiteral("Часова ставка")) && parseNumber(it.value(), &rate))
            return rate;
    }
    return 0;
}

tp::Kss kssOfBook(const Book &book)
{
    tp::Kss kss;
    kss.file = QStringLiteral("КСС с анализи (документът ksa)");
    const BookIndex index(book);
    for (const Analysis &a : book.analyses) {
        tp::KssPosition p;
        p.number = a.code;
        p.id = a.code;
        p.key = a.code;
        bool whole = false;
        // Only a code that is a whole decimal number gives n: "12" gives 12, while "1.2" and "12a"
        // give 0 and are numbered below.
        const int n = a.code.toInt(&whole, 10);
        p.n = whole ? n : 0;
        p.code = a.cipher;
        p.name = a.name;
        p.unit = a.unit;
        p.group = a.group;
        p.qty = a.quantity;
        p.hasQty = a.hasQuantity;
        p.price = compute(index, a).unitPrice;
        p.hasPrice = true;
        if (!a.group.isEmpty() && !kss.groups.contains(a.group))
            kss.groups << a.group;
        kss.positions << p;
    }
    // Positions without a usable number take their place in the list, counted from 1: the third
    // analysis, coded "1.2", gets 3. Nothing here keeps that from equalling another position's
    // number.
    for (int i = 0; i < kss.positions.size(); ++i) {
        if (kss.positions.at(i).n < 1)
            kss.positions[i].n = i + 1;
    }
    return kss;
}

} // namespace an
