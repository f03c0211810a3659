// zmo-dev base build FOLDER | stale FOLDER | stats: the technical-solutions
// index of the data folder (DIR/baza/index.sqlite).
#include "devcommand.h"

#include "domains/base/baseindex.h"
#include "domains/base/scope.h"
#include "domains/tp/knowledge/library.h"
#include "folders/registry.h"
#include "models/basemodel.h"

#include <QEventLoop>
#include <QFileInfo>

void devcmd::wireBase(const DevContext &ctx)
{
    // The index the library tools read is the data folder's, and an order's
    // tool runs see the libraries its parameters and attached folders allow
    // (the chat engine does this in the application).
    BaseModel::useDataFolder(ctx.dataDir);
    base::setScopeProvider(tp::biblioteka::scopeProvider(ctx.store, folders::Registry::instance()));
}

namespace {

int baseBuild(base::BaseIndex &index, const QString &folder)
{
    bool ok = false;
    QEventLoop loop;
    QObject::connect(&index, &base::BaseIndex::progress, [](int done, int total) {
        devcmd::err(QStringLiteral("%1/%2").arg(done).arg(total));
    });
    QObject::connect(&index, &base::BaseIndex::finished, &loop,
                     [&](bool success, const QString &message) {
                         ok = success;
                         (success ? devcmd::out(message) : devcmd::err(message));
                         loop.quit();
                     },
                     Qt::QueuedConnection);
    index.rebuild(folder);
    loop.exec();
    return ok ? 0 : 1;
}

int baseStats(const base::BaseIndex &index)
{
    const base::IndexStats s = index.stats();
    devcmd::out(QStringLiteral("ok: %1\nroot: %2\nfiles: %3\nvariants: %4\nrecords: %5\n"
                               "images: %6\nchars: %7\nupdated: %8")
                    .arg(s.ok ? QStringLiteral("да") : QStringLiteral("не"), s.root)
                    .arg(s.files)
                    .arg(s.variants)
                    .arg(s.records)
                    .arg(s.images)
                    .arg(s.chars)
                    .arg(s.updated));
    return s.ok ? 0 : 1;
}

int devBase(DevContext &ctx)
{
    const QString usage = QStringLiteral("base build FOLDER | stale FOLDER | stats");
    const QString sub = ctx.args.value(0);
    base::BaseIndex index(ctx.dataDir + QStringLiteral("/baza/index.sqlite"));
    if (sub == QLatin1String("stats") && ctx.args.size() == 1)
        return baseStats(index);
    if (ctx.args.size() != 2)
        return devcmd::fail(usage);
    // The index keeps its root: store it absolute.
    const QString folder = QFileInfo(ctx.args.at(1)).absoluteFilePath();
    if (sub == QLatin1String("build"))
        return baseBuild(index, folder);
    if (sub == QLatin1String("stale")) {
        const bool stale = index.isStale(folder);
        devcmd::out(stale ? QStringLiteral("stale") : QStringLiteral("current"));
        return 0;
    }
    return devcmd::fail(usage);
}
ZMO_DEV_COMMAND("base", "base build FOLDER | stale FOLDER | stats", devBase)

} // namespace
