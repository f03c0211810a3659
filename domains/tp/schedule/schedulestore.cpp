/*
 * Turns an imported schedule into the files and the overview document that an order keeps, as one
 * change. storeSchedule() carries a Run through the write functions, which put files into a
 * temporary stage folder and list tables and diagrams for the manifest. SetSwap then moves the set
 * into the schedule folder, and the document is written last; if that fails, the previous files
 * come back. Steps report failure through run.failures, and the swap starts only while it is
 * empty. Each import reads the manifest of the one before, which is how tables asked for in
 * between are made again.
 */
#include "domains/tp/schedule/schedulestore.h"
#include "core/bgcount.h"

#include "core/clock.h"
#include "core/fileio.h"
#include "domains/tp/schedule/crews.h"
#include "domains/tp/schedule/reader/read.h"
#include "domains/tp/schedule/reader/fromschedule.h"
#include "domains/tp/schedule/reader/readerjson.h"
#include "domains/tp/schedule/reader/legend.h"
#include "domains/tp/schedule/reader/description.h"
#include "domains/tp/schedule/reader/check.h"
#include "domains/tp/schedule/reader/linkpictures.h"
#include "domains/tp/schedule/reader/tables.h"
#include "domains/tp/schedule/kindtables.h"
#include "domains/kss/billload.h"
#include "domains/tp/chapters/log.h"
#include "domains/tp/documents/ordertexts.h"
#include "domains/tp/schedule/scheduleload.h"
#include "domains/tp/schedule/scheduleoverview.h"
#include "domains/tp/schedule/schedulepositions.h"
#include "domains/tp/schedule/schedulediagrams.h"
#include "domains/tp/schedule/schedulejson.h"
#include "domains/tp/schedule/schedulelegend.h"
#include "domains/tp/schedule/scheduletables.h"
#include "domains/tp/schedule/stagetables.h"
#include "domains/tp/schedule/techcards.h"
#include "orders/orderstore.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>

namespace tp {

namespace storedsched_store {

const QString kDocId = QStringLiteral("tp/grafik");

// One import in progress: the files go to `stage`, a temporary sibling of
// the schedule folder `dir`, and are moved into `dir` when all were written.
struct Run
{
    // storeSchedule() fills this struct by position, so a new or moved field must be matched in
    // the initialiser there.
    OrderStore *store;
    QString orderId;
    // A reference to the caller's schedule, which must outlive the run.
    const Schedule &schedule;
    QString source;
    QString dir;
    // Empty until the temporary folder exists; put() must not be called before that.
    QString stage;
    QJsonObject previous;   // the manifest of the previous import
    g5::Grafik reader;
    QStringList written;    // file names in the order written
    // Stage and crew table files already made in this run; writeAskedTables() uses it to avoid
    // making or listing one twice.
    QSet<QString> groupFiles;
    // One entry is enough to keep the new set out of the schedule folder and to make
    // storeSchedule() return false.
    QStringList failures;
    QJsonArray tables;
    QJsonArray diagrams;
    // Old file names of asked tables whose group no longer exists; they go into the manifest.
    QJsonArray dropped;

