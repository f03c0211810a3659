// The tools a request carries: every tool of the program has its skill
// sections, a new chat offers the general tools alone, a loaded skill adds
// its section's tools and a called tool stays offered; and a compaction of a
// restored chat with the program's real base keeps its last long result.
#include "agent/tools/toolsections.h"
#include "chats/chatbed.h"
#include "support/fakeprovider.h"

using namespace chatbed;

namespace {

QStringList offeredNames(const QByteArray &body)
{
    QStringList out;
    for (const QJsonValue &v : QJsonDocument::fromJson(body).object().value("tools").toArray())
        out << v.toObject().value("name").toString();
    return out;
}

llm::Message toolCall(const char *id, const char *name, const QJsonObject &input)
{
    llm::Message m;
    m.role = llm::Message::Assistant;
    llm::ContentBlock c;
    c.kind = llm::ContentBlock::ToolUse;
    c.toolId = QLatin1String(id);
    c.toolName = QLatin1String(name);
    c.input = input;
    m.blocks.append(c);
    return m;
}

llm::Message toolReply(const char *id, const QString &text)
{
    llm::Message m;
    llm::ContentBlock r;
    r.kind = llm::ContentBlock::ToolReply;
    r.toolId = QLatin1String(id);
    r.text = text;
    m.blocks.append(r);
    return m;
}

QStringList words(const char *names)
{
    return QString::fromLatin1(names).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

const char kGeneral[] = "update_plan ask_user calculate get_order set_object_name read_input read_document "
                        "update_order_params kss_columns list_folder read_folder_file attach_from_folder save_file "
                        "list_drawings view_drawing drawing_text drawing_lines detect_region find_openings "
                        "measure_drawing calibrate_sheet use_skill";

const char kSection07[] = "add_timber_items edit_timber_items delete_timber_items copy_timber_items "
                          "set_timber_scope find_timber_members check_timber add_steel_items edit_steel_items "
                          "delete_steel_items copy_steel_items set_steel_scope set_steel_marks steel_profiles "
                          "find_steel_labels check_steel";

} // namespace

class TestOfferedTools : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every registered tool names its sections itself or stands in the table
    // of tool sections, never both; every code is a section of the skills.
    void everyToolIsPlaced()
    {
        ToolRegistry registry;
        wiring::toolTable().registerAll(registry);
        const QStringList codes = skills::sectionCodes();
        const QList<llm::ToolSpec> specs = registry.specs();
        QVERIFY(specs.size() > 100);
        for (const llm::ToolSpec &s : specs) {
            const Tool *tool = registry.find(s.name);
            const std::optional<QString> placed = toolsections::of(s.name);
            if (placed)
                QVERIFY2(tool->sections() == *placed, qPrintable(s.name + QStringLiteral(": its own sections and the table's")));
            else
                QVERIFY2(!tool->sections().isEmpty(), qPrintable(s.name + QStringLiteral(": no sections and not in the table")));
            for (const QString &code : tool->sections().split(QLatin1Char('|'), Qt::SkipEmptyParts))
                QVERIFY2(codes.contains(code), qPrintable(s.name + QStringLiteral(": ") + code));
        }
    }

