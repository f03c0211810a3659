#pragma once
#include "analyses/anexportfixture.h"
#include "domains/kc/bill.h"
#include "domains/kss/billload.h"
#include "formats/xlsxbook.h"
#include "ordertools/fixture.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

// Client templates built as workbooks, attached to an order, and priced
// bills made from them the way price_kss makes them.

// One sheet of a template: its rows from row 1, a cell that reads as a
// number (with a decimal point) written as a number, every other as text.
struct TemplateSheet
{
    QString name;
    QList<QStringList> rows;
};

inline QByteArray templateBytes(const QList<TemplateSheet> &sheets)
{
    XlsxBook book;
    book.notice = false;
    XlsxStyle boxed;
    boxed.border = true;
    for (const TemplateSheet &s : sheets) {
        const int sheet = book.addSheet(s.name);
        for (int r = 0; r < s.rows.size(); ++r) {
            for (int c = 0; c < s.rows.at(r).size(); ++c) {
                const QString &text = s.rows.at(r).at(c);
                bool number = false;
                const double v = text.toDouble(&number);
                if (number)
                    book.setNumber(sheet, r + 1, c + 1, v, boxed);
                else if (!text.isEmpty())
                    book.setString(sheet, r + 1, c + 1, text, boxed);
            }
        }
    }
    QByteArray bytes;
    if (!book.package(&bytes))
        qWarning("template not built");
    return bytes;
}

// The workbook of the client: "Инфо" and the bill "КСС".
inline QList<TemplateSheet> clientBook(const QList<QStringList> &bill)
{
    return {{QStringLiteral("Инфо"), {{QStringLiteral("Обект: Училище")}}}, {QStringLiteral("КСС"), bill}};
}

// The bill of quantities of the order with these unit prices by number
// (positions not named stay without price).
inline kc::Priced pricedBill(const OrderToolsFixture &f, const QMap<QString, double> &prices)
{
    kc::Priced bill = kc::fromKss(tp::loadKss(f.store.get(), f.order, false), nullptr, kc::Priced());
    for (kc::Position &p : bill.positions) {
        const auto it = prices.constFind(p.number);
        if (p.isGroup || it == prices.cend())
            continue;
        p.unitPrice = it.value();
        p.hasUnitPrice = true;
        p.source = kc::Source::Manual;
    }
    return bill;
}

inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