    // A failed write is recorded and the run goes on, so the final error can name all the files
    // that failed and not just the first. Only names in `written` are later moved by SetSwap.
    void put(const QString &name, const QByteArray &bytes)
    {
        QString why;
        if (writeFileViaTemp(stage + QLatin1Char('/') + name, bytes, &why))
            written.append(name);
        else
            failures.append(QStringLiteral("%1: %2").arg(name, why));
    }
    void putJson(const QString &name, const QJsonObject &object)
    {
        put(name, QJsonDocument(object).toJson(QJsonDocument::Indented));
    }
    void putText(const QString &name, const QString &text) { put(name, text.toUtf8()); }
};

// The reader's own schedule: read from the source itself when it is MS
// Project XML or a workbook the reader takes, else made from the import.
g5::Grafik readerSchedule(const Schedule &schedule, const QString &source, const QString &sourcePath)
{
    static const QStringList ownSuffixes{QStringLiteral("xml"), QStringLiteral("xlsx"), QStringLiteral("xlsm")};
    if (ownSuffixes.contains(QFileInfo(sourcePath).suffix().toLower())) {
        g5::Grafik read = g5::cheti(sourcePath);
        // An error or an empty result from the reader does not fail the import; the schedule
        // already imported is used instead.
        if (read.greshka.isEmpty() && !read.zadachi.isEmpty())
            return read;
    }
    return g5::fromSchedule(schedule, source);
}

// The group's code is stored under "grupa" because the next import finds the group again by it.
QJsonObject groupEntry(const ScheduleTask &task, const QString &file, int rows)
{
    return QJsonObject{{QStringLiteral("file"), file},
                       {QStringLiteral("ime"), task.name},
                       {QStringLiteral("grupa"), task.wbs},
                       {QStringLiteral("redove"), rows}};
}

// The rows of the reader's schedule, activities and groups.
int readerRows(const g5::Grafik &reader)
{
    return int(reader.zadachi.size());
}

void writeSchedules(Run &run)
{
    // Two forms of the schedule are stored side by side: schedule.json from the import and
    // grafik.json from the reader's own schedule, which may have been read separately from the
    // source file.
    QJsonObject json = scheduleToJson(run.schedule);
    json.insert(QStringLiteral("iztochnik"), run.source);
    run.putJson(QStringLiteral("schedule.json"), json);
    run.putJson(QStringLiteral("grafik.json"), g5::toJson(run.reader));
    run.putJson(QStringLiteral("tablica.json"), g5::tablica(run.reader, QStringLiteral("pulni"), QString()));
    run.tables.append(QJsonObject{
        {QStringLiteral("file"), QStringLiteral("tablica.json")},
        {QStringLiteral("ime"), QStringLiteral("Технологична последователност и взаимообвързаност на дейностите")},
        {QStringLiteral("redove"), readerRows(run.reader)}});
}

// Gives the default for the quantities setting of a stage table: one non-zero quantity at any
// depth below the group is enough. A group with nothing below it gives false.
bool anyQuantityBelow(const Schedule &schedule, int index)
{
    const QList<int> below = schedule.descendants(index);
    return std::any_of(below.cbegin(), below.cend(), [&](int i) { return schedule.tasks.at(i).quantity != 0; });
}

// The stage tables of the level-1 groups, with what an earlier ask set.
void writeStageTables(Run &run)
{
    const QJsonArray previous = run.previous.value(QStringLiteral("tablici")).toArray();
    for (int i = 0; i < run.schedule.tasks.size(); ++i) {
        const ScheduleTask &task = run.schedule.tasks.at(i);
        if (!task.group || task.level != 1)
            continue;
        // These are the defaults; an entry in the previous manifest that was asked for replaces
        // both `kss` and `nivo`.
        bool kss = anyQuantityBelow(run.schedule, i);
        int nivo = 0;
        bool asked = false;
        const QString file = stageTableFile(task);
        for (const QJsonValue &v : previous) {
            const QJsonObject e = v.toObject();
            // Crew table entries carry "vid" and stage table entries do not, so its absence picks
            // the stage tables. Entries not marked "poiskana" are ignored, and their settings are
            // worked out anew from the new schedule.
            if (e.value(QStringLiteral("file")).toString() == file && !e.contains(QStringLiteral("vid"))
                && e.value(QStringLiteral("poiskana")).toBool()) {
                kss = e.value(QStringLiteral("kss")).toBool();
                nivo = e.value(QStringLiteral("nivo")).toInt();
                asked = true;
            }
        }
        int rows = 0;
        run.putJson(file, stageTableFor(run.reader, run.schedule, i, kss, nivo, &rows));
        run.groupFiles.insert(file);
        QJsonObject entry = groupEntry(task, file, rows);
        entry.insert(QStringLiteral("kss"), kss);
        entry.insert(QStringLiteral("nivo"), nivo);
        entry.insert(QStringLiteral("etap"), true);
        // The mark is carried on, or the settings would last for one import and be lost at the
        // next.
        if (asked)
            entry.insert(QStringLiteral("poiskana"), true);
        run.tables.append(entry);
    }
}

void writeCrewTables(Run &run)
{
    for (const int i : frontGroups(run.schedule)) {
        const ScheduleTask &task = run.schedule.tasks.at(i);
        const QString file = crewTableFile(task);
        int rows = 0;
        run.putJson(file, crewTable(run.schedule, i, &rows));
        run.groupFiles.insert(file);
        QJsonObject entry = groupEntry(task, file, rows);
        // Replaces the plain group name that groupEntry() put under the same key.
        entry.insert(QStringLiteral("ime"), QStringLiteral("Съставът по дейности – %1").arg(task.name));
        entry.insert(QStringLiteral("vid"), QStringLiteral("sastav"));
        run.tables.append(entry);
    }
}

// The tables asked for after the previous import, made again from the new
// schedule; those whose group is gone are listed as dropped.
void writeAskedTables(Run &run)
{
    for (const QJsonValue &v : run.previous.value(QStringLiteral("tablici")).toArray()) {
        const QJsonObject e = v.toObject();
        const QString oldFile = e.value(QStringLiteral("file")).toString();
        // Stage and crew tables made earlier in this run already cover their files, so this step
        // must come after writeStageTables() and writeCrewTables().
        if (!e.value(QStringLiteral("poiskana")).toBool() || run.groupFiles.contains(oldFile))
            continue;
        const int index = run.schedule.find(e.value(QStringLiteral("grupa")).toString());
        // A code that now belongs to an activity and not to a group counts as gone too.
        if (index < 0 || !run.schedule.tasks.at(index).group) {
            run.dropped.append(oldFile);
            continue;
        }
        const ScheduleTask &task = run.schedule.tasks.at(index);
        const bool crew = e.value(QStringLiteral("vid")).toString() == QLatin1String("sastav");
        const bool kss = e.value(QStringLiteral("kss")).toBool();
        const int nivo = e.value(QStringLiteral("nivo")).toInt();
        // The name is built from the task as it is now, so it can differ from the old one, for
        // instance if the group's name or code is part of it and has changed.
        const QString file = crew ? crewTableFile(task) : stageTableFile(task);
        // The earlier test looked at the old name; this one stops a second table under the new
        // name, which would overwrite the first and be listed twice.
        if (run.groupFiles.contains(file))
            continue;
        int rows = 0;
        run.putJson(file, crew ? crewTable(run.schedule, index, &rows)
                               : stageTableFor(run.reader, run.schedule, index, kss, nivo, &rows));
        run.groupFiles.insert(file);
        QJsonObject entry = groupEntry(task, file, rows);
        entry.insert(QStringLiteral("kss"), kss);
        entry.insert(QStringLiteral("nivo"), nivo);
        entry.insert(QStringLiteral("poiskana"), true);
        if (crew)
            entry.insert(QStringLiteral("vid"), QStringLiteral("sastav"));
        run.tables.append(entry);
    }
}

void writeWholeTables(Run &run)
{
    for (const QString &kind : scheduleTableKinds()) {
        int rows = 0;
        const QJsonObject table = scheduleKindTable(run.schedule, kind, &rows);
        // A kind without rows gets neither a file nor a manifest entry; its file from an earlier
        // import is still moved out by SetSwap, since inScheduleSet() knows the kind.
        if (rows == 0)
            continue;
        run.putJson(kind + QStringLiteral(".json"), table);
        run.tables.append(QJsonObject{{QStringLiteral("file"), kind + QStringLiteral(".json")},
                                      {QStringLiteral("ime"), scheduleKindTitle(kind)},
                                      {QStringLiteral("redove"), rows},
                                      {QStringLiteral("vid"), kind}});
    }
    const Kss kss = loadKss(run.store, run.orderId, true);
    // Without bill positions the function ends here, so a table that does not depend on the bill
    // must be added above this point.
    if (kss.positions.isEmpty())
        return;
    int rows = 0;
    run.putJson(QStringLiteral("kss-chasti.json"), kssPartsTable(kss, &rows));
    run.tables.append(QJsonObject{{QStringLiteral("file"), QStringLiteral("kss-chasti.json")},
                                  {QStringLiteral("ime"), QStringLiteral("Обхватът на работите по КСС")},
                                  {QStringLiteral("redove"), rows},
                                  {QStringLiteral("vid"), QStringLiteral("kss-chasti")}});
}

void writePicturesAndTexts(Run &run)
{
    for (const QString &kind : scheduleDiagramKinds()) {
        const QByteArray png = scheduleDiagramPng(run.schedule, kind);
        // An empty picture means there is nothing to draw for this kind, so it is not listed
        // either.
        if (png.isEmpty())
            continue;
        run.put(kind + QStringLiteral(".png"), png);
        run.diagrams.append(QJsonObject{{QStringLiteral("file"), kind + QStringLiteral(".png")},
                                        {QStringLiteral("nadpis"), scheduleDiagramCaption(kind)}});
    }
    run.putJson(QStringLiteral("resursi.json"), g5::resursiTablica(run.reader, QString()));
    run.tables.append(QJsonObject{{QStringLiteral("file"), QStringLiteral("resursi.json")},
                                  {QStringLiteral("ime"), QStringLiteral("Ресурси по дейности")},
                                  {QStringLiteral("redove"), readerRows(run.reader)},
                                  {QStringLiteral("vid"), QStringLiteral("resursi")}});
    // Stored but not added to run.tables, so neither the manifest nor the document lists it;
    // inScheduleSet() must therefore know its name, as it must for the texts below.
    run.putJson(QStringLiteral("resursi-obobshtenie.json"), resourcesTable(run.schedule));
    run.putText(QStringLiteral("legenda.md"), g5::legenda(&run.reader, QString()));
    // These link pictures do not depend on the schedule and are not listed as diagrams;
    // inScheduleSet() recognises them by going through the same g5::shemi().
    for (const g5::Shema &shema : g5::shemi())
        run.put(shema.fail, pngBytes(g5::nachertiVrazka(shema.id)));
    run.putText(QStringLiteral("opisanie.md"), g5::tekstOpisanie(run.reader, 4));
    run.putText(QStringLiteral("proverka-grafik.txt"), g5::proverkaTekst(run.reader));
    run.putText(QStringLiteral("opisanie-podrobno.md"), detailedDescriptionText(run.schedule));
    run.putText(QStringLiteral("pozicii.md"), positionsText(run.schedule, -1, {}, {}, false, nullptr));
}

// Must run after all the other write functions, since it stores the lists they filled. The next
// import reads it back as run.previous. Milestones are among the positions but not among the
// activities: with 40 in activities() and 5 milestones, "activities" is 35 and "positions" is 40.
void writeManifest(Run &run, const QString &label, const QString &by)
{
    const Schedule &s = run.schedule;
    run.putJson(QStringLiteral("opis.json"),
                QJsonObject{{QStringLiteral("source"), run.source},
                            {QStringLiteral("label"), label},
                            {QStringLiteral("created"), zclock::nowIso()},
                            {QStringLiteral("by"), by},
                            {QStringLiteral("title"), s.title},
                            {QStringLiteral("start"), s.start.isValid() ? s.start.toString(Qt::ISODate) : QString()},
                            {QStringLiteral("days"), s.days},
                            {QStringLiteral("activities"), s.activities() - s.milestones()},
                            {QStringLiteral("milestones"), s.milestones()},
                            {QStringLiteral("groups"), s.groups()},
                            {QStringLiteral("positions"), s.activities()},
                            {QStringLiteral("peakWorkers"), s.peakWorkers},
                            {QStringLiteral("tablici"), run.tables},
                            {QStringLiteral("diagrami"), run.diagrams},
                            {QStringLiteral("dropped"), run.dropped},
                            {QStringLiteral("failed"), QJsonArray::fromStringList(run.failures)}});
}

// Whether a file of the schedule folder belongs to the set an import writes
// (or a later table request adds), so that a new import replaces it.
bool inScheduleSet(const QString &name, const QSet<QString> &listed)
{
    // Files with constant names. One that an import writes without listing it in the manifest has
    // to be added here, or it would stay behind when a later import no longer writes it.
    static const QSet<QString> fixed{
        QStringLiteral("schedule.json"),        QStringLiteral("grafik.json"),
        QStringLiteral("tablica.json"),         QStringLiteral("kss-chasti.json"),
        QStringLiteral("resursi.json"),         QStringLiteral("resursi-obobshtenie.json"),
        QStringLiteral("legenda.md"),           QStringLiteral("opisanie.md"),
        QStringLiteral("proverka-grafik.txt"),  QStringLiteral("opisanie-podrobno.md"),
        QStringLiteral("pozicii.md"),           QStringLiteral("opis.json")};
    if (fixed.contains(name) || listed.contains(name))
        return true;
    // Matched by prefix, so tables of groups that have since vanished are cleared even when no
    // manifest lists them.
    if ((name.startsWith(QLatin1String("etap-")) || name.startsWith(QLatin1String("sastav-")))
        && name.endsWith(QLatin1String(".json")))
        return true;
    // The name up to its last dot, which is how writeWholeTables() and writePicturesAndTexts()
    // build names from a kind.
    const QString base = QFileInfo(name).completeBaseName();
    if (name.endsWith(QLatin1String(".json")) && scheduleTableKinds().contains(base))
        return true;
    if (name.endsWith(QLatin1String(".png")) && scheduleDiagramKinds().contains(base))
        return true;
    for (const g5::Shema &shema : g5::shemi()) {
        if (shema.fail == name)
            return true;
    }
    return false;
}

// The file names the previous manifest lists as tables and diagrams.
QSet<QString> listedFiles(const QJsonObject &manifest)
{
    QSet<QString> names;
    for (const QString &key : {QStringLiteral("tablici"), QStringLiteral("diagrami")}) {
        // An entry without "file" adds an empty name, which matches no file in the folder.
        for (const QJsonValue &v : manifest.value(key).toArray())
            names.insert(v.toObject().value(QStringLiteral("file")).toString());
    }
    return names;
}

// Moving a new set into the schedule folder as one step. The previous
// set's files that the new one replaces or drops are first moved aside into
// a hidden sibling folder; the new files then go into place one by one. When
// any move fails (or the caller fails later, before keep()), undo() puts the
// previous set back whole and removes every new file it had put in place.
class SetSwap
{
public:
    // The hidden folder is made beside the schedule folder, under the same parent, so the moves
    // normally stay within one file system. QTemporaryDir replaces the X letters to get a unique
    // name.
    explicit SetSwap(Run &run)
        : m_run(run)
        , m_aside(QFileInfo(run.dir).absolutePath() + QStringLiteral("/.grafik-old-XXXXXX"))
    {
    }
    // Covers every way out without keep(). The undo has to happen in this body: m_aside is
    // destroyed after it and deletes the previous files it still holds.
    ~SetSwap()
    {
        if (!m_kept)
            undo();
    }

