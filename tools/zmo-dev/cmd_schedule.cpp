// zmo-dev schedule read FILE: reads an MS Project XML file or a Zamrik
// schedule (.zmgantt) or estimate (.zm7, .zm7autosave) and prints the
// schedule JSON and its notes, or the error.
#include "devcommand.h"

#include "domains/tp/msprojectxml.h"
#include "domains/tp/schedulejson.h"
#include "domains/tp/zm7schedule.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace {

int devScheduleRead(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool zamrik = suffix == u"zmgantt" || suffix == u"zm7" || suffix == u"zm7autosave";
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return devcmd::fail(QStringLiteral("Файлът „%1“ не може да се отвори.").arg(path));
    // One byte over the reader's cap is enough for it to refuse the file.
    const QByteArray bytes = f.read((zamrik ? tp::kMaxZm7Bytes : tp::kMaxMsProjectXmlBytes) + 1);
    QString error;
    const tp::Schedule s = zamrik ? tp::parseZm7Schedule(bytes, &error) : tp::parseMsProjectXml(bytes, &error);
    if (!error.isEmpty())
        return devcmd::fail(error);
    devcmd::out(QString::fromUtf8(QJsonDocument(tp::scheduleToJson(s)).toJson(QJsonDocument::Indented)));
    for (const tp::ScheduleNote &n : s.notes) {
        devcmd::out(QStringLiteral("%1 [%2] №%3: %4\n")
                        .arg(n.severity == 0 ? QStringLiteral("грешка") : QStringLiteral("предупреждение"), n.code)
                        .arg(n.n)
                        .arg(n.text));
    }
    return 0;
}

int devSchedule(DevContext &ctx)
{
    if (ctx.args.size() != 2 || ctx.args.at(0) != u"read")
        return devcmd::fail(QStringLiteral("schedule read FILE"));
    return devScheduleRead(ctx.args.at(1));
}

} // namespace

ZMO_DEV_COMMAND("schedule", "schedule read FILE", devSchedule)
