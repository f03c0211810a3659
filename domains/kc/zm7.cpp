// The priced bill as a Zamrik estimate: the positions priced by an analysis
// of the order's book become its analysis rows, every other position a flat
// row with the bill's own price.
#include "domains/kc/export.h"

#include "domains/an/loader.h"

namespace kc {

namespace {

an::Zm7Position zm7Position(const Position &p, const an::BookIndex &book)
{
    an::Zm7Position z;
    z.group = p.group;
    if (p.source == Source::Analysis && book.analysis(p.number)) {
        z.analysis = p.number;
        return z;
    }
    z.number = p.number;
    z.name = p.name;
    z.unit = p.unit;
    z.hasQuantity = p.hasQuantity;
    z.quantity = p.hasQuantity ? p.quantity : 0;
    z.unitPrice = p.hasUnitPrice ? p.unitPrice : 0;
    z.note = sourceName(p.source);
    return z;
}

} // namespace

QByteArray zm7Xml(const OrderStore *store, const QString &orderId, const Priced &priced, const an::ExportInfo &info)
{
    an::Book header = an::loadOrderAnalyses(store, orderId).book;
    QList<an::Zm7Position> positions;
    {
        const an::BookIndex index(header);
        for (const Position &p : priced.positions) {
            if (p.isGroup || p.source == Source::Event)
                continue;
            positions << zm7Position(p, index);
        }
    }
    // Without analyses the bill's own indicators are the estimate's rates.
    if (header.analyses.isEmpty() && priced.hasIndicators) {
        header.params.hourlyRate = priced.hourlyRate;
        header.params.labourPercent = priced.labourPercent;
        header.params.materialsPercent = priced.materialsPercent;
        header.params.machineryPercent = priced.machineryPercent;
        header.params.profitPercent = priced.profitPercent;
    }
    return an::zm7XmlPositions(header, positions, info, an::Zm7Guids(), {}, priced.vatPercent);
}

} // namespace kc
