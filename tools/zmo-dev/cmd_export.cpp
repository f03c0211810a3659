// zmo-dev export ORDER ksa|ksc|srv xlsx|zm7 PATH: saves an order's document
// as a file, as the program's save command does, and prints the path and
// the note. The comparison ("srv") is saved as a workbook only.
#include "devcommand.h"

#include "domains/an/export.h"
#include "domains/kc/compare.h"
#include "domains/kc/export.h"

namespace {

int devExport(DevContext &ctx)
{
    const QString usage = QStringLiteral("export ORDER ksa|ksc|srv xlsx|zm7 PATH");
    if (ctx.args.size() != 4)
        return devcmd::fail(usage);
    const QString &order = ctx.args.at(0);
    const QString &doc = ctx.args.at(1);
    const QString &format = ctx.args.at(2);
    const QString &path = ctx.args.at(3);
    if (doc != u"ksa" && doc != u"ksc" && doc != u"srv")
        return devcmd::fail(
            QStringLiteral("Документът „%1“ не се записва като файл; засега: ksa, ksc, srv.")
                .arg(doc));
    if (format != u"xlsx" && (format != u"zm7" || doc == u"srv"))
        return devcmd::fail(usage);
    const an::SaveResult r = doc == u"srv" ? cmp::saveComparison(*ctx.store, order, path)
        : doc == u"ksc"                    ? kc::savePriced(*ctx.store, order, path, format)
                                           : an::saveAnalyses(*ctx.store, order, path, format);
    if (!r.ok)
        return devcmd::fail(r.error);
    devcmd::out(QStringLiteral("path: %1\nnote: %2\n").arg(r.path, r.note));
    return 0;
}
ZMO_DEV_COMMAND("export", "export ORDER ksa|ksc|srv xlsx|zm7 PATH", devExport)

} // namespace
