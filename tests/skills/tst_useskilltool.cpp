/*
 * Exercises the use_skill tool as the agent reaches it: a tool-use block goes through the executor
 * and registry, and the result's text, card lines, detail and error flag are compared. A fixture
 * holds the three objects together and limits the permitted skills through a callable. Titles and
 * the fixed slots are asked of the tool directly, as is the case of a tool built without that
 * callable. Refusals are checked as error results that carry the list of permitted skills.
 */
#include "agent/skills/skills.h"
#include "agent/skills/useskilltool.h"
#include "agent/tools/toolexecutor.h"
#include "agent/tools/toolregistry.h"
#include "support/testmain.h"

#include <QJsonDocument>
#include <QTest>

namespace {

// A registry holding the tool, whose allowed skills are those without write_drawing.
struct UseSkillFixture
{
    // Declared before the executor, which takes its address on construction; members are built in
    // this order and destroyed in reverse.
    ToolRegistry registry;
    ToolExecutor executor{&registry};
    // Kept beside the registry's entry so that tests can call methods such as title() that do not
    // go through the executor.
    UseSkillTool *tool = nullptr;

    UseSkillFixture()
    {
        tool = new UseSkillTool([] {
            return skills::available(
                [](const QString &t) { return t != QLatin1String("write_drawing"); });
        });
        registry.add(tool);
    }

    // Goes through the executor rather than UseSkillTool::run, so the input meets the schema check
    // that schemaChecked relies on.
    ToolResult call(const QJsonObject &input) const
    {
        llm::ContentBlock b;
        b.kind = llm::ContentBlock::ToolUse;
        b.toolId = QStringLiteral("t1");
        b.toolName = QStringLiteral("use_skill");
        b.input = input;
        return executor.run(b, ToolContext());
    }
};

} // namespace

class TestUseSkillTool : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void toolSlots()
    {
        UseSkillTool tool;
        QCOMPARE(tool.name(), QStringLiteral("use_skill"));
        QVERIFY(tool.sections().isEmpty());
        QCOMPARE(tool.icon(), QStringLiteral("hub"));
        QVERIFY(tool.writesDocument({{"skill", "excel"}}, ToolContext()).isEmpty());
        QVERIFY(tool.description().startsWith(
            "Зарежда умение от списъка на разрешените: от следващата ти стъпка методиката на "
            "раздела му е в инструкциите ти, а инструментите му са сред твоите. Викаш го веднъж"));
        QVERIFY(tool.description().endsWith(
            "skill — името или идентификаторът от списъка на разрешените умения; task — с едно "
            "изречение за какво го зареждаш."));
        // Both sides are compared as JSON objects, so key order and spacing do not matter, while
        // the order inside "required" would.
        const QJsonObject expected = QJsonDocument::fromJson(R"json({
            "type": "object",
            "properties": {
              "skill": {"type": "string", "description": "Името на умението, както е в списъка на разрешените („Excel файлове“)"},
              "task": {"type": "string", "description": "За какво го зареждаш — едно изречение"}
            },
            "required": ["skill"],
            "additionalProperties": false
        })json").object();
        QCOMPARE(tool.schema(), expected);
    }

    void titles()
    {
        UseSkillFixture f;
        // The name is given with its quotes, and the title still shows one pair.
        QCOMPARE(f.tool->title({{"skill", "„Excel файлове“"}}),
                 QStringLiteral("Зарежда умението „Excel файлове“"));
        // Part of a name is enough when it points to one permitted skill; the title then shows the
        // full name.
        QCOMPARE(f.tool->title({{"skill", "ВиК"}}),
                 QStringLiteral("Зарежда умението „Външни ВиК мрежи — количества“"));
        // not allowed here, so shown as written
        QCOMPARE(f.tool->title({{"skill", " detayl"}}), QStringLiteral("Зарежда умението „ detayl“"));
    }

    void loads_data()
    {
        QTest::addColumn<QString>("skill");
        QTest::newRow("id") << "excel";
        QTest::newRow("capitals") << "EXCEL";
        QTest::newRow("quoted name") << "„Excel файлове“";
    }

    void loads()
    {
        QFETCH(QString, skill);
        UseSkillFixture f;
        // The task is 200 characters long on purpose: the detail checked below keeps the first
        // 140.
        const ToolResult r = f.call({{"skill", skill}, {"task", QString(200, QLatin1Char('x'))}});
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY(r.text.startsWith("Умение „Excel файлове“ (раздел 06 „Общи задачи“) — "));
        QVERIFY(r.text.contains("Инструментите му: read_excel, write_workbook, check_workbook.\n"));
        QCOMPARE(r.detail, QString(140, QLatin1Char('x')));
        // The card data holds the skill's id whichever spelling was asked for, so "EXCEL" and the
        // quoted name both end as "excel".
        QCOMPARE(r.ui.value("skill").toString(), QStringLiteral("excel"));
        QVERIFY(!r.lines.isEmpty());
        QVERIFY(r.lines.first().startsWith("1. "));
        QVERIFY(r.job.isEmpty());
        QVERIFY(!r.asksUser);
    }

    void workOrderLinesCut()
    {
        // the proposal's chart has more than 12 steps: the card shows 12,
        // the text holds them all
        UseSkillFixture f;
        const ToolResult r = f.call({{"skill", "tp"}});
        QVERIFY(!r.isError);
        QCOMPARE(r.lines.size(), 12);
        QVERIFY(r.lines.last().startsWith("12. "));
        QVERIFY(r.text.contains("\n13. "));
        // No task was given, so the detail stays empty instead of falling back to other text.
        QVERIFY(r.detail.isEmpty());
    }

    void refuses_data()
    {
        QTest::addColumn<QString>("skill");
        // This word does not settle on a single permitted skill, so the call is refused rather
        // than one being picked.
        QTest::newRow("ambiguous") << "Вариант";
        QTest::newRow("not allowed") << "detayl";
        QTest::newRow("empty") << "";
        QTest::newRow("quotes only") << "„“";
    }

    void refuses()
    {
        QFETCH(QString, skill);
        UseSkillFixture f;
        const ToolResult r = f.call({{"skill", skill}});
        QVERIFY(r.isError);
        // The refusal repeats the input as written, so the row „“ appears inside a second pair of
        // quotes and the empty row as a bare pair.
        QVERIFY(r.text.startsWith(
            QStringLiteral("Няма умение „%1“ сред разрешените. Разрешените са: „КСС с анализни цени“, ")
                .arg(skill)));
        QVERIFY(!r.text.contains("„Строителен детайл“"));
        // On a refusal the detail is the whole message, without the cut to 140 characters that a
        // task gets.
        QCOMPARE(r.detail, r.text);
        QVERIFY(r.ui.isEmpty());
    }

    void schemaChecked()
    {
        UseSkillFixture f;
        QVERIFY(f.call({}).isError);                                   // skill is required
        QVERIFY(f.call({{"skill", 5}}).isError);                       // not a string
        QVERIFY(f.call({{"skill", "excel"}, {"other", "x"}}).isError); // no other members
    }

    void wholeTableWithoutCallable()
    {
        UseSkillTool tool;
        // Without a callable nothing is filtered: the same "detayl" that the fixture refuses is
        // loaded here.
        const ToolResult r = tool.run({{"skill", "detayl"}}, ToolContext());
        QVERIFY(!r.isError);
        QVERIFY(r.text.startsWith("Умение „Строителен детайл“ (раздел 08 „Чертежи“) — "));
    }
};

ZMO_TEST(TestUseSkillTool)
#include "tst_useskilltool.moc"
