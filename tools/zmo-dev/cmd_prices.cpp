// zmo-dev prices parse FOLDER PATH: reads the earlier estimate at PATH
// inside FOLDER as the price library does and prints its record, then one
// line per price line with its analysis below it.
#include "devcommand.h"

#include "domains/an/money.h"
#include "domains/smetki/estimatefile.h"
#include "domains/smetki/shelf.h"

#include <QDateTime>
#include <QEventLoop>

// Reads earlier estimates in two separate ways. readPriceFolders has the shared shelf read an
// order's price sources and returns when the shelf is done, or at once when there is no order or
// it has no sources. devPrices does not use the shelf: it parses one file directly and prints its
// record, then its numbered entries through entryLine.
void devcmd::readPriceFolders(const QString &orderId)
{
    smetki::Shelf *shelf = smetki::Shelf::instance();
    if (orderId.isEmpty() || shelf->sources(orderId).isEmpty())
        return;
    QEventLoop wait;
    // Connected before read() and queued, so a change signalled during read() is handled once the
    // loop runs; quitting a loop that has not started would have no effect.
    QObject::connect(shelf, &smetki::Shelf::changed, &wait, [&] {
        if (!shelf->reading(orderId))
            wait.quit();
    }, Qt::QueuedConnection);
    shelf->read(orderId);
    // Waits only while reading goes on; otherwise there might be no further signal to end the
    // loop.
    if (shelf->reading(orderId))
        wait.exec();
}

namespace {

QString currencyText(const smetki::Entry &e)
{
    // An unknown currency prints as "?" whatever the eur flag says.
    const QString currency = !e.currencyKnown ? QStringLiteral("?") : e.eur ? QStringLiteral("€") : QStringLiteral("лв");
    return e.withVat ? currency + QStringLiteral(" с ДДС") : currency;
}

QString entryLine(int n, const smetki::Entry &e)
{
    QStringList fields{smetki::kindName(e.kind), e.name, e.unit,
                       an::num(e.price, -1) + QLatin1Char(' ') + currencyText(e)};
    if (e.hasQty)
        fields << QStringLiteral("к-во %1").arg(an::num(e.qty, -1));
    if (!e.group.isEmpty())
        fields << QStringLiteral("група %1").arg(e.group);
    fields << e.place;
    if (!e.label.isEmpty())
        fields << QStringLiteral("етикет %1").arg(e.label);
    QString line = QStringLiteral("%1. %2\n").arg(n).arg(fields.join(QStringLiteral(" | ")));
    for (const smetki::Component &c : e.analysis)
        line += QStringLiteral("   - %1 | %2 | %3 | %4\n")
                    .arg(smetki::kindName(c.kind), c.name, c.unit, an::num(c.amount, -1));
    return line;
}

int devPrices(DevContext &ctx)
{
    if (ctx.args.size() != 3 || ctx.args.at(0) != u"parse")
        return devcmd::fail(QStringLiteral("prices parse FOLDER PATH"));
    const smetki::Parsed p = smetki::parseFile(ctx.args.at(1), ctx.args.at(2), {});
    QString out = QStringLiteral("файл: %1\nразмер: %2\nпроменен: %3\nдата: %4\nдата от: %5\n")
                      .arg(p.path)
                      .arg(p.size)
                      .arg(QDateTime::fromMSecsSinceEpoch(p.mtime).toString(Qt::ISODate),
                           p.date.isValid() ? p.date.toString(Qt::ISODate) : QStringLiteral("-"), p.dateFrom);
    // An error does not end the output: the entries that were read still follow, and only the exit
    // code becomes 1.
    if (!p.error.isEmpty())
        out += QStringLiteral("грешка: %1\n").arg(p.error);
    if (!p.unread.isEmpty())
        out += QStringLiteral("непрочетени листове: %1\n").arg(p.unread.join(QStringLiteral(", ")));
    out += QStringLiteral("редове: %1\n").arg(p.entries.size());
    for (int i = 0; i < p.entries.size(); ++i)
        out += entryLine(i + 1, p.entries.at(i));
    devcmd::out(out);
    return p.error.isEmpty() ? 0 : 1;
}
ZMO_DEV_COMMAND("prices", "prices parse FOLDER PATH", devPrices)

} // namespace
