// zmo-dev schedule read FILE: reads any schedule file (MS Project XML, .mpp,
// Zamrik's .zmgantt and .zm7, spreadsheets) and prints the schedule JSON,
// its notes and the kind of file read, or the error.
// zmo-dev schedule pictures SCHEDULE.json DIR: draws the schedule's diagrams
// and the five link-type pictures into DIR as PNG files. It runs as a GUI
// command, since the pictures need the fonts of a GUI application.
#include "devcommand.h"

#include "core/fileio.h"
#include "domains/tp/schedule/reader/linkpictures.h"
#include "domains/tp/schedule/schedulediagrams.h"
#include "domains/tp/schedule/schedulejson.h"
#include "domains/tp/schedule/scheduleload.h"

#include <QDir>
#include <QJsonDocument>

namespace {

int devScheduleRead(const QString &path)
{
    QString error;
    QString source;
    const tp::Schedule s = tp::readScheduleFile(path, &error, &source);
    if (s.tasks.isEmpty())
        return devcmd::fail(error.isEmpty() ? QStringLiteral("Графикът няма дейности.") : error);
    devcmd::out(QString::fromUtf8(QJsonDocument(tp::scheduleToJson(s)).toJson(QJsonDocument::Indented)));
    for (const tp::ScheduleNote &n : s.notes) {
        devcmd::out(QStringLiteral("%1 [%2] №%3: %4\n")
                        .arg(n.severity == 0 ? QStringLiteral("грешка") : QStringLiteral("предупреждение"), n.code)
                        .arg(n.n)
                        .arg(n.text));
    }
    devcmd::out(QStringLiteral("източник: %1\n").arg(source));
    return 0;
}

bool writePicture(const QDir &dir, const QString &name, const QByteArray &png)
{
    QString error;
    if (!writeFileViaTemp(dir.filePath(name), png, &error)) {
        devcmd::err(error + QLatin1Char('\n'));
        return false;
    }
    devcmd::out(dir.filePath(name) + QLatin1Char('\n'));
    return true;
}

int devSchedulePictures(const QString &schedulePath, const QString &dirPath)
{
    bool ok = false;
    const QString text = readTextFile(schedulePath, &ok);
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (!ok || !doc.isObject())
        return devcmd::fail(QStringLiteral("Файлът „%1“ не е JSON на график.").arg(schedulePath));
    const tp::Schedule schedule = tp::scheduleFromJson(doc.object());
    if (!QDir().mkpath(dirPath))
        return devcmd::fail(QStringLiteral("Папката „%1“ не може да се създаде.").arg(dirPath));
    const QDir dir(dirPath);
    bool all = true;
    for (const QString &kind : tp::scheduleDiagramKinds()) {
        const QByteArray png = tp::scheduleDiagramPng(schedule, kind);
        if (png.isEmpty())
            devcmd::out(QStringLiteral("%1: няма какво да се начертае\n").arg(kind));
        else
            all = writePicture(dir, kind + QStringLiteral(".png"), png) && all;
    }
    for (const tp::g5::Shema &s : tp::g5::shemi())
        all = writePicture(dir, s.fail, tp::pngBytes(tp::g5::nachertiVrazka(s.id))) && all;
    return all ? 0 : 1;
}

int devSchedule(DevContext &ctx)
{
    if (ctx.args.size() == 2 && ctx.args.at(0) == u"read")
        return devScheduleRead(ctx.args.at(1));
    if (ctx.args.size() == 3 && ctx.args.at(0) == u"pictures")
        return devSchedulePictures(ctx.args.at(1), ctx.args.at(2));
    return devcmd::fail(QStringLiteral("schedule read FILE | schedule pictures SCHEDULE.json DIR"));
}

} // namespace

ZMO_DEV_GUI_COMMAND("schedule", "schedule read FILE | schedule pictures SCHEDULE.json DIR", devSchedule)
