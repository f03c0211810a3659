// zmo-dev export ORDER ksa|ksc xlsx|zm7 PATH: saves an order's document as a
// file, as the program's save command does, and prints the path and the note.
#include "devcommand.h"

#include "domains/an/export.h"
#include "domains/kc/export.h"

namespace {

int devExport(DevContext &ctx)
{
    const QString usage = QStringLiteral("export ORDER ksa|ksc xlsx|zm7 PATH");
    if (ctx.args.size() != 4)
        return devcmd::fail(usage);
    const QString &doc = ctx.args.at(1);
    const QString &format = ctx.args.at(2);
    if (doc != u"ksa" && doc != u"ksc")
        return devcmd::fail(QStringLiteral("Документът „%1“ не се записва като файл; засега: ksa, ksc.").arg(doc));
    if (format != u"xlsx" && format != u"zm7")
        return devcmd::fail(usage);
    const an::SaveResult r = doc == u"ksc" ? kc::savePriced(*ctx.store, ctx.args.at(0), ctx.args.at(3), format)
                                           : an::saveAnalyses(*ctx.store, ctx.args.at(0), ctx.args.at(3), format);
    if (!r.ok)
        return devcmd::fail(r.error);
    devcmd::out(QStringLiteral("path: %1\nnote: %2\n").arg(r.path, r.note));
    return 0;
}
ZMO_DEV_COMMAND("export", "export ORDER ksa|ksc xlsx|zm7 PATH", devExport)

} // namespace
