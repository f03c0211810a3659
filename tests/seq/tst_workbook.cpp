/*
 * Checks the two forms a seq::Report is given out in: the workbook from writeXlsx and the plain
 * text from reportText. The workbook is written to a temporary folder and read back, either whole
 * against a checked-in text form or by looking for single rows in its sheet. The text is compared
 * by its start, its end or as a whole, with a schedule passed in only where the line of work kinds
 * is wanted.
 */
#include "domains/kss/schedule.h"
#include "domains/seq/report.h"
#include "domains/seq/tool.h"
#include "domains/seq/workbook.h"
#include "formats/zipreader.h"
#include "seqtest.h"
#include "support/golden.h"
#include "support/testmain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace seq;
using seqtest::finding;

namespace {

// The sample report with a finding of the whole schedule (no activity).
Report workbookReport()
{
    // The added finding has 0 for both activity numbers, and its text holds "& < >", characters
    // that have to be escaped in the sheet's XML.
    Report r = seqtest::sample();
    r.findings << finding(Sev::Warning, QStringLiteral("deadline"), 0, 0,
                          QStringLiteral("Графикът свършва на ден 80, а срокът е 90 кал. дни — & < >"));
    return r;
}

// Gives an empty array when the file cannot be opened, so a missing workbook shows up as a
// difference in the comparison.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The check's workbook and the text the model reads.
class TestSeqWorkbook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Title, source line, header, one row per finding with its colours and
    // the pane below the header, against the checked-in package.
    void workbook()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ptg.xlsx"));
        QString error;
        QVERIFY2(writeXlsx(workbookReport(), path, &error), qPrintable(error));
        // The comparison returns the differences as text; an empty text means equal, and otherwise
        // the test prints it.
        const QString diff = golden::compare(QStringLiteral(SEQ_GOLDEN_DIR), QStringLiteral("ptg.xlsx.txt"),
                                             golden::canonicalPackage(fileBytes(path)));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // Without findings the sheet ends with the header row (row 5 in the file).
    void noFindings()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ptg.xlsx"));
        Report r = seqtest::sample();
        // Only the findings go; the title, the source line and the header must still be written.
        r.findings.clear();
        QVERIFY(writeXlsx(r, path));
        const ZipReader zip(path);
        const QByteArray sheet = zip.read(QStringLiteral("xl/worksheets/sheet1.xml")).data;
        QVERIFY(sheet.contains("<row r=\"5\""));
        QVERIFY(!sheet.contains("<row r=\"6\""));
    }

    void unwritable()
    {
        QTemporaryDir dir;
        QString error;
        // The folder "няма" does not exist and the writer does not create it, so the call fails
        // and fills in the error.
        QVERIFY(!writeXlsx(seqtest::sample(), dir.filePath(QStringLiteral("няма/ptg.xlsx")), &error));
        QVERIFY2(error.startsWith(QStringLiteral("Файлът не може да се запише: ")), qPrintable(error));
    }

    // Counts, finding lines with their reasons, the term, and no kinds
    // without a schedule.
    void reportLines()
    {
        Report r = seqtest::sample();
        // The sample brings one error and one accepted warning. With this finding the counts are
        // 1, 1 and 1, as the accepted warning is counted only under "не е проблем".
        r.findings << finding(Sev::Warning, QStringLiteral("model"), 0, 0, QStringLiteral("Две бригади."));
        QCOMPARE(reportText(r, nullptr),
                 QStringLiteral("Източник: графикът на програмата · дейности 2 · срок 90 · открити грешки 1, "
                                "внимание 1, „не е проблем“ 1\n"
                                "1. [грешка · link] Рано.\n"
                                "2. [внимание · resource] Няма ресурс. — не е проблем: склад\n"
                                "3. [внимание · model] Две бригади.\n"));
        r.source = QStringLiteral("plan.xml");
        // A term of 0 means none and is shown as a dash.
        r.deadline = 0;
        QVERIFY(reportText(r, nullptr).startsWith(QStringLiteral("Източник: plan.xml · дейности 2 · срок — · ")));
    }

    void eightyLines_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("tail");
        QTest::newRow("80") << 80 << 80 << "";
        // One finding over the limit: 80 lines are written and the last line counts the remaining
        // 1.
        QTest::newRow("81") << 81 << 80 << "… и още 1\n";
    }
    void eightyLines()
    {
        QFETCH(int, count);
        QFETCH(int, lines);
        QFETCH(QString, tail);
        Report r;
        for (int i = 1; i <= count; ++i)
            r.findings << finding(Sev::Warning, QStringLiteral("resource"), i, 0, QStringLiteral("Т."));
        const QString text = reportText(r, nullptr);
        QCOMPARE(text.count(QStringLiteral("[внимание · resource]")), lines);
        QVERIFY(text.endsWith(QStringLiteral("%1. [внимание · resource] Т.\n").arg(lines) + tail));
    }

    // Kinds by their names in code-unit order, at most 12 numbers each;
    // groups, milestones and organisational activities are left out.
    void kindsLine_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("line");
        // Painting comes before plastering although it is second in the schedule, since "б" sorts
        // before "м".
        QTest::newRow("two kinds and one unknown")
            << QStringList{"Вътрешни мазилки", "Боядисване с латекс", "Монтаж на ограда"}
            << "\nВидове работи (по наименованието): боядисване: № 2; мазилки: № 1; неразпознати: 1\n";
        // The activity about documents is an organisational one and is not counted as
        // unrecognised, so the count is 1 and not 2. With no kind found the list before the
        // semicolon stays empty.
        QTest::newRow("none recognised") << QStringList{"Монтаж на ограда", "Съставяне на актове"}
                                         << "\nВидове работи (по наименованието): ; неразпознати: 1\n";
        QStringList many;
        // Thirteen activities of one kind: number 13 is cut off without a note, and it does not
        // move to the unrecognised ones either.
        for (int i = 0; i < 13; ++i)
            many << QStringLiteral("Мазилка %1").arg(i + 1);
        QTest::newRow("twelve numbers") << many
                                        << "\nВидове работи (по наименованието): мазилки: № 1, 2, 3, 4, 5, 6, 7, 8, "
                                           "9, 10, 11, 12; неразпознати: 0\n";
    }
    void kindsLine()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, line);
        // The group and the milestone below have names that would be recognised as plastering and
        // painting. If either were not skipped, № 100 or № 200 would turn up in the expected
        // lines.
        QList<tp::ScheduleTask> tasks{seqtest::group(100, QStringLiteral("Мазилки"))};
        for (int i = 0; i < names.size(); ++i)
            tasks << seqtest::task(i + 1, names.at(i), 1, 2, 2);
        tp::ScheduleTask milestone = seqtest::task(200, QStringLiteral("Боядисване приключено"), 3, 3, 2);
        milestone.milestone = true;
        tasks << milestone;
        const tp::Schedule schedule = seqtest::schedule(tasks);
        // The report itself is empty, so the line of kinds depends on the schedule alone.
        QVERIFY(reportText(Report(), &schedule).endsWith(line));
    }
};

ZMO_TEST(TestSeqWorkbook)
#include "tst_workbook.moc"
