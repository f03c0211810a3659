/*
 * Writes one sample plan as MS Project XML, a Zamrik schedule and a Zamrik estimate, then checks
 * the bytes in two ways. readBack() saves them, runs an XML checker and loads the file through the
 * schedule importer, comparing names, days and links with the plan. golden() compares them with
 * stored files. The clock is overridden for as long as the test object lives, so that the time of
 * the run does not enter the output.
 */
#include "analyses/anexportfixture.h"
#include "core/clock.h"
#include "domains/lkg/files/files.h"
#include "domains/tp/schedule/scheduleload.h"
#include "lkg/filesfixture.h"
#include "support/golden.h"
#include "support/testmain.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace lkgfiles;

namespace {

// A school repair over four working weeks from Monday 3 March 2025: branches,
// activities and milestones, the four link types, a staff row over the whole
// term and a branch of work outside the term. Every row starts and ends on a
// working day, so that a program that schedules by the links finds the same days.
lkg::Plan schoolPlan()
{
    lkg::Plan p = plan(QDate(2025, 3, 3), 5, 40);
    p.object = QStringLiteral("Ремонт на училище");
    p.normsFromAnalyses = true;
    // Works on a copy of the fixture's row and adds the outline level and the name. The names
    // matter beyond display, because the comparisons below identify tasks by them.
    const auto row = [](lkg::Row r, int level, const QString &name) {
        r.level = level;
        r.description = name;
        return r;
    };
    lkg::Row site = row(activity(2, 1, 3, 4), 2, "Временно строителство");
    site.resources = QStringLiteral("Автокран [1]");
    lkg::Row dig = row(activity(5, 4, 9, 3, "2"), 2, "Изкоп");
    // The position, the quantity of 120 and the parent branch's name also appear in the analysis
    // built by schoolBook(); change them together.
    dig.kssPosition = QStringLiteral("2.1");
    dig.basis = QStringLiteral("КСС поз. 2.1");
    dig.unit = QStringLiteral("м3");
    dig.quantity = 120;
    dig.hasQuantity = true;
    dig.norm = 0.5;
    dig.hasNorm = true;
    // Its predecessor, row 7, ends on day 12, a Friday. Days 13 and 14 are the weekend, so the row
    // starts on day 15.
    lkg::Row concrete = row(activity(8, 15, 17, 5, "7"), 2, "Бетон");
    concrete.materials = QStringLiteral("Бетон C25/30; Армировъчна стомана");
    lkg::Row staff = row(activity(12, 1, 26, 1), 1, "Технически ръководител");
    staff.itr = true;
    staff.wholeTerm = true;
    staff.specialists = QStringLiteral("Технически ръководител");
    lkg::Row outside = row(activity(15, 1, 10), 2, "Работен проект");
    outside.kind = lkg::RowKind::OutsideTerm;
    // The order must follow the row numbers, since the links refer to rows by number, and the rows
    // of a branch must come directly after it.
    p.rows << branch(1, 1, "Подготовка") << site
           << row(milestone(3, 3, "2"), 2, "Откриване на площадката") << branch(4, 1, "Груб строеж")
           << dig << row(activity(6, 8, 12, 2, "5SS"), 2, "Кофраж")
           << row(activity(7, 9, 12, 2, "6FF"), 2, "Армировка") << concrete
           << branch(9, 1, "Довършителни") << row(activity(10, 18, 24, 4, "8"), 2, "Мазилка")
           << row(activity(11, 22, 26, 3, "10SF"), 2, "Боядисване") << staff
           << row(milestone(13, 26, "11"), 1, "Приемане") << branch(14, 1, "Проектиране")
           << outside;
    return p;
}

an::Book schoolBook()
{
    // Its one analysis has the same position and quantity as the excavation row of the plan; the
    // estimate is written from the plan and this book together.
    return bookOf(wallBookText({}, wallAnalysis("2.1", "120", "Груб строеж")));
}

// Each task that is no group as "name first–last links".
QStringList tasksRead(const tp::Schedule &s)
{
    // Links are shown by the predecessor's name and not its number, so the result does not depend
    // on how a format numbers its tasks. A link to an unknown task becomes "?" and shows up as a
    // difference. The lag is not part of the text.
    QStringList out;
    for (const tp::ScheduleTask &t : s.tasks) {
        if (t.group)
            continue;
        QStringList links;
        for (const tp::ScheduleLink &l : t.links) {
            const int p = s.indexOf(l.n);
            links << (p < 0 ? QStringLiteral("?") : s.tasks.at(p).name) + QLatin1Char(' ') + l.type;
        }
        out << QStringLiteral("%1 %2–%3 %4")
                   .arg(t.name)
                   .arg(t.firstDay)
                   .arg(t.lastDay)
                   .arg(links.join(", "));
    }
    return out;
}

// The same of the plan: its activities and milestones.
QStringList planned(const lkg::Plan &p)
{
    // Indexed by the value of LinkType, so the order here must match the order of that enum.
    static const char *const kTypes[] = { "FS", "SS", "FF", "SF" };
    QStringList out;
    for (const lkg::Row &r : p.rows) {
        // Branches are compared apart, as groups, and rows outside the term are not expected in
        // the written files.
        if (r.kind != lkg::RowKind::Activity && r.kind != lkg::RowKind::Milestone)
            continue;
        QStringList links;
        // Every link must name a row that the plan has, since its description is read straight
        // away.
        for (const lkg::Link &l : r.links)
            links << p.row(l.row)->description + QLatin1Char(' ')
                    + QLatin1String(kTypes[int(l.type)]);
        out << QStringLiteral("%1 %2–%3 %4")
                   .arg(r.description)
                   .arg(r.start)
                   .arg(r.end)
                   .arg(links.join(", "));
    }
    return out;
}

// Returns an empty string when the file is well-formed and otherwise the reason. A missing tool is
// a reason too, so the test then fails instead of skipping the check. No schema is given, so this
// covers the XML syntax and not the structure of the format.
QString xmllint(const QString &path)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (program.isEmpty())
        return QStringLiteral(
            "xmllint is missing (scripts/install-deps.sh installs libxml2-utils)");
    QProcess p;
    p.start(program, { QStringLiteral("--noout"), path });
    // Waits without a time limit. The exit status tells a crash apart from a normal end, and the
    // exit code means something after a normal end alone.
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("xmllint did not finish");
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
}

