// zmo-dev: the reference data package. "state" prints what the settings
// read from the data folder: the installed version, the size of an
// unfinished download and whether an offer is needed.
#include "devcommand.h"

#include "services/datapackage.h"

namespace {

int devDataState(DevContext &ctx)
{
    const QString root = ctx.dataDir;
    const QString installed = DataPackage::installedVersion(root);
    devcmd::out(QStringLiteral("Инсталирана версия: ")
                + (installed.isEmpty() ? QStringLiteral("няма") : installed));
    devcmd::out(QStringLiteral("Недовършено изтегляне: %1 байта")
                    .arg(DataPackage::unfinishedSize(root, QString())));
    devcmd::out(QStringLiteral("Нужна е оферта: ")
                + (DataPackage::needsOffer(root) ? QStringLiteral("да") : QStringLiteral("не")));
    return 0;
}
ZMO_DEV_SUBCOMMAND("data", "state", "data state", devDataState)

int devData(DevContext &)
{
    return devcmd::fail(QStringLiteral("data state"));
}
ZMO_DEV_COMMAND("data", "data state", devData)

} // namespace
