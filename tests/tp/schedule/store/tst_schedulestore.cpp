/*
 * Runs tp::storeSchedule on a temporary order from SchedBed and reads the outcome back from disk
 * and from the order store. Old files and an old opis.json have to be put in place before the
 * store, because an import takes the tables asked for earlier from that manifest. After the store
 * the tests compare the new manifest, the folder listing, the reloaded schedule and the tp/grafik
 * document. Refused and failing imports are checked from the other side: no new file, no new
 * document version and no stage folder may remain.
 */
#include "schedbed.h"

#include "core/clock.h"
#include "domains/tp/schedule/scheduleload.h"
#include "domains/tp/schedule/schedulestore.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QSignalSpy>

namespace {

// Two activities over eight days, without groups, workers or machines.
tp::Schedule twoActivities()
{
    // The two activities follow each other without a gap, with lastDay = firstDay + days − 1: 1 +
    // 3 − 1 = 3 and 4 + 5 − 1 = 8. The schedule's length is therefore 8, the number the manifest
    // and history checks expect. The tree is built last, once the task list is complete.
    tp::Schedule s;
    s.title = QStringLiteral("Ремонт");
    s.tasks = {schedTask(1, QStringLiteral("Разваляне")), schedTask(2, QStringLiteral("Зидария"))};
    s.tasks[0].days = 3;
    s.tasks[0].firstDay = 1;
    s.tasks[0].lastDay = 3;
    s.tasks[1].days = 5;
    s.tasks[1].firstDay = 4;
    s.tasks[1].lastDay = 8;
    s.days = 8;
    tp::buildTaskTree(s);
    return s;
}


// Looks for ".grafik-*" folders beside the order's folder, not inside it. An empty list means that
// an import, successful or not, has left no stage behind.
QStringList hiddenStages(const SchedBed &bed)
{
    // QDir::Hidden is needed: on Unix a name starting with a dot is hidden, so without the flag
    // the list would be empty even with a stage left over.
    return QDir(QFileInfo(bed.dir()).absolutePath())
        .entryList({QStringLiteral(".grafik-*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Uses one file name in three places: as the source, inside the label and at the end of the path
// under "src". A test that passes another source changes all three together.
bool store(const SchedBed &bed, const tp::Schedule &s, QString *error = nullptr,
           const QString &source = QStringLiteral("plan.csv"))
{
    return tp::storeSchedule(bed.store.get(), bed.order, s, source, QStringLiteral("входящ документ „%1“").arg(source),
                             QStringLiteral("агент"), error, bed.root.path() + QStringLiteral("/src/") + source);
}

// Builds a manifest entry for a table somebody asked for. The three fixed keys are inserted after
// the copy of "more", so they win over equal keys in it.
QJsonObject askedFor(const QString &file, const QString &group, const QJsonObject &more = {})
{
    QJsonObject e = more;
    e.insert(QStringLiteral("file"), file);
    e.insert(QStringLiteral("grupa"), group);
    e.insert(QStringLiteral("poiskana"), true);
    return e;
}

} // namespace

class TestScheduleStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void storesAnImport()
    {
        SchedBed bed;
        // The clock is fixed before the store so that "created" can be compared to the second
        // further down.
        const zclock::Override clock([] { return QDateTime(QDate(2027, 2, 3), QTime(10, 20, 30)); });
        // The old manifest asks for group 2.3, which twoActivities() does not have. The request
        // cannot be met, so its file name has to turn up under "dropped".
        bed.putJson(QStringLiteral("opis.json"),
                    {{QStringLiteral("tablici"), QJsonArray{askedFor(QStringLiteral("etap-2.3.json"), QStringLiteral("2.3"))}}});
        // Two leftovers named like generated tables and one foreign note. The import has to remove
        // the first two and leave the note alone.
        bed.put(QStringLiteral("etap-2.3.json"), "{}");
        bed.put(QStringLiteral("sastav-9.json"), "{}");
        bed.put(QStringLiteral("belezhka.txt"), "моя");
        // The spy has to exist before the store, since it records only signals sent after its
        // construction. The number of signals is left open; at least one is required.
        QSignalSpy changed(bed.store.get(), &OrderStore::orderChanged);
        QString error;
        QVERIFY2(store(bed, twoActivities(), &error), qPrintable(error));
        QVERIFY(error.isEmpty());
        QVERIFY(!changed.isEmpty());

        const QJsonObject manifest = tp::scheduleManifest(bed.store.get(), bed.order);
        // Compared as a whole list, so the order of the tables counts as well as their names. With
        // no groups there is no stage table among them.
        QCOMPARE(entryFiles(manifest.value(QStringLiteral("tablici")).toArray()),
                 (QStringList{"tablica.json", "resursi-dejnosti.json", "pokazateli.json", "resursi.json"}));
        // A missing key also gives an empty array here, so this holds whether the manifest writes
        // an empty list or leaves the key out. The check of "failed" below works the same way.
        QVERIFY(manifest.value(QStringLiteral("diagrami")).toArray().isEmpty());
        QCOMPARE(manifest.value(QStringLiteral("dropped")).toArray(), QJsonArray{QStringLiteral("etap-2.3.json")});
        QVERIFY(manifest.value(QStringLiteral("failed")).toArray().isEmpty());
        QCOMPARE(manifest.value(QStringLiteral("source")).toString(), QStringLiteral("plan.csv"));
        QCOMPARE(manifest.value(QStringLiteral("label")).toString(), QStringLiteral("входящ документ „plan.csv“"));
        QCOMPARE(manifest.value(QStringLiteral("by")).toString(), QStringLiteral("агент"));
        QCOMPARE(manifest.value(QStringLiteral("created")).toString(), QStringLiteral("2027-02-03T10:20:30"));
        QCOMPARE(manifest.value(QStringLiteral("days")).toInt(), 8);
        QCOMPARE(manifest.value(QStringLiteral("activities")).toInt(), 2);
        QCOMPARE(manifest.value(QStringLiteral("positions")).toInt(), 2);
        // The schedule has no start date. An absent key and an empty string both read as an empty
        // QString, so either form passes.
        QCOMPARE(manifest.value(QStringLiteral("start")).toString(), QString());

        // The folder is listed after the store, so one snapshot serves both the files that must be
        // there and the ones that must be gone.
        const QStringList present = QDir(bed.dir()).entryList(QDir::Files);
        for (const char *name : {"schedule.json", "grafik.json", "legenda.md", "vrazka_ff.png", "opisanie.md",
                                 "proverka-grafik.txt", "opisanie-podrobno.md", "pozicii.md", "grafik.md",
                                 "resursi-obobshtenie.json", "belezhka.txt"})
            QVERIFY2(present.contains(QString::fromUtf8(name)), name);
        QVERIFY(!present.contains(QStringLiteral("etap-2.3.json")));
        QVERIFY(!present.contains(QStringLiteral("sastav-9.json")));
        QVERIFY(hiddenStages(bed).isEmpty());

        const tp::Schedule loaded = tp::loadSchedule(bed.store.get(), bed.order);
        QCOMPARE(loaded.tasks.size(), 2);
        QCOMPARE(bed.readJson(QStringLiteral("schedule.json")).value(QStringLiteral("iztochnik")).toString(),
                 QStringLiteral("plan.csv"));
        const QJsonArray history = bed.store->history(bed.order, QStringLiteral("tp/grafik"));
        // The newest history entry is the last one. Its summary is made from the schedule: two
        // activities and eight days.
        QCOMPARE(history.last().toObject().value(QStringLiteral("summary")).toString(),
                 QStringLiteral("графикът от „plan.csv“: 2 дейности, 8 дни"));
        const QString doc = bed.store->document(bed.order, QStringLiteral("tp/grafik"));
        QVERIFY(doc.startsWith(QStringLiteral("# Линеен календарен график — Ремонт\n")));
        QVERIFY(doc.contains(QStringLiteral("Източник: „plan.csv“ (CSV).")));
    }

    // A level-1 group asked for keeps what was asked and is made once; a
    // table of a group that is no group any more is dropped.
    void askedTablesMadeAgain()
    {
        SchedBed bed;
        // Four requests: two kinds of table for group 2, one for group 2.1, which no longer
        // exists, and one that gives the group by its title instead of its number.
        const QJsonArray asked{
            askedFor(QStringLiteral("etap-2.json"), QStringLiteral("2"),
                     {{QStringLiteral("kss"), false}, {QStringLiteral("nivo"), 2}}),
            askedFor(QStringLiteral("etap-old.json"), QStringLiteral("2.1"), {{QStringLiteral("kss"), true}}),
            askedFor(QStringLiteral("sastav-2.json"), QStringLiteral("2"), {{QStringLiteral("vid"), QStringLiteral("sastav")}}),
            askedFor(QStringLiteral("etap-n9.json"), QStringLiteral("Изкопни и насипни работи"))};
        bed.putJson(QStringLiteral("opis.json"), {{QStringLiteral("tablici"), asked}});
        QString error;
        QVERIFY2(store(bed, twoGroups(), &error, QStringLiteral("plan.XLSX")), qPrintable(error));
        const QJsonObject manifest = tp::scheduleManifest(bed.store.get(), bed.order);
        const QJsonArray tables = manifest.value(QStringLiteral("tablici")).toArray();
        const QStringList names = entryFiles(tables);
        // Group 2 gets a stage table from the import itself and is also asked for, by number and
        // by title. All of that has to end in one entry.
        QCOMPARE(names.count(QStringLiteral("etap-2.json")), 1);
        QCOMPARE(names.count(QStringLiteral("sastav-2.json")), 1);
        // The sequence table comes first, then the stage tables, then the crew table asked for.
        // Later entries are left open. The checks by index below rely on this order.
        QCOMPARE(names.mid(0, 4), (QStringList{"tablica.json", "etap-1.json", "etap-2.json", "sastav-2.json"}));
        const QJsonObject stage = tables.at(2).toObject();
        QVERIFY(stage.value(QStringLiteral("etap")).toBool());
        QVERIFY(stage.value(QStringLiteral("poiskana")).toBool());
        QVERIFY(!stage.value(QStringLiteral("kss")).toBool());
        QCOMPARE(stage.value(QStringLiteral("nivo")).toInt(), 2);
        const QJsonObject first = tables.at(1).toObject();
        // Nobody asked for etap-1.json, so the key itself must be absent; reading it as a bool
        // would not tell absent from false.
        QVERIFY(!first.contains(QStringLiteral("poiskana")));
        QVERIFY(!first.value(QStringLiteral("kss")).toBool());
        QCOMPARE(tables.at(3).toObject().value(QStringLiteral("ime")).toString(),
                 QStringLiteral("Съставът по дейности – Изкопни и насипни работи"));
        QCOMPARE(manifest.value(QStringLiteral("dropped")).toArray(), QJsonArray{QStringLiteral("etap-old.json")});
        QVERIFY(!names.contains(QStringLiteral("etap-n9.json"))); // the group's own name is etap-2.json
        QVERIFY(bed.store->document(bed.order, QStringLiteral("tp/grafik"))
                    .contains(QStringLiteral("## Таблици на етапите\n\n### Подготвителни работи\n")));
    }

    // A file that cannot be written leaves the previous set and document
    // whole; every failure is named.
    void failingWriteKeepsThePreviousSet()
    {
        SchedBed bed;
        // The first import has to succeed: its title and document version are the baseline the
        // failed one is measured against.
        QVERIFY(store(bed, twoActivities()));
        const int version = bed.store->version(bed.order, QStringLiteral("tp/grafik"));
        tp::Schedule bad = twoGroups();
        bad.title = QStringLiteral("Нов");
        // The number has 1 + 2 · 140 = 281 characters, so "etap-" + number + ".json" comes to 291.
        // Common file systems stop at 255 for one name, which makes this write fail without
        // touching permissions.
        bad.tasks[0].wbs = QStringLiteral("1") + QStringLiteral(".1").repeated(140);
        // The activity's number is kept below that of its group, so only the length is unusual.
        bad.tasks[1].wbs = bad.tasks[0].wbs + QStringLiteral(".1");
        QString error;
        QVERIFY(!store(bed, bad, &error));
        QVERIFY2(error.startsWith(QStringLiteral("Не са записани: etap-1.1.1")), qPrintable(error));
        QCOMPARE(error.count(QStringLiteral("; ")), 0);
        const tp::Schedule loaded = tp::loadSchedule(bed.store.get(), bed.order);
        // The rejected schedule is titled "Нов", so the title tells which of the two sets is on
        // disk.
        QCOMPARE(loaded.title, QStringLiteral("Ремонт"));
        QCOMPARE(bed.store->version(bed.order, QStringLiteral("tp/grafik")), version);
        // The new schedule has a group 2 with an ordinary name. Its table must not appear either,
        // or the folder would hold a mix of two imports.
        QVERIFY(!QFileInfo::exists(bed.dir() + QStringLiteral("/etap-2.json")));
        QVERIFY(hiddenStages(bed).isEmpty());
    }

    void unknownOrder()
    {
        SchedBed bed;
        QString error;
        QVERIFY(!tp::storeSchedule(bed.store.get(), QStringLiteral("няма"), twoActivities(), QStringLiteral("a.xml"),
                                   QString(), QString(), &error, QString()));
        QCOMPARE(error, QStringLiteral("Няма такава поръчка."));
        // Without a store the call returns false, and it has to cope with a null error pointer
        // too.
        QVERIFY(!tp::storeSchedule(nullptr, bed.order, twoActivities(), QStringLiteral("a.xml"), QString(), QString(),
                                   nullptr, QString()));
        // SchedBed does not create the order's folder by itself, so its absence shows that neither
        // refused call wrote anything.
        QVERIFY(!QDir(bed.dir()).exists());
    }
};
ZMO_TEST(TestScheduleStore)

#include "tst_schedulestore.moc"
