// zmo-dev export ORDER ksa|ksc|srv xlsx|zm7 PATH
// zmo-dev export ORDER zapitvane/NAME docx|xlsx PATH
// saves an order's document as a file, as the program's save command does,
// and prints the path and the note. The comparison ("srv") is saved as a
// workbook only; an inquiry as its Word letter or its offer form, through
// the orders model's exporters with the Word template of the settings.
#include "devcommand.h"

#include "domains/an/export.h"
#include "domains/kc/compare.h"
#include "domains/kc/export.h"
#include "models/exporters.h"
#include "models/exportresult.h"

#include <QFileInfo>

namespace {

const char kUsage[] = "export ORDER ksa|ksc|srv xlsx|zm7 PATH | export ORDER zapitvane/NAME docx|xlsx PATH";

int exportInquiry(DevContext &ctx, const QString &order, const QString &doc, const QString &format,
                  const QString &path)
{
    // Any other format is refused by the exporters with the reason.
    ResultExporters exporters(ctx.store);
    const QVariantMap r = exportResult(exporters, order, doc, format, QFileInfo(path).absoluteFilePath());
    if (!r.value(QStringLiteral("ok")).toBool())
        return devcmd::fail(r.value(QStringLiteral("error")).toString());
    QString text = QStringLiteral("path: %1\n").arg(r.value(QStringLiteral("path")).toString());
    if (r.contains(QStringLiteral("note")))
        text += QStringLiteral("note: %1\n").arg(r.value(QStringLiteral("note")).toString());
    devcmd::out(text);
    return 0;
}

int devExport(DevContext &ctx)
{
    const QString usage = QString::fromLatin1(kUsage);
    if (ctx.args.size() != 4)
        return devcmd::fail(usage);
    const QString &order = ctx.args.at(0);
    const QString &doc = ctx.args.at(1);
    const QString &format = ctx.args.at(2);
    const QString &path = ctx.args.at(3);
    if (doc.startsWith(u"zapitvane/"))
        return exportInquiry(ctx, order, doc, format, path);
    if (doc != u"ksa" && doc != u"ksc" && doc != u"srv")
        return devcmd::fail(
            QStringLiteral("Документът „%1“ не се записва като файл; засега: ksa, ksc, srv, zapitvane/ИМЕ.")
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
ZMO_DEV_COMMAND("export", "export ORDER ksa|ksc|srv xlsx|zm7 PATH | export ORDER zapitvane/NAME docx|xlsx PATH",
                devExport)

} // namespace
