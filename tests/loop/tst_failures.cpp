/*
 * Runs an AgentLoop against a scripted model and checks how it behaves when a request fails or a
 * task is stopped, paused or restored from saved state. The behavioural tests build their own
 * LoopBed, queue model replies or failures in bed.script, send a message and turn the event loop
 * until it settles. They then compare the loop's history and status with the blocks, notes and
 * waits the bed recorded. Script entries are consumed in the order they were queued, so an entry
 * has to be in place before the request that takes it. The tables for delays and retryable
 * statuses call static functions and need no bed.
 */
#include "looptestbed.h"
#include "support/testmain.h"

#include <QSignalSpy>
#include <QTest>

// A slot ending in _data fills the table for the slot with the same base name, and Qt Test runs
// that slot once for each row. The column names must match the QFETCH names exactly, and the
// column types must match too.
class TestLoopFailures : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Covers both sources of the wait: the attempt number alone, and a number of seconds found in
    // the error message, which takes precedence over the attempt.
    void retryDelays_data()
    {
        QTest::addColumn<int>("attempt");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("ms");
        // The wait doubles from 2000 ms with each attempt. The sixth would be 64000, so it is held
        // at 60000, and the seventh stays there.
        const int expected[] = {2000, 4000, 8000, 16000, 32000, 60000, 60000};
        for (int a = 1; a <= 7; ++a)
            QTest::addRow("attempt %d", a) << a << "Претоварено." << expected[a - 1];
        // Attempt 1 alone would wait 2000 ms; the 7 seconds named in the message give 7000
        // instead.
        QTest::newRow("hint 7") << 1 << "Претоварено. Опитайте отново след 7 сек." << 7000;
        // Attempt 3 alone would wait 8000 ms. A hint of zero still overrides that, but is raised
        // to the floor of 1000 ms so the retry is not immediate.
        QTest::newRow("hint 0") << 3 << "… след 0 сек" << 1000;
        // A hint may exceed the 60000 ms limit of the doubling, but has its own ceiling: 900
        // seconds become 300000 ms.
        QTest::newRow("hint 900") << 1 << "… след 900 сек" << 300000;
        // This number does not fit in 32 bits. It ends at the 1000 ms floor, not at the 300000 ms
        // ceiling that 900 seconds reach.
        QTest::newRow("hint huge") << 1 << "… след 99999999999 сек" << 1000;
    }
    void retryDelays()
    {
        QFETCH(int, attempt);
        QFETCH(QString, message);
        QFETCH(int, ms);
        QCOMPARE(AgentLoop::retryDelayMs(attempt, message), ms);
    }

    void retryable_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("retry");
        // The message is a neutral "x" in these rows, so the status alone has to decide.
        for (int s : {408, 409, 425, 429, 500, 503, 529})
            QTest::addRow("%d", s) << s << "x" << true;
        for (int s : {400, 401, 403, 404, 410, 499})
            QTest::addRow("%d", s) << s << "x" << false;
        // Status 0 carries no HTTP answer, so the text decides: this row and the next share the
        // status and differ only in the message.
        QTest::newRow("cut connection") << 0 << "Връзката прекъсна." << true;
        QTest::newRow("key") << 0 << "Невалиден API ключ за Claude." << false;
    }
    void retryable()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(bool, retry);
        QCOMPARE(AgentLoop::retryable(status, message), retry);
    }

    // Both rows fail once and then succeed. The first takes its wait from the message (7000 ms),
    // the second from the attempt number (2000 ms).
    void retryNotes_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("wait");
        QTest::newRow("retry-after") << "Претоварено. Опитайте отново след 7 сек." << 429 << 7000;
        // The text contains %2F and %1, which QString::arg would take for placeholders. A note
        // that inserts the message first and fills in numbers afterwards would come out garbled.
        QTest::newRow("percent signs") << "Грешка при /v1%2Fmessages (100%1)." << 529 << 2000;
    }
    // Two different texts are checked: the note announced while the loop waits, kept in bed.notes,
    // and the single note block left once the answer has come.
    void retryNotes()
    {
        QFETCH(QString, message);
        QFETCH(int, status);
        QFETCH(int, wait);
        LoopBed bed;
        auto loop = bed.make();
        bed.script.fail(message, status);
        bed.script.reply(QStringLiteral("ок"));
        loop->send(QStringLiteral("x"));
        QVERIFY(LoopBed::settled(loop.get()));
        // Comparing the whole list proves both the length of the wait and that there was only one.
        QCOMPARE(bed.retryWaits, QList<int>{wait});
        const auto notes = bed.blocksOf("note");
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes[0].value("text").toString(),
                 QStringLiteral("Временна грешка на модела — отговорът дойде след 1 нови опита."));
        // The arg call applies to the last literal only, so percent signs in the message stay as
        // they are. A wait of 7000 ms is announced as 7 seconds.
        QCOMPARE(bed.notes.first(), QStringLiteral("Временна грешка на модела: ") + message
                                        + QStringLiteral(" — нов опит 1 от 5 след %1 сек.").arg(wait / 1000));
        QCOMPARE(loop->status(), AgentLoop::Idle);
    }

    // The attempts column counts requests, the first one included, so it is one more than the
    // number of retries.
    void finalFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("autonomous");
        QTest::addColumn<int>("attempts");
        // One request and five retries, matching the "1 от 5" that the retry note announces.
        QTest::newRow("503 six times") << 503 << "Сървърът е зает." << false << 6;
        // An autonomous task is given more patience: twelve retries after the first request.
        QTest::newRow("503 autonomous") << 503 << "Сървърът е зает." << true << 13;
        QTest::newRow("401") << 401 << "Невалиден API ключ за Claude. Проверете го в настройките." << false << 1;
        QTest::newRow("no status, key") << 0 << "Няма API ключ." << false << 1;
        // With status 0 the message marks the failure as temporary, so it uses up the same five
        // retries as a 503. The key error in the row above ends after one request.
        QTest::newRow("cut connection") << 0 << "Връзката прекъсна." << false << 6;
    }
    void finalFailures()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(bool, autonomous);
        QFETCH(int, attempts);
        LoopBed bed;
        auto loop = bed.make();
        // Exactly as many failures are queued as requests are expected. The request count below
        // then shows that the loop gave up at the limit, neither earlier nor later.
        for (int i = 0; i < attempts; ++i)
            bed.script.fail(message, status);
        loop->send(QStringLiteral("задача"), autonomous);
        QVERIFY(LoopBed::settled(loop.get()));
        QCOMPARE(bed.script.requests.size(), attempts);
        const auto errors = bed.blocksOf("error");
        QCOMPARE(errors.size(), 1);
        // Six attempts give the suffix "(след 5 нови опита)". After a single attempt nothing was
        // retried and the message stands alone.
        const QString expected = attempts > 1 ? message + QStringLiteral(" (след %1 нови опита)").arg(attempts - 1)
                                              : message;
        QCOMPARE(errors[0].value("text").toString(), expected);
        // For the autonomous row only the request count and the error text are checked, not the
        // history or the status.
        if (!autonomous) {
            // the task did not happen: its message is withdrawn
            QVERIFY(loop->history().isEmpty());
            QCOMPARE(loop->status(), AgentLoop::Idle);
        }
    }

    // A failure after the model has already answered once must not withdraw the task, because
    // finished work would be lost. The loop pauses with its history intact, and resume repeats the
    // request that failed.
    void failureAfterFirstReplyPauses()
    {
        LoopBed bed;
        auto loop = bed.make();
        bed.script.calls({{"calculate", calc("1")}});
        // Status 400 is not retried, so this one entry is enough to end the run.
        bed.script.fail(QStringLiteral("Лоша заявка."), 400);
        loop->send(QStringLiteral("x"));
        QVERIFY(LoopBed::settled(loop.get()));
        QCOMPARE(loop->status(), AgentLoop::Paused);
        // The user's message, the assistant message with the call, and the message with its
        // result.
        QCOMPARE(loop->history().size(), 3);
        // Queued before resume, since the resumed loop takes the next script entry for its
        // request.
        bed.script.reply(QStringLiteral("продължих"));
        loop->resume();
        QVERIFY(LoopBed::settled(loop.get()));
        QCOMPARE(loop->status(), AgentLoop::Idle);
        QCOMPARE(loop->history().last().text(), QStringLiteral("продължих"));
    }

    // With an unknown provider name the loop has no provider, yet send still goes through the
    // usual failure path: an error block, the message withdrawn, the status back to Idle. The
    // failure arrives through the event loop, which is why a stop straight after send can still
    // prevent it.
    void unknownProviderFailsAndStopCancelsIt()
    {
        LoopBed bed;
        bed.config.provider = QStringLiteral("nowhere");
        auto loop = bed.make();
        QVERIFY(!loop->provider());
        loop->send(QStringLiteral("задача"));
        QVERIFY(LoopBed::settled(loop.get()));
        QCOMPARE(bed.blocksOf("error").size(), 1);
        QCOMPARE(bed.blocksOf("error")[0].value("text").toString(),
                 QStringLiteral("Доставчикът „nowhere“ не е наличен."));
        QCOMPARE(loop->status(), AgentLoop::Idle);
        QVERIFY(loop->history().isEmpty());

        // a stop before the failure comes cancels it, like an aborted request
        loop->send(QStringLiteral("задача"));
        loop->stop();
        // Turns the event loop so that a failure still queued would have the chance to arrive.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        // The one error belongs to the first send; the stopped one added none.
        QCOMPARE(bed.blocksOf("error").size(), 1);
        QCOMPARE(loop->status(), AgentLoop::Idle);
        QVERIFY(loop->history().isEmpty());
    }

    // Pausing in a retry wait takes effect at once, since no request is under way. The wait is
    // dropped, and resume sends the request again without waiting for the rest of it.
    void pauseDuringARetryWait()
    {
        LoopBed bed;
        auto loop = bed.make();
        QList<std::function<void()>> due;
        // Replaces the bed's scheduler so that the wait ends only when the test calls the stored
        // function. That makes it possible to let it come due after the pause and the resume.
        loop->retryScheduler = [&](int ms) {
            bed.retryWaits << ms;
            // The function holds a plain pointer and does not keep the loop alive. It is run below
            // while the loop still exists.
            due << [l = loop.get()] { l->retryNow(); };
        };
        bed.script.fail(QStringLiteral("Сървърът е зает."), 503);
        bed.script.reply(QStringLiteral("ок"));
        loop->send(QStringLiteral("x"));
        QVERIFY(LoopBed::spin([&] { return loop->retryWaiting(); }));
        QCOMPARE(loop->phase(), QStringLiteral("retry"));
        QCOMPARE(loop->liveTool(), QStringLiteral("нов опит 1 от 5"));
        loop->pause();
        QCOMPARE(loop->status(), AgentLoop::Paused);
        QVERIFY(!loop->retryWaiting());
        QVERIFY(loop->phase().isEmpty());
        loop->resume();
        // The event loop has not turned since resume, so this also shows that resume sends the
        // request directly.
        QCOMPARE(bed.script.requests.size(), 2);
        // the cancelled wait comes due late and sends nothing more
        for (const auto &fn : due)
            fn();
        // retryNow outside a wait must do nothing. Otherwise the late function would send a third
        // request beside the one already running.
        QCOMPARE(bed.script.requests.size(), 2);
        QVERIFY(LoopBed::settled(loop.get()));
        QCOMPARE(loop->status(), AgentLoop::Idle);
        QCOMPARE(loop->history().last().text(), QStringLiteral("ок"));
    }

    // The only request failed and nothing was answered, so stopping in the wait takes the message
    // out of the history, as a final failure does.
    void stopDuringARetryWaitWithdrawsTheTask()
    {
        LoopBed bed;
        auto loop = bed.make();
        // Records the wait but never ends it, so the loop stays waiting until stop.
        loop->retryScheduler = [&](int ms) { bed.retryWaits << ms; };
        bed.script.fail(QStringLiteral("Сървърът е зает."), 503);
        loop->send(QStringLiteral("x"));
        QVERIFY(LoopBed::spin([&] { return loop->retryWaiting(); }));
        loop->stop();
        QVERIFY(loop->history().isEmpty());
        QVERIFY(!loop->retryWaiting());
        QCOMPARE(loop->status(), AgentLoop::Idle);
        QCOMPARE(bed.notes.last(), QStringLiteral("Спряно от потребителя."));
        // A retry that comes due after the stop must not bring the task back; the request count
        // stays at 1.
        loop->retryNow();
        QCOMPARE(bed.script.requests.size(), 1);
    }

    // An API may refuse thinking blocks from earlier answers. The loop then removes them and sends
    // once more, and a second refusal is treated as a final error, so it cannot go round in
    // circles.
    void thinkingRefusalIsStrippedOnce()
    {
        LoopBed bed;
        auto loop = bed.make();
        // Puts a thinking block into the history, which the next task sends along with its
        // request.
        bed.script.thinkAndReply(QStringLiteral("мисъл"), QStringLiteral("първо"));
        loop->send(QStringLiteral("a"));
        QVERIFY(LoopBed::settled(loop.get()));
        const QString refusal = QStringLiteral("messages.1: thinking block has an invalid signature");
        // A 400 is normally final; here the text of the refusal earns one extra request. The same
        // failure is queued twice to show that there is no second one.
        bed.script.fail(refusal, 400);
        bed.script.fail(refusal, 400);
        loop->send(QStringLiteral("b"));
        QVERIFY(LoopBed::settled(loop.get()));
        // The first task's request, the refused one, and the one sent again without thinking.
        QCOMPARE(bed.script.requests.size(), 3);
        QVERIFY(bed.notes.contains(QStringLiteral("Досегашният размисъл на модела не беше приет от API-то "
                                                  "(разговорът е променян) — махнат е и работата продължава.")));
        // Message 1 of the third request is the assistant's first answer, the one that carried the
        // thinking block.
        for (const auto &b : bed.script.requests[2].messages[1].blocks)
            QVERIFY(b.kind != llm::ContentBlock::Thinking);
        QCOMPARE(bed.blocksOf("error").size(), 1);
    }

    void stopDuringFirstRequest()
    {
        LoopBed bed;
        auto loop = bed.make();
        // This request gets no answer, so the stop is certain to meet it under way.
        bed.script.hang();
        loop->send(QStringLiteral("задача"));
        loop->stop();
        QVERIFY(loop->history().isEmpty());
        QCOMPARE(bed.notes.last(), QStringLiteral("Спряно от потребителя."));
        QCOMPARE(loop->status(), AgentLoop::Idle);
        // The history is empty, but the user's message stays visible as a block: withdrawing a
        // task changes what the model is sent, not what was shown.
        QCOMPARE(bed.blocksOf("user").size(), 1);
    }

    // Text already received counts as an answer. Stop keeps the part written so far in the
    // history, so the task is not withdrawn as it is when nothing has come.
    void stopWhileWritingKeepsTheText()
    {
        LoopBed bed;
        auto loop = bed.make();
        bed.script.streamed({QStringLiteral("Част"), QStringLiteral(" втора"), QStringLiteral(" трета")});
        loop->send(QStringLiteral("задача"));
        // Waits for exactly the first two of the three pieces, so the stop falls in the middle of
        // the answer.
        QVERIFY(LoopBed::spin([&] { return loop->liveText() == QStringLiteral("Част втора"); }));
        loop->stop();
        QCOMPARE(loop->history().size(), 2);
        QCOMPARE(loop->history()[1].role, llm::Message::Assistant);
        QCOMPARE(loop->history()[1].text(), QStringLiteral("Част втора"));
        QCOMPARE(bed.blocksOf("head").size(), 1);
        QCOMPARE(bed.blocksOf("text").last().value("text").toString(), QStringLiteral("Част втора"));
        // no late reply arrives
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(loop->history().size(), 2);
    }

    // Stopping at a question must still leave one result for each call in the assistant message,
    // in call order, so that the history can be sent to the model again.
    void stopWhileAQuestionWaits()
    {
        LoopBed bed;
        auto loop = bed.make();
        // One call before the question and one after it, to cover a finished, a waiting and an
        // unstarted call together.
        bed.script.calls({{"calculate", calc("1")},
                          {"ask_user", QJsonObject{{"question", "Кое?"}, {"options", QJsonArray{"А", "Б"}}}},
                          {"calculate", calc("2")}});
        loop->send(QStringLiteral("x"));
        QVERIFY(LoopBed::settled(loop.get()));
        QCOMPARE(loop->status(), AgentLoop::Awaiting);
        loop->stop();
        QCOMPARE(loop->status(), AgentLoop::Idle);
        // The call that ran keeps its result; the question and the call after
        // it fail in call order.
        const auto &last = loop->history().last();
        QCOMPARE(last.role, llm::Message::User);
        QCOMPARE(last.blocks.size(), 3);
        QCOMPARE(last.blocks[0].text, QStringLiteral("1"));
        QVERIFY(!last.blocks[0].isError);
        for (int i : {1, 2}) {
            QCOMPARE(last.blocks[i].text, QStringLiteral("Спряно от потребителя преди изпълнение."));
            QVERIFY(last.blocks[i].isError);
        }
        // The result must carry the id of the question it belongs to; position alone does not tie
        // them together.
        QCOMPARE(last.blocks[1].toolId, loop->history()[1].blocks[1].toolId);
        QCOMPARE(bed.blocksOf("ask").first().value("answer").toString(), QStringLiteral("— спряно —"));
        QCOMPARE(bed.notes.last(), QStringLiteral("Спряно от потребителя."));
        // A late answer changes nothing.
        loop->answer(QStringLiteral("А"));
        // Still the user's message, the calls and their results. An answer given after the stop
        // must not add a message or start a request.
        QCOMPARE(loop->history().size(), 3);
    }

    // Both tools run as jobs outside the loop. Their texts differ because the model needs
    // different advice: check the chapters already written, or read the folder again.
    void stopWhileAJobRuns_data()
    {
        QTest::addColumn<QString>("jobTool");
        QTest::addColumn<QString>("jobText");
        QTest::newRow("sub-agents") << "delegate_tp"
                                    << "Спряно от потребителя — подагентите са прекъснати; написаното от тях е в "
                                       "главите (провери ги с check_chapter).";
        QTest::newRow("folder reading") << "list_folder"
                                        << "Спряно от потребителя — четенето е прекъснато; извикай list_folder "
                                           "отново, ако е нужно.";
    }
    void stopWhileAJobRuns()
    {
        QFETCH(QString, jobTool);
        QFETCH(QString, jobText);
        LoopBed bed;
        auto loop = bed.make();
        QStringList controls;
        // An empty slot is enough to give jobStarted a receiver. Without one the call fails at
        // once, as jobWithoutReceiverFails shows, and there would be no job to stop.
        connect(loop.get(), &AgentLoop::jobStarted, this, [] {});
        connect(loop.get(), &AgentLoop::jobControl, this,
                [&](const QString &, const QString &action) { controls << action; });
        bed.script.calls({{jobTool, QJsonObject()}, {"calculate", calc("1")}, {"calculate", calc("2")}});
        loop->send(QStringLiteral("x"));
        // A loop that waits for a job counts as settled here, so the next check can find the job
        // still running.
        QVERIFY(LoopBed::settled(loop.get()));
        QVERIFY(loop->hasJob());
        loop->stop();
        // Whoever runs the job is told to stop exactly once; the loop itself only emits the
        // signal.
        QCOMPARE(controls, QStringList{"stop"});
        const auto &last = loop->history().last();
        QCOMPARE(last.role, llm::Message::User);
        QCOMPARE(last.blocks.size(), 3);
        QCOMPARE(last.blocks[0].text, jobText);
        QCOMPARE(last.blocks[1].text, QStringLiteral("Спряно от потребителя преди изпълнение."));
        QCOMPARE(last.blocks[2].text, QStringLiteral("Спряно от потребителя преди изпълнение."));
        for (const auto &b : last.blocks)
            QVERIFY(b.isError);
        QCOMPARE(bed.notes.last(), QStringLiteral("Спряно от потребителя."));
        QCOMPARE(loop->status(), AgentLoop::Idle);
        const auto card = bed.blocksOf("tool").first();
        QCOMPARE(card.value("st").toString(), QStringLiteral("error"));
        QCOMPARE(card.value("detail").toString(), QStringLiteral("спряно от потребителя"));
        // a late report of the stopped job changes nothing
        loop->finishJob(card.value("id").toString(), ToolResult());
        QCOMPARE(loop->history().size(), 3);
    }

    // Nothing is connected to jobStarted, so no one could ever finish the job. The call gets a
    // failed result instead of leaving the loop waiting, and the model's next reply is taken as
    // usual.
    void jobWithoutReceiverFails()
    {
        LoopBed bed;
        auto loop = bed.make();
        bed.script.calls({{"delegate_tp", QJsonObject()}});
        bed.script.reply(QStringLiteral("ok"));
        loop->send(QStringLiteral("x"));
        QVERIFY(LoopBed::settled(loop.get()));
        QCOMPARE(loop->history()[2].blocks[0].text,
                 QStringLiteral("Тази работа не може да тече тук (няма кой да пусне подагентите)."));
    }

    // A pause during a request does not cut it off. The answer is taken, its calls run, and the
    // loop stops before the next request, so no work is lost or left half done.
    void pauseAtTheNextStepBoundary()
    {
        LoopBed bed;
        auto loop = bed.make();
        bed.script.calls({{"calculate", calc("1")}});
        bed.script.reply(QStringLiteral("край"));
        loop->send(QStringLiteral("x"));
        loop->pause();
        // The pause is only noted so far; the status changes when the step has ended.
        QCOMPARE(loop->status(), AgentLoop::Running);
        QVERIFY(loop->pauseRequested());
        QVERIFY(LoopBed::settled(loop.get()));
        QCOMPARE(loop->status(), AgentLoop::Paused);
        QCOMPARE(bed.script.requests.size(), 1);
        // The result of the call is already in the history, so resume only has to send the next
        // request.
        QCOMPARE(loop->history().size(), 3);
        loop->resume();
        QVERIFY(LoopBed::settled(loop.get()));
        QCOMPARE(loop->status(), AgentLoop::Idle);
        QCOMPARE(loop->history().last().text(), QStringLiteral("край"));
        // nothing to continue: resume leaves it idle
        loop->resume();
        // The history ends with an answer, so no reply is due and no request is made.
        QCOMPARE(loop->status(), AgentLoop::Idle);
    }

    // A job that ends while the loop is paused still delivers its result and lets the calls behind
    // it run. Only the next model request is held back until resume.
    void pausedJobFinishesAndStaysPaused()
    {
        LoopBed bed;
        auto loop = bed.make();
        connect(loop.get(), &AgentLoop::jobStarted, this, [] {});
        bed.script.calls({{"list_folder", QJsonObject()}, {"calculate", calc("2")}});
        loop->send(QStringLiteral("x"));
        QVERIFY(LoopBed::settled(loop.get()));
        const QString jobId = loop->jobToolId();
        loop->pause();
        // The job's runner reports that it has paused, and the test expects the status Paused
        // after that report.
        loop->jobPaused(jobId);
        QCOMPARE(loop->status(), AgentLoop::Paused);
        ToolResult done;
        done.text = QStringLiteral("прочетено");
        loop->finishJob(jobId, done);
        QCOMPARE(loop->status(), AgentLoop::Paused);
        QCOMPARE(bed.script.requests.size(), 1);
        // The job's result and that of the calculate call queued behind it.
        QCOMPARE(loop->history().last().blocks.size(), 2);
    }

    // Saves a loop that waits for an answer, loads it into a second loop, and finishes the task
    // there.
    void savedStateRoundTrip()
    {
        LoopBed bed;
        auto loop = bed.make();
        bed.script.calls({{"calculate", calc("1")}, {"ask_user", QJsonObject{{"question", "?"}}}, {"calculate", calc("3")}});
        loop->send(QStringLiteral("x"));
        QVERIFY(LoopBed::settled(loop.get()));
        QCOMPARE(loop->status(), AgentLoop::Awaiting);
        // The three calls are split by progress: the finished one under results, the question
        // under awaiting, the last one under remaining.
        const QJsonObject pending = loop->pendingState();
        QCOMPARE(pending.value("remaining").toArray().size(), 1);
        QCOMPARE(pending.value("results").toArray().size(), 1);
        QVERIFY(pending.contains("awaiting"));

        auto again = bed.make(QStringLiteral("c2"));
        again->restore(loop->history(), loop->statusName(), pending);
        QCOMPARE(again->status(), AgentLoop::Awaiting);
        // Saving again straight after the restore gives the same state, so nothing is lost when a
        // chat is opened and closed without an answer.
        QCOMPARE(again->pendingState(), pending);
        bed.script.reply(QStringLiteral("ок"));
        again->answer(QStringLiteral("да"));
        QVERIFY(LoopBed::settled(again.get()));
        // The earlier result, the answer and the last call come together in one message, as they
        // would have without the restart.
        QCOMPARE(again->history()[2].blocks.size(), 3);
        QCOMPARE(again->pendingState(), QJsonObject());
    }

    // A saved status is not taken at its word: the history and the pending state decide what can
    // still be continued. These rows are restored without pending state.
    void restoreStatus_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("endsWithUser");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<int>("expected");
        // The last word is the user's, so a reply is still due. The loop waits paused and does not
        // send on its own.
        QTest::newRow("running, user last") << "running" << true << false << int(AgentLoop::Paused);
        QTest::newRow("running, answer last") << "running" << false << false << int(AgentLoop::Idle);
        QTest::newRow("paused, empty") << "paused" << true << true << int(AgentLoop::Idle);
        // Without a saved question there is nothing to answer, and Awaiting would leave the chat
        // stuck.
        QTest::newRow("awaiting without call") << "awaiting" << true << false << int(AgentLoop::Idle);
    }
    void restoreStatus()
    {
        QFETCH(QString, status);
        QFETCH(bool, endsWithUser);
        QFETCH(bool, empty);
        QFETCH(int, expected);
        LoopBed bed;
        auto loop = bed.make();
        QList<llm::Message> h;
        if (!empty) {
            // The role is not set, so these rows rely on the default role of a new Message.
            llm::Message u;
            u.blocks.append(llm::ContentBlock::makeText("задача"));
            h << u;
            if (!endsWithUser) {
                llm::Message a;
                a.role = llm::Message::Assistant;
                a.blocks.append(llm::ContentBlock::makeText("отговор"));
                h << a;
            }
        }
        QSignalSpy spy(loop.get(), &AgentLoop::statusChanged);
        loop->restore(h, status, QJsonObject());
        QCOMPARE(int(loop->status()), expected);
        // Loading a chat is not a change of status, so restore must set it without emitting the
        // signal.
        QCOMPARE(spy.count(), 0);
    }

    // A job cannot outlive the program. Restoring one closes its call and the calls behind it with
    // failed results and leaves the loop paused.
    void restoreOfARunningJob()
    {
        LoopBed bed;
        auto loop = bed.make();
        connect(loop.get(), &AgentLoop::jobStarted, this, [] {});
        // One call before the job and two after it, so that results, job and remaining are all
        // filled.
        bed.script.calls({{"calculate", calc("1")}, {"list_folder", QJsonObject()},
                          {"calculate", calc("2")}, {"calculate", calc("3")}});
        loop->send(QStringLiteral("x"));
        QVERIFY(LoopBed::settled(loop.get()));
        const QJsonObject pending = loop->pendingState();
        QVERIFY(pending.contains("job"));
        QCOMPARE(pending.value("results").toArray().size(), 1);
        QCOMPARE(pending.value("remaining").toArray().size(), 2);

        auto again = bed.make(QStringLiteral("c2"));
        again->restore(loop->history(), loop->statusName(), pending);
        QCOMPARE(again->status(), AgentLoop::Paused);
        // The id of the broken-off job stays available after the restore, although its call
        // already has a failed result.
        QCOMPARE(again->interruptedJobId(), loop->jobToolId());
        const auto &last = again->history().last();
        QCOMPARE(last.blocks.size(), 4);
        QCOMPARE(last.blocks[0].text, QStringLiteral("1"));
        QVERIFY(!last.blocks[0].isError);
        QCOMPARE(last.blocks[1].text,
                 QStringLiteral("Четенето беше прекъснато (програмата беше затворена) — извикай list_folder отново."));
        QCOMPARE(last.blocks[2].text, QStringLiteral("Не е изпълнено — програмата беше затворена преди него."));
        QCOMPARE(last.blocks[3].text, QStringLiteral("Не е изпълнено — програмата беше затворена преди него."));
        QVERIFY(last.blocks[1].isError && last.blocks[2].isError && last.blocks[3].isError);
    }
};

// The class with Q_OBJECT is declared in this .cpp, so its moc output has to be included here;
// without it the meta-object code is missing and the test does not link.
ZMO_TEST(TestLoopFailures)
#include "tst_failures.moc"
