// zmo-dev unzip ZIP DIR: extracts an archive as the data-package installer does.
// zmo-dev cfb-dump FILE: the storages and streams of a compound file.
#include "devcommand.h"

#include "formats/cfbfile.h"
#include "formats/zipextract.h"

namespace {

int devUnzip(DevContext &ctx)
{
    if (ctx.args.size() != 2)
        return devcmd::fail(QStringLiteral("unzip ZIP DIR"));
    const ZipExtract::Result r = ZipExtract::extract(ctx.args.at(0), ctx.args.at(1), nullptr, {});
    if (!r.success)
        return devcmd::fail(r.error);
    devcmd::out(QStringLiteral("файлове: %1, байтове: %2\n").arg(r.files).arg(r.bytes));
    return 0;
}

int devCfbDump(DevContext &ctx)
{
    if (ctx.args.size() != 1)
        return devcmd::fail(QStringLiteral("cfb-dump FILE"));
    CfbFile cfb;
    QString error;
    if (!cfb.open(ctx.args.at(0), &error))
        return devcmd::fail(error);
    for (const QString &line : cfb.dump())
        devcmd::out(line + QLatin1Char('\n'));
    return 0;
}

} // namespace

ZMO_DEV_COMMAND("unzip", "unzip ZIP DIR", devUnzip)
ZMO_DEV_COMMAND("cfb-dump", "cfb-dump FILE", devCfbDump)
