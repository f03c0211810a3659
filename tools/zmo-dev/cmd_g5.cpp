// zmo-dev g5 read FILE: reads a schedule file (MS Project XML or a workbook)
// with the proposal's schedule reader and prints its JSON form, then one
// line per warning; a failed read prints the error and exits with 1.
#include "devcommand.h"

#include "domains/tp/schedule/reader/read.h"
#include "domains/tp/schedule/reader/readerjson.h"

#include <QJsonDocument>

namespace {

int devG5(DevContext &ctx)
{
    if (ctx.args.size() != 2 || ctx.args.at(0) != u"read")
        return devcmd::fail(QStringLiteral("g5 read FILE"));
    const tp::g5::Grafik g = tp::g5::cheti(ctx.args.at(1));
    if (!g.greshka.isEmpty())
        return devcmd::fail(g.greshka);
    devcmd::out(QString::fromUtf8(QJsonDocument(tp::g5::toJson(g)).toJson(QJsonDocument::Indented)));
    for (const QString &w : g.preduprezhdeniya)
        devcmd::out(QStringLiteral("предупреждение: %1\n").arg(w));
    return 0;
}

} // namespace

ZMO_DEV_COMMAND("g5", "g5 read FILE", devG5)
