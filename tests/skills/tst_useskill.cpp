/*
 * Checks the text that tells the model what a loaded skill brings, and the refusal text for a name
 * that matches no permitted skill. The tests look a skill up by id, hand it to useSkillOrientation
 * and search the returned text for whole lines, so wording, order and line breaks are part of what
 * is checked. The optional second argument receives the numbered work-order steps, which come from
 * the skill's flow chart. The expected sentences quote the skill table and the charts, so an edit
 * to either has to be followed here.
 */
#include "agent/skills/flow.h"
#include "agent/skills/skills.h"
#include "agent/skills/useskill.h"
#include "support/testmain.h"

#include <QTest>

namespace {

// Stops a debug build on an unknown id, before a test can read through a null pointer.
const skills::Skill &useSkillById(const QString &id)
{
    const skills::Skill *s = skills::find(skills::all(), id);
    Q_ASSERT(s);
    return *s;
}

} // namespace

class TestUseSkill : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void orientationOfExcel()
    {
        QStringList steps;
        const QString text = skills::useSkillOrientation(useSkillById("excel"), &steps);
        QVERIFY(text.startsWith(
            "Умение „Excel файлове“ (раздел 06 „Общи задачи“) — Чете, прави и редактира таблици на "
            "Excel за всякаква задача"));
        QVERIFY(text.contains("\nЗаредено е: от следващата ти стъпка методиката на раздела е в "
                              "инструкциите ти (след общата част), а инструментите му са сред "
                              "твоите.\nПолучава се: Excel.\n"));
        QVERIFY(text.contains("Инструментите му: read_excel, write_workbook, check_workbook.\n"));
        QVERIFY(text.contains("Работният му ред (накратко; пълната методика е в инструкциите ти):\n"
                              "1. Чете прикачените таблици [read_excel]\n"
                              "2. Нова книга или промяна на прикачен файл? (проверка)\n"));
        QVERIFY(text.contains("Правила: Всичко производно е формула: оригиналът не се пипа.\n"));
        QVERIFY(text.endsWith("Резултатът му се прави само с неговите инструменти; каквото "
                              "умението смята, не го смятай сам."));
        // start, end and rule nodes take no number
        const skills::Flow f = skills::flow("excel");
        // Derives the expected count from the chart itself, so a step added to the chart needs no
        // change here.
        int numbered = 0;
        for (const skills::FlowNode &n : f.nodes)
            numbered += (n.kind != "start" && n.kind != "end" && n.kind != "rule");
        QCOMPARE(steps.size(), numbered);
        // The last step carrying the full count shows that the skipped nodes leave no gap in the
        // numbering.
        QVERIFY(steps.last().startsWith(QString::number(numbered) + ". "));
        for (const QString &s : steps)
            QVERIFY(text.contains(s + "\n"));
    }

    // Covers the three parts that can follow a step's label: the actor in round brackets, the
    // detail after a dash and the tools in square brackets. The leading ". " leaves the step
    // number open, so the chart may be renumbered.
    void actorMarksAndDetail()
    {
        // analizi: a user step with detail and an app step with tools
        const QString text = skills::useSkillOrientation(useSkillById("analizi"));
        QVERIFY(text.contains(". Дава часовата ставка (потребителят) — записва се в параметрите на "
                              "поръчката\n"));
        QVERIFY(text.contains(". Проверява книгата (програмата) [check_analyses]\n"));
        QVERIFY(text.contains(". Пише анализите на порции — материали, труд и механизация по "
                              "норми; докато всяка позиция има анализ [write_analyses]\n"));
        QVERIFY(text.contains("Правила: Цени: текущи пазарни цени в България, в евро; "
                              "механизацията — в машиносмени с машиниста.\n"));
    }

    void withoutOutputsOrRules()
    {
        const QString naredba = skills::useSkillOrientation(useSkillById("naredba3"));
        QVERIFY(!naredba.contains("Получава се"));
        QVERIFY(naredba.contains("Инструментите му: regulation, search_regulation.\n"));
        // a skill whose chart has no rule node has no rules line
        const QString arh = skills::useSkillOrientation(useSkillById("arh"));
        QVERIFY(!arh.contains("Правила: "));
        QVERIFY(arh.contains("Получава се: Zamrik.\n"));
    }

    void chartMissing()
    {
        // a skill without a chart still loads: no work order, no rules
        skills::Skill s = useSkillById("excel");
        // The changed id is what cuts the copy off from its chart; its name, section and tools are
        // still those of excel.
        s.id = "no-chart";
        // The list starts non-empty to show that the call clears old content instead of appending
        // to it.
        QStringList steps{"x"};
        const QString text = skills::useSkillOrientation(s, &steps);
        QVERIFY(steps.isEmpty());
        QVERIFY(!text.contains("Работният му ред"));
        QVERIFY(!text.contains("Правила"));
        // The tools line runs straight into the documents line, so the left-out parts leave no
        // blank line behind.
        QVERIFY(text.contains("Инструментите му: read_excel, write_workbook, check_workbook.\n"
                              "Документите от папката"));
    }

    void everySkillHasAWorkOrder()
    {
        for (const skills::Skill &s : skills::all()) {
            QStringList steps;
            skills::useSkillOrientation(s, &steps);
            QVERIFY2(steps.size() >= 3, qPrintable(s.id));
        }
    }

    void unknown()
    {
        // The predicate answers for one tool name at a time; refusing write_drawing is what takes
        // „Строителен детайл“ off the list below.
        const QList<skills::Skill> allowed = skills::available(
            [](const QString &t) { return t != QLatin1String("write_drawing"); });
        const QString msg = skills::useSkillUnknown("Вариант", allowed);
        QVERIFY(msg.startsWith("Няма умение „Вариант“ сред разрешените. Разрешените са: "
                               "„КСС с анализни цени“, „Остойностяване на КСС“, "));
        QVERIFY(msg.endsWith("„Външни ВиК мрежи — количества“."));
        QVERIFY(!msg.contains("„Строителен детайл“"));
        // One opening quote belongs to the refused name, so 28 quotes mean 27 permitted skills.
        // The number changes when the table gains or loses a skill that passes the filter.
        QCOMPARE(msg.count("„") - 1, 27);
    }
};

ZMO_TEST(TestUseSkill)
#include "tst_useskill.moc"
