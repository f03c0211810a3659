// zmo-dev mpp FILE: reads an MS Project file and prints ok or the error, the
// application, the format, the warnings and one line per task row.
// zmo-dev mpp-xml FILE: the file as MS Project XML.
// zmo-dev mpp-dump FILE CMD…: the diagnostic dump of the file.
#include "devcommand.h"

#include "formats/mppdump.h"
#include "formats/mppproject.h"
#include "formats/mppxml.h"

#include <cstdio>

namespace {

QString dateText(const QDateTime &dt)
{
    return dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QStringLiteral("-");
}

QString taskLine(const mpp::Project &p, const mpp::Task &t)
{
    if (t.isNull)
        return QStringLiteral("%1\tuid %2\t(празен ред)").arg(t.id).arg(t.uid);
    QStringList links;
    for (const mpp::Link &l : t.predecessors) {
        QString id = QString::number(l.predecessorUid);
        for (const mpp::Task &other : p.tasks) {
            if (!other.isNull && other.uid == l.predecessorUid)
                id = QString::number(other.id);
        }
        links << id + l.type;
    }
    return QStringLiteral("%1\tuid %2\tниво %3\t%4\t%5 мин (%6)\t%7\t%8\tпредш.: %9\tресурси: %10")
        .arg(t.id)
        .arg(t.uid)
        .arg(t.outlineLevel)
        .arg(t.name)
        .arg(t.duration)
        .arg(t.durationUnits, dateText(t.start), dateText(t.finish),
             links.isEmpty() ? QStringLiteral("-") : links.join(QStringLiteral(", ")),
             t.resourceNames.isEmpty() ? QStringLiteral("-")
                                       : t.resourceNames.join(QStringLiteral(", ")));
}

int devMpp(DevContext &ctx)
{
    if (ctx.args.size() != 1)
        return devcmd::fail(QStringLiteral("mpp FILE"));
    const mpp::Project p = mpp::read(ctx.args.at(0));
    const QString status = p.ok ? QStringLiteral("ok") : QStringLiteral("грешка: ") + p.error;
    devcmd::out(status + QLatin1Char('\n'));
    devcmd::out(QStringLiteral("приложение: %1\n").arg(p.application));
    devcmd::out(QStringLiteral("формат: %1\n").arg(p.format));
    for (const QString &w : p.warnings)
        devcmd::out(QStringLiteral("предупреждение: %1\n").arg(w));
    if (!p.ok)
        return 1;
    for (const mpp::Task &t : p.tasks)
        devcmd::out(taskLine(p, t) + QLatin1Char('\n'));
    return 0;
}

int devMppXml(DevContext &ctx)
{
    if (ctx.args.size() != 1)
        return devcmd::fail(QStringLiteral("mpp-xml FILE"));
    const mpp::Project p = mpp::read(ctx.args.at(0));
    if (!p.ok)
        return devcmd::fail(p.error);
    const QByteArray xml = mpp::toMsProjectXml(p);
    std::fwrite(xml.constData(), 1, size_t(xml.size()), stdout);
    std::fflush(stdout);
    return 0;
}

int devMppDump(DevContext &ctx)
{
    // Raw arguments: commands such as "tasks" must reach the dump as written.
    if (ctx.rawArgs.isEmpty())
        return devcmd::fail(QStringLiteral("mpp-dump FILE CMD…"));
    devcmd::out(mpp::debugDump(ctx.rawArgs.first(), ctx.rawArgs.mid(1)));
    return 0;
}

} // namespace

ZMO_DEV_COMMAND("mpp", "mpp FILE", devMpp)
ZMO_DEV_COMMAND("mpp-xml", "mpp-xml FILE", devMppXml)
ZMO_DEV_COMMAND("mpp-dump", "mpp-dump FILE CMD…", devMppDump)
