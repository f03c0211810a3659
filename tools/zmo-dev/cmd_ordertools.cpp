// zmo-dev: the order tools join the tool table, and the attached-folders
// registry reads DIR/folders.json, so that "zmo-dev tool get_order …" works
// on the --data folder as the application would.
#include "devcommand.h"

#include "agent/ordertools/ordertools.h"
#include "folders/registry.h"

namespace {

void devSetUpOrderTools(DevContext &ctx)
{
    ordertools::addRows();
    folders::Registry::useDataFolder(ctx.dataDir);
}
ZMO_DEV_SETUP(0, devSetUpOrderTools)

} // namespace
