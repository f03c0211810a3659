// Price lines of a Zamrik estimate: every analysed position priced from
// its resources with the estimate's overheads and profit, every priced flat
// row, and every priced resource of the estimate.
#include "domains/smetki/readrules.h"

#include "domains/an/export.h"
#include "domains/an/money.h"
#include "domains/kc/compare.h"
#include "formats/xmlpart.h"

namespace smetki {

namespace {

Kind kindOf(an::Kind kind)
{
    switch (kind) {
    case an::Kind::Labour: return Kind::Labour;
    case an::Kind::Materials: return Kind::Material;
    case an::Kind::Machinery: return Kind::Machinery;
    }
    return Kind::Material;
}

// The price of a resource: its own, or for labour without one the
// estimate's hourly rate (as the resources' own lines take it), else 0.
double resourcePrice(const an::Book &book, const an::Resource *r, an::Kind kind)
{
    if (r && r->price > 0)
        return r->price;
    return kind == an::Kind::Labour && book.params.hourlyRate > 0 ? book.params.hourlyRate : 0;
}

// The analysed positions. The book keeps one price per resource (the first
// the file gives for its kind and name), and its rows' rates are the book's.
void analysedPositions(const an::Book &book, QList<Entry> &lines)
{
    const an::BookIndex index(book);
    for (const an::Analysis &a : book.analyses) {
        double sums[3] = {0, 0, 0};
        QList<Component> components;
        for (const an::Line &line : a.lines) {
            const an::Resource *r = index.resource(line.kind, line.resource);
            const double price = resourcePrice(book, r, line.kind);
            sums[int(line.kind)] += an::lineTotal(line.norm, line.coefficient, price);
            components.append(Component{kindOf(line.kind), line.resource, r ? r->unit : QString(),
                                        line.norm * line.coefficient});
        }
        const double price = composePrice(sums[0], sums[1], sums[2], book.params);
        if (!(price > 0))
            continue;
        Entry e;
        e.kind = Kind::Smr;
        e.name = a.name;
        e.unit = a.unit;
        e.group = a.group;
        e.qty = a.quantity;
        e.hasQty = a.hasQuantity;
        e.price = price;
        e.place = a.code.startsWith(QLatin1Char('~')) ? QStringLiteral("анализ")
                                                      : QStringLiteral("анализ на поз. %1").arg(a.code);
        e.analysis = std::move(components);
        lines.append(std::move(e));
    }
}

void pricedItems(const QByteArray &xml, QList<Entry> &lines)
{
    for (const cmp::Item &item : cmp::zm7FlatItems(xml)) {
        if (!item.hasUnitPrice || !(item.unitPrice > 0))
            continue;
        Entry e;
        e.kind = kindOfRow(QString(), QString(), QString(), item.unit);
        e.name = item.name;
        e.unit = item.unit;
        e.price = item.unitPrice;
        e.qty = item.quantity;
        e.hasQty = item.hasQuantity;
        e.place = item.number.isEmpty() ? QStringLiteral("ред без анализ")
                                        : QStringLiteral("поз. %1").arg(item.number);
        lines.append(std::move(e));
    }
}

void resources(const an::Book &book, QList<Entry> &lines)
{
    for (const an::Resource &r : book.resources) {
        const double price = resourcePrice(book, &r, r.kind);
        if (!(price > 0))
            continue;
        Entry e;
        e.kind = kindOf(r.kind);
        e.name = r.name;
        e.unit = r.unit;
        e.price = price;
        e.place = QStringLiteral("ресурсите на сметката");
        lines.append(std::move(e));
    }
}

} // namespace

QString zm7Refusal(const QByteArray &xml)
{
    XmlPart part(xml);
    while (!part.xml.atEnd() && part.next() != QXmlStreamReader::Invalid) {
    }
    return part.refusal();
}

QList<Entry> zm7Lines(const QByteArray &xml)
{
    const an::Book book = an::parseZm7Analyses(xml);
    QList<Entry> lines;
    analysedPositions(book, lines);
    pricedItems(xml, lines);
    resources(book, lines);
    return lines;
}

} // namespace smetki
