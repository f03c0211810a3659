// zmo-dev: inputs of an order (attach a file, read its extracted text).
#include "devcommand.h"

#include "orders/orderstore.h"

#include <QEventLoop>
#include <QJsonObject>

namespace {

QString devInputStatus(const OrderStore &s, const QString &order, const QString &id)
{
    QString st;
    s.inputText(order, id, &st);
    return st;
}

int devInput(DevContext &ctx)
{
    const QString sub = ctx.args.value(0);
    OrderStore &s = *ctx.store;
    const QString order = ctx.args.value(1);
    if (sub == QLatin1String("attach") && ctx.args.size() >= 3) {
        QString err;
        const QString id = s.addInput(order, ctx.args.at(2), &err);
        if (id.isEmpty())
            return devcmd::fail(err);
        devcmd::out(id);
        // The text is read in the background; wait for it before leaving.
        if (devInputStatus(s, order, id) == QLatin1String("extracting")) {
            QEventLoop loop;
            QObject::connect(&s, &OrderStore::orderChanged, &loop, [&] {
                if (devInputStatus(s, order, id) != QLatin1String("extracting"))
                    loop.quit();
            });
            loop.exec();
        }
        const QJsonObject rec = s.findInput(order, id);
        devcmd::out(rec.value(QStringLiteral("status")).toString());
        const QString error = rec.value(QStringLiteral("error")).toString();
        if (!error.isEmpty())
            devcmd::err(error);
        return 0;
    }
    if (sub == QLatin1String("text") && ctx.args.size() >= 3) {
        // An id, or a name as the agent's tools would look it up.
        const QJsonObject rec = s.findInput(order, ctx.args.at(2));
        const QString id = rec.isEmpty() ? ctx.args.at(2) : rec.value(QStringLiteral("id")).toString();
        QString st;
        const QString text = s.inputText(order, id, &st);
        if (st != QLatin1String("ok")) {
            devcmd::out(st);
            return 1;
        }
        devcmd::out(text);
        return 0;
    }
    return devcmd::fail(QStringLiteral("input attach ORDER FILE | input text ORDER ID"));
}
ZMO_DEV_COMMAND("input", "input attach ORDER FILE | text ORDER ID", devInput)

} // namespace
