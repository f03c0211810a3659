// Benchmark of the order's stored schedule: tp::loadSchedule of a 5 000-task
// schedule.json read cold (the file changed, so it is parsed) and warm (the
// cached schedule copied), and tp::storeSchedule of a 1 000-task import (every
// table, text and picture, the manifest and the document). Baselines, measured
// in the same run: reading and parsing the same schedule.json with
// QJsonDocument alone, and writing the import's schedule.json with a plain
// QSaveFile. Prints one line per figure: name value unit baseline ratio; times
// are medians.
#include "app/wiring.h"
#include "bench/benchstats.h"
#include "domains/tp/documents/ordertexts.h"
#include "domains/tp/schedule/scheduleload.h"
#include "domains/tp/schedule/schedulejson.h"
#include "domains/tp/schedule/schedulestore.h"
#include "orders/orderstore.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Groups of 20 activities, each with a quantity, a crew, a machine and a link.
tp::Schedule makeSchedule(int tasks)
{
    tp::Schedule s;
    s.title = QStringLiteral("Пробен обект");
    int day = 1;
    for (int i = 1; i <= tasks; ++i) {
        tp::ScheduleTask t;
        t.n = i;
        if (i % 21 == 1) {
            t.name = QStringLiteral("Етап %1").arg(i / 21 + 1);
            t.wbs = QString::number(i / 21 + 1);
            t.level = 1;
            t.group = true;
        } else {
            t.name = QStringLiteral("Дейност %1 – изкоп и насип").arg(i);
            t.level = 2;
            t.days = 1 + i % 4;
            t.firstDay = day;
            t.lastDay = day + int(t.days) - 1;
            day += 1;
            t.unit = QStringLiteral("м3");
            t.quantity = 10 + i % 50;
            t.basis = QStringLiteral("поз. %1.%2").arg(i / 21 + 1).arg(i % 21);
            t.workers = 2 + i % 5;
            t.speciality = QStringLiteral("Работници – %1 души").arg(t.workers);
            t.resources = {{QStringLiteral("Багер"), 1}};
            if (i % 21 != 2)
                t.links = {tp::ScheduleLink{i - 1, 0, QStringLiteral("FS"), 0, false}};
        }
        s.tasks.append(t);
    }
    tp::finishSchedule(s);
    return s;
}

double bareParseMs(const QString &path, int reps)
{
    return bench::medianMs(reps, [&] {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            (void)QJsonDocument::fromJson(f.readAll()).object().size();
    });
}

void benchLoad(OrderStore &store, const QString &order)
{
    const QString path = tp::grafikDir(&store, order) + QStringLiteral("/schedule.json");
    QDir().mkpath(tp::grafikDir(&store, order));
    QByteArray bytes = QJsonDocument(tp::scheduleToJson(makeSchedule(5000))).toJson();
    constexpr int kReps = 7;
    QList<double> cold;
    for (int r = 0; r < kReps; ++r) {
        bytes.append(' '); // another size: the next load parses again
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
            return;
        cold.append(bench::medianMs(1, [&] { (void)tp::loadSchedule(&store, order).tasks.size(); }));
    }
    const double warm = bench::medianMs(50, [&] { (void)tp::loadSchedule(&store, order).tasks.size(); });
    const double bare = bareParseMs(path, kReps);
    bench::printMs("loadSchedule_cold_5000", bench::median(cold), bare);
    bench::printMs("loadSchedule_warm_5000", warm, bare);
}

void benchStore(OrderStore &store, const QString &order, const QString &scratch)
{
    const tp::Schedule s = makeSchedule(1000);
    constexpr int kReps = 5;
    const double stored = bench::medianMs(kReps, [&] {
        QString error;
        if (!tp::storeSchedule(&store, order, s, QStringLiteral("plan.xml"), QStringLiteral("входящ документ"),
                               QStringLiteral("bench"), &error, QString()))
            std::fprintf(stderr, "%s\n", qPrintable(error));
    });
    const double bare = bench::medianMs(kReps, [&] {
        QSaveFile f(scratch + QStringLiteral("/schedule.json"));
        if (f.open(QIODevice::WriteOnly))
            f.write(QJsonDocument(tp::scheduleToJson(s)).toJson(QJsonDocument::Indented));
        (void)f.commit();
    });
    bench::printMs("storeSchedule_1000", stored, bare);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    OrderStore store(dir.path() + QStringLiteral("/orders"));
    wiring::wireOrderStore(store);
    const QString order = store.create(QStringLiteral("Бенчмарк"));
    benchLoad(store, order);
    benchStore(store, order, dir.path());
    return 0;
}
