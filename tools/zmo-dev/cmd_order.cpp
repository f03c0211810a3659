// zmo-dev: orders and their documents.
#include "devcommand.h"

#include "core/fileio.h"
#include "orders/orderstore.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Runs the order and doc commands on the store held in the context. Both handlers take the
// subcommand from the first argument and test the argument count in the same condition, so a known
// subcommand with too few arguments ends at the usage text. devDoc first offers the subcommand to
// devDocRead and goes on to the ones that change a document only when that returns -1. Those
// changes are recorded under the fixed author name zmo-dev, and when the store refuses one, its
// error text becomes the command's failure message.
int devOrder(DevContext &ctx)
{
    const QString sub = ctx.args.value(0);
    OrderStore &s = *ctx.store;
    QString err;
    if (sub == QLatin1String("create") && ctx.args.size() >= 2) {
        const QString id = s.create(ctx.args.at(1), &err);
        // An empty id is the sign of failure; the reason is then in err.
        if (id.isEmpty())
            return devcmd::fail(err);
        devcmd::out(id);
        return 0;
    }
    if (sub == QLatin1String("list")) {
        for (const QString &id : s.orderIds())
            devcmd::out(id + QLatin1Char('\t') + s.orderName(id));
        return 0;
    }
    if (sub == QLatin1String("rename") && ctx.args.size() >= 3) {
        if (!s.rename(ctx.args.at(1), ctx.args.at(2), &err))
            return devcmd::fail(err);
        devcmd::out(s.orderName(ctx.args.at(1)));
        return 0;
    }
    if (sub == QLatin1String("show") && ctx.args.size() >= 2) {
        // An unknown id is refused here, before its record is asked for.
        if (!s.hasOrder(ctx.args.at(1)))
            return devcmd::fail(QStringLiteral("Няма такава поръчка."));
        devcmd::out(QString::fromUtf8(
            QJsonDocument(s.orderRecord(ctx.args.at(1))).toJson(QJsonDocument::Indented)));
        return 0;
    }
    return devcmd::fail(QStringLiteral("order create NAME | order list | order rename ID NAME | order show ID"));
}
ZMO_DEV_COMMAND("order", "order create NAME | list | rename ID NAME | show ID", devOrder)

int devIntOption(const DevContext &ctx, const QString &name, bool *ok)
{
    // toInt gives 0 for text that is not a number, so a caller must test ok: the result alone
    // cannot be told from a typed 0.
    const QString v = ctx.option(name);
    return v.toInt(ok);
}

// The reading subcommands of "doc"; -1 when sub is not one of them.
int devDocRead(DevContext &ctx, const QString &sub)
{
    OrderStore &s = *ctx.store;
    const QString order = ctx.args.value(1);
    const QString doc = ctx.args.value(2);
    if (sub == QLatin1String("read") && ctx.args.size() >= 3) {
        int v = 0;
        const QString text = s.document(order, doc, &v);
        // The version decides, not the text: an empty document at version 1 is still printed,
        // while a version of 0 or less means there is none.
        if (v <= 0)
            return devcmd::fail(QStringLiteral("Няма документ „%1“.").arg(doc));
        // The version goes out through err, so that out carries the document's text alone.
        devcmd::err(QStringLiteral("версия %1").arg(v));
        devcmd::out(text);
        return 0;
    }
    if (sub == QLatin1String("history") && ctx.args.size() >= 3) {
        for (const QJsonValue &v : s.history(order, doc))
            devcmd::out(QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact)));
        return 0;
    }
    if (sub == QLatin1String("list") && ctx.args.size() >= 2) {
        for (const QString &id : s.documentIds(order))
            devcmd::out(QStringLiteral("%1\tверсия %2\t%3")
                            .arg(id)
                            .arg(s.version(order, id))
                            .arg(s.isApproved(order, id) ? QStringLiteral("одобрен") : QString()));
        return 0;
    }
    if (sub == QLatin1String("stale") && ctx.args.size() >= 2) {
        for (const QString &note : s.staleNotes(order))
            devcmd::out(note);
        return 0;
    }
    // A reading subcommand with too few arguments also ends here; devDoc then matches nothing and
    // prints the usage.
    return -1;
}

