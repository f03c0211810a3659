/*
 * Tests how an agent loop shrinks its history when the context fills up. The first tests call
 * AgentLoop::compactedHistory directly on hand-built messages and check the text it makes. The
 * later ones run a loop against a FakeScript, whose steps answer the requests in the order they go
 * out, so the order of the script calls matters and a background summary takes the step between
 * two work turns. Reported token counts steer the loop past the work limit, which starts a
 * background summary, or past the higher limit, which makes it wait for that summary or compact in
 * the foreground. Each loop test builds its own LoopBed.
 */
#include "looptestbed.h"
#include "support/testmain.h"

#include "llm/usagelog.h"

#include <QTest>

#include <limits>

namespace {
// Leaves the role at the default of llm::Message, which the compacted text prints as the user's
// ("ПОТРЕБИТЕЛ: ").
llm::Message compactUser(const QString &text)
{
    llm::Message m;
    m.blocks.append(llm::ContentBlock::makeText(text));
    return m;
}
// An assistant message with a single tool call. The id must match that of the following
// compactResult, since a reply carries only the id and the compacted text prints its tool name.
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
// A tool reply carries no tool name. Pictures get distinct bytes (png0, png1), and imageCount is
// kept equal to the number of images.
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

// A context of 20 000 tokens with 2 000 for the output: budget 16 000, higher
// limit 13 600, work limit 9 600 tokens.
void compactSmallContext(LoopBed &bed)
{
    bed.config.info.contextWindow = 20000;
    bed.config.info.maxOutput = 2000;
}
// Changes the step added last, so it must follow directly the script call it belongs to, and the
// script must not be empty. The usage is reset first, so only the prompt total and 10 output
// tokens are reported.
void compactSetUsage(FakeScript &script, qint64 promptTotal)
{
    script.steps.last().turn.usage = llm::Usage();
    script.steps.last().turn.usage.promptTotal = promptTotal;
    script.steps.last().turn.usage.output = 10;
}
// A turn past the work limit whose background summary streams slower than
// the next turn, which goes past the higher limit; then the last reply.
void compactScriptSlowSummary(FakeScript &script)
{
    // 10 000 is past the work limit of 9 600 but below the higher limit of 13 600, so the loop
    // starts a summary and goes on working.
    script.calls({{"calculate", calc("1")}});
    compactSetUsage(script, 10000);
    QStringList deltas{QStringLiteral("<summary>")};
    for (int i = 0; i < 8; ++i)
        deltas << QStringLiteral("част %1. ").arg(i);
    // With the tags this makes ten pieces, enough for the next work turn to finish while the
    // summary is still arriving.
    deltas << QStringLiteral("</summary>");
    script.streamed(deltas);
    // This turn answers the third request. Its 14 000 tokens are past 13 600, so the loop may not
    // send a fourth one before the history is smaller.
    script.calls({{"calculate", calc("2")}}, QStringLiteral("още"));
    compactSetUsage(script, 14000);
    script.reply(QStringLiteral("край"));
}
// Only the fixed end of the note is compared, because the token figures before it depend on the
// estimate.
const QString kCompactBackgroundNoteEnd =
    QStringLiteral(" хил. токена. Обобщението беше подготвено във фона — работата не е спирала.");
} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// one named without it. As the class has Q_OBJECT inside a .cpp file, the .moc include at the end
// is needed.
class TestLoopCompaction : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The newest result keeps its first 20 000 characters even though the tail size of 80 000
    // would hold it whole. Of 30 000 characters, 10 000 are cut, and the text states that number.
    void longLastResultIsShortened()
    {
        QList<llm::Message> h{compactUser("задача"), compactCall("t1", "read_input"),
                              compactResult("t1", QString(30000, QChar(u'а')))};
        const auto out = AgentLoop::compactedHistory(h, QStringLiteral("обобщение"), 80000, -1, {});
        QCOMPARE(out.size(), 1);
        const QString text = out[0].blocks[0].text;
        // The head of the text is read by line: the marker comes first, the used tools second and
        // the loaded sections, if any, third. A later compaction and restore() get their state
        // back from it, so its layout is a format and not just wording.
        QVERIFY(text.startsWith(AgentLoop::CompactionMarker));
        QVERIFY(text.split('\n').at(1).startsWith(QStringLiteral("Използвани инструменти: ")));
        QCOMPARE(text.split('\n').at(1), QStringLiteral("Използвани инструменти: read_input"));
        QVERIFY(text.contains(QStringLiteral("← read_input: ") + QString(20000, QChar(u'а'))
                              + QStringLiteral("\n… (съкратено: още 10000 знака)")));
        QVERIFY(text.contains(QStringLiteral("## Репликите на потребителя (дословно)\n- задача\n\n")));
        QVERIFY(text.endsWith(QStringLiteral("Продължете работата оттук — без да повтаряте свършеното.")));
    }

    // A result that is no longer the newest keeps only 8 000 characters, so 22 000 of the 30 000
    // are reported as cut, although the tail size of 1 000 000 leaves plenty of room. An empty
    // summary gives a placeholder line instead of an empty section.
    void olderSummarisedResultKeepsLess()
    {
        QList<llm::Message> h{compactUser("задача"), compactCall("t1", "read_input"),
                              compactResult("t1", QString(30000, QChar(u'б'))), compactCall("t2", "calculate"),
                              compactResult("t2", "2"), compactUser("още")};
        const auto out = AgentLoop::compactedHistory(h, QString(), 1000000, -1, {});
        const QString text = out[0].blocks[0].text;
        QVERIFY(text.contains(QString(8000, QChar(u'б')) + QStringLiteral("\n… (съкратено: още 22000 знака)")));
        QVERIFY(text.contains(QStringLiteral("(няма — вижте последните стъпки и документите на поръчката)")));
    }

    // An empty history still gives one message. The section of user lines shows a dash, the plan
    // section is left out altogether, and the heading of the last steps stays with nothing below
    // it.
    void emptyHistory()
    {
        const auto out = AgentLoop::compactedHistory({}, QString(), 1000, -1, {});
        const QString text = out[0].blocks[0].text;
        QVERIFY(text.contains(QStringLiteral("## Репликите на потребителя (дословно)\n—\n\n")));
        QVERIFY(!text.contains(QStringLiteral("## Планът")));
        QVERIFY(text.contains(QStringLiteral("## Последните стъпки (дословно, най-новите са последни)\n\n\n")));
    }

    // Pictures move on only with the newest results. They are attached to the one compacted
    // message, and the text names them by number, so the model can tell which result they belong
    // to.
    void picturesTravelWithTheLastResults()
    {
        QList<llm::Message> h{compactUser("задача"), compactCall("t1", "page_image"),
                              compactResult("t1", "стр. 1", 1), compactCall("t2", "page_image"),
                              compactResult("t2", "стр. 2", 2)};
        // A tail size of 10 is too small for any step, yet the newest call and its result are
        // still taken.
        const auto out = AgentLoop::compactedHistory(h, QString(), 10, -1, {});
        const auto &b = out[0].blocks[0];
        QCOMPARE(b.images.size(), 2);
        QCOMPARE(b.imageCount, 2);
        QVERIFY(b.text.contains(QStringLiteral("← page_image: стр. 2\n[Картинките към този резултат са приложени след "
                                               "текста — картинки 1–2.]")));
        // only the two newest entries are taken with a small tail
        QVERIFY(!b.text.contains(QStringLiteral("стр. 1")));

        // With room for all steps the first page's text is back, but its picture is not. A note in
        // its place tells the model to ask for it again.
        const auto all = AgentLoop::compactedHistory(h, QString(), 1000000, -1, {});
        QVERIFY(all[0].blocks[0].text.contains(
            QStringLiteral("← page_image: стр. 1\n[Картинката не се пренася в новия контекст — при нужда я поискайте "
                           "наново.]")));
    }

    // The second compaction no longer sees the original messages, only the text of the first. The
    // tools, user lines and plan must be read back from that text and joined with what came after,
    // or each compaction would lose what the one before had saved.
    void secondCompactionKeepsTheFirst()
    {
        // The second step has no status, which must come out as "предстои" like a step still to be
        // done.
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
        // The old user line comes before the new one, so the order of the conversation is kept
        // over both compactions.
        QVERIFY(text.contains(QStringLiteral("## Репликите на потребителя (дословно)\n- първа задача\n- втора реплика\n")));
        QVERIFY(text.contains(QStringLiteral("## Планът на задачата (последният update_plan)\n- [готово] Първа\n- "
                                             "[предстои] Втора\n")));
        // The earlier compacted message has the user role as well, but it must not be repeated
        // among the steps as something the user wrote. Otherwise the text would nest and grow with
        // each compaction.
        QVERIFY(!text.contains(QStringLiteral("ПОТРЕБИТЕЛ: [ZM Office")));

        // and a loop reading it keeps the tools and the sections loaded
        LoopBed bed;
        bed.config.promptFor = [](const QList<QString> &) { return QString(); };
        auto loop = bed.make();
        // Nothing but the messages is handed over here, so the loaded tools and sections can come
        // only from the head lines of the compacted text.
        loop->restore(second, QStringLiteral("idle"), {});
        const auto loaded = loop->loaded();
        QCOMPARE(loaded.sections, QStringList{"09"});
        QVERIFY(loaded.tools.contains("calculate") && loaded.tools.contains("update_plan"));
    }

    void controlCharactersInStepsStayAsTheyAre()
    {
        // Texts read from outside files may hold any character; the picture
        // notes must not be confused by them.
        const QString odd = QStringLiteral("стр.\x01 3\x01 край");
        // The same character stands in a user line and in a result with a picture. Both must come
        // out unchanged, and the picture note must still land after the right result.
        QList<llm::Message> h{compactUser(QStringLiteral("задача \x01")), compactCall("t1", "page_image"),
                              compactResult("t1", odd, 1)};
        const auto out = AgentLoop::compactedHistory(h, QString(), 100000, -1, {});
        const auto &b = out[0].blocks[0];
        QVERIFY(b.text.contains(QStringLiteral("← page_image: ") + odd
                                + QStringLiteral("\n[Картинката към този резултат е приложена след текста — "
                                                 "картинка 1.]")));
        QVERIFY(b.text.contains(QStringLiteral("ПОТРЕБИТЕЛ: задача \x01")));
        QCOMPARE(b.images.size(), 1);
    }

    // The dash that stands for "no user lines" must not be read back as a line of the user. After
    // the second compaction only the new line is listed.
    void secondCompactionWithoutUserLines()
    {
        const auto first = AgentLoop::compactedHistory({compactCall("t1", "calculate"), compactResult("t1", "1")},
                                                       QString(), 1000, -1, {});
        QVERIFY(first[0].blocks[0].text.contains(QStringLiteral("(дословно)\n—\n\n")));
        QList<llm::Message> h = first;
        h << compactUser("нова реплика");
        const auto second = AgentLoop::compactedHistory(h, QString(), 1000, -1, {});
        QVERIFY(second[0].blocks[0].text.contains(QStringLiteral("(дословно)\n- нова реплика\n\n")));
    }

    // The fourth argument is the number of messages a summary covers. Those after it are in no
    // summary, so they must be kept even when the tail size is far too small.
    void coveredTailIsMandatory()
    {
        QList<llm::Message> h;
        // Seven pairs make 14 messages. With 10 covered, the last four remain, which are the calls
        // and results of t5 and t6, hence the two arrows of each kind below.
        for (int i = 0; i < 7; ++i)
            h << compactCall(QStringLiteral("t%1").arg(i), "calculate") << compactResult(QStringLiteral("t%1").arg(i), "x");
        const auto out = AgentLoop::compactedHistory(h, QString(), 1, 10, {});
        QCOMPARE(out[0].blocks[0].text.count(QStringLiteral("→ calculate")), 2);
        QCOMPARE(out[0].blocks[0].text.count(QStringLiteral("← calculate")), 2);
    }

    // The figures can be followed by hand. For 200k: 200 000 less 64 000 for the output and 3
    // percent (6 000) is 130 000; 85 percent of that is 110 500, and a tenth less is 99 450. The
    // 128k row shows the model's own 8 192 winning over the provider's 32 768. The unknown row
    // takes the provider's 64 000 and comes out as for a window of 128 000.
    void budget_data()
    {
        QTest::addColumn<qint64>("window");
        QTest::addColumn<qint64>("maxOutput");
        QTest::addColumn<int>("providerMax");
        QTest::addColumn<qint64>("baseChars");
        QTest::addColumn<qint64>("budget");
        QTest::addColumn<qint64>("higher");
        QTest::addColumn<qint64>("work");
        QTest::newRow("200k") << qint64(200000) << qint64(64000) << 64000 << qint64(0) << qint64(130000)
                              << qint64(110500) << qint64(99450);
        QTest::newRow("128k") << qint64(128000) << qint64(8192) << 32768 << qint64(0) << qint64(115968)
                              << qint64(98572) << qint64(88715);
        QTest::newRow("unknown") << qint64(0) << qint64(0) << 64000 << qint64(0) << qint64(60160)
                                 << qint64(51136) << qint64(46023);
        // the work limit is capped at half the base plus 200 000
        QTest::newRow("1M, base 40 000") << qint64(1000000) << qint64(64000) << 64000 << qint64(40000)
                                         << qint64(906000) << qint64(770100) << qint64(220000);
    }
    // Only the arithmetic of the limits is tested and nothing is sent, so the loop is built
    // directly, with an empty tool source and no locks.
    void budget()
    {
        QFETCH(qint64, window);
        QFETCH(qint64, maxOutput);
        QFETCH(int, providerMax);
        QFETCH(qint64, baseChars);
        QFETCH(qint64, budget);
        QFETCH(qint64, higher);
        QFETCH(qint64, work);
        LoopBed bed;
        bed.script.defaultMaxTokens = providerMax;
        bed.config.info.contextWindow = window;
        bed.config.info.maxOutput = maxOutput;
        auto loop = std::make_unique<AgentLoop>(QStringLiteral("c"), bed.config, bed.executor.get(),
                                                AgentLoop::ToolSource(), [] { return QStringLiteral("k"); }, nullptr);
        QCOMPARE(loop->contextBudget(), budget);
        QCOMPARE(loop->higherLimit(), higher);
        // The base is passed in by hand, so the cap can be tested without a real prompt: 40 000 /
        // 2 + 200 000 = 220 000, below the roughly 693 000 that the higher limit alone would
        // allow.
        AgentLoop::Base base;
        base.chars = baseChars;
        QCOMPARE(loop->workLimit(base), work);
    }

    // A count at the 64-bit limit holds there: the context counts as full,
    // never as a wrapped, negative size.
    void hugeReportedCountsSaturate()
    {
        LoopBed bed;
        auto loop = bed.make();
        bed.script.reply(QStringLiteral("край"));
        // The helper also reports 10 output tokens, so a plain sum of the two counts would
        // overflow.
        compactSetUsage(bed.script, std::numeric_limits<qint64>::max());
        loop->send(QStringLiteral("задача"));
        QVERIFY(LoopBed::settled(loop.get()));
        QCOMPARE(loop->estimatedContext(), std::numeric_limits<qint64>::max());
    }

    // The whole background path: request 0 is work, 1 the summary, 2 work on the full history and
    // 3 work on the compacted one. A finished summary is not applied at once but when the next
    // request is built.
    void backgroundSummaryIsAppliedAtTheNextRequest()
    {
        LoopBed bed;
        compactSmallContext(bed);
        // Every provider the loop builds, and the requests each one finished.
        QList<LlmProvider *> built;
        QList<int> finishedBy;
        const LlmProvider::Factory scripted = bed.script.factory();
        // Wraps the scripted factory to note who made each request. The index is captured by value
        // because the list grows later. The lists and the factory are declared before the loop, so
        // they outlive the providers that report to them.
        bed.config.providers = [&](const QString &id, QObject *parent) {
            LlmProvider *p = scripted(id, parent);
            const int index = int(built.size());
            built << p;
            QObject::connect(p, &LlmProvider::finished, p, [&finishedBy, index] { finishedBy << index; });
            return p;
        };
        auto loop = bed.make(QStringLiteral("bg-chat"));
        bed.script.calls({{"calculate", calc("1")}});
        compactSetUsage(bed.script, 10000); // past the work limit, below the higher one
        bed.script.reply(QStringLiteral("<summary>Фон: сметнато 1.</summary>"));
        bed.script.calls({{"calculate", calc("2")}}, QStringLiteral("още"));
        bed.script.reply(QStringLiteral("край"));
        loop->send(QStringLiteral("задача"));
        QVERIFY(LoopBed::settled(loop.get()));
        QCOMPARE(loop->status(), AgentLoop::Idle);
        QCOMPARE(bed.script.requests.size(), 4);
        const llm::Request &summary = bed.script.requests[1];
        QCOMPARE(summary.maxTokens, 24000);
        // The user's task, the call and its result, plus the closing instruction with the system
        // role.
        QCOMPARE(summary.messages.size(), 4);
        QCOMPARE(summary.messages.last().role, llm::Message::System);
        QVERIFY(summary.messages.last().text().endsWith(QStringLiteral("Не извиквайте инструменти — само текст.")));
        // the summary came from a second provider object, the work from the chat's own
        QCOMPARE(built.size(), 2);
        QCOMPARE(loop->provider(), built[0]);
        // Index 1 is the summary's provider with one request; the chat's own made the other three.
        QCOMPARE(finishedBy.count(1), 1);
        QCOMPARE(finishedBy.count(0), 3);
        // the work went on while the summary was made, and the request after
        // it carries the compacted history
        QCOMPARE(bed.script.requests[2].messages.size(), 3);
        // One message now holds everything: the summary for the first three messages and the
        // verbatim steps for the two after them.
        const auto &compacted = bed.script.requests[3].messages;
        QCOMPARE(compacted.size(), 1);
        const QString text = compacted[0].text();
        QVERIFY(text.startsWith(AgentLoop::CompactionMarker));
        QVERIFY(text.contains(QStringLiteral("## Обобщение на досегашната работа\nФон: сметнато 1.\n\n")));
        // the messages after the summarised ones stand verbatim
        QVERIFY(text.contains(QStringLiteral("МОДЕЛ: още\n→ calculate {\"expression\":\"2\"}\n\n← calculate: 2")));
        QVERIFY(!bed.notes.filter(QStringLiteral("Контекстът е смален: ~")).isEmpty());
        QVERIFY(bed.notes.filter(QStringLiteral("Контекстът е смален: ~")).first().endsWith(kCompactBackgroundNoteEnd));
        // The compacted message and the final reply. The loop's own history is replaced, not just
        // the request.
        QCOMPARE(loop->history().size(), 2);
        QVERIFY(loop->history().first().text().startsWith(AgentLoop::CompactionMarker));
        // every finished turn is counted, the summary's too
        qint64 counted = 0;
        // The usage log is shared by the whole process, so this test uses a chat id of its own and
        // counts only those rows.
        for (const auto &row : UsageLog::instance()->rows())
            if (row.chat == QLatin1String("bg-chat"))
                counted += row.requests;
        QCOMPARE(counted, 4);
    }

    // At 14 000 tokens the summary is still streaming. The loop must hold back the fourth request
    // while staying Running, then go on by itself once the summary is complete.
    void pastTheLimitTheLoopWaitsForTheBackgroundSummary()
    {
        LoopBed bed;
        compactSmallContext(bed);
        auto loop = bed.make();
        compactScriptSlowSummary(bed.script);
        loop->send(QStringLiteral("задача"));
        QVERIFY(LoopBed::spin([&] { return loop->phase() == QLatin1String("waiting") && bed.script.requests.size() == 3
                                           && !bed.notes.filter(QStringLiteral("изчаквам")).isEmpty(); }));
        QCOMPARE(bed.notes.filter(QStringLiteral("изчаквам")).first(),
                 QStringLiteral("Контекстът наближава възможностите на модела (~14 от 16 хил. токена) — изчаквам "
                                "обобщението и продължавам."));
        QCOMPARE(loop->status(), AgentLoop::Running);
        QVERIFY(LoopBed::settled(loop.get()));
        QCOMPARE(loop->status(), AgentLoop::Idle);
        QCOMPARE(bed.script.requests.size(), 4);
        QCOMPARE(bed.script.requests[3].messages.size(), 1);
        // The last of the eight pieces is there, so the loop waited for the whole summary and did
        // not use a partial one.
        QVERIFY(bed.script.requests[3].messages[0].text().contains(QStringLiteral("част 7.")));
    }

    // While it waits, the loop has no work request under way, but stop() must still end it at once
    // and drop the summary too.
    void stopWhileWaitingForTheBackgroundSummary()
    {
        LoopBed bed;
        compactSmallContext(bed);
        auto loop = bed.make();
        compactScriptSlowSummary(bed.script);
        loop->send(QStringLiteral("задача"));
        QVERIFY(LoopBed::spin([&] { return !bed.notes.filter(QStringLiteral("изчаквам")).isEmpty(); }));
        QVERIFY(loop->provider());
        loop->stop();
        QCOMPARE(loop->status(), AgentLoop::Idle);
        QCOMPARE(bed.notes.last(), QStringLiteral("Спряно от потребителя."));
        // The summary being made is dropped: nothing replaces the history later.
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(bed.script.requests.size(), 3);
        // The task and two pairs of call and result, all as they were.
        QCOMPARE(loop->history().size(), 5);
        QVERIFY(!loop->history().first().text().startsWith(AgentLoop::CompactionMarker));
        QVERIFY(!loop->summaryUsable());
        QVERIFY(bed.notes.filter(QStringLiteral("Контекстът е смален")).isEmpty());
    }

    // A background summary that never answers: the deadline set when it
    // started gives it up, and the loop waiting for it compacts in the
    // foreground instead of waiting for ever.
    void silentBackgroundSummaryIsGivenUp()
    {
        LoopBed bed;
        compactSmallContext(bed);
        auto loop = bed.make();
        QList<int> deadlines;
        // Takes the place of the real timer: the delay is only noted, and the test calls
        // summaryOverdue() itself, so it need not wait.
        loop->summaryDeadline = [&deadlines](int ms) { deadlines << ms; };
        bed.script.calls({{"calculate", calc("1")}});
        compactSetUsage(bed.script, 10000);
        bed.script.hang(); // the background summary
        bed.script.calls({{"calculate", calc("2")}});
        compactSetUsage(bed.script, 14000);
        bed.script.reply(QStringLiteral("<summary>Отпред.</summary>"));
        bed.script.reply(QStringLiteral("край"));
        loop->send(QStringLiteral("задача"));
        QVERIFY(LoopBed::spin([&] { return !bed.notes.filter(QStringLiteral("изчаквам")).isEmpty(); }));
        QCOMPARE(deadlines, QList<int>{AgentLoop::SummaryTimeoutMs});
        QVERIFY(AgentLoop::SummaryTimeoutMs > 0 && AgentLoop::SummaryTimeoutMs <= 15 * 60 * 1000);
        QCOMPARE(bed.script.requests.size(), 3);
        // The loop is waiting at this point, so giving the summary up must lead straight to a
        // foreground one, which is request 3. The last reply is then request 4.
        loop->summaryOverdue();
        QVERIFY(LoopBed::settled(loop.get()));
        QCOMPARE(loop->status(), AgentLoop::Idle);
        QCOMPARE(bed.script.requests.size(), 5);
        QVERIFY(bed.script.requests[3].messages.last().text().startsWith(QStringLiteral("Досегашният разговор")));
        QVERIFY(bed.notes.contains(QStringLiteral("Контекстът наближава възможностите на модела (~14 от 16 хил. "
                                                  "токена) — обобщавам досегашната работа и продължавам.")));
        QCOMPARE(bed.script.requests[4].messages.size(), 1);
        QVERIFY(bed.script.requests[4].messages[0].text().contains(QStringLiteral("Отпред.")));
        // a late call changes nothing
        loop->summaryOverdue();
        QCOMPARE(loop->status(), AgentLoop::Idle);
    }

    // A summary is valid only as long as the messages it covers stay unchanged. The failed work
    // request pauses the loop with a finished summary not yet applied, the state in which a new
    // user text can still alter a covered message.
    void editedCoveredMessageDropsTheSummary()
    {
        LoopBed bed;
        compactSmallContext(bed);
        auto loop = bed.make();
        bed.script.calls({{"calculate", calc("1")}});
        compactSetUsage(bed.script, 10000);
        bed.script.reply(QStringLiteral("<summary>Стар.</summary>"));
        bed.script.fail(QStringLiteral("Лоша заявка."), 400);
        loop->send(QStringLiteral("задача"));
        QVERIFY(LoopBed::spin([&] { return loop->status() == AgentLoop::Paused && loop->summaryUsable(); }));
        // the new text joins the tool results the summary covers
        bed.script.hang(); // a new background summary
        bed.script.reply(QStringLiteral("ок"));
        loop->send(QStringLiteral("и още нещо"));
        QVERIFY(!loop->summaryUsable());
        QVERIFY(LoopBed::settled(loop.get()));
        // Still three messages, because the text was added to the one with the tool result. A
        // fourth message would have left the summary valid.
        QCOMPARE(bed.script.requests.last().messages.size(), 3);
        QVERIFY(bed.notes.filter(QStringLiteral("Контекстът е смален")).isEmpty());
    }

    // The ways a foreground summary can end: it arrives, the user stops it, the user pauses during
    // it, or the request fails.
    void foregroundCompactionEnds_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("summary") << "summary";
        QTest::newRow("stop") << "stop";
        QTest::newRow("pause") << "pause";
        QTest::newRow("failed summary") << "failure";
    }
    void foregroundCompactionEnds()
    {
        QFETCH(QString, how);
        LoopBed bed;
        compactSmallContext(bed);
        auto loop = bed.make();
        bed.script.calls({{"calculate", calc("1")}});
        // The first count is already past the higher limit of 13 600 and no background summary
        // exists, so the loop has to compact before its next work request.
        compactSetUsage(bed.script, 14000);
        if (how == QLatin1String("stop"))
            bed.script.hang();
        else if (how == QLatin1String("failure"))
            bed.script.fail(QStringLiteral("Невалиден API ключ за Claude."), 401);
        else
            bed.script.reply(QStringLiteral("<summary>Кратко.</summary>"));
        bed.script.reply(QStringLiteral("край"));
        loop->send(QStringLiteral("задача"));
        // Stop and pause must come while the summary is being made, so the test first waits for
        // its request to go out.
        QVERIFY(LoopBed::spin([&] { return bed.script.requests.size() == 2; }));
        QVERIFY(bed.notes.last().startsWith(QStringLiteral("Контекстът наближава възможностите на модела (~14 от 16 "
                                                           "хил. токена) — обобщавам досегашната работа и продължавам.")));
        if (how == QLatin1String("stop")) {
            loop->stop();
            // A stop leaves the task, call and result uncompacted, and the unused last reply of
            // the script must not be requested afterwards.
            QCOMPARE(loop->history().size(), 3);
            QCOMPARE(loop->status(), AgentLoop::Idle);
            QCOMPARE(bed.notes.last(), QStringLiteral("Спряно от потребителя."));
            for (int i = 0; i < 20; ++i)
                QCoreApplication::processEvents();
            QCOMPARE(loop->history().size(), 3);
            QCOMPARE(bed.script.requests.size(), 2);
            return;
        }
        // A pause lets the running summary finish and be applied, so the history is down to one
        // message, but the next work request is held until resume().
        if (how == QLatin1String("pause")) {
            loop->pause();
            QVERIFY(LoopBed::settled(loop.get()));
            QCOMPARE(loop->status(), AgentLoop::Paused);
            QCOMPARE(bed.script.requests.size(), 2);
            QCOMPARE(loop->history().size(), 1);
            QVERIFY(loop->liveText().isEmpty());
            QVERIFY(loop->phase().isEmpty());
            loop->resume();
        }
        QVERIFY(LoopBed::settled(loop.get()));
        QCOMPARE(loop->status(), AgentLoop::Idle);
        QCOMPARE(bed.script.requests.size(), 3);
        QCOMPARE(bed.script.requests[2].messages.size(), 1);
        const QString text = bed.script.requests[2].messages[0].text();
        QVERIFY(bed.blocksOf("error").isEmpty());
        // Even a rejected key does not end the task here. The history is compacted with the
        // placeholder in place of a summary, a note gives the reason, and no error block is shown.
        if (how == QLatin1String("failure")) {
            QVERIFY(bed.notes.contains(QStringLiteral("Обобщението не се получи (Невалиден API ключ за Claude.) — "
                                                      "контекстът се смалява без него.")));
            QVERIFY(text.contains(QStringLiteral("(няма — вижте последните стъпки и документите на поръчката)")));
        } else {
            QVERIFY(text.contains(QStringLiteral("## Обобщение на досегашната работа\nКратко.\n\n")));
        }
        QVERIFY(!bed.notes.filter(QStringLiteral("Работата продължава.")).isEmpty());
    }

    // The same foreground path without a reported token count, so the loop must decide from its
    // own estimate of the text.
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
        loop->send(QString(30000, QChar(u'д')));
        QVERIFY(LoopBed::settled(loop.get()));
        QCOMPARE(bed.script.requests.size(), 3);
        QCOMPARE(bed.script.requests[1].maxTokens, 24000);
        QVERIFY(bed.script.requests[1].messages.last().text().startsWith(QStringLiteral("Досегашният разговор")));
        const auto &h = loop->history();
        // The compacted message, then the final reply.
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
