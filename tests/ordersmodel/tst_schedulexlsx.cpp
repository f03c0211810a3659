// The schedule saved as the workbook through the orders model: the order's
// analyses, diagrams and header reach the writer.
#include "analyses/anexportfixture.h"
#include "domains/lkg/plan.h"
#include "fixture.h"
#include "support/testmain.h"

#include <QDir>
#include <QTest>
#include <QUrl>

namespace {

// Ten days of brickwork on position 2.1 of the bill, built by the norms.
lkg::Plan wallPlan()
{
    // The plan is filled in memory only; both tests must render it and write it to the store
    // before saveSchedule() can find it.
    lkg::Plan plan;
    plan.term = 10;
    plan.startDate = QDate(2025, 3, 3);
    lkg::Row wall;
    wall.number = 1;
    wall.description = QStringLiteral("Зидария с тухли");
    wall.basis = QStringLiteral("КСС поз. 2.1");
    wall.quantity = 45;
    wall.hasQuantity = true;
    wall.workers = 2;
    // Days count from 1 and the end is inclusive: start 1 with 10 days ends on day 1 + 10 - 1 =
    // 10, which just fills the term.
    wall.start = 1;
    wall.days = 10;
    wall.end = 10;
    plan.rows << wall;
    return plan;
}

} // namespace

// Both tests drive saveSchedule() over a store seeded by hand: one reads the written workbook back
// cell by cell, the other goes through the refusals one cause at a time.
class TestScheduleXlsx : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A schedule built by the norms in an order that has analyses: the
    // workbook takes them all the same.
    void savesWithAnalyses()
    {
        ModelFixture f;
        const QString id = f.newOrder(QStringLiteral("Склад"));
        QString error;
        QVERIFY2(f.store().write(id, QStringLiteral("ksa"), an::render(bookOf(wallBookText())), "тест", "анализи", 0,
                                 &error),
                 qPrintable(error));
        // setParam() answers with the reason for a refusal, so an empty text means the value was
        // taken.
        QCOMPARE(f.model->setParam(id, QStringLiteral("Участник"), QStringLiteral("Строител ООД")), QString());
        const lkg::Plan plan = wallPlan();
        QVERIFY2(f.store().write(id, QStringLiteral("lkg"), lkg::render(plan), "тест", "график", 0, &error),
                 qPrintable(error));

        // The base has no extension; the save adds ".xlsx" and returns the full path, which the
        // cells are read from below.
        const QString base = f.root.path() + QStringLiteral("/out/g");
        // The folder has to exist beforehand: refusals() shows that the save does not make it.
        QVERIFY(QDir().mkpath(f.root.path() + QStringLiteral("/out")));
        const QVariantMap r = f.model->saveSchedule(id, QUrl::fromLocalFile(base), QStringLiteral("xlsx"));
        QVERIFY2(!r.contains("error"), qPrintable(r.value("error").toString()));
        QCOMPARE(r.value("ok").toBool(), true);
        QCOMPARE(r.value("path").toString(), base + QStringLiteral(".xlsx"));
        // A missing key would also read as an empty text, so the key's presence is checked before
        // its value.
        QVERIFY(r.contains("note"));
        QCOMPARE(r.value("note").toString(), QString());

        const QString path = r.value("path").toString();
        QVERIFY(sheetCells(path, 4).value("A4").value.startsWith(QStringLiteral("Количествата са по нормите")));
        QCOMPARE(sheetCells(path, 4).value("B10").value, QStringLiteral("Тухла"));
        QVERIFY(sheetCells(path, 5).value("A4").value.startsWith(QStringLiteral("Стойността на позициите е по "
                                                                                 "анализите (без ДДС)")));
        const auto summary = sheetCells(path, 6);
        // No "Обект" is set in this test, so the header falls back to the name given to
        // newOrder().
        QCOMPARE(summary.value("A3").value, QStringLiteral("Обект: Склад"));
        QCOMPARE(summary.value("A4").value, QStringLiteral("Участник: Строител ООД"));
        QCOMPARE(summary.value("C10").value, QStringLiteral("1")); // one position of the bill
    }

    void refusals()
    {
        ModelFixture f;
        const QString id = f.newOrder();
        // Nothing makes the "out" folder in this test, so the same address serves for the last
        // refusal too.
        const QUrl url = QUrl::fromLocalFile(f.root.path() + QStringLiteral("/out/g"));
        QCOMPARE(f.model->saveSchedule(QStringLiteral("x"), url, "xlsx").value("error").toString(),
                 QStringLiteral("Няма такава поръчка."));
        // The folder is already missing here, yet the answer is about the schedule: that is
        // checked before the file is tried.
        QCOMPARE(f.model->saveSchedule(id, url, "xlsx").value("error").toString(), QStringLiteral("Още няма график."));
        const lkg::Plan plan = wallPlan();
        QString error;
        QVERIFY2(f.store().write(id, QStringLiteral("lkg"), lkg::render(plan), "тест", "график", 0, &error),
                 qPrintable(error));
        QCOMPARE(f.model->saveSchedule(id, QUrl(QStringLiteral("https://example.org/g.xlsx")), "xlsx")
                     .value("error")
                     .toString(),
                 QStringLiteral("„https://example.org/g.xlsx“ не е файл на диска."));
        // The folder is missing: the writer's reason, and nothing made.
        const QVariantMap r = f.model->saveSchedule(id, url, "xlsx");
        QVERIFY2(r.value("error").toString().startsWith(QStringLiteral("Файлът не може да се запише: ")),
                 qPrintable(r.value("error").toString()));
        // A refusal carries the error alone, without "ok", "path" or "note".
        QCOMPARE(r.size(), 1);
        QVERIFY(!QDir(f.root.path() + QStringLiteral("/out")).exists());
    }
};

ZMO_TEST(TestScheduleXlsx)
#include "tst_schedulexlsx.moc"