int devDoc(DevContext &ctx)
{
    const QString sub = ctx.args.value(0);
    // A result of 0 or more ends the command, so devDocRead must keep negative values for "not
    // mine".
    if (const int rc = devDocRead(ctx, sub); rc >= 0)
        return rc;
    OrderStore &s = *ctx.store;
    const QString order = ctx.args.value(1);
    const QString doc = ctx.args.value(2);
    const QString by = QStringLiteral("zmo-dev");
    QString err;
    if (sub == QLatin1String("write") && ctx.args.size() >= 4) {
        bool ok = false;
        // The expected version is demanded before the file is read. Typing -1 parses as a valid
        // number and reaches the store as it is.
        const int expect = devIntOption(ctx, QStringLiteral("expect"), &ok);
        if (!ok)
            return devcmd::fail(QStringLiteral("Посочете --expect ВЕРСИЯ (прочетената версия; -1 без проверка)."));
        bool opened = false;
        const QString text = readTextFile(ctx.args.at(3), &opened);
        // The flag tells an unreadable file from an empty one, since both give an empty text.
        if (!opened)
            return devcmd::fail(QStringLiteral("Файлът „%1“ не може да се прочете.").arg(ctx.args.at(3)));
        const QString summary = ctx.option(QStringLiteral("summary")).isEmpty()
                                    ? QStringLiteral("записан от zmo-dev")
                                    : ctx.option(QStringLiteral("summary"));
        if (!s.write(order, doc, text, by, summary, expect, &err))
            return devcmd::fail(err);
        // The store is asked again after the write, because write() reports only success or
        // failure.
        devcmd::out(QStringLiteral("версия %1").arg(s.version(order, doc)));
        return 0;
    }
    if (sub == QLatin1String("undo") && ctx.args.size() >= 3) {
        if (!s.undo(order, doc, by, &err))
            return devcmd::fail(err);
        devcmd::out(QStringLiteral("версия %1").arg(s.version(order, doc)));
        return 0;
    }
    if (sub == QLatin1String("approve") && ctx.args.size() >= 3) {
        bool ok = false;
        // The user must name the version that was looked at; it is never filled in from the
        // store's current one.
        const int shown = devIntOption(ctx, QStringLiteral("shown"), &ok);
        if (!ok)
            return devcmd::fail(QStringLiteral("Посочете --shown ВЕРСИЯ."));
        if (!s.approve(order, doc, shown, by, &err))
            return devcmd::fail(err);
        devcmd::out(QStringLiteral("одобрена версия %1").arg(shown));
        return 0;
    }
    if (sub == QLatin1String("remove") && ctx.args.size() >= 3) {
        if (!s.remove(order, doc, by, &err))
            return devcmd::fail(err);
        devcmd::out(QStringLiteral("премахнат"));
        return 0;
    }
    if (sub == QLatin1String("ack") && ctx.args.size() >= 4) {
        if (!s.acknowledgeStale(order, doc, ctx.args.at(3), by, &err))
            return devcmd::fail(err);
        devcmd::out(QStringLiteral("потвърдено"));
        return 0;
    }
    return devcmd::fail(QStringLiteral(
        "doc read ORDER DOC | write ORDER DOC FILE --expect N [--summary TEXT] | undo ORDER DOC | "
        "approve ORDER DOC --shown N | remove ORDER DOC | history ORDER DOC | list ORDER | "
        "stale ORDER | ack ORDER DOC DEP"));
}
ZMO_DEV_COMMAND("doc",
                "doc read|write|undo|approve|remove|history ORDER DOC … | list|stale ORDER | ack ORDER DOC DEP",
                devDoc)

} // namespace
