// zmo-dev folder attach ORDER PATH: attaches a folder of the disk to an
// order in the data folder's folders.json, as the task field's „Папка“ does,
// so that the order's tools see it.
#include "devcommand.h"

#include "folders/registry.h"
#include "orders/orderstore.h"

#include <QFileInfo>

namespace {

int devFolder(DevContext &ctx)
{
    if (ctx.args.value(0) != QLatin1String("attach") || ctx.args.size() < 3)
        return devcmd::fail(QStringLiteral("folder attach ORDER PATH"));
    const QString order = ctx.args.at(1);
    if (!ctx.store->hasOrder(order))
        return devcmd::fail(QStringLiteral("Няма такава поръчка."));
    folders::Registry *registry = folders::Registry::instance();
    QString error;
    const QString id = registry->add(QFileInfo(ctx.args.at(2)).absoluteFilePath(), order, &error);
    if (id.isEmpty())
        return devcmd::fail(error);
    // The id and the name the order's folder paths begin with.
    for (const folders::Folder &f : registry->forOrder(order)) {
        if (f.id == id)
            devcmd::out(id + QLatin1Char('\t') + f.name);
    }
    return 0;
}

} // namespace

ZMO_DEV_COMMAND("folder", "folder attach ORDER PATH", devFolder)