QByteArray schedulingPart(const QByteArray &zm7)
{
    // Looks for the bare tag, so an attribute on it would give an empty result, as a missing end
    // tag does.
    const qsizetype from = zm7.indexOf("<Scheduling>");
    const qsizetype to = zm7.indexOf("</Scheduling>");
    // 13 is the length of the closing tag, which is kept so that the part is XML in its own right.
    return from < 0 || to < 0 ? QByteArray() : zm7.mid(from, to + 13 - from);
}

} // namespace

// The written files against an XML checker, the proposal's own schedule
// importers and checked-in files. Regenerate the files with:
//   ZMO_UPDATE_GOLDEN=1 build/tests/lkg/tst_lkgfiles --class TestLkgFilesRoundTrip
class TestLkgFilesRoundTrip : public QObject
{
    Q_OBJECT
    zclock::Override m_clock { &fixedNow };

private Q_SLOTS:
    void readBack_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("MS Project XML") << "grafik.xml";
        QTest::newRow("Zamrik schedule") << "grafik.zmgantt";
        QTest::newRow("Zamrik estimate") << "grafik.zm7";
    }
    void readBack()
    {
        QFETCH(QString, file);
        const lkg::Plan p = schoolPlan();
        const an::Book book = schoolBook();
        QByteArray bytes;
        // The file name picks the writer here, and the reader later gets nothing but the path, so
        // the extension must fit the content.
        if (file.endsWith(QLatin1String(".xml")))
            bytes = lkg::mspXml(p, QStringLiteral("Строител ООД"));
        else if (file.endsWith(QLatin1String(".zmgantt")))
            bytes = lkg::zmganttXml(p);
        else
            bytes = lkg::zm7Xml(p, &book, kSchool);
        QTemporaryDir dir;
        const QString path = dir.filePath(file);
        QString error;
        // The importer takes a path, so the bytes go through a real file in a folder that is
        // removed when the test ends.
        QVERIFY2(lkg::writeFile(path, bytes, &error), qPrintable(error));
        const QString lint = xmllint(path);
        QVERIFY2(lint.isEmpty(), qPrintable(lint));
        QString source;
        const tp::Schedule s = tp::readScheduleFile(path, &error, &source);
        // An empty task list counts as a failed read; without this, the reader's own error text
        // would be lost behind the comparisons.
        QVERIFY2(!s.tasks.isEmpty(), qPrintable(error));
        QCOMPARE(s.start, QDate(2025, 3, 3));
        // Compares order as well as content: the tasks must come back in the order of the plan's
        // rows.
        QCOMPARE(tasksRead(s), planned(p));
        QStringList groups;
        for (const tp::ScheduleTask &t : s.tasks) {
            if (t.group)
                groups << t.name;
        }
        // The fourth branch, "Проектиране", holds just the work outside the term, so neither the
        // branch nor its row may come back from the file.
        QCOMPARE(groups, QStringList({ "Подготовка", "Груб строеж", "Довършителни" }));
    }

    void golden_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("MS Project XML") << "grafik.xml";
        QTest::newRow("Zamrik schedule") << "grafik.zmgantt";
        // Of the estimate, the scheduling section alone is stored, so a change elsewhere in that
        // format does not show up here; readBack() still loads the full file.
        QTest::newRow("schedule of a Zamrik estimate") << "grafik-zm7-scheduling.xml";
    }
    void golden()
    {
        QFETCH(QString, file);
        const lkg::Plan p = schoolPlan();
        const an::Book book = schoolBook();
        QByteArray bytes;
        if (file == u"grafik.xml")
            bytes = lkg::mspXml(p, QStringLiteral("Строител ООД"));
        else if (file == u"grafik.zmgantt")
            bytes = lkg::zmganttXml(p);
        else
            bytes = schedulingPart(lkg::zm7Xml(p, &book, kSchool));
        // Both the new bytes and later updates of the stored file go through canonicalXml() first.
        // An empty result means no difference.
        const QString diff = golden::compare(
            QStringLiteral(LKG_FILES_GOLDEN_DIR), file, golden::canonicalXml(bytes));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }
};

ZMO_TEST(TestLkgFilesRoundTrip)
#include "tst_filesroundtrip.moc"
