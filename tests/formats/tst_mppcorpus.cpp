// Real files saved by MS Project 2010 to 2016, read and checked against what
// MS Project itself shows for them (the folder's README) and against the MS
// Project XML that MS Project saved for the same projects. The folder is not
// part of the sources: the tests skip when it is absent.
#include "formats/mppproject.h"
#include "formats/mpptext.h"
#include "formats/mppxml.h"
#include "mppinvariants.h"
#include "support/testmain.h"
#include "xmlnode.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using xmlnode::Node;

namespace {

// The environment variable overrides the folder compiled in through the macro of the same name, so
// another folder can be tried without a rebuild. A variable set to nothing counts as unset.
QString corpusDir()
{
    const QString env = qEnvironmentVariable("ZMO_MPP_CORPUS");
    return env.isEmpty() ? QStringLiteral(ZMO_MPP_CORPUS) : env;
}

// Reads a file of the folder and checks the model's promises on it.
#define CORPUS(project, name)                                                                          \
    const QString corpusFile_ = QDir(corpusDir()).filePath(name);                                       \
    if (!QFileInfo::exists(corpusFile_))                                                               \
        QSKIP(qPrintable(QStringLiteral("Няма папка с файлове на MS Project: %1").arg(corpusDir()))); \
    const mpp::Project project = mpp::read(corpusFile_);                                               \
    QVERIFY2(project.ok, qPrintable(project.error));                                                   \
    QVERIFY2(mppcheck::broken(project).isEmpty(), qPrintable(mppcheck::broken(project)))

// A file that cannot be opened gives empty bytes and no error of its own; twins() notices it when
// the parsed result has no Tasks.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Indexes the children of a list by their UID, so that two files can be compared whatever order
// they were written in. A null list gives an empty map, and of two children with the same UID the
// later one stays. The keys are strings, so "10" sorts before "2"; that does no harm as long as
// both sides are built here.
QMap<QString, Node> byUid(const Node *list)
{
    QMap<QString, Node> out;
    if (list) {
        for (const Node &n : list->kids)
            out.insert(n.value(QStringLiteral("UID")), n);
    }
    return out;
}

// A link as "predecessor uid/type/lag in tenths of a minute".
QStringList links(const Node &task)
{
    // The links keep the order of the document, and twins() compares the lists as they are, so a
    // different order of the same links counts as a difference.
    QStringList out;
    for (const Node &l : task.all(QStringLiteral("PredecessorLink")))
        out << QStringLiteral("%1/%2/%3").arg(l.value(QStringLiteral("PredecessorUID")),
                                              l.value(QStringLiteral("Type")),
                                              l.value(QStringLiteral("LinkLag")));
    return out;
}

// MS Project writes a cost resource as Type 0 with IsCostResource 1.
QString resourceKind(const Node &r)
{
    // This must be asked before Type, whose 0 would otherwise pass a cost resource off as a work
    // resource. The result uses the numbers of mpp::Resource::type: 0 work, 1 material, 2 cost.
    if (r.value(QStringLiteral("IsCostResource")) == QLatin1String("1"))
        return QStringLiteral("2");
    return r.value(QStringLiteral("Type"));
}

} // namespace

