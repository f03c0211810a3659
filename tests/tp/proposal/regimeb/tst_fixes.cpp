// The fixes mode of delegate_tp in variant B: tasks made from the errors of
// the last full check, per chapter or per batch of sections.
#include "rezhimbbed.h"

#include "domains/tp/documents/reqcheck.h"
#include "support/testmain.h"

namespace {

// lineIn() relies on this count too, and a section can take at most this many errors from
// errorsBySection() before their lines run past its text.
constexpr int kLinesPerSection = 30;

// A chapter of `sections` sections "1.1" …, each a heading and 30 lines.
QString chapterText(int number, int sections)
{
    QString text = QStringLiteral("# %1. Глава %1\n\n").arg(number);
    for (int i = 1; i <= sections; ++i) {
        text += QStringLiteral("## %1.%2. Раздел %2\n").arg(number).arg(i);
        for (int k = 1; k <= kLinesPerSection; ++k)
            text += QStringLiteral("Ред %1 на раздел %2.\n").arg(k).arg(i);
        text += QLatin1Char('\n');
    }
    return text;
}

// The line of the k-th text line (from 0) of section i (from 1).
int lineIn(int section, int k)
{
    return 3 + (section - 1) * (kLinesPerSection + 2) + 1 + k;
}

// The number n goes into both the code and the message, so errors with different n stay distinct
// and a test can look for one by its text.
tp::CheckIssue error(const QString &doc, int line, int n = 0)
{
    return tp::CheckIssue{true, doc, line, QStringLiteral("c%1").arg(n), QStringLiteral("Грешка %1 на ред %2.").arg(n).arg(line)};
}

// `counts[i]` errors in section i + 1 of chapter 1.
QList<tp::CheckIssue> errorsBySection(const QList<int> &counts)
{
    QList<tp::CheckIssue> out;
    for (int i = 0; i < counts.size(); ++i)
        for (int k = 0; k < counts.at(i); ++k)
            out << error(QStringLiteral("tp/glava-01"), lineIn(i + 1, k), int(out.size()));
    return out;
}

// Variant B with `requirements` requirements, the approved map, chapters 1 …
// `chapters` of `sections` sections, chapter 1 approved.
void orderB(RezhimBBed &bed, int requirements, int chapters, int sections)
{
    bed.params({QStringLiteral("Вид на ТП: вариант Б")});
    QString reqs;
    QString map;
    for (int n = 1; n <= requirements; ++n) {
        reqs += QStringLiteral("# Изискване %1\nТекст.\n\n").arg(n);
        map += QStringLiteral("## Изискване %1\nизискване: %1\n- Тема → ново: х\n\n").arg(n);
    }
    bed.write(QStringLiteral("tp/iziskvania"), reqs);
    bed.write(QStringLiteral("tp/karta"), map);
    bed.approve(QStringLiteral("tp/karta"));
    // Ids are padded to two digits, so chapter 1 is tp/glava-01; the expected texts and the
    // recorded issues use the same form.
    for (int n = 1; n <= chapters; ++n)
        bed.write(QStringLiteral("tp/glava-%1").arg(n, 2, 10, QLatin1Char('0')), chapterText(n, sections));
    bed.approve(QStringLiteral("tp/glava-01"));
}

ToolResult fixes(const RezhimBBed &bed)
{
    return bed.run(QStringLiteral("delegate_tp"), {{"popravki", true}});
}

// Each task's scope: "whole" or its sections joined by ",".
QStringList scopes(const ToolResult &r)
{
    // One string per task, in task order, such as "tp/glava-01:1.1,1.2" or "tp/glava-01:whole". A
    // result without tasks gives an empty list.
    QStringList out;
    for (const QJsonValue &v : r.job.value("tasks").toArray()) {
        const QJsonObject scope = v.toObject().value("scope").toObject();
        QStringList sections;
        for (const QJsonValue &s : scope.value("sections").toArray())
            sections << s.toObject().value("number").toString();
        out << scope.value("chapter").toString() + QLatin1Char(':')
                   + (scope.value("whole").toBool() ? QStringLiteral("whole") : sections.join(QLatin1Char(',')));
    }
    return out;
}

} // namespace

