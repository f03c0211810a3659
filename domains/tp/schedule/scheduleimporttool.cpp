/*
 * Brings a schedule into an order, from an attached file or from the program's own linear
 * schedule, and answers with a text report. A run resolves its input to a Source, reads the file
 * at that path, stores the schedule and then builds the report. The order matters, because the
 * report takes the version, the tables and the stored check from the order's store, while the
 * counts and notes come from the schedule in memory. A failure before storing ends the run with a
 * plain error; a failed store still gives a report, marked as an error.
 */
#include "domains/tp/schedule/scheduletools.h"
#include "core/bgcount.h"

#include "agent/tools/jsonschema.h"
#include "core/safepath.h"
#include "domains/tp/chapters/log.h"
#include "domains/tp/documents/ordertexts.h"
#include "domains/tp/schedule/scheduleload.h"
#include "domains/tp/schedule/scheduleplaceholders.h"
#include "domains/tp/schedule/schedulestore.h"
#include "domains/kss/schedulewording.h"
#include "orders/orderstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

namespace scheduleimporttool_detail {

// The key of the stored schedule: its version is looked up under it, writesDocument announces it
// and the dependency on lkg hangs on it. storeSchedule is not handed the key, so both sides have
// to agree on it for the reported version to be right.
const QString kGrafik = QStringLiteral("tp/grafik");

// Where the schedule is read from: the file, its name as the user knows it,
// how texts name it, and the linear schedule's version (0 for an input).
struct Source
{
    QString path;
    // The display name, used in read errors and handed to storeSchedule; for the linear schedule
    // it differs from the file name on disk.
    QString name;
    QString label;
    // A value above 0 also makes run record that tp/grafik depends on that version of lkg.
    int version = 0;
    // Not empty means that the source could not be resolved and the other fields are blank; run
    // tests only this field.
    QString error;
};

// Looks the attached document up in the order and tells three failures apart: nothing given, no
// matching record, no usable path. The returns fill Source by position, so a change in the order
// of its fields has to be followed here and in fromLinear.
Source fromInput(const OrderStore *store, const QString &orderId, const QString &input)
{
    if (input.isEmpty())
        return {{}, {}, {}, 0,
                QStringLiteral("Посочете прикачения график (input) или from_lkg: true за графика на програмата.")};
    const QJsonObject record = store->findInput(orderId, input);
    if (record.isEmpty())
        return {{}, {}, {}, 0, QStringLiteral("Няма входящ документ „%1“. Вижте списъка с get_order.").arg(input)};
    const QString rel = record.value(QStringLiteral("file")).toString();
    // The record's file must stay inside the order's folder.
    const QString path = safepath::join(store->orderDir(orderId), rel);
    // An empty result from the join is treated as a file not found. The message shows only the
    // file's own name, not the folders recorded with it.
    if (path.isEmpty())
        return {{}, {}, {}, 0, QStringLiteral("Файлът не е намерен: %1").arg(QFileInfo(rel).fileName())};
    const QString name = record.value(QStringLiteral("name")).toString();
    return {path, name, QStringLiteral("входящ документ „%1“").arg(name), 0, {}};
}

// Exports the program's schedule as MS Project XML into the order's folder and returns that file
// as the source, so from there on it takes the same way through readScheduleFile as an attached
// one.
Source fromLinear(const tp::LinearScheduleSource &linear, const OrderStore *store, const QString &orderId)
{
    const QString notYet = QStringLiteral("Този запис още не е наличен в програмата.");
    // The source is a callable that may be unset, and calling it then would fail. The log gets the
    // precise cause, the user a general answer.
    if (!linear) {
        qCWarning(lcTp) << "import_schedule: the linear schedule is not registered";
        return {{}, {}, {}, 0, notYet};
    }
    const tp::LinearScheduleExport plan = linear(store, orderId);
    // Versions count from 1 here; a lower one means that the order has no linear schedule yet.
    // This also ensures that a resolved linear source has a version above 0, which run needs to
    // record the dependency.
    if (plan.version < 1)
        return {{}, {}, {}, 0,
                QStringLiteral("По поръчката няма линеен график, направен в програмата — внесете прикачен график "
                               "(input).")};
    if (!plan.writeMsProject)
        return {{}, {}, {}, 0, notYet};
    const QString folder = store->orderDir(orderId) + QStringLiteral("/документи/график");
    // The file name is fixed, so the version appears only in the name and label returned below,
    // not on disk.
    const QString path = folder + QStringLiteral("/lkg-ms-project.xml");
    QString error;
    // The folder has to exist before the writer runs, and the short circuit skips the writer when
    // it cannot be made. In that case error is still empty, which is why the general text with the
    // path is needed.
    if (!QDir().mkpath(folder) || !plan.writeMsProject(path, &error))
        return {{}, {}, {}, 0, error.isEmpty() ? QStringLiteral("Файлът не може да се запише: %1").arg(path) : error};
    return {path, QStringLiteral("Линеен календарен график на програмата (версия %1).xml").arg(plan.version),
            QStringLiteral("линейния график на програмата, версия %1").arg(plan.version), plan.version, {}};
}

// The opening sentence of a successful report. It reads the version from the store, so it gives
// the new number only when called after storing. A deadline below 1 is worded as not filled in.
QString headLine(const OrderStore *store, const QString &orderId, const tp::Schedule &s, int deadline)
{
    const QString term = deadline >= 1 ? QStringLiteral(" (срокът по поръчката — %1)").arg(bgnum::counted(deadline, QStringLiteral("ден"), QStringLiteral("дни")))
                                       : QStringLiteral(" (срокът по поръчката не е попълнен в параметрите)");
    // Milestones are counted among the activities and are subtracted further down: 12 activities
    // with 2 milestones read as 10 activities and 2 control points. With no milestones that part
    // is left out.
    const int milestones = s.milestones();
    const QString points = milestones > 0
        ? QStringLiteral(" и %1").arg(bgnum::counted(milestones, QStringLiteral("контролна точка"), QStringLiteral("контролни точки")))
        : QString();
    // The title is joined with + between two separately filled pieces, so a text like %1 inside a
    // title is not taken for a placeholder by arg.
    return QStringLiteral("Графикът е внесен (tp/grafik, версия %1): „").arg(store->version(orderId, kGrafik))
        + s.title + QStringLiteral("“ — ден 1 = %1 г., срок по графика %2")
                        .arg(s.start.isValid() ? s.start.toString(QStringLiteral("dd.MM.yyyy")) : QString(),
                             bgnum::counted(s.days, QStringLiteral("ден"), QStringLiteral("дни")))
        + term + QStringLiteral("; ") + bgnum::counted(s.activities() - milestones, QStringLiteral("дейност"), QStringLiteral("дейности")) + points
        + QStringLiteral(" в %1.").arg(bgnum::counted(s.groups(), QStringLiteral("група"), QStringLiteral("групи")));
}

// Lists the stored set for the chapters. File names, captions and row counts come from the
// manifest, the days of a group from the schedule, so the two must belong to the same import.
void appendTables(QStringList &lines, const tp::Schedule &s, const QJsonObject &manifest)
{
    lines << QStringLiteral("Генерирани (в главите: {{tablica: …}} / {{vkluchi: …}}):");
    for (const QJsonValue &v : manifest.value(QStringLiteral("tablici")).toArray()) {
        const QJsonObject e = v.toObject();
        const QString group = e.value(QStringLiteral("grupa")).toString();
        // A table with no group, or with one the schedule does not find, gets index below 0 and is
        // listed without a day range.
        const int index = group.isEmpty() ? -1 : s.find(group);
        const QString span = index < 0 ? QString()
                                       : QStringLiteral(" (%1, %2)").arg(tp::dayRange(s.tasks.at(index).firstDay,
                                                                                      s.tasks.at(index).lastDay),
                                                                         tp::daysText(s.tasks.at(index).days));
        lines << QStringLiteral("- ") + e.value(QStringLiteral("file")).toString() + QStringLiteral(" — ")
                     + e.value(QStringLiteral("ime")).toString() + span
                     + QStringLiteral(", ") + bgnum::counted(e.value(QStringLiteral("redove")).toInt(), QStringLiteral("ред"), QStringLiteral("реда"))
                     + (e.value(QStringLiteral("kss")).toBool() ? QStringLiteral(", с м-ка и к-во") : QString());
    }
    // Diagrams are written in Markdown image form, with caption and file from the manifest, unlike
    // the tables, which the chapters call by file name.
    for (const QJsonValue &v : manifest.value(QStringLiteral("diagrami")).toArray()) {
        const QJsonObject e = v.toObject();
        lines << QStringLiteral("- снимка ![") + e.value(QStringLiteral("nadpis")).toString() + QStringLiteral("](")
                     + e.value(QStringLiteral("file")).toString()
                     + QStringLiteral(") — диаграмата, генерирана от графика");
    }
    // These names are fixed text and do not come from the manifest, so they have to be kept in
    // step with the files that storing produces.
    lines << QStringLiteral("- legenda.md — легендата на връзките с примери от графика и петте схеми; opisanie.md — "
                            "описанието на всяка дейност (tekst --nivo 4); opisanie-podrobno.md — допълнителното "
                            "описание на програмата; resursi-obobshtenie.json — ресурсите по ресурс (най-много "
                            "едновременно);");
    // Milestones stay in this count: the 12 activities that the headline splits into 10 and 2 are
    // 12 positions here.
    lines << QStringLiteral("- скелетът „Позиция N – …“ (%1) — read_schedule с vid: pozicii (и grupa).")
                 .arg(bgnum::counted(s.activities(), QStringLiteral("позиция"), QStringLiteral("позиции")));
}

// Adds the check text kept in the order's folder. If the file cannot be opened, the section is
// left out and the report goes on.
void appendStoredCheck(QStringList &lines, const OrderStore *store, const QString &orderId)
{
    QFile file(tp::tpDir(store, orderId) + QStringLiteral("/grafik/proverka-grafik.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    // The cut to 4000 is made after decoding, so it counts QString characters, not bytes, and
    // cannot split the bytes of a Cyrillic letter.
    lines << QStringLiteral("Проверката на графика (докладвай забележките на потребителя; графикът не се поправя "
                            "мълчаливо):\n")
                 + QString::fromUtf8(file.readAll()).left(4000);
}

// Writes out the notes of the check on the schedule in memory. Severity 0 is an error, any other
// value a remark; checkSummary counts by the same rule and the two have to agree.
void appendCheck(QStringList &lines, const QList<tp::ScheduleNote> &notes)
{
    if (notes.isEmpty()) {
        lines << QStringLiteral("Проверка на графика: чист.");
        return;
    }
    // Only errors are counted and the rest are remarks: severities 0, 1, 1 give 1 error and 2
    // remarks.
    int errors = 0;
    for (const tp::ScheduleNote &n : notes)
        errors += n.severity == 0 ? 1 : 0;
    lines << QStringLiteral("Проверка на графика: %1, %2:")
                 .arg(bgnum::counted(errors, QStringLiteral("грешка"), QStringLiteral("грешки")), bgnum::counted(notes.size() - errors, QStringLiteral("забележка"), QStringLiteral("забележки")));
    // At most 30 notes are written out, while the line above counts them all. With 34 notes, 30
    // are listed and the next line speaks of 4 more.
    for (int i = 0; i < notes.size() && i < 30; ++i)
        lines << QStringLiteral("- ")
                     + (notes.at(i).severity == 0 ? QStringLiteral("ГРЕШКА: ") : QStringLiteral("забележка: "))
                     + notes.at(i).text;
    if (notes.size() > 30)
        lines << QStringLiteral("- … и още %1 (read_schedule, vid: proverka)").arg(notes.size() - 30);
    lines << QStringLiteral("Графикът не се „подобрява“ мълчаливо: докладвайте разминаванията на потребителя "
                            "(дейност – фронт – нови дни – нови връзки); грешките се поправят в графика и той се "
                            "внася отново.");
}

// Names at most the first 20 placeholders found, to keep the report short; with none found it adds
// nothing, not even the heading.
void appendPlaceholders(QStringList &lines, const QStringList &found)
{
    if (found.isEmpty())
        return;
    lines << QStringLiteral("Заместители ⟦ГРАФИК…⟧ от стария график (при писането на главите се сменят с "
                            "генерираните таблици):\n- ")
                 + found.mid(0, 20).join(QStringLiteral("\n- "));
}

// The short form of appendCheck's count, for the detail line of the result.
QString checkSummary(const QList<tp::ScheduleNote> &notes)
{
    if (notes.isEmpty())
        return QStringLiteral("чист");
    int errors = 0;
    for (const tp::ScheduleNote &n : notes)
        errors += n.severity == 0 ? 1 : 0;
    return bgnum::counted(errors, QStringLiteral("грешка"), QStringLiteral("грешки")) + QStringLiteral(", ") + bgnum::counted(notes.size() - errors, QStringLiteral("забележка"), QStringLiteral("забележки"));
}

// The report on a read schedule. A schedule that could not be stored makes a
// failed result that says so and names nothing of the stored set: the
// previous import stays in force, and its tables must not pass as new.
ToolResult report(OrderStore *store, const QString &orderId, const tp::Schedule &s, const QString &storeError)
{
    // The same deadline goes to the check and to the headline, so both speak of one term.
    const int deadline = tp::orderDeadline(store, orderId);
    // Checked before the branch on storeError, so a schedule that was not stored still gets its
    // notes reported.
    const QList<tp::ScheduleNote> notes = tp::checkSchedule(s, deadline);
    QStringList lines;
    ToolResult r;
    // The text doubles as the failure flag: run passes an empty string after a successful store
    // and a non-empty one otherwise.
    if (!storeError.isEmpty()) {
        lines << QStringLiteral("Графикът НЕ е записан: ") + storeError;
        appendCheck(lines, notes);
        // The error already opens the text; it is repeated at the end because up to 30 notes may
        // stand in between.
        lines << QStringLiteral("ВНИМАНИЕ: ") + storeError;
        r.text = lines.join(QLatin1Char('\n'));
        r.isError = true;
        r.detail = QStringLiteral("Графикът не е записан");
        return r;
    }
    // Must be read after storing, since the tables, diagrams and dropped files reported below are
    // taken from it.
    const QJsonObject manifest = tp::scheduleManifest(store, orderId);
    lines << headLine(store, orderId, s, deadline);
    appendTables(lines, s, manifest);
    appendStoredCheck(lines, store, orderId);
    const QJsonArray dropped = manifest.value(QStringLiteral("dropped")).toArray();
    if (!dropped.isEmpty()) {
        QStringList files;
        for (const QJsonValue &v : dropped)
            files << v.toString();
        lines << QStringLiteral("Таблиците %1 са махнати — групите им ги няма в новия график.")
                     .arg(files.join(QStringLiteral(", ")));
    }
    appendCheck(lines, notes);
    appendPlaceholders(lines, tp::schedulePlaceholders(store, orderId, s));
    lines << QStringLiteral("Данните: read_schedule (vid: redove | pozicii | vidove | resursi | proverka | opisanie; "
                            "grupa — WBS като „2.2.1“). Таблица на друга група — schedule_table.");
    r.text = lines.join(QLatin1Char('\n'));
    // Milestones are subtracted as in the headline, so the short and the long form give the same
    // number of activities.
    r.detail = QStringLiteral("%1 · %2 · %3")
                   .arg(bgnum::counted(s.activities() - s.milestones(), QStringLiteral("дейност"), QStringLiteral("дейности")), bgnum::counted(s.days, QStringLiteral("ден"), QStringLiteral("дни")),
                        checkSummary(notes));
    // One line per stored table with its row count; diagrams and the fixed files appear only in
    // the full text.
    for (const QJsonValue &v : manifest.value(QStringLiteral("tablici")).toArray())
        r.lines << QStringLiteral("%1 — %2")
                       .arg(v.toObject().value(QStringLiteral("file")).toString(),
                            bgnum::counted(v.toObject().value(QStringLiteral("redove")).toInt(), QStringLiteral("ред"), QStringLiteral("реда")));
    return r;
}

} // namespace scheduleimporttool_detail

using namespace scheduleimporttool_detail;

// An empty source is accepted here; fromLinear answers for it when the program's schedule is asked
// for.
ImportScheduleTool::ImportScheduleTool(tp::LinearScheduleSource linear)
    : m_linear(std::move(linear))
{
}

QString ImportScheduleTool::name() const
{
    return QStringLiteral("import_schedule");
}

QString ImportScheduleTool::description() const
{
    // The file names, the from_lkg key and the accepted formats are spelled out as plain text, so
    // a change in the schema, in run or in the readers has to be carried over by hand.
    return QStringLiteral(
        "Внася линейния календарен график на поръчката: from_lkg: true — графикът, направен в програмата (раздел "
        "„Графици“), или от прикачен файл: MS Project — .mpp (чете се направо, без MS Project) или XML (.xml), ZM7 — "
        "график .zmgantt или сметка с график .zm7 (датите се пресмятат по връзките, както в ZM7), или Excel "
        "(.xlsx/.xls/.csv — линеен график с колони като Описание, Дни, Ден начало/край, Връзки, Хора, Механизация). "
        "Генерира по умението (XML и Excel се четат както ги чете умението; ZM7 — от внесения график): tablica.json "
        "— „Технологична последователност и взаимообвързаност на дейностите“ (№ | Технологична връзка | Осн. | "
        "Описание | м-ка | к-во | Дни | Начало | Край); etap-<WBS>.json — таблиците на етапите (дейностите с "
        "ключовите експерти, изпълнителския състав, механизацията и дните; със СМР — и м-ка, к-во, брой работници); "
        "resursi.json — ресурсите по дейности; legenda.md — легендата на връзките с реални примери от графика и "
        "петте схеми; opisanie.md — описанието (tekst --nivo 4); proverka-grafik.txt — проверката на графика. "
        "Графикът НЕ се „поправя“ мълчаливо — разминаванията се докладват на потребителя като „дейност – фронт – "
        "нови дни – нови връзки“. Главите ползват файловете с {{tablica: etap-1.json}} / {{vkluchi: legenda.md}}. "
        "Новият внос замества стария.");
}

QJsonObject ImportScheduleTool::schema() const
{
    QJsonObject input = JsonSchema::typed("string");
    input.insert(QStringLiteral("description"),
                 QStringLiteral("Прикаченият график — MS Project .mpp / .xml, ZM7 .zmgantt / сметка .zm7 или Excel "
                                "(името или част от него)"));
    QJsonObject fromLkg = JsonSchema::typed("boolean");
    fromLkg.insert(QStringLiteral("description"),
                   QStringLiteral("Вместо прикачен файл — линейният график, направен в програмата (документът lkg)"));
    // No list of required fields is passed, as either field alone is enough; when neither is
    // given, fromInput answers with what is expected.
    return JsonSchema::objectSchema({{QStringLiteral("input"), input}, {QStringLiteral("from_lkg"), fromLkg}});
}

// The input does not matter, because both kinds of source end in the same document of the order.
QString ImportScheduleTool::writesDocument(const QJsonObject &input, const ToolContext &context) const
{
    Q_UNUSED(input);
    return context.orderId + QLatin1Char('/') + kGrafik;
}

QString ImportScheduleTool::icon() const
{
    return QStringLiteral("view_timeline");
}

QString ImportScheduleTool::title(const QJsonObject &input) const
{
    if (input.value(QStringLiteral("from_lkg")).toBool())
        return QStringLiteral("Внася графика на програмата");
    return QStringLiteral("Внася графика „%1“").arg(input.value(QStringLiteral("input")).toString());
}

// Each step starts only if the one before it succeeded, and storing comes last of the steps that
// can refuse. A schedule that cannot be resolved or read therefore never reaches storeSchedule.
ToolResult ImportScheduleTool::run(const QJsonObject &input, const ToolContext &context)
{
    OrderStore *store = context.store;
    const QString &orderId = context.orderId;
    // Everything below dereferences the store, so the null test has to come first, before
    // hasOrder.
    if (!store || !store->hasOrder(orderId))
        return ToolResult::error(QStringLiteral("Този чат не е свързан с поръчка."));
    const QString given = input.value(QStringLiteral("input")).toString().trimmed();
    // The bare input "lkg", after trimming, means the same as from_lkg: true. When from_lkg is
    // set, a given input is ignored.
    const bool linear = input.value(QStringLiteral("from_lkg")).toBool() || given == QLatin1String("lkg");
    const Source source = linear ? fromLinear(m_linear, store, orderId) : fromInput(store, orderId, given);
    if (!source.error.isEmpty())
        return ToolResult::error(source.error);

    QString readError;
    // The task list decides, not the error text: a schedule with tasks goes on even if readError
    // was filled, and one without tasks is refused with a general reason if none was given.
    const tp::Schedule schedule = tp::readScheduleFile(source.path, &readError);
    if (schedule.tasks.isEmpty())
        return ToolResult::error(QStringLiteral("„%1“: %2").arg(
            source.name, readError.isEmpty() ? QStringLiteral("графикът няма дейности.") : readError));

    QString storeError;
    const bool stored = tp::storeSchedule(store, orderId, schedule, source.name, source.label, context.by,
                                          &storeError, source.path);
    // report takes an empty error for success, so a refusal without a reason needs a text of its
    // own; otherwise it would be presented as a finished import.
    if (!stored && storeError.isEmpty())
        storeError = QStringLiteral("графикът не е записан.");
    // The dependency is recorded only after a successful store and only for the linear schedule,
    // whose version is above 0. If recording fails, the import stands and only the log tells of
    // it.
    if (stored && source.version > 0 && !store->setDependency(orderId, kGrafik, QStringLiteral("lkg"), source.version))
        qCWarning(lcTp) << "import_schedule: the dependency of tp/grafik on lkg was not recorded";
    // On success an empty string is passed whatever storeError holds, so a leftover text cannot
    // turn the report into a failure.
    return report(store, orderId, schedule, stored ? QString() : storeError);
}
