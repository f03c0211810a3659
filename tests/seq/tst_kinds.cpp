/*
 * Checks how the name of a building work is turned into a kind of work, and how the program's own
 * plan is converted into the general schedule that the sequence rules read. The name tests are a
 * table of names with expected keys, many chosen because they contain words of two kinds and only
 * one may win. The conversion tests build a plan row by row, pass it through fromPlan and compare
 * the resulting tasks field by field. Each test makes its own plan, so they share no state.
 */
#include "domains/lkg/plan.h"
#include "domains/seq/kinds.h"
#include "domains/seq/ownschedule.h"
#include "support/testmain.h"

#include <QTest>

using namespace seq;

namespace {

// Builds a plan row whose days include both ends: 3 to 12 gives 12 - 3 + 1 = 10. A start of 0
// means no span, so the milestone with start 0 and end 20 gets 0 days instead of 21.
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
        // The expected kind is an internal key, and an empty one means that the name must get no
        // kind at all.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        // The name holds a word for demolition and one for joinery; demolition has to win, as it
        // does further down for old plaster and a concrete pavement.
        QTest::newRow("demolition before joinery") << "Демонтаж на стара дограма" << "demol";
        QTest::newRow("concrete class") << "Бетон C20/25 за фундаменти" << "concrete";
        // This "с" is the Cyrillic letter, small as well; it looks like the Latin one, so retyping
        // it would lose the case.
        QTest::newRow("Cyrillic с in the class") << "Бетон с16/20" << "concrete";
        // "бетонни" only describes the curbs here, so the object decides and not the material. The
        // concrete pavers and the precast pipes below follow the same rule.
        QTest::newRow("concrete curbs") << "Доставка и монтаж на бетонни бордюри" << "curbs";
        // Place words decide between building installations and outside networks. Outside sewerage
        // is pipe work, but outside "ВиК" must stay without a kind instead of falling into
        // installations.
        QTest::newRow("inside installations") << "Сградни ВиК инсталации" << "installations";
        QTest::newRow("outside sewer") << "Външни канализационни инсталации" << "pipe";
        QTest::newRow("outside water and sewer") << "Външни ВиК инсталации" << "";
        QTest::newRow("binder before asphalt") << "Изравнителен пласт от асфалт" << "asphalt_bind";
        QTest::newRow("concrete pavers") << "Полагане на бетонни плочи" << "pavers";
        // "боя" counts only as a whole word, in the middle or at the very end of a name; "Боядж"
        // begins with the same letters and must get nothing.
        QTest::newRow("paint word") << "Полагане на боя по стени" << "paint";
        QTest::newRow("paint at the end") << "Стени — боя" << "paint";
        QTest::newRow("no paint inside a word") << "Боядж" << "";
        // Formwork and concreting of the same slabs are told apart by the work, and "плочи" must
        // not turn either into pavers.
        QTest::newRow("slab formwork") << "Кофраж за стоманобетонни плочи" << "formwork";
        QTest::newRow("slab concrete") << "Бетониране на стоманобетонни плочи" << "concrete";
        QTest::newRow("precast pipes") << "Монтаж на стоманобетонни тръби" << "pipe";
        QTest::newRow("plaster") << "ВЪТРЕШНИ МАЗИЛКИ" << "plaster";
        QTest::newRow("nothing") << "Разни" << "";
        // Names of real bills and of the program's own schedules, with the
        // kind a site engineer gives each.
        QTest::newRow("Изкоп с багер в земни почви") << "Изкоп с багер в земни почви" << "earth_exc";
        QTest::newRow("Ръчен изкоп за фундаменти") << "Ръчен изкоп за фундаменти" << "earth_exc";
        // The name mentions an excavation, yet supporting it is a work of its own, so shoring has
        // to win over earth_exc.
        QTest::newRow("Укрепване на изкоп с шпунт") << "Укрепване на изкоп с шпунт" << "shoring";
        QTest::newRow("Обратен насип с уплътняване") << "Обратен насип с уплътняване" << "backfill";
        QTest::newRow("Обратно засипване на фундаменти") << "Обратно засипване на фундаменти" << "backfill";
        // Hauling soil away is neither excavation nor backfill, so the empty result is intended.
        QTest::newRow("Извозване на земни маси") << "Извозване на земни маси" << "";
        QTest::newRow("Подложен бетон C12/15") << "Подложен бетон C12/15" << "concrete";
        QTest::newRow("Кофраж за фундаменти") << "Кофраж за фундаменти" << "formwork";
        QTest::newRow("Кофраж на колони") << "Кофраж на колони" << "formwork";
        QTest::newRow("Кофраж за стоманобетонна плоча") << "Кофраж за стоманобетонна плоча" << "formwork";
        QTest::newRow("Армировка B500B за фундаменти") << "Армировка B500B за фундаменти" << "rebar";
        QTest::newRow("Доставка и монтаж на армировка") << "Доставка и монтаж на армировка" << "rebar";
        QTest::newRow("Бетон C25/30 за фундаменти") << "Бетон C25/30 за фундаменти" << "concrete";
        QTest::newRow("Бетониране на колони") << "Бетониране на колони" << "concrete";
        QTest::newRow("Бетон C25/30 за плоча") << "Бетон C25/30 за плоча" << "concrete";
        QTest::newRow("Доставка и полагане на бетон C20/25") << "Доставка и полагане на бетон C20/25" << "concrete";
        QTest::newRow("Стоманобетонни греди") << "Стоманобетонни греди" << "concrete";
        QTest::newRow("Тухлена зидария 25 см") << "Тухлена зидария 25 см" << "masonry";
        QTest::newRow("Зидария от газобетонни блокчета") << "Зидария от газобетонни блокчета" << "masonry";
        QTest::newRow("Хидроизолация на фундаменти") << "Хидроизолация на фундаменти" << "waterproof";
        QTest::newRow("Битумна хидроизолация на покрив") << "Битумна хидроизолация на покрив" << "waterproof";
        QTest::newRow("Подмяна на керемиди") << "Подмяна на керемиди" << "roof";
        // Downpipes are "тръби" too, but they belong to the roof and not to pipe work.
        QTest::newRow("Монтаж на улуци и водосточни тръби") << "Монтаж на улуци и водосточни тръби" << "roof";
        QTest::newRow("Доставка и монтаж на PVC дограма") << "Доставка и монтаж на PVC дограма" << "joinery";
        QTest::newRow("Монтаж на интериорни врати") << "Монтаж на интериорни врати" << "joinery";
        // The pipe here is only a conduit for cables, so the name must not become pipe work.
        QTest::newRow("Полагане на кабели в гофрирана тръба") << "Полагане на кабели в гофрирана тръба" << "installations";
        QTest::newRow("Окабеляване на осветление") << "Окабеляване на осветление" << "installations";
        QTest::newRow("ВиК инсталация – тръбна разводка") << "ВиК инсталация – тръбна разводка" << "installations";
        QTest::newRow("Вентилационна инсталация") << "Вентилационна инсталация" << "installations";
        QTest::newRow("Инсталация за отопление") << "Инсталация за отопление" << "installations";
        QTest::newRow("ОВК инсталация") << "ОВК инсталация" << "installations";
        QTest::newRow("Монтаж на ОВК система") << "Монтаж на ОВК система" << "installations";
        // Lighting bodies are fixtures while the cabling for lighting above is installations: what
        // is mounted visibly is kept apart from what gets hidden.
        QTest::newRow("Монтаж на осветителни тела") << "Монтаж на осветителни тела" << "fixtures";
        QTest::newRow("Монтаж на ключове и контакти") << "Монтаж на ключове и контакти" << "fixtures";
        QTest::newRow("Монтаж на санитарен фаянс") << "Монтаж на санитарен фаянс" << "fixtures";
        QTest::newRow("Монтаж на радиатори") << "Монтаж на радиатори" << "fixtures";
        QTest::newRow("Монтаж на смесители") << "Монтаж на смесители" << "fixtures";
        QTest::newRow("Полагане на водопровод PE-HD ф110") << "Полагане на водопровод PE-HD ф110" << "pipe";
        QTest::newRow("Направа на ревизионна шахта") << "Направа на ревизионна шахта" << "pipe";
        // "Сградно" also opens the name of the inside installations above, but a building
        // connection for sewerage is pipe work.
        QTest::newRow("Сградно отклонение за канализация") << "Сградно отклонение за канализация" << "pipe";
        QTest::newRow("Вътрешна варова мазилка") << "Вътрешна варова мазилка" << "plaster";
        QTest::newRow("Гипсова мазилка") << "Гипсова мазилка" << "plaster";
        QTest::newRow("Гипсова мазилка по стени") << "Гипсова мазилка по стени" << "plaster";
        QTest::newRow("Машинна гипсова мазилка") << "Машинна гипсова мазилка" << "plaster";
        // "Гипсова" starts both plaster and putty names, so the noun after it has to decide.
        QTest::newRow("Гипсова шпакловка") << "Гипсова шпакловка" << "putty";
        QTest::newRow("Шпакловка по стени") << "Шпакловка по стени" << "putty";
        QTest::newRow("Шпакловка по тавани") << "Шпакловка по тавани" << "putty";
        QTest::newRow("Гипсова шпакловка по стени и тавани") << "Гипсова шпакловка по стени и тавани" << "putty";
        QTest::newRow("Шпакловане и грундиране на стени") << "Шпакловане и грундиране на стени" << "putty";
        QTest::newRow("Циментова замазка 5 см") << "Циментова замазка 5 см" << "screed";
        // Levelling alone does not mean asphalt: with "замазка" it is a screed, while the
        // levelling course of asphalt above is asphalt_bind.
        QTest::newRow("Изравнителна замазка") << "Изравнителна замазка" << "screed";
        QTest::newRow("Саморазливна замазка") << "Саморазливна замазка" << "screed";
        QTest::newRow("Облицовка с фаянсови плочки") << "Облицовка с фаянсови плочки" << "tiling";
        QTest::newRow("Настилка от гранитогрес") << "Настилка от гранитогрес" << "tiling";
        QTest::newRow("Подова облицовка с теракот") << "Подова облицовка с теракот" << "tiling";
        QTest::newRow("Полагане на ламинат") << "Полагане на ламинат" << "flooring";
        // Neither "Настилка" nor "PVC" settles the kind alone: a covering of granite tiles is
        // tiling, PVC joinery is joinery, and only the two together give flooring here.
        QTest::newRow("Настилка от PVC") << "Настилка от PVC" << "flooring";
        QTest::newRow("Латексово боядисване по стени и тавани") << "Латексово боядисване по стени и тавани" << "paint";
        QTest::newRow("Блажна боя по метал") << "Блажна боя по метал" << "paint";
        QTest::newRow("Къртене на стара мазилка") << "Къртене на стара мазилка" << "demol";
        QTest::newRow("Разваляне на бетонова настилка") << "Разваляне на бетонова настилка" << "demol";
        QTest::newRow("Асфалтова настилка от плътен асфалтобетон") << "Асфалтова настилка от плътен асфалтобетон" << "asphalt_wear";
        QTest::newRow("Полагане на бордюри 18/35") << "Полагане на бордюри 18/35" << "curbs";
        QTest::newRow("Тротоарни плочи") << "Тротоарни плочи" << "pavers";
        QTest::newRow("Основа от трошен камък") << "Основа от трошен камък" << "road_base";
        QTest::newRow("Хоризонтална маркировка") << "Хоризонтална маркировка" << "marking";
        // Testing a water main names the main as well, so testing has to win over pipe.
        QTest::newRow("Хидравлична проба на водопровода") << "Хидравлична проба на водопровода" << "testing";
        QTest::newRow("Затревяване") << "Затревяване" << "landscaping";
        QTest::newRow("Засаждане на дървета") << "Засаждане на дървета" << "landscaping";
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
        // A key without a display name comes back unchanged.
        QCOMPARE(categoryName(QStringLiteral("other")), QStringLiteral("other"));
        tp::ScheduleTask t;
        // The names stay narrow strings so that each can also serve as the failure message of
        // QVERIFY2. Only the task's name is set, so the name alone must be enough.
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
        // Level 2 under the level 1 branch makes this task a child of the task at index 0, which
        // is what parent holds below.
        lkg::Row work = row(2, lkg::RowKind::Activity, QStringLiteral("Зидария"), 3, 12, 2);
        work.workers = 4;
        // The workers are left out of the machine list because their 4 is carried in workers; the
        // mixer has no count and gets 1.
        work.resources = QStringLiteral("Работник [4]; Кран [2]; Миксер");
        // The empty piece between the semicolons is dropped and the spaces around "разтвор" are
        // trimmed.
        work.materials = QStringLiteral("тухли; ;разтвор ");
        // Quantity times norm gives the labour: 80 × 1.5 = 120 man-hours, which at 8 hours a day
        // are 15 man-days. The has flags are set together with the values.
        work.quantity = 80;
        work.hasQuantity = true;
        work.norm = 1.5;
        work.hasNorm = true;
        work.unit = QStringLiteral("м3");
        work.basis = QStringLiteral("по проект");
        // The basis "по проект" does not name this position, so the task's basis becomes "КСС поз.
        // 2.1".
        work.kssPosition = QStringLiteral("2.1");
        work.specialists = QStringLiteral("Технически ръководител");
        // The second link has a type made from the bare number 7, which must come out as FS. The
        // first keeps its type FF and its lag of 2 days.
        work.links = {lkg::Link{1, lkg::LinkType::FF, 2}, lkg::Link{1, lkg::LinkType(7), 0}};
        lkg::Row staff = row(3, lkg::RowKind::Activity, QStringLiteral("Ръководство"), 1, 20, 2);
        // For a staff row the 2 workers become 0 and the specialists go to experts; for the
        // ordinary row above they go to speciality and experts stays empty. wholeTerm turns into
        // onDemand.
        staff.itr = true;
        staff.workers = 2;
        staff.wholeTerm = true;
        staff.specialists = QStringLiteral("Инженер");
        // This row is skipped, so 5 rows give 4 tasks and the milestone numbered 5 sits at index
        // 3: numbers and indexes are not interchangeable.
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
        // The extra parentheses are needed because the preprocessor splits macro arguments at
        // commas inside braces.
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
        // The milestone has no start of its own, so both its days are taken from the end, day 20.
        QCOMPARE(m.firstDay, 20);
        QCOMPARE(m.lastDay, 20);
    }

    void ownScheduleWeeks_data()
    {
        QTest::addColumn<int>("workDays");
        QTest::addColumn<bool>("allDays");
        QTest::addColumn<QList<int>>("rest");
        // Weekdays count from Monday as 1: a six-day week rests on 7, a five-day week on 6 and 7,
        // and a seven-day week has no rest days and sets allDaysWorking.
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
        // No rows are added, so the calendar has to come from workDays alone and the empty plan
        // must give an empty task list.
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
        // The text already contains "3.4", so it must survive whole, with its note in brackets,
        // instead of being replaced by the short form built from kssPosition.
        r.basis = QStringLiteral("КСС поз. 3.4 (изкоп)");
        r.kssPosition = QStringLiteral("3.4");
        plan.rows = {r};
        QCOMPARE(fromPlan(plan).tasks.at(0).basis, r.basis);
    }
};

// A class with Q_OBJECT declared in a .cpp file needs its generated moc code included in that same
// file, after the class.
ZMO_TEST(TestSeqKinds)
#include "tst_kinds.moc"