    // Moves the previous set aside and the new set in; false (with the
    // failure in run.failures) after the previous set was put back.
    bool swap()
    {
        // Checked before anything is moved, so nothing has to be put back here.
        if (!m_aside.isValid()) {
            m_run.failures.append(QStringLiteral("grafik: временната папка на графика не може да се създаде"));
            qCWarning(lcTp) << "schedule aside folder:" << m_aside.errorString();
            return false;
        }
        const QSet<QString> listed = listedFiles(m_run.previous);
        // Files about to be written are moved aside even if inScheduleSet() does not know them, so
        // undo() can restore them.
        const QSet<QString> incoming(m_run.written.cbegin(), m_run.written.cend());
        for (const QString &name : QDir(m_run.dir).entryList(QDir::Files | QDir::NoDotAndDotDot)) {
            // grafik.md stays where it is even if a list names it. A file that is neither incoming
            // nor part of the set, such as one put there by hand, is left alone as well.
            if (name == QLatin1String("grafik.md") || (!incoming.contains(name) && !inScheduleSet(name, listed)))
                continue;
            if (!move(m_run.dir, m_aside.path(), name))
                return fail();
            // Noted only after the move succeeded, so undo() handles just the files that are
            // really in the hidden folder.
            m_asideNames.append(name);
        }
        // Starts only when the old files are out of the way, so no new file replaces an old one
        // that has no copy aside.
        for (const QString &name : std::as_const(m_run.written)) {
            if (!move(m_run.stage, m_run.dir, name))
                return fail();
            m_placed.append(name);
        }
        return true;
    }