    void familySections_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("sections");
        QTest::newRow("steel book") << "edit_steel_items" << "07";
        QTest::newRow("timber book") << "find_timber_members" << "07";
        QTest::newRow("rebar book") << "set_rebar_shapes" << "04";
        QTest::newRow("architecture book") << "copy_arch_items" << "04";
        QTest::newRow("quantity estimate") << "set_estimate" << "04";
        QTest::newRow("acts") << "set_site_data" << "05";
        QTest::newRow("rule books") << "search_pipsmr" << "05";
        QTest::newRow("water and sewer") << "view_vik_plan" << "09";
        QTest::newRow("price library") << "price_columns" << "01";
        QTest::newRow("analyses") << "read_analyses" << "01";
        QTest::newRow("MS Project") << "read_mpp" << "06";
        QTest::newRow("solutions library") << "get_variant" << "03";
        QTest::newRow("own schedule tools keep theirs") << "lkg_edit" << "02";
        QTest::newRow("drawing reading") << "measure_drawing" << "";
        QTest::newRow("order tool") << "kss_columns" << "";
        QTest::newRow("skill loading") << "use_skill" << "";
    }
    void familySections()
    {
        QFETCH(QString, tool);
        QFETCH(QString, sections);
        ToolRegistry registry;
        wiring::toolTable().registerAll(registry);
        QVERIFY(registry.find(tool));
        QCOMPARE(registry.find(tool)->sections(), sections);
    }

    // Three requests of one chat through the local server: the new chat's
    // general tools; the same and the section of the steel skill once it is
    // loaded; and then also a tool of another section the model called.
    void requestsFollowTheLoadedSections()
    {
        SendBed bed(true);
        const QString id = bed.engine->createSession({{"orderId", bed.order()}});
        bed.server.enqueue(stream(startEvent() + toolBlock(0, "tu_1", "use_skill", {{"skill", "metal"}})
                                  + endEvents("tool_use")));
        bed.server.enqueue(stream(startEvent() + toolBlock(0, "tu_2", "read_mpp", {{"file", "plan.mpp"}})
                                  + endEvents("tool_use")));
        bed.server.enqueue(textReply({"Готово."}));
        QCOMPARE(bed.engine->send(id, QStringLiteral("Извади металната конструкция")), QString());
        QTRY_COMPARE(bed.engine->status(id), QStringLiteral("idle"));
        QCOMPARE(bed.server.requests().size(), 3);

        const QStringList general = words(kGeneral);
        QCOMPARE(offeredNames(bed.body(0)), general);
        // The registry's order puts the steel and timber tools before
        // use_skill, the last general tool.
        QStringList withSteel = general.mid(0, general.size() - 1) + words(kSection07);
        withSteel << QStringLiteral("use_skill");
        QCOMPARE(offeredNames(bed.body(1)), withSteel);
        // read_mpp serves section 06 alone, so its call loads that section.
        QStringList withMpp;
        for (const llm::ToolSpec &s : bed.registry.specs()) {
            const QString sections = bed.registry.find(s.name)->sections();
            if (withSteel.contains(s.name) || sections == QLatin1String("06"))
                withMpp << s.name;
        }
        QVERIFY(withMpp.contains(QStringLiteral("read_mpp")));
        QVERIFY(withMpp.contains(QStringLiteral("read_excel")));
        QCOMPARE(offeredNames(bed.body(2)), withMpp);
    }

    // A restored chat that read a 300 000-character result a step ago is
    // compacted with the program's own prompt and tools as its base: the
    // compacted text keeps the start of that result and says how much was
    // cut, rather than halving the verbatim tail away.
    void compactionKeepsTheLastLongResult()
    {
        TempDataRoot root;
        ToolRegistry registry;
        DocumentLocks locks;
        wiring::toolTable().registerAll(registry);
        ToolExecutor executor(&registry, &locks);
        FakeScript script;
        script.defaultMaxTokens = 8192;
        script.reply(QStringLiteral("<summary>Прочетен е дългият опис.</summary>"));
        script.reply(QStringLiteral("Продължавам."));
        AgentLoop::Config config;
        config.provider = QStringLiteral("fake");
        config.providers = script.factory();
        config.model = QStringLiteral("m");
        config.info.contextWindow = 128000;
        config.info.maxOutput = 8192;
        config.promptFor = [](const QStringList &sections) { return ChatEngine::systemPrompt(sections); };
        config.by = QStringLiteral("модел");
        AgentLoop loop(QStringLiteral("c1"), config, &executor, [&registry] { return registry.specs(); },
                       [] { return QStringLiteral("sk-test"); }, &locks);

        llm::Message task;
        task.blocks.append(llm::ContentBlock::makeText(QStringLiteral("Прочети описа.")));
        const llm::Message call = toolCall("t1", "read_input", {{"name", "опис.txt"}});
        const llm::Message result =
            toolReply("t1", QStringLiteral("НАЧАЛО НА ОПИСА ") + QString(300000 - 17, QChar(u'р')));
        // A later small step, so that the long result is no longer among
        // the last two messages that a compaction always keeps.
        const llm::Message sum = toolCall("t2", "calculate", {{"expression", "1+1"}});
        const llm::Message two = toolReply("t2", QStringLiteral("2"));
        loop.restore({task, call, result, sum, two}, QStringLiteral("idle"), QJsonObject());

        loop.send(QStringLiteral("Продължи."));
        // The summary request, then the request over the compacted history.
        QVERIFY(testmain::waitFor([&] { return script.requests.size() == 2 && loop.status() != AgentLoop::Running; }));
        QCOMPARE(script.requests.size(), 2);
        const QString compacted = script.requests[1].messages.value(0).text();
        QVERIFY(compacted.startsWith(AgentLoop::CompactionMarker));
        QVERIFY(compacted.contains(QStringLiteral("НАЧАЛО НА ОПИСА ")));
        const qsizetype cut = compacted.indexOf(QStringLiteral("… (съкратено: още "));
        QVERIFY2(cut > 0, qPrintable(compacted.right(600)));
        // The start of the result stays verbatim.
        QVERIFY2(compacted.count(QChar(u'р')) >= 4000, qPrintable(QString::number(compacted.count(QChar(u'р')))));
    }
};

ZMO_TEST(TestOfferedTools)
#include "tst_offeredtools.moc"