// CORPUS has to stand directly in the body of a test slot, because QSKIP and QVERIFY2 return from
// the function they are written in. It declares the project under the given name as a const local,
// along with corpusFile_, so it can appear once in a scope. Broken invariants of the model stop a
// test before its own checks begin.
class TestMppCorpus : public QObject
{
    Q_OBJECT

private slots:
    // Deleted tasks leave rows, short and full, that take no ID; the blank
    // row keeps its own.
    void deletedRows_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("2010") << "task-deletion2-project2010-mpp14.mpp";
        QTest::newRow("2013") << "task-deletion2-project2013-mpp14.mpp";
    }
    void deletedRows()
    {
        QFETCH(QString, file);
        CORPUS(p, file);
        // Rows are written as "id name", with a dash for a blank row, so one comparison covers
        // numbering, order and blanks.
        QStringList rows;
        for (const mpp::Task &t : p.tasks)
            rows << QStringLiteral("%1 %2").arg(t.id).arg(t.isNull ? QStringLiteral("-") : t.name);
        // The first row is the project summary task and is left out. T3 was deleted, so T4 moves
        // up to ID 3, while the blank row takes 4 and pushes T5 to 5.
        QCOMPARE(rows.mid(1), (QStringList {"1 T1", "2 T2", "3 T4", "4 -", "5 T5"}));
    }

    void yearlyExceptions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::newRow("1 February") << "Yearly Absolute 1" << 2 << 1;
        QTest::newRow("2 March") << "Yearly Absolute 2" << 3 << 2;
        QTest::newRow("3 April") << "Yearly Absolute 3" << 4 << 3;
    }
    void yearlyExceptions()
    {
        QFETCH(QString, name);
        QFETCH(int, month);
        QFETCH(int, day);
        CORPUS(p, QStringLiteral("calendar-recurring-exceptions-project2010-mpp14.mpp"));
        // Points into p, which is const and outlives the loops. Both loops must go by reference: a
        // copied calendar or exception would be gone before the checks below read it.
        const mpp::CalendarException *found = nullptr;
        for (const mpp::Calendar &c : p.calendars) {
            for (const mpp::CalendarException &e : c.exceptions) {
                if (c.name == QLatin1String("Standard") && e.name == name)
                    found = &e;
            }
        }
        QVERIFY(found);
        QCOMPARE(found->recurrence, 2);
        QCOMPARE(found->month, month);
        QCOMPARE(found->day, day);
        const auto ranges = found->dates(100);
        for (const int year : {2005, 2006, 2007}) {
            const QDate date(year, month, day);
            // A range includes both its ends, so a single-day exception is one whose first and
            // second dates are equal.
            QVERIFY2(std::any_of(ranges.begin(), ranges.end(),
                                 [&](const auto &r) { return r.first <= date && date <= r.second; }),
                     qPrintable(date.toString(Qt::ISODate)));
        }
        // value(0) gives an invalid date when there are no ranges, so that case fails in the
        // comparison instead of stopping at an index check. The first range must start in 2005,
        // with no earlier occurrence before it.
        const QDate first = ranges.value(0).first;
        QCOMPARE(first, QDate(2005, month, day));
    }

    void outlineNumbers()
    {
        CORPUS(p, QStringLiteral("mpp14baseline.mpp"));
        const QStringList numbers = mpp::outlineNumbers(p);
        QVERIFY(numbers.contains(QStringLiteral("2.1.1")));
        QVERIFY(numbers.contains(QStringLiteral("2.2.1.1")));
        // The parsed root is a temporary that lives to the end of this statement, so the task
        // nodes are copied out into a list of their own.
        const QList<Node> tasks = xmlnode::parse(mpp::toMsProjectXml(p)).child("Tasks")->all("Task");
        // The loop uses one index for the XML tasks and the computed outline numbers, which works
        // because both follow the rows of p.tasks. The sizes must therefore agree first.
        QCOMPARE(tasks.size(), p.tasks.size());
        for (qsizetype i = 0; i < tasks.size(); ++i) {
            QVERIFY(!numbers.at(i).isEmpty());
            QCOMPARE(tasks.at(i).value("OutlineNumber"), numbers.at(i));
            QCOMPARE(tasks.at(i).value("WBS"), numbers.at(i));
        }
    }

    void resourceKinds_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("count");
        QTest::newRow("2010") << "resource-type-project2010-mpp14.mpp" << 15;
        QTest::newRow("2013") << "resource-type-mpp14-project2013.mpp" << 9;
    }
    void resourceKinds()
    {
        QFETCH(QString, file);
        CORPUS(p, file);
        // QTEST wants the very type of the column, which is int, while size() returns a qsizetype.
        QTEST(int(p.resources.size()), "count");
        for (const mpp::Resource &r : p.resources) {
            // The resources in these files are named after their kind, so the name tells the
            // expected type: Cost is 2, Material is 1, and other names are work resources, 0.
            const int kind = r.name.startsWith(QLatin1String("Cost")) ? 2
                : r.name.startsWith(QLatin1String("Material"))        ? 1
                                                                      : 0;
            QVERIFY2(r.type == kind, qPrintable(r.name));
        }
    }

    void standardRates()
    {
        CORPUS(p, QStringLiteral("mpp14resource.mpp"));
        QList<double> rates;
        for (const mpp::Resource &r : p.resources) {
            // Only work resources are collected, so the list also fails when a material or cost
            // resource is taken for work.
            if (r.type == 0)
                rates << r.standardRate;
        }
        QCOMPARE(rates, (QList<double> {50, 75, 100}));
        const Node root = xmlnode::parse(mpp::toMsProjectXml(p));
        QCOMPARE(root.child("Resources")->all("Resource").value(0).value("StandardRate"), QStringLiteral("50"));
    }

    // An assignment deleted in MS Project stays in the file and is none: of
    // the ten resources' assignments to the one task, five remain.
    void deletedAssignments()
    {
        CORPUS(p, QStringLiteral("deleted-resource-assignments-mpp14-project2013.mpp"));
        QStringList names;
        // An assignment whose resource is not found adds an empty name instead of being passed
        // over, so it shows up as a difference in the list.
        for (const mpp::Assignment &a : p.assignments) {
            const mpp::Resource *r = p.resourceByUid(a.resourceUid);
            names << (r ? r->name : QString());
        }
        QCOMPARE(names, (QStringList {"Resource 1", "Resource 3", "Resource 5", "Resource 7", "Resource 9"}));
    }

    void userMilestones()
    {
        CORPUS(p, QStringLiteral("taskFlags-mpp14Project2010.mpp"));
        for (const int uid : {32, 34}) {
            const mpp::Task *t = p.taskByUid(uid);
            QVERIFY(t);
            QVERIFY2(t->milestone, qPrintable(t->name));
            // Eight days of 480 minutes, 3840 in all. The milestone flag has to come from the file
            // here, as a rule that looks for zero duration would miss these tasks.
            QCOMPARE(t->duration, 8 * 480.0);
        }
    }

    // How many tasks MS Project shows, and how many of them are critical and
    // manually scheduled.
    void flagCounts_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("tasks");
        QTest::addColumn<int>("critical");
        QTest::addColumn<int>("manual");
        QTest::newRow("durations, 2010") << "task-durations-project2010-mpp14.mpp" << 111 << 111 << 0;
        QTest::newRow("flags, 2013") << "task-flags-project2013-mpp14.mpp" << 21 << 21 << 0;
        // 110 of the 111 tasks are manual, and the loop in flagCounts() requires their IDs to lie
        // from 1 to 110. That leaves one task scheduled automatically.
        QTest::newRow("baselines, 2016") << "task-baselines-project2016-mpp14.mpp" << 111 << 1 << 110;
    }
    void flagCounts()
    {
        QFETCH(QString, file);
        CORPUS(p, file);
        int tasks = 0, critical = 0, manual = 0;
        for (const mpp::Task &t : p.tasks) {
            // Blank rows are part of p.tasks but are no tasks, so they must be passed over before
            // the counting.
            if (t.isNull)
                continue;
            ++tasks;
            critical += t.critical;
            manual += t.manual;
            if (t.manual)
                QVERIFY(t.id >= 1 && t.id <= 110);
        }
        QTEST(tasks, "tasks");
        QTEST(critical, "critical");
        QTEST(manual, "manual");
    }

    // The XML made from each file agrees with the one MS Project saved.
    void twins_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("twin");
        QTest::newRow("links, 2013") << "task-links-project2013-mpp14.mpp" << "task-links-project2013-mspdi.xml";
        QTest::newRow("durations, 2010")
            << "task-durations-project2010-mpp14.mpp" << "task-durations-project2010-mspdi.xml";
        QTest::newRow("flags, 2013") << "task-flags-project2013-mpp14.mpp" << "task-flags-project2013-mspdi.xml";
        QTest::newRow("baselines, 2016")
            << "task-baselines-project2016-mpp14.mpp" << "task-baselines-project2016-mspdi.xml";
        QTest::newRow("resource kinds, 2010")
            << "resource-type-project2010-mpp14.mpp" << "resource-type-project2010-mspdi.xml";
        QTest::newRow("recurring exceptions, 2010") << "calendar-recurring-exceptions-project2010-mpp14.mpp"
                                                    << "calendar-recurring-exceptions-project2010-mspdi.xml";
    }
    void twins()
    {
        QFETCH(QString, file);
        QFETCH(QString, twin);
        CORPUS(p, file);
        const Node ours = xmlnode::parse(mpp::toMsProjectXml(p));
        const Node theirs = xmlnode::parse(readAll(QDir(corpusDir()).filePath(twin)));
        // Without this check an unreadable twin would become an empty map and look like a
        // difference in the tasks.
        QVERIFY(theirs.child("Tasks"));

        const QMap<QString, Node> ourTasks = byUid(ours.child("Tasks"));
        const QMap<QString, Node> twinTasks = byUid(theirs.child("Tasks"));
        // Equal keys mean that no task is missing or extra on either side, and that the lookup by
        // uid in the loop below finds its node.
        QCOMPARE(ourTasks.keys(), twinTasks.keys());
        for (const Node &t : twinTasks) {
            const QString uid = t.value("UID");
            // On a const QMap the operator returns a copy, not a reference into the map. Binding
            // it to a const reference keeps that copy alive for the rest of the loop body.
            const Node &o = ourTasks[uid];
            QStringList fields = {"ID",       "OutlineNumber", "OutlineLevel", "Start",  "Finish",
                                  "Duration", "Manual",        "Critical",     "Milestone", "Summary"};
            if (uid != QLatin1String("0")) // the project summary task bears no name in the XML
                fields << "Name";
            for (const QString &field : std::as_const(fields))
                QVERIFY2(o.value(field) == t.value(field),
                         qPrintable(QStringLiteral("задача %1, %2: %3 ≠ %4")
                                        .arg(uid, field, o.value(field), t.value(field))));
            QCOMPARE(links(o), links(t));
        }

        const QMap<QString, Node> ourResources = byUid(ours.child("Resources"));
        // Goes through the twin's resources and looks up ours, so the row skipped below may be
        // absent from our XML.
        for (const Node &r : byUid(theirs.child("Resources"))) {
            if (r.value("UID") == QLatin1String("0"))
                continue; // MS Project's own unnamed row
            QVERIFY2(ourResources.contains(r.value("UID")), qPrintable(r.value("Name")));
            const Node &o = ourResources[r.value("UID")];
            QCOMPARE(o.value("Name"), r.value("Name"));
            // Both sides go through resourceKind(), so a cost resource compares as 2 whichever way
            // its XML marks it.
            QCOMPARE(resourceKind(o), resourceKind(r));
            // MS Project leaves the rate and work out for a cost resource.
            if (r.child("StandardRate"))
                QCOMPARE(o.value("StandardRate").toDouble(), r.value("StandardRate").toDouble());
            if (r.child("Work"))
                QCOMPARE(o.value("Work"), r.value("Work"));
        }

        // Calendars are matched by UID and compared by name alone; their working days and
        // exceptions are not looked at here.
        const QMap<QString, Node> ourCalendars = byUid(ours.child("Calendars"));
        for (const Node &c : byUid(theirs.child("Calendars"))) {
            QVERIFY2(ourCalendars.contains(c.value("UID")), qPrintable(c.value("Name")));
            QCOMPARE(ourCalendars[c.value("UID")].value("Name"), c.value("Name"));
        }
    }
};

ZMO_TEST(TestMppCorpus)
#include "tst_mppcorpus.moc"