    // The new set stays; the previous one goes with the hidden folder.
    void keep() { m_kept = true; }

    // Puts the previous set back; the new files in place are removed.
    void undo()
    {
        // Set first so that the destructor does not undo a second time.
        m_kept = true;
        // New files must go before old ones return. If schedule.json is in both lists, the new one
        // is deleted and then the old one moved back; in the opposite order the restored file
        // would be deleted.
        for (const QString &name : std::as_const(m_placed)) {
            QString why;
            if (!removeFileSynced(m_run.dir + QLatin1Char('/') + name, &why))
                qCWarning(lcTp) << "a new schedule file stays after a failed import:" << name << why;
        }
        m_placed.clear();
        for (const QString &name : std::as_const(m_asideNames)) {
            QString why;
            // A file that cannot be put back is logged and the loop goes on, so the remaining
            // files still return.
            if (!replaceFile(m_aside.path() + QLatin1Char('/') + name, m_run.dir + QLatin1Char('/') + name, &why))
                qCWarning(lcTp) << "a previous schedule file was not put back:" << name << why;
        }
        m_asideNames.clear();
    }

private:
    // The reason goes into run.failures, which makes storeSchedule() return false and name the
    // file.
    bool move(const QString &from, const QString &to, const QString &name)
    {
        QString why;
        if (replaceFile(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name, &why))
            return true;
        m_run.failures.append(QStringLiteral("%1: %2").arg(name, why));
        return false;
    }
    bool fail()
    {
        undo();
        return false;
    }

