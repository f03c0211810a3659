#include "domains/lkg/plan.h"
#include "domains/seq/kinds.h"
#include "domains/seq/ownschedule.h"
#include "support/testmain.h"

#include <QTest>

using namespace seq;

namespace {

lkg::Row row(int number, lkg::RowKind kind, const QString &description, int start, int end, int level = 1)
{
    lkg::Row r;
    r.number = number;
    r.level = level;
    r.kind = kind;
    r.description = description;
    r.start = start;
    r.end = end;
    r.days = start > 0 ? end - start + 1 : 0;
    return r;
}

} // namespace

class TestSeqKinds : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void categoryOfName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::newRow("demolition before joinery") << "Демонтаж на стара дограма" << "demol";
        QTest::newRow("concrete class") << "Бетон C20/25 за фундаменти" << "concrete";
        QTest::newRow("Cyrillic с in the class") << "Бетон с16/20" << "concrete";
        QTest::newRow("concrete curbs") << "Доставка и монтаж на бетонни бордюри" << "curbs";
        QTest::newRow("inside installations") << "Сградни ВиК инсталации" << "installations";
        QTest::newRow("outside sewer") << "Външни канализационни инсталации" << "pipe";
        QTest::newRow("outside water and sewer") << "Външни ВиК инсталации" << "";
        QTest::newRow("binder before asphalt") << "Изравнителен пласт от асфалт" << "asphalt_bind";
        QTest::newRow("concrete pavers") << "Полагане на бетонни плочи" << "pavers";
        QTest::newRow("paint word") << "Полагане на боя по стени" << "paint";
        QTest::newRow("paint at the end") << "Стени — боя" << "paint";
        QTest::newRow("no paint inside a word") << "Боядж" << "";
        QTest::newRow("slab formwork") << "Кофраж за стоманобетонни плочи" << "formwork";
        QTest::newRow("slab concrete") << "Бетониране на стоманобетонни плочи" << "concrete";
        QTest::newRow("precast pipes") << "Монтаж на стоманобетонни тръби" << "pipe";
        QTest::newRow("plaster") << "ВЪТРЕШНИ МАЗИЛКИ" << "plaster";
        QTest::newRow("nothing") << "Разни" << "";
    }
    void categoryOfName()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QCOMPARE(categoryOf(name), kind);
    }

    void namesAndOrganisation()
    {
        QCOMPARE(categoryName(QStringLiteral("installations")), QStringLiteral("инсталации (скрити)"));
        QCOMPARE(categoryName(QStringLiteral("landscaping")), QStringLiteral("озеленяване"));
        QCOMPARE(categoryName(QStringLiteral("other")), QStringLiteral("other"));
        tp::ScheduleTask t;
        for (const char *name : {"Съставяне на актове", "Геодезическо трасиране", "Акт обр. 15"}) {
            t.name = QString::fromUtf8(name);
            QVERIFY2(isOrganizational(t), name);
        }
        t.name = QStringLiteral("Тухлена зидария");
        QVERIFY(!isOrganizational(t));
    }

    // Every row but those outside the term becomes a task with its days,
    // links, workers, machines, materials, staff, labour and bill position.
    void ownSchedule()
    {
        lkg::Plan plan;
        plan.object = QStringLiteral("Училище");
        plan.term = 60;
        plan.startDate = QDate(2025, 3, 3);
        plan.workDays = 5;
        lkg::Row branch = row(1, lkg::RowKind::Branch, QStringLiteral("Сграда"), 1, 20);
        lkg::Row work = row(2, lkg::RowKind::Activity, QStringLiteral("Зидария"), 3, 12, 2);
        work.workers = 4;
        work.resources = QStringLiteral("Работник [4]; Кран [2]; Миксер");
        work.materials = QStringLiteral("тухли; ;разтвор ");
        work.quantity = 80;
        work.hasQuantity = true;
        work.norm = 1.5;
        work.hasNorm = true;
        work.unit = QStringLiteral("м3");
        work.basis = QStringLiteral("по проект");
        work.kssPosition = QStringLiteral("2.1");
        work.specialists = QStringLiteral("Технически ръководител");
        work.links = {lkg::Link{1, lkg::LinkType::FF, 2}, lkg::Link{1, lkg::LinkType(7), 0}};
        lkg::Row staff = row(3, lkg::RowKind::Activity, QStringLiteral("Ръководство"), 1, 20, 2);
        staff.itr = true;
        staff.workers = 2;
        staff.wholeTerm = true;
        staff.specialists = QStringLiteral("Инженер");
        lkg::Row outside = row(4, lkg::RowKind::OutsideTerm, QStringLiteral("Гаранция"), 21, 30, 2);
        lkg::Row end = row(5, lkg::RowKind::Milestone, QStringLiteral("Акт 15"), 0, 20);
        plan.rows = {branch, work, staff, outside, end};

        const tp::Schedule s = fromPlan(plan);
        QCOMPARE(s.title, plan.object);
        QCOMPARE(s.start, plan.startDate);
        QCOMPARE(s.deadline, 60);
        QVERIFY(!s.allDaysWorking);
        QCOMPARE(s.restWeekdays, (QList<int>{6, 7}));
        QCOMPARE(s.tasks.size(), 4);

        const tp::ScheduleTask &g = s.tasks.at(0);
        QVERIFY(g.group);
        const tp::ScheduleTask &w = s.tasks.at(1);
        QCOMPARE(w.n, 2);
        QCOMPARE(w.uid, 2);
        QCOMPARE(w.parent, 0);
        QCOMPARE(w.firstDay, 3);
        QCOMPARE(w.lastDay, 12);
        QCOMPARE(w.days, 10.0);
        QCOMPARE(w.links.size(), 2);
        QCOMPARE(w.links.at(0).type, QStringLiteral("FF"));
        QCOMPARE(w.links.at(0).lag, 2.0);
        QCOMPARE(w.links.at(0).n, 1);
        QCOMPARE(w.links.at(0).uid, 1);
        QCOMPARE(w.links.at(1).type, QStringLiteral("FS"));
        QCOMPARE(w.workers, 4.0);
        QVERIFY(w.workersFromResources);
        QCOMPARE(w.resources, (QList<tp::TaskResource>{{QStringLiteral("Кран"), 2}, {QStringLiteral("Миксер"), 1}}));
        QCOMPARE(w.materials, (QStringList{QStringLiteral("тухли"), QStringLiteral("разтвор")}));
        QCOMPARE(w.speciality, QStringLiteral("Технически ръководител"));
        QCOMPARE(w.experts, QString());
        QCOMPARE(w.manHours, 120.0);
        QCOMPARE(w.manDays, 15.0);
        QCOMPARE(w.quantity, 80.0);
        QCOMPARE(w.basis, QStringLiteral("КСС поз. 2.1"));

        const tp::ScheduleTask &st = s.tasks.at(2);
        QCOMPARE(st.workers, 0.0);
        QCOMPARE(st.experts, QStringLiteral("Инженер"));
        QVERIFY(st.onDemand);

        const tp::ScheduleTask &m = s.tasks.at(3);
        QCOMPARE(m.n, 5);
        QVERIFY(m.milestone);
        QCOMPARE(m.firstDay, 20);
        QCOMPARE(m.lastDay, 20);
    }

    void ownScheduleWeeks_data()
    {
        QTest::addColumn<int>("workDays");
        QTest::addColumn<bool>("allDays");
        QTest::addColumn<QList<int>>("rest");
        QTest::newRow("7") << 7 << true << QList<int>{};
        QTest::newRow("6") << 6 << false << QList<int>{7};
        QTest::newRow("5") << 5 << false << QList<int>{6, 7};
    }
    void ownScheduleWeeks()
    {
        QFETCH(int, workDays);
        QFETCH(bool, allDays);
        QFETCH(QList<int>, rest);
        lkg::Plan plan;
        plan.workDays = workDays;
        const tp::Schedule s = fromPlan(plan);
        QCOMPARE(s.allDaysWorking, allDays);
        QCOMPARE(s.restWeekdays, rest);
        QVERIFY(s.tasks.isEmpty());
    }

    // A basis that already names the position is kept.
    void basisKept()
    {
        lkg::Plan plan;
        lkg::Row r = row(1, lkg::RowKind::Activity, QStringLiteral("Изкоп"), 1, 2);
        r.basis = QStringLiteral("КСС поз. 3.4 (изкоп)");
        r.kssPosition = QStringLiteral("3.4");
        plan.rows = {r};
        QCOMPARE(fromPlan(plan).tasks.at(0).basis, r.basis);
    }
};

ZMO_TEST(TestSeqKinds)
#include "tst_kinds.moc"
