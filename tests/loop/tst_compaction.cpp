#include "looptestbed.h"
#include "support/testmain.h"

#include <QTest>

namespace {
llm::Message compactUser(const QString &text)
{
    llm::Message m;
    m.blocks.append(llm::ContentBlock::makeText(text));
    return m;
}
llm::Message compactCall(const QString &id, const QString &name, const QJsonObject &input = {})
{
    llm::Message m;
    m.role = llm::Message::Assistant;
    llm::ContentBlock c;
    c.kind = llm::ContentBlock::ToolUse;
    c.toolId = id;
    c.toolName = name;
    c.input = input;
    m.blocks.append(c);
    return m;
}
llm::Message compactResult(const QString &id, const QString &text, int pictures = 0)
{
    llm::Message m;
    llm::ContentBlock r;
    r.kind = llm::ContentBlock::ToolReply;
    r.toolId = id;
    r.text = text;
    for (int i = 0; i < pictures; ++i)
        r.images.append(QByteArray("png") + QByteArray::number(i));
    r.imageCount = pictures;
    m.blocks.append(r);
    return m;
}
} // namespace

class TestLoopCompaction : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void longLastResultIsShortened()
    {
        QList<llm::Message> h{compactUser("задача"), compactCall("t1", "read_input"),
                              compactResult("t1", QString(30000, QLatin1Char('а')))};
        const auto out = AgentLoop::compactedHistory(h, QStringLiteral("обобщение"), 80000, -1, {});
        QCOMPARE(out.size(), 1);
        const QString text = out[0].blocks[0].text;
        QVERIFY(text.startsWith(AgentLoop::CompactionMarker));
        QVERIFY(text.split('\n').at(1).startsWith(QStringLiteral("Използвани инструменти: ")));
        QCOMPARE(text.split('\n').at(1), QStringLiteral("Използвани инструменти: read_input"));
        QVERIFY(text.contains(QStringLiteral("← read_input: ") + QString(20000, QLatin1Char('а'))
                              + QStringLiteral("\n… (съкратено: още 10000 знака)")));
        QVERIFY(text.contains(QStringLiteral("## Репликите на потребителя (дословно)\n- задача\n\n")));
        QVERIFY(text.endsWith(QStringLiteral("Продължете работата оттук — без да повтаряте свършеното.")));
    }

    void olderSummarisedResultKeepsLess()
    {
        QList<llm::Message> h{compactUser("задача"), compactCall("t1", "read_input"),
                              compactResult("t1", QString(30000, QLatin1Char('б'))), compactCall("t2", "calculate"),
                              compactResult("t2", "2"), compactUser("още")};
        const auto out = AgentLoop::compactedHistory(h, QString(), 1000000, -1, {});
        const QString text = out[0].blocks[0].text;
        QVERIFY(text.contains(QString(8000, QLatin1Char('б')) + QStringLiteral("\n… (съкратено: още 22000 знака)")));
        QVERIFY(text.contains(QStringLiteral("(няма — вижте последните стъпки и документите на поръчката)")));
    }

    void emptyHistory()
    {
        const auto out = AgentLoop::compactedHistory({}, QString(), 1000, -1, {});
        const QString text = out[0].blocks[0].text;
        QVERIFY(text.contains(QStringLiteral("## Репликите на потребителя (дословно)\n—\n\n")));
        QVERIFY(!text.contains(QStringLiteral("## Планът")));
        QVERIFY(text.contains(QStringLiteral("## Последните стъпки (дословно, най-новите са последни)\n\n\n")));
    }

    void picturesTravelWithTheLastResults()
    {
        QList<llm::Message> h{compactUser("задача"), compactCall("t1", "page_image"),
                              compactResult("t1", "стр. 1", 1), compactCall("t2", "page_image"),
                              compactResult("t2", "стр. 2", 2)};
        const auto out = AgentLoop::compactedHistory(h, QString(), 10, -1, {});
        const auto &b = out[0].blocks[0];
        QCOMPARE(b.images.size(), 2);
        QCOMPARE(b.imageCount, 2);
        QVERIFY(b.text.contains(QStringLiteral("← page_image: стр. 2\n[Картинките към този резултат са приложени след "
                                               "текста — картинки 1–2.]")));
        // only the two newest entries are taken with a small tail
        QVERIFY(!b.text.contains(QStringLiteral("стр. 1")));

        const auto all = AgentLoop::compactedHistory(h, QString(), 1000000, -1, {});
        QVERIFY(all[0].blocks[0].text.contains(
            QStringLiteral("← page_image: стр. 1\n[Картинката не се пренася в новия контекст — при нужда я поискайте "
                           "наново.]")));
    }

    void secondCompactionKeepsTheFirst()
    {
        const QJsonObject plan{{"steps", QJsonArray{QJsonObject{{"title", "Първа"}, {"status", "done"}},
                                                    QJsonObject{{"title", "Втора"}}}}};
        QList<llm::Message> h{compactUser("първа задача"), compactCall("t1", "update_plan", plan),
                              compactResult("t1", "ok")};
        const auto first = AgentLoop::compactedHistory(h, QStringLiteral("С1"), 100000, -1, {"09"});
        QList<llm::Message> h2 = first;
        h2 << compactCall("t2", "calculate") << compactResult("t2", "5") << compactUser("втора реплика");
        const auto second = AgentLoop::compactedHistory(h2, QStringLiteral("С2"), 100000, -1, {"09"});
        const QString text = second[0].blocks[0].text;
        const QStringList lines = text.split('\n');
        QCOMPARE(lines.at(1), QStringLiteral("Използвани инструменти: update_plan, calculate"));
        QCOMPARE(lines.at(2), QStringLiteral("Заредени раздели: 09"));
        QVERIFY(text.contains(QStringLiteral("## Репликите на потребителя (дословно)\n- първа задача\n- втора реплика\n")));
        QVERIFY(text.contains(QStringLiteral("## Планът на задачата (последният update_plan)\n- [готово] Първа\n- "
                                             "[предстои] Втора\n")));
        QVERIFY(!text.contains(QStringLiteral("ПОТРЕБИТЕЛ: [ZM Office")));

        // and a loop reading it keeps the tools and the sections loaded
        LoopBed bed;
        bed.config.promptFor = [](const QList<QString> &) { return QString(); };
        auto loop = bed.make();
        loop->restore(second, QStringLiteral("idle"), {});
        const auto loaded = loop->loaded();
        QCOMPARE(loaded.sections, QStringList{"09"});
        QVERIFY(loaded.tools.contains("calculate") && loaded.tools.contains("update_plan"));
    }

    void coveredTailIsMandatory()
    {
        QList<llm::Message> h;
        for (int i = 0; i < 7; ++i)
            h << compactCall(QStringLiteral("t%1").arg(i), "calculate") << compactResult(QStringLiteral("t%1").arg(i), "x");
        const auto out = AgentLoop::compactedHistory(h, QString(), 1, 10, {});
        QCOMPARE(out[0].blocks[0].text.count(QStringLiteral("→ calculate")), 2);
        QCOMPARE(out[0].blocks[0].text.count(QStringLiteral("← calculate")), 2);
    }

    void budget_data()
    {
        QTest::addColumn<qint64>("window");
        QTest::addColumn<qint64>("maxOutput");
        QTest::addColumn<int>("providerMax");
        QTest::addColumn<qint64>("budget");
        QTest::addColumn<qint64>("work");
        QTest::newRow("200k") << qint64(200000) << qint64(64000) << 64000 << qint64(130000) << qint64(99450);
        QTest::newRow("128k") << qint64(128000) << qint64(8192) << 32768 << qint64(115968) << qint64(88715);
        QTest::newRow("unknown") << qint64(0) << qint64(0) << 64000 << qint64(60160) << qint64(46023);
    }
    void budget()
    {
        QFETCH(qint64, window);
        QFETCH(qint64, maxOutput);
        QFETCH(int, providerMax);
        QFETCH(qint64, budget);
        QFETCH(qint64, work);
        LoopBed bed;
        bed.script.defaultMaxTokens = providerMax;
        bed.config.info.contextWindow = window;
        bed.config.info.maxOutput = maxOutput;
        auto loop = std::make_unique<AgentLoop>(QStringLiteral("c"), bed.config, bed.executor.get(),
                                                AgentLoop::SpecSource(), [] { return QStringLiteral("k"); }, nullptr);
        QCOMPARE(loop->contextBudget(), budget);
        QCOMPARE(loop->workLimit(AgentLoop::Base()), work);
    }

    void foregroundCompactionReplacesTheHistory()
    {
        LoopBed bed;
        bed.config.info.contextWindow = 20000; // budget 15 000 × 0.85 → about 12 750 tokens
        bed.config.info.maxOutput = 2000;
        auto loop = bed.make();
        bed.script.calls({{"calculate", calc("1")}});
        bed.script.steps.last().turn.usage = llm::Usage(); // no count reported: estimated from the text
        bed.script.reply(QStringLiteral("<summary>Свършено: сметка.</summary>"));
        bed.script.reply(QStringLiteral("Продължих."));
        // a long task: its first request fits, the second one does not
        loop->send(QString(30000, QLatin1Char('д')));
        QVERIFY(LoopBed::settled(loop.get()));
        QCOMPARE(bed.script.requests.size(), 3);
        QCOMPARE(bed.script.requests[1].maxTokens, 24000);
        QVERIFY(bed.script.requests[1].messages.last().text().startsWith(QStringLiteral("Досегашният разговор")));
        const auto &h = loop->history();
        QCOMPARE(h.size(), 2);
        QVERIFY(h[0].text().startsWith(AgentLoop::CompactionMarker));
        QVERIFY(h[0].text().contains(QStringLiteral("Свършено: сметка.")));
        QVERIFY(bed.notes.first().startsWith(QStringLiteral("Контекстът наближава възможностите на модела")));
        QVERIFY(bed.notes.last().startsWith(QStringLiteral("Контекстът е смален: ")));
        QCOMPARE(loop->status(), AgentLoop::Idle);
    }
};

ZMO_TEST(TestLoopCompaction)
#include "tst_compaction.moc"