    // Held by reference, so the Run must outlive this object; its failures are shared with the
    // caller.
    Run &m_run;
    QTemporaryDir m_aside;
    QStringList m_asideNames; // previous files moved aside, in order
    QStringList m_placed;     // new files moved into the folder, in order
    bool m_kept = false;
};

// Runs after the files are in place but before keep(), so that a failed write can still bring the
// previous files back.
void writeDocument(Run &run, const QList<ScheduleNote> &notes, const QString &by)
{
    const Schedule &s = run.schedule;
    const int errors = int(std::count_if(notes.cbegin(), notes.cend(), [](const ScheduleNote &n) { return n.severity == 0; }));
    const QString text = scheduleDocumentText(s, notes, run.tables, run.source, s.activities(), run.diagrams);
    // The part about errors is added only when there are some; remarks are not counted in the
    // summary.
    const QString summary = QStringLiteral("графикът от „%1“: %2, %3%4")
                                .arg(run.source, bgnum::counted(s.activities(), QStringLiteral("дейност"), QStringLiteral("дейности")), bgnum::counted(s.days, QStringLiteral("ден"), QStringLiteral("дни")),
                                     errors ? QStringLiteral(", ") + bgnum::counted(errors, QStringLiteral("грешка"), QStringLiteral("грешки")) : QString());
    QString why;
    // The write is given the document's version as read just before it. A failure is recorded in
    // run.failures, which the caller checks to choose between keep() and undo().
    if (!run.store->write(run.orderId, kDocId, text, by, summary, run.store->version(run.orderId, kDocId), &why))
        run.failures.append(QStringLiteral("%1: %2").arg(kDocId, why));
}

} // namespace storedsched_store

bool storeSchedule(OrderStore *store, const QString &orderId, const Schedule &schedule, const QString &source,
                   const QString &label, const QString &by, QString *error, const QString &sourcePath)
{
    namespace st = storedsched_store;
    if (!store || !store->hasOrder(orderId)) {
        if (error)
            *error = QStringLiteral("Няма такава поръчка.");
        return false;
    }
    // The previous manifest is read here, before the swap moves its file out of the folder. The
    // empty braces stand for the stage path and, at the end, the lists that the write functions
    // fill.
    st::Run run{store, orderId, schedule, source, grafikDir(store, orderId), {}, scheduleManifest(store, orderId),
                st::readerSchedule(schedule, source, sourcePath), {}, {}, {}, {}, {}, {}};
    QDir().mkpath(run.dir);
    // The stage folder is removed when this function returns, so files that were not moved out of
    // it disappear with it and a failed import leaves no half-written set.
    QTemporaryDir stage(tpDir(store, orderId) + QStringLiteral("/.grafik-XXXXXX"));
    if (stage.isValid()) {
        run.stage = stage.path();
        // The order matters for the asked tables, which rely on the file names noted by the stage
        // and crew tables. The order here is also the order of the tables in the manifest and the
        // document.
        st::writeSchedules(run);
        st::writeStageTables(run);
        st::writeCrewTables(run);
        st::writeAskedTables(run);
        st::writeWholeTables(run);
        st::writePicturesAndTexts(run);
    } else {
        run.failures.append(QStringLiteral("grafik: временната папка на графика не може да се създаде"));
        qCWarning(lcTp) << "schedule stage folder:" << stage.errorString();
    }
    const QList<ScheduleNote> notes = checkSchedule(schedule, orderDeadline(store, orderId));
    // Skipped after any failure, because the set will not be moved into place then.
    if (run.failures.isEmpty())
        st::writeManifest(run, label, by);
    // Tested again because writing the manifest can itself fail, and a set without a manifest must
    // not replace the previous one.
    if (run.failures.isEmpty()) {
        // The files and the overview document change together or not at all.
        st::SetSwap moved(run);
        // When swap() returns false it has already put the previous set back, so nothing remains
        // to be done here.
        if (moved.swap()) {
            st::writeDocument(run, notes, by);
            if (run.failures.isEmpty())
                moved.keep();
            else
                moved.undo();
        }
    }
    // Sent after a failed import too, so listeners must not take the signal as proof that a new
    // schedule was stored.
    Q_EMIT store->orderChanged(orderId);
    // `error` may be null; the return value alone then tells of the failure.
    if (!run.failures.isEmpty() && error)
        *error = QStringLiteral("Не са записани: ") + run.failures.join(QStringLiteral("; "));
    return run.failures.isEmpty();
}

} // namespace tp
