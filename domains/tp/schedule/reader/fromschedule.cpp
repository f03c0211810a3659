/*
 * Copies each task of the proposal schedule into a raw row and the schedule's title, start and
 * length into a header, then passes both to finalizirai. Values that are zero or negative where
 * that means "not given" are left empty, so the finalising rules treat them as missing.
 */
#include "domains/tp/schedule/reader/fromschedule.h"

#include "domains/tp/schedule/reader/numbers.h"
#include "domains/tp/schedule/reader/finalise.h"
#include "domains/resources/schedulereadertext.h"
#include "domains/kss/schedule.h"

#include <QStringList>

#include <algorithm>

namespace tp::g5 {

// Helpers in a namespace of their own: the unity build joins the library's
// sources into one translation unit.
namespace conv {

// Days count from 1; zero and below mean no day, and larger values are capped at kMaxDni.
std::optional<int> dayOf(int day)
{
    return day > 0 ? std::optional<int>(std::min(day, kMaxDni)) : std::nullopt;
}

QList<SurovaVrazka> linksOf(const ScheduleTask &task)
{
    QList<SurovaVrazka> links;
    for (const ScheduleLink &l : task.links) {
        if (l.n <= 0)
            continue; // named by uid only: no number to refer to
        SurovaVrazka link;
        link.id = l.n;
        link.tip = l.type.isEmpty() ? QStringLiteral("FS") : l.type;
        // A lag in per cent is passed on as it is, since only finalizirai has the predecessors'
        // durations at hand.
        if (l.percent)
            link.lag_procent = l.lag;
        else
            link.lag_dni = roundedDays(l.lag);
        links << link;
    }
    return links;
}

QString machineryText(const ScheduleTask &task)
{
    QStringList parts;
    for (const TaskResource &r : task.resources) {
        parts << (r.count > 0 ? QStringLiteral("%1 – %2 бр.").arg(r.name, fmtChislo(r.count, 2)) : r.name);
    }
    return parts.join(QStringLiteral("; "));
}

SurovRed rowOf(const ScheduleTask &task)
{
    SurovRed row;
    row.id = task.n;
    if (task.uid != 0)
        row.uid = task.uid;
    row.nivo = task.level;
    row.ime = task.name;
    row.obobshtavashta = task.group;
    // Always set, so fillDays does not infer a milestone from a duration of 0.
    row.zhalon = task.milestone;
    row.osn = task.basis;
    row.mka = task.unit;
    // The quantity is written with a decimal point: "12,5" becomes "12.5".
    if (task.quantity > 0)
        row.kvo = fmtChislo(task.quantity, 3).replace(QLatin1Char(','), QLatin1Char('.'));
    row.dni = roundedDays(task.days);
    row.den_nachalo = dayOf(task.firstDay);
    row.den_krai = dayOf(task.lastDay);
    row.vrazki = linksOf(task);
    if (task.workers > 0)
        row.hora = task.workers;
    // Makes settleCounts give the task's count to a sole worker, whatever its text says.
    row.hora_fiksirani = true;
    row.specialnost = task.speciality;
    row.mehanizacia_text = machineryText(task);
    row.materiali = task.materials.join(QStringLiteral("; "));
    row.eksperti = task.experts;
    return row;
}

} // namespace conv

Grafik fromSchedule(const tp::Schedule &schedule, const QString &source)
{
    QList<SurovRed> rows;
    rows.reserve(schedule.tasks.size());
    for (const ScheduleTask &task : schedule.tasks)
        rows << conv::rowOf(task);
    Meta meta;
    meta.proekt = schedule.title;
    meta.iztochnik = source;
    if (schedule.start.isValid())
        meta.nachalna_data = schedule.start.toString(QStringLiteral("yyyy-MM-dd"));
    meta.srok_dni = heldDays(schedule.days);
    if (schedule.allDaysWorking)
        meta.dni_sedmica = 7;
    QStringList warnings;
    Grafik g = finalizirai(std::move(rows), meta, &warnings);
    // Copied by hand because finalizirai reports only through its argument.
    g.preduprezhdeniya = warnings;
    return g;
}

} // namespace tp::g5
