// The flat priced rows of a Zamrik estimate as comparison items. The walk
// is flat (a depth counter, no recursion), so any nesting is safe; Qt's
// entity-expansion limit stays as it is.
#include "domains/kc/compare.h"

#include "domains/an/money.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace cmp {

namespace {

const QString kXsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

bool isFlatRow(const QXmlStreamReader &r)
{
    if (r.name() == u"FlatRowModel")
        return true;
    return r.name() == u"RowBase"
        && r.attributes().value(kXsi, QStringLiteral("type")) == u"FlatRowModel";
}

void readNumber(QXmlStreamReader &r, double *value, bool *has)
{
    double v = 0;
    *has = an::parseNumber(r.readElementText(QXmlStreamReader::IncludeChildElements), &v);
    if (*has)
        *value = v;
}

// Reads a direct child of the row into the item; false for any other element.
bool readField(QXmlStreamReader &r, Item &item, QString &notes)
{
    const QStringView name = r.name();
    if (name == u"RowName")
        item.name = r.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
    else if (name == u"RowDimension")
        item.unit = r.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
    else if (name == u"Quantity")
        readNumber(r, &item.quantity, &item.hasQuantity);
    else if (name == u"UnitPriceWithProfitRate")
        readNumber(r, &item.unitPrice, &item.hasUnitPrice);
    else if (name == u"Notes")
        notes = r.readElementText(QXmlStreamReader::IncludeChildElements);
    else if (name == u"Code")
        r.skipCurrentElement();
    else
        return false;
    return true;
}

// The row whose start tag was just read, up to its end tag (or the end of
// what can be read).
Item readRow(QXmlStreamReader &r)
{
    static const QRegularExpression numberInNotes(QStringLiteral("№ по КСС:\\s*(\\S+)"));
    Item item;
    QString notes;
    int depth = 1;
    while (depth >= 1 && !r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            if (depth != 1 || !readField(r, item, notes))
                ++depth;
        } else if (r.isEndElement()) {
            --depth;
        }
    }
    const QRegularExpressionMatch m = numberInNotes.match(notes);
    if (m.hasMatch())
        item.number = m.captured(1);
    return item;
}

} // namespace

QList<Item> zm7FlatItems(const QByteArray &xml)
{
    QList<Item> items;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && isFlatRow(r))
            items << readRow(r);
    }
    return items;
}

} // namespace cmp
