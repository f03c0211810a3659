/*
 * Drives an AgentLoop through scripted model turns and checks what comes out: the returned refusal
 * text, the status, the message history, the UI blocks and the notes. A test sets up its LoopBed,
 * makes a loop from it, queues the provider's answers in order, sends a text and waits for the
 * loop to settle before reading results. One script entry serves one model request, so a turn with
 * tool calls needs a further entry for the request that carries the results back. The usage log
 * test works on a UsageLog directly, with no loop.
 */
#include "looptestbed.h"
#include "llm/usagelog.h"
#include "support/testmain.h"

#include <QSignalSpy>
#include <QTest>

// In the tests that make a loop, the bed is declared first, so the loop is destroyed before the
// script, executor and callbacks' data it uses. Keep that order when adding a test.
class TestLoopTurns : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // An empty return from send() means either that blank text was ignored or that the send was
    // accepted, so the history and UI checks are what tell the two apart. A real refusal returns a
    // message and leaves both untouched.
    void refusedSends()
    {
        LoopBed bed;
        auto loop = bed.make();
        QSignalSpy hist(loop.get(), &AgentLoop::historyChanged);
        QCOMPARE(loop->send(QStringLiteral("  ")), QString());
        QVERIFY(loop->history().isEmpty());
        QVERIFY(bed.ui.isEmpty());

        // The key is cleared after the loop was made and the next send already notices, so the key
        // is looked up at send time and not fixed at construction.
        bed.key.clear();
        QCOMPARE(loop->send(QStringLiteral("задача")), QStringLiteral("Няма въведен API ключ."));
        QVERIFY(loop->history().isEmpty());
        QVERIFY(bed.ui.isEmpty());
        QCOMPARE(hist.count(), 0);

        bed.key = QStringLiteral("sk");
        // The hanging answer keeps the turn open, which holds the status at Running. That is why
        // this part does not wait for the loop to settle.
        bed.script.hang();
        QCOMPARE(loop->send(QStringLiteral("задача")), QString());
        QCOMPARE(loop->status(), AgentLoop::Running);
        // The count taken here proves that the refused second send adds no block. The history
        // likewise stays at one message, the first user text.
        const int blocks = int(bed.ui.size());
        QCOMPARE(loop->send(QStringLiteral("още")), QStringLiteral("Моделът още отговаря."));
        QCOMPARE(bed.ui.size(), blocks);
        QCOMPARE(loop->history().size(), 1);
    }

    void simpleTurnStreamsAndEnds()
    {
        LoopBed bed;
        auto loop = bed.make();
        // The live text accumulates: the pieces "Здра", "вей", "те" are expected as "Здра",
        // "Здравей", "Здравейте".
        bed.script.streamed({QStringLiteral("Здра"), QStringLiteral("вей"), QStringLiteral("те")});
        QStringList seen;
        // The signal may also fire with unchanged or empty live text, so only non-empty values
        // that differ from the last one are kept. Without the filter the exact list comparison
        // would depend on how often the signal fires.
        connect(loop.get(), &AgentLoop::liveChanged, this, [&] {
            if (!loop->liveText().isEmpty() && (seen.isEmpty() || seen.last() != loop->liveText()))
                seen << loop->liveText();
        });
        QSignalSpy status(loop.get(), &AgentLoop::statusChanged);
        loop->send(QStringLiteral("  Поздрави  "));
        QVERIFY(LoopBed::settled(loop.get()));
        QCOMPARE(seen, (QStringList{"Здра", "Здравей", "Здравейте"}));
        QCOMPARE(loop->status(), AgentLoop::Idle);
        // The UI order is the user block, the head of the answer, then its text. The user text is
        // stored without the spaces around it that were sent.
        QCOMPARE(bed.ui.at(0).value("k").toString(), QStringLiteral("user"));
        QCOMPARE(bed.ui.at(0).value("text").toString(), QStringLiteral("Поздрави"));
        QCOMPARE(bed.ui.at(1).value("k").toString(), QStringLiteral("head"));
        QCOMPARE(bed.ui.at(2).value("text").toString(), QStringLiteral("Здравейте"));
        QCOMPARE(bed.ui.at(2).value("md").toBool(), true);
        QCOMPARE(loop->history().size(), 2);
        QCOMPARE(bed.script.requests.first().system, QStringLiteral("системен"));
        QCOMPARE(bed.script.keys.first(), QStringLiteral("sk-test"));
        // The finished answer now stands in the history and in a text block, so the live text must
        // be empty or it would show twice.
        QVERIFY(loop->liveText().isEmpty());
    }

    // Three calls in one turn without a plan make the loop add a reminder to the results. The
    // calls give 2, 6 and a division error, and the reminder sits at the end of the last result.
    void threeCallsGetThePlanReminder()
    {
        LoopBed bed;
        auto loop = bed.make();
        bed.script.calls({{"calculate", calc("1+1")}, {"calculate", calc("2*3")}, {"calculate", calc("10/0")}});
        bed.script.reply(QStringLiteral("Готово."));
        loop->send(QStringLiteral("смятай"));
        QVERIFY(LoopBed::settled(loop.get()));
        const auto &h = loop->history();
        // Four messages: the user text, the assistant's three calls, one user message with the
        // three results in call order, and the final answer.
        QCOMPARE(h.size(), 4);
        QCOMPARE(h[0].role, llm::Message::User);
        QCOMPARE(h[1].role, llm::Message::Assistant);
        QCOMPARE(h[1].blocks.size(), 3);
        QCOMPARE(h[2].role, llm::Message::User);
        QCOMPARE(h[2].blocks.size(), 3);
        QCOMPARE(h[3].role, llm::Message::Assistant);
        QCOMPARE(h[2].blocks[0].text, QStringLiteral("2"));
        // A failed call still yields a result block and does not stop the run. The check is on the
        // ending because the tool's own error text comes before the reminder.
        QVERIFY(h[2].blocks[2].isError);
        QVERIFY(h[2].blocks[2].text.endsWith(QStringLiteral(
            "\n\n[ZM Office] По това искане още няма план. Ако работата е с няколко стъпки, извикай сега "
            "update_plan с НОВ план само за нея — планът от предишната задача не се продължава и не важи за "
            "тази. Ако е кратък отговор, не е нужен.")));
        const auto cards = bed.blocksOf("tool");
        QCOMPARE(cards.size(), 3);
        QCOMPARE(cards[0].value("st").toString(), QStringLiteral("done"));
        QCOMPARE(cards[2].value("st").toString(), QStringLiteral("error"));
        QCOMPARE(cards[0].value("real").toBool(), true);
    }

    // Here update_plan comes first in the same turn, so the three calculations after it, enough
    // for a reminder in the test above, must not bring one.
    void planCardAndNoReminder()
    {
        LoopBed bed;
        auto loop = bed.make();
        const QJsonObject plan{{"steps", QJsonArray{QJsonObject{{"title", "A"}, {"status", "done"}}}}};
        bed.script.calls({{"update_plan", plan}, {"calculate", calc("1")}, {"calculate", calc("2")}, {"calculate", calc("3")}});
        // A string where the steps list belongs makes this call fail. It gets its own turn, so the
        // plan made before it is already in place.
        bed.script.calls({{"update_plan", QJsonObject{{"steps", "x"}}}});
        bed.script.reply(QStringLiteral("ok"));
        loop->send(QStringLiteral("x"));
        QVERIFY(LoopBed::settled(loop.get()));
        // The successful call gives a plan card, and the failed one must not add a second or
        // replace the first.
        const auto plans = bed.blocksOf("plan");
        QCOMPARE(plans.size(), 1);
        QVERIFY(!plans[0].value("steps").toList().isEmpty());
        // the failed update_plan shows a tool card
        QCOMPARE(bed.blocksOf("tool").last().value("st").toString(), QStringLiteral("error"));
        // The reminder could hang on any result, so every block of every message is searched.
        for (const auto &m : loop->history())
            for (const auto &b : m.blocks)
                QVERIFY(!b.text.contains(QStringLiteral("[ZM Office]")));
    }

    // A call to a tool that does not exist is answered with an error result, and the model gets
    // another turn. The card falls back to the "bolt" icon and the raw tool name as its title.
    void unknownToolCard()
    {
        LoopBed bed;
        auto loop = bed.make();
        bed.script.calls({{"nope", QJsonObject()}});
        bed.script.reply(QStringLiteral("ok"));
        loop->send(QStringLiteral("x"));
        QVERIFY(LoopBed::settled(loop.get()));
        const auto card = bed.blocksOf("tool").first();
        QCOMPARE(card.value("icon").toString(), QStringLiteral("bolt"));
        QCOMPARE(card.value("title").toString(), QStringLiteral("nope"));
        QCOMPARE(card.value("st").toString(), QStringLiteral("error"));
        // Index 2 is the results message, after the user text at 0 and the assistant's call at 1.
        QCOMPARE(loop->history()[2].blocks[0].text, QStringLiteral("Няма инструмент „nope“."));
    }

    // With the second argument of send() true, a request for approval and a question are both
    // answered by the loop itself. The run therefore ends Idle where a normal one would stop at
    // Awaiting.
    void autonomousApproval()
    {
        LoopBed bed;
        auto loop = bed.make();
        bed.script.calls({{"request_approval", QJsonObject{{"options", QJsonArray{"Да", "Не"}}}},
                          {"ask_user", QJsonObject{{"question", "Кое?"}}}});
        bed.script.reply(QStringLiteral("ok"));
        loop->send(QStringLiteral("x"), true);
        QVERIFY(LoopBed::settled(loop.get()));
        QCOMPARE(loop->status(), AgentLoop::Idle);
        const auto &h = loop->history();
        // The mode note is a System message right after the user text. It shifts the rest by one:
        // the calls are at 2 and their results at 3.
        QCOMPARE(h[1].role, llm::Message::System);
        QVERIFY(h[1].blocks[0].text.startsWith(QStringLiteral("Бележка от ZM Office: РЕЖИМ БЕЗ ПРЕКЪСВАНИЯ")));
        const auto &results = h[3].blocks;
        // The approval takes "Да", the first of the two options. The result holds both the
        // automatic approval line and the tool's own record of the choice.
        QCOMPARE(results[0].text, QStringLiteral("Режим без прекъсвания — одобрено автоматично от ZM Office: Да\nЗаписано: Да"));
        QVERIFY(results[1].text.startsWith(QStringLiteral("Режим без прекъсвания — потребителят не е на линия")));
        QCOMPARE(bed.approval->lastApprover, QStringLiteral("ZM Office (без прекъсвания)"));
        // The two cards differ: the approval counts as given, while the open question is left to
        // the model to decide.
        const auto asks = bed.blocksOf("ask");
        QCOMPARE(asks[0].value("answer").toString(), QStringLiteral("Одобрено автоматично (без прекъсвания)"));
        QCOMPARE(asks[1].value("answer").toString(), QStringLiteral("Решава моделът (без прекъсвания)"));
        QVERIFY(bed.notes.first().startsWith(QStringLiteral("Без прекъсвания: харнесът решава сам")));
    }

    // A question mixed with ordinary calls holds back the whole results message until the user
    // answers.
    void questionWaitsForTheAnswer()
    {
        LoopBed bed;
        auto loop = bed.make();
        bed.script.calls({{"ask_user", QJsonObject{{"question", "Кое?"}, {"options", QJsonArray{"А", "Б"}}}},
                          {"calculate", calc("1+2")}, {"calculate", calc("3")}});
        bed.script.reply(QStringLiteral("ok"));
        loop->send(QStringLiteral("x"));
        // Awaiting counts as settled, so this wait returns with the question still open. The
        // history then has two messages, the user text and the calls.
        QVERIFY(LoopBed::settled(loop.get()));
        QCOMPARE(loop->status(), AgentLoop::Awaiting);
        QCOMPARE(loop->history().size(), 2);
        // a text sent while awaiting is the answer
        QCOMPARE(loop->send(QStringLiteral("Б")), QString());
        QVERIFY(LoopBed::settled(loop.get()));
        QCOMPARE(loop->status(), AgentLoop::Idle);
        // The answer fills the place of its own call, so the results keep the call order: the
        // answer "Б" first, then 1+2 as "3".
        const auto &results = loop->history()[2].blocks;
        QCOMPARE(results.size(), 3);
        QCOMPARE(results[0].text, QStringLiteral("Отговор на потребителя: Б"));
        QCOMPARE(results[1].text, QStringLiteral("3"));
        QCOMPARE(bed.blocksOf("ask").first().value("answer").toString(), QStringLiteral("Б"));
    }

    void stepLimit_data()
    {
        // The column says whether the progress value grows between checks, which decides if the
        // limit pauses the run or lets it go on.
        QTest::addColumn<bool>("rising");
        QTest::newRow("no progress") << false;
        QTest::newRow("progress") << true;
    }
    void stepLimit()
    {
        QFETCH(bool, rising);
        LoopBed bed;
        // Two turns with calls use up the limit of 2, so the limit is reached while the third
        // scripted answer is still queued.
        bed.config.stepLimit = 2;
        auto loop = bed.make();
        bed.progressValue = 5;
        // Each reading returns a higher value, starting 5, 6, 7, so any two readings show
        // progress. In the other row the bed's value stays at 5.
        if (rising)
            loop->progress = [&bed] { return bed.progressValue++; };
        bed.script.calls({{"calculate", calc("1")}});
        bed.script.calls({{"calculate", calc("2")}});
        bed.script.reply(QStringLiteral("край"));
        loop->send(QStringLiteral("x"));
        QVERIFY(LoopBed::settled(loop.get()));
        if (rising) {
            QVERIFY(bed.notes.contains(QStringLiteral("2 стъпки — работата напредва, продължава.")));
            QCOMPARE(loop->status(), AgentLoop::Idle);
        } else {
            QCOMPARE(bed.notes.last(), QStringLiteral("Достигнат е лимитът от 2 стъпки без напредък в "
                                                      "документите. Натиснете „Продължи“, за да продължи работата."));
            // The pause leaves the reply "край" unread in the script. Resuming picks it up without
            // a new user message and ends the run.
            QCOMPARE(loop->status(), AgentLoop::Paused);
            // resume goes on from there
            loop->resume();
            QVERIFY(LoopBed::settled(loop.get()));
            QCOMPARE(loop->status(), AgentLoop::Idle);
            QCOMPARE(loop->history().last().text(), QStringLiteral("край"));
        }
    }

    void continuationLimit_data()
    {
        // In both rows the loop makes 60 continuations. The column says whether the progress value
        // has risen by the time the limit is checked.
        QTest::addColumn<bool>("rising");
        QTest::newRow("no progress") << false;
        QTest::newRow("progress") << true;
    }
    void continuationLimit()
    {
        QFETCH(bool, rising);
        LoopBed bed;
        auto loop = bed.make();
        bed.progressValue = 5;
        QList<int> counts;
        // The callback asks for more work on its first 60 calls and gives a stop note on the 61st.
        // Whether that call comes at all depends on progress.
        loop->continuation = [&](int count) {
            counts << count;
            AgentLoop::Continuation c;
            if (counts.size() <= 60)
                c.message = QStringLiteral("Продължи.");
            else
                c.stopNote = QStringLiteral("Целта е постигната.");
            return c;
        };
        // One answer for the user's own text and one for each of the 60 continuations make 61.
        for (int i = 0; i < 61; ++i)
            bed.script.reply(QStringLiteral("ход %1").arg(i));
        loop->send(QStringLiteral("пиши"));
        // The value has to rise after the last request has gone out and before its answer is
        // handled. Raised earlier, the progress could be noticed at another check and the final
        // count would differ.
        QVERIFY(LoopBed::spin([&] { return bed.script.requests.size() == 61; }));
        if (rising)
            bed.progressValue = 6;
        QVERIFY(LoopBed::settled(loop.get()));
        QCOMPARE(loop->status(), AgentLoop::Idle);
        QCOMPARE(bed.script.requests.size(), 61);
        if (rising) {
            // Progress restarts the count, so the 61st call gets 0 where it would have been 60,
            // and the callback's own stop note ends the run.
            QCOMPARE(counts.size(), 61);
            QCOMPARE(counts.last(), 0);
            QCOMPARE(bed.notes.last(), QStringLiteral("Целта е постигната."));
        } else {
            // Without progress the callback is not asked again: it saw 0 to 59, and the loop stops
            // with its own note.
            QCOMPARE(counts.size(), 60);
            QCOMPARE(counts.last(), 59);
            QCOMPARE(bed.notes.last(), QStringLiteral("Работата спря след 60 продължения без напредък — прегледайте "
                                                      "какво остава и пишете в чата."));
        }
    }

    void fallbackModelNote_data()
    {
        // The note needs all three: the anthropic provider, a model name in the answer, and a name
        // other than the requested one. Each of the last three rows breaks one condition.
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("answered");
        QTest::addColumn<bool>("noted");
        QTest::newRow("anthropic fallback") << "anthropic" << "резервен" << true;
        QTest::newRow("anthropic same") << "anthropic" << "m" << false;
        QTest::newRow("anthropic unnamed") << "anthropic" << "" << false;
        QTest::newRow("other provider") << "fake" << "резервен" << false;
    }
    void fallbackModelNote()
    {
        QFETCH(QString, provider);
        QFETCH(QString, answered);
        QFETCH(bool, noted);
        LoopBed bed;
        bed.config.providers = bed.script.factory(provider);
        bed.config.provider = provider;
        auto loop = bed.make();
        bed.script.reply(QStringLiteral("ок"));
        // The name is set on the step queued just above, so this must follow reply().
        bed.script.steps.last().turn.model = answered;
        loop->send(QStringLiteral("x"));
        QVERIFY(LoopBed::settled(loop.get()));
        QCOMPARE(bed.notes.contains(QStringLiteral("Отговори резервният модел резервен.")), noted);
        // The note comes after the answer's text. Without it the text is the last block, which
        // also shows that no other note was added.
        QCOMPARE(bed.ui.last().value("k").toString(), noted ? QStringLiteral("note") : QStringLiteral("text"));
    }

    void usageLogCountsTurns_data()
    {
        // The counted input is the prompt total less both cache figures: 1000 - 300 - 200 = 500.
        // With a total of 0 the plain input counts, here 700. A cache larger than the total, 100 -
        // 300, gives 0 and not a negative number.
        QTest::addColumn<qint64>("promptTotal");
        QTest::addColumn<qint64>("input");
        QTest::addColumn<qint64>("output");
        QTest::addColumn<qint64>("cacheRead");
        QTest::addColumn<qint64>("cacheWrite");
        QTest::addColumn<qint64>("countedInput");
        QTest::addColumn<bool>("counted");
        QTest::newRow("prompt total without cache") << qint64(1000) << qint64(0) << qint64(50) << qint64(300)
                                                    << qint64(200) << qint64(500) << true;
        QTest::newRow("input only") << qint64(0) << qint64(700) << qint64(5) << qint64(0) << qint64(0) << qint64(700)
                                    << true;
        QTest::newRow("cache above total") << qint64(100) << qint64(0) << qint64(5) << qint64(300) << qint64(0)
                                           << qint64(0) << true;
        // A usage of all zeros adds no row and emits neither signal.
        QTest::newRow("nothing") << qint64(0) << qint64(0) << qint64(0) << qint64(0) << qint64(0) << qint64(0)
                                 << false;
    }
    void usageLogCountsTurns()
    {
        QFETCH(qint64, promptTotal);
        QFETCH(qint64, input);
        QFETCH(qint64, output);
        QFETCH(qint64, cacheRead);
        QFETCH(qint64, cacheWrite);
        QFETCH(qint64, countedInput);
        QFETCH(bool, counted);
        UsageLog log(nullptr);
        QSignalSpy recorded(&log, &UsageLog::recorded);
        QSignalSpy changed(&log, &UsageLog::changed);
        llm::Usage u;
        u.promptTotal = promptTotal;
        u.input = input;
        u.output = output;
        u.cacheRead = cacheRead;
        u.cacheWrite = cacheWrite;
        // Two records for chat "c" and one for "d" show the grouping: equal chat, provider, model
        // and day add up in one row, while each record still emits both signals.
        log.record(QStringLiteral("c"), QStringLiteral("anthropic"), QStringLiteral("m"), u);
        log.record(QStringLiteral("c"), QStringLiteral("anthropic"), QStringLiteral("m"), u);
        log.record(QStringLiteral("d"), QStringLiteral("anthropic"), QStringLiteral("m"), u);
        QCOMPARE(recorded.count(), counted ? 3 : 0);
        QCOMPARE(changed.count(), counted ? 3 : 0);
        const auto rows = log.rows();
        QCOMPARE(rows.size(), counted ? 2 : 0);
        if (!counted)
            return;
        QCOMPARE(rows[0].chat, QStringLiteral("c"));
        QCOMPARE(rows[0].day, QDate::currentDate());
        QCOMPARE(rows[0].requests, 2);
        QCOMPARE(rows[0].input, 2 * countedInput);
        QCOMPARE(rows[0].output, 2 * output);
        QCOMPARE(rows[0].cacheRead, 2 * cacheRead);
        QCOMPARE(rows[0].cacheWrite, 2 * cacheWrite);
        QCOMPARE(rows[1].requests, 1);
    }

    // The tools offered to the model grow during a run: a loaded section brings its tools, and a
    // tool that was called stays on offer.
    void offeredToolsFollowLoadedSections()
    {
        LoopBed bed;
        QList<QList<QString>> prompted;
        bed.config.promptFor = [&prompted](const QList<QString> &s) {
            prompted << s;
            return QStringLiteral("prompt:") + QStringList(s).join(',');
        };
        // An empty section means the skill loads nothing. Only "Умение 9" maps to a section, "09".
        bed.config.skillSection = [](const QString &skill) {
            return skill == QStringLiteral("Умение 9") ? QStringLiteral("09") : QString();
        };
        auto loop = bed.make();
        auto names = [](const llm::Request &r) {
            QStringList n;
            for (const auto &t : r.tools)
                n << t.name;
            return n;
        };
        // The second call names a tool that the first request did not offer, which sets up the
        // "used" case for the next request.
        bed.script.calls({{"use_skill", QJsonObject{{"skill", "Умение 9"}}}, {"tool0407", QJsonObject()}});
        bed.script.reply(QStringLiteral("ok"));
        loop->send(QStringLiteral("x"));
        QVERIFY(LoopBed::settled(loop.get()));
        const QStringList first = names(bed.script.requests[0]);
        QVERIFY(first.contains("calculate"));
        QVERIFY(!first.contains("tool09"));
        QVERIFY(!first.contains("tool0407"));
        // tool09 comes with section 09, tool0407 with its earlier call. tool05 has neither reason
        // and must stay out.
        const QStringList second = names(bed.script.requests[1]);
        QVERIFY(second.contains("tool09"));
        QVERIFY(second.contains("tool0407")); // used, so still offered
        QVERIFY(!second.contains("tool05"));
        QCOMPARE(bed.script.requests[1].system, QStringLiteral("prompt:09"));
        QCOMPARE(loop->loaded().sections, QStringList{"09"});

        // the same after saving and restoring the history
        auto again = bed.make(QStringLiteral("c2"));
        // The new loop has sent nothing, so its sections and tools can come only from the restored
        // state.
        again->restore(loop->history(), loop->statusName(), loop->pendingState());
        QCOMPARE(again->base().sections, QStringList{"09"});
        // This request is not sent; it just carries the tools in the form names() takes.
        llm::Request offered;
        offered.tools = again->base().tools;
        QVERIFY(names(offered).contains("tool09"));
    }

    void baseSizeWithoutTools()
    {
        LoopBed bed;
        bed.config.systemPrompt = QString(1000, QLatin1Char('x'));
        // The loop is built directly so that it can have an empty tool source. The base size is
        // then the prompt alone: 1000 characters, estimated at two per token, give 500 tokens.
        auto loop = std::make_unique<AgentLoop>(QStringLiteral("c"), bed.config, bed.executor.get(),
                                                AgentLoop::ToolSource(), [] { return QStringLiteral("k"); }, nullptr);
        QCOMPARE(loop->base().chars, 1000);
        QCOMPARE(loop->baseTokens(), 500);
    }

    void notesAreGivenOnce()
    {
        LoopBed bed;
        auto loop = bed.make();
        // The source returns the same two notes whenever it is asked, so leaving them out of the
        // second send is up to the loop. Both lines go into one System message.
        loop->notesSource = [] { return QList<QString>{"първа", "втора"}; };
        bed.script.reply(QStringLiteral("a"));
        bed.script.reply(QStringLiteral("b"));
        loop->send(QStringLiteral("x"));
        QVERIFY(LoopBed::settled(loop.get()));
        loop->send(QStringLiteral("y"));
        QVERIFY(LoopBed::settled(loop.get()));
        int notes = 0;
        for (const auto &m : loop->history())
            if (m.role == llm::Message::System) {
                ++notes;
                QCOMPARE(m.text(), QStringLiteral("Бележка от ZM Office:\n- първа\n- втора"));
            }
        QCOMPARE(notes, 1);
    }

    void thinkingBlockAndRefusal()
    {
        LoopBed bed;
        auto loop = bed.make();
        // Thinking followed by an empty answer still ends the run normally and leaves one thinking
        // block.
        bed.script.thinkAndReply(QStringLiteral("мисля"), QString());
        loop->send(QStringLiteral("x"));
        QVERIFY(LoopBed::settled(loop.get()));
        QCOMPARE(bed.blocksOf("thinking").size(), 1);
        QCOMPARE(loop->status(), AgentLoop::Idle);

        // The second argument is the stop reason. Both "refusal" and "max_tokens" end the turn
        // with a note as the last one, and the same loop accepts the next send.
        bed.script.reply(QStringLiteral("не"), QStringLiteral("refusal"));
        loop->send(QStringLiteral("y"));
        QVERIFY(LoopBed::settled(loop.get()));
        QCOMPARE(bed.notes.last(), QStringLiteral("Моделът отказа да отговори на тази заявка."));
        bed.script.reply(QStringLiteral("дълго"), QStringLiteral("max_tokens"));
        loop->send(QStringLiteral("z"));
        QVERIFY(LoopBed::settled(loop.get()));
        QCOMPARE(bed.notes.last(), QStringLiteral("Отговорът е прекъснат — достигнат е лимитът на изхода."));
    }

    void goalContinuation()
    {
        LoopBed bed;
        auto loop = bed.make();
        int calls = 0;
        // The argument is the number of continuations so far. At 0 the callback sends the model
        // on, at 1 it ends the run, so two scripted answers and two calls are expected.
        loop->continuation = [&calls](int count) {
            ++calls;
            AgentLoop::Continuation c;
            if (count == 0) {
                c.message = QStringLiteral("Продължи с глава 2.");
                c.note = QStringLiteral("Продължава: глава 2");
            } else {
                c.stopNote = QStringLiteral("Готово по целта.");
            }
            return c;
        };
        bed.script.reply(QStringLiteral("глава 1"));
        bed.script.reply(QStringLiteral("глава 2"));
        loop->send(QStringLiteral("пиши"));
        QVERIFY(LoopBed::settled(loop.get()));
        QCOMPARE(calls, 2);
        QCOMPARE(loop->status(), AgentLoop::Idle);
        // The message goes to the model as a System note with a heading line in front, placed
        // after the first answer. The shorter note is shown to the user instead.
        QCOMPARE(loop->history()[2].text(), QStringLiteral("Бележка от ZM Office:\nПродължи с глава 2."));
        QVERIFY(bed.notes.contains(QStringLiteral("Продължава: глава 2")));
        QCOMPARE(bed.notes.last(), QStringLiteral("Готово по целта."));
        // Each model turn opens its own head block, also when a continuation and not the user
        // started it.
        QCOMPARE(bed.blocksOf("head").size(), 2);
    }
};

ZMO_TEST(TestLoopTurns)
#include "tst_turns.moc"