// Each test builds its own bed and order, records a check, calls delegate_tp once and compares the
// answer. Errors that become tasks are read from the job's tasks and briefs; those left to the
// main agent are read from its "next" text, or from the result text when there is no task at all.
class TestFixes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nothingToHandOut_data()
    {
        QTest::addColumn<QList<tp::CheckIssue>>("issues");
        QTest::addColumn<int>("persistent"); // the first n issues have failed twice
        QTest::addColumn<QString>("text");
        // A warning alone makes no task and is not listed either; the answer only points to
        // run_check.
        QTest::newRow("warnings only")
            << QList<tp::CheckIssue>{tp::CheckIssue{false, "tp/glava-01", 4, "w", "Внимание."}} << 0
            << QStringLiteral("Няма грешки по главите за поправяне — пусни run_check.");
        // The third error belongs to no document, yet it counts among the persistent ones, hence 3
        // and not 2.
        QTest::newRow("three persistent errors")
            << QList<tp::CheckIssue>{error("tp/glava-01", 4, 1), error("tp/glava-01", 5, 2), error(QString(), 0, 3)}
            << 3
            << QStringLiteral("Няма какво да се възложи: останалите 3 грешки са упорити (не се поправят с още опити) — "
                              "кажи ги на потребителя с причината; ако трябват данни — ask_user.");
        // The general error has not failed before, but the persistent one decides the answer: only
        // it is counted, and the general one is not mentioned.
        QTest::newRow("persistent beside general ones")
            << QList<tp::CheckIssue>{error("tp/glava-01", 4, 1), error(QString(), 0, 2)} << 1
            << QStringLiteral("Няма какво да се възложи: останалите 1 грешка са упорити (не се поправят с още опити) — "
                              "кажи ги на потребителя с причината; ако трябват данни — ask_user.");
        // The expected text lists the map error first although it is recorded second, so errors
        // tied to a document come before the general ones.
        QTest::newRow("general and map errors to the main agent")
            << QList<tp::CheckIssue>{error(QString(), 0, 1), error("tp/karta", 2, 2)} << 0
            << QStringLiteral("По главите няма грешки; остават общите за ТП — оправи ги сам:\n- tp/karta, ред 2: "
                              "Грешка 2 на ред 2.\n- общо за ТП: Грешка 1 на ред 0.");
    }

    void nothingToHandOut()
    {
        QFETCH(QList<tp::CheckIssue>, issues);
        QFETCH(int, persistent);
        QFETCH(QString, text);
        RezhimBBed bed;
        orderB(bed, 1, 1, 2);
        bed.recordCheck(issues);
        // Attempts are keyed by code, document and message together, so the key has to be built
        // from the very issue that was recorded. With persistent at 0 the file still gets written,
        // with an empty object.
        QJsonObject attempts;
        for (int i = 0; i < persistent; ++i)
            attempts.insert(tp::greshkaKluch(issues.at(i).code, issues.at(i).doc, issues.at(i).message),
                            QJsonObject{{"n", 2}});
        bed.putTp(QStringLiteral("proverka-hod.json"), QJsonDocument(QJsonObject{{"greshki", attempts}}).toJson());
        const ToolResult r = fixes(bed);
        QVERIFY(!r.isError);
        QCOMPARE(r.text, text);
        // Having nothing to hand out is a normal result, not an error: it has a text and this
        // detail, but an empty job.
        QCOMPARE(r.detail, QStringLiteral("няма задачи"));
        QVERIFY(r.job.isEmpty());
    }

    void tasksPerChapter_data()
    {
        QTest::addColumn<QList<int>>("counts"); // errors per section of chapter 1
        QTest::addColumn<QStringList>("scopes");
        QTest::addColumn<QString>("tasks");
        // 13 + 12 = 25 errors still go out as one task; the next row has one more and is split,
        // which pins the limit from both sides.
        QTest::newRow("25 errors: the whole chapter")
            << QList<int>{13, 12} << QStringList{"tp/glava-01:whole"} << QStringLiteral("1 задача");
        QTest::newRow("26 over two sections: split")
            << QList<int>{13, 13} << QStringList{"tp/glava-01:1.1", "tp/glava-01:1.2"} << QStringLiteral("2 задачи");
        // Sections are gathered in order until the sum reaches 10: 7 + 5 = 12 closes the first
        // batch, 20 closes alone, 8 + 8 = 16 closes the third, and 12 closes alone. Section 1.4
        // has no errors and appears in no task.
        QTest::newRow("60: threshold 10, a batch closes at or past it")
            << QList<int>{7, 5, 20, 0, 8, 8, 12}
            << QStringList{"tp/glava-01:1.1,1.2", "tp/glava-01:1.3", "tp/glava-01:1.5,1.6", "tp/glava-01:1.7"}
            << QStringLiteral("4 задачи");
        // With the threshold at 20 the first 15 is not enough, so 15 + 15 = 30 makes one batch,
        // and each 30 after it closes by itself.
        QTest::newRow("120: threshold 20")
            << QList<int>{15, 15, 30, 30, 30}
            << QStringList{"tp/glava-01:1.1,1.2", "tp/glava-01:1.3", "tp/glava-01:1.4", "tp/glava-01:1.5"}
            << QStringLiteral("4 задачи");
        // 27 errors are past the whole-chapter limit, but a section is not divided further, so one
        // task covers 1.2 alone.
        QTest::newRow("all in one section")
            << QList<int>{0, 27, 0} << QStringList{"tp/glava-01:1.2"} << QStringLiteral("1 задача");
    }

    void tasksPerChapter()
    {
        QFETCH(QList<int>, counts);
        QFETCH(QStringList, scopes);
        QFETCH(QString, tasks);
        RezhimBBed bed;
        // The number of counts is also the number of sections, so a zero still creates a section,
        // just one without errors.
        orderB(bed, 2, 1, int(counts.size()));
        bed.recordCheck(errorsBySection(counts));
        const ToolResult r = fixes(bed);
        QVERIFY2(!r.isError, qPrintable(r.text));
        // The fetched column hides the helper of the same name, so the helper is called with the
        // global qualifier.
        QCOMPARE(::scopes(r), scopes);
        QCOMPARE(r.text, QStringLiteral("Подагентите са пуснати: %1 за поправки по глави.").arg(tasks));
        const QJsonObject first = r.job.value("tasks").toArray().first().toObject();
        QVERIFY(first.value("brief").toString().contains(
            QStringLiteral("Задачата от главния агент:\nПоправи грешките от пълната проверка в обхвата си — всяка е с "
                           "реда и текста му:\n\n")));
        int firstSection = 1;
        while (counts.at(firstSection - 1) == 0)
            ++firstSection;
        QVERIFY(first.value("brief").toString().contains(
            QStringLiteral("Грешка 0 на ред %1.").arg(lineIn(firstSection, 0))));
        QVERIFY(r.job.value("next").toString().startsWith(QStringLiteral("Следва: един run_check")));
        // Every recorded error lies inside a section, so nothing may be reported as left outside
        // the tasks.
        QVERIFY(!r.job.value("next").toString().contains(QStringLiteral("Извън задачите")));
    }

    // Errors of a split chapter outside its sections, and a stale record
    // whose errors no longer count.
    void leftToTheMainAgent()
    {
        RezhimBBed bed;
        orderB(bed, 2, 1, 2);
        QList<tp::CheckIssue> issues = errorsBySection({13, 13});
        issues << error(QStringLiteral("tp/glava-01"), 0, 90) << error(QStringLiteral("tp/glava-01"), 2, 91)
               << error(QString(), 0, 92);
        bed.recordCheck(issues);
        const ToolResult r = fixes(bed);
        QVERIFY2(!r.isError, qPrintable(r.text));
        QCOMPARE(::scopes(r), (QStringList{"tp/glava-01:1.1", "tp/glava-01:1.2"}));
        QVERIFY(r.job.value("next").toString().endsWith(
            QStringLiteral("\nИзвън задачите останаха за теб:\n- tp/glava-01, ред 0: Грешка 90 на ред 0.\n- tp/glava-01, "
                           "ред 2: Грешка 91 на ред 2.\n- общо за ТП: Грешка 92 на ред 0.")));
    }

    void staleRecordIsNotUsed()
    {
        RezhimBBed bed;
        orderB(bed, 1, 1, 2);
        bed.recordCheck({error(QStringLiteral("tp/glava-01"), 4, 77)});
        // The new text has three sections instead of two and is written after the record, so the
        // recorded version of the chapter no longer fits.
        bed.write(QStringLiteral("tp/glava-01"), chapterText(1, 3));
        const ToolResult r = fixes(bed);
        // The test does not fix what the call answers instead, only that the old error shows up
        // neither in the text nor in a brief.
        QVERIFY(!r.text.contains(QStringLiteral("Грешка 77")));
        for (const QJsonValue &v : r.job.value("tasks").toArray())
            QVERIFY(!v.toObject().value("brief").toString().contains(QStringLiteral("Грешка 77")));
    }

    // At most 24 tasks start; the rest are named for the main agent.
    void tasksBeyondTheLimit()
    {
        RezhimBBed bed;
        orderB(bed, 26, 26, 1);
        QList<tp::CheckIssue> issues;
        // One error per chapter stays far below the split limit, so each chapter makes one
        // whole-chapter task: 26 in all, two more than may start.
        for (int n = 1; n <= 26; ++n)
            issues << error(QStringLiteral("tp/glava-%1").arg(n, 2, 10, QLatin1Char('0')), lineIn(1, 0), n);
        bed.recordCheck(issues);
        const ToolResult r = fixes(bed);
        QVERIFY2(!r.isError, qPrintable(r.text));
        QCOMPARE(r.job.value("tasks").toArray().size(), 24);
        // The first 24 chapters start in order, so 25 and 26 are the ones named, each with its
        // scope in brackets.
        QVERIFY(r.job.value("next").toString().endsWith(
            QStringLiteral("\nНе са възложени (едно извикване пуска най-много 24 задачи) — поправките в тях възложи "
                           "отново, след като тези приключат (delegate_tp с popravki: true):\n- tp/glava-25 (цялата)\n"
                           "- tp/glava-26 (цялата)")));
    }
};

// The Q_OBJECT class is defined in this .cpp, so the moc output is included here, after the full
// class definition it needs.
ZMO_TEST(TestFixes)
#include "tst_fixes.moc"
