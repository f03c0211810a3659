// Calls whose tool works on the executor's worker thread: the event loop
// keeps turning while the loop waits, results come in the order of the
// calls, and stop, a loop that goes and a saved chat leave nothing behind.
#include "looptestbed.h"
#include "support/testmain.h"

#include <QTest>

namespace {

// The tool repeats n in its result, so "а" comes back as "бавно: а" and a test can tell which call
// produced it.
QJsonObject slowInput(const QString &n = QString())
{
    return QJsonObject{{"n", n}};
}

// The tool-result blocks of the history, as "tool id: text".
QStringList resultsOf(const AgentLoop &loop)
{
    // Walks messages and their blocks in history order, so comparing the list also checks the
    // order of the results. A call without a result is simply absent.
    QStringList out;
    for (const llm::Message &m : loop.history())
        for (const llm::ContentBlock &b : m.blocks)
            if (b.kind == llm::ContentBlock::ToolReply)
                out << b.toolId + QStringLiteral(": ") + b.text;
    return out;
}

} // namespace

// The tests hold a slow_tool call open on the worker, act on the loop meanwhile, and then release
// it. They spin until holding() is true before acting; otherwise the call might not have started
// yet and a different case would be tested.
class TestLoopToolThreads : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The slow call sits between two quick ones, which shows what is done before it, what is held
    // back behind it, and that the results still come out in call order.
    void windowTurnsWhileACallWorks()
    {
        LoopBed bed;
        TestSlowTool *slow = bed.withSlowTool();
        const SlowRelease release{slow};
        auto loop = bed.make();
        bed.script.calls({{"calculate", calc("1+1")}, {"slow_tool", slowInput("а")}, {"calculate", calc("2*3")}});
        bed.script.reply(QStringLiteral("Готово."));
        loop->send(QStringLiteral("смятай"));
        QVERIFY(LoopBed::spin([&] { return slow->holding(); }));

        // A frame timer keeps firing while the tool holds its call.
        int frames = 0;
        QTimer frame;
        frame.setInterval(16);
        connect(&frame, &QTimer::timeout, this, [&] { ++frames; });
        frame.start();
        // Ten frames at 16 ms need roughly 160 ms of a turning event loop. If the loop blocked its
        // thread while waiting, the timer could not fire.
        QVERIFY(LoopBed::spin([&] { return frames >= 10; }));
        // Still holding after the frames, so they fired during the call and not after it.
        QVERIFY(slow->holding());

        // The loop waits for it: the call before it is shown, nothing after it ran.
        QCOMPARE(loop->status(), AgentLoop::Running);
        QVERIFY(loop->callRunning());
        QCOMPARE(loop->runningToolId(), QStringLiteral("toolu_2"));
        QCOMPARE(loop->phase(), QStringLiteral("tool"));
        QCOMPARE(loop->liveTool(), QStringLiteral("Бавна работа"));
        // send answers with a reason when it refuses a message; an empty string means it was
        // accepted.
        QCOMPARE(loop->send(QStringLiteral("още")), QStringLiteral("Моделът още отговаря."));
        QCOMPARE(bed.blocksOf("tool").size(), 1);
        // The user's message and the assistant's calls. The result of the first call is shown as a
        // card but enters the history only when all three are done.
        QCOMPARE(loop->history().size(), 2);
        QCOMPARE(bed.script.requests.size(), 1);

        slow->release();
        QVERIFY(LoopBed::spin([&] { return loop->status() == AgentLoop::Idle; }));
        // The tool ran on another thread than the application's.
        QVERIFY(slow->ranOn != QCoreApplication::instance()->thread());

        // The results in the order of the calls, then the next request with them.
        const QStringList results = resultsOf(*loop);
        QCOMPARE(results.size(), 3);
        QCOMPARE(results.at(0), QStringLiteral("toolu_1: 2"));
        QCOMPARE(results.at(1), QStringLiteral("toolu_2: бавно: а"));
        QVERIFY(results.at(2).startsWith(QStringLiteral("toolu_3: 6")));
        QCOMPARE(bed.script.requests.size(), 2);
        // All three results travel in one message, not in a request for each call.
        QCOMPARE(bed.script.requests.at(1).messages.last().blocks.size(), 3);
        const QList<QVariantMap> cards = bed.blocksOf("tool");
        QCOMPARE(cards.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(cards.at(i).value("id").toString(), QStringLiteral("toolu_%1").arg(i + 1));
            QCOMPARE(cards.at(i).value("st").toString(), QStringLiteral("done"));
        }
        QCOMPARE(cards.at(1).value("detail").toString(), QStringLiteral("готово"));
        QVERIFY(!loop->callRunning());
        QVERIFY(loop->liveTool().isEmpty());
    }

    // Stop does not wait for the tool, which goes on holding its call. The loop is free at once,
    // and whatever the tool returns later belongs to no task.
    void stopDropsTheLateResult()
    {
        LoopBed bed;
        TestSlowTool *slow = bed.withSlowTool();
        const SlowRelease release{slow};
        auto loop = bed.make();
        bed.script.calls({{"slow_tool", slowInput("късно")}, {"calculate", calc("1+1")}});
        loop->send(QStringLiteral("бавно"));
        QVERIFY(LoopBed::spin([&] { return slow->holding(); }));

        loop->stop();
        QCOMPARE(loop->status(), AgentLoop::Idle);
        QVERIFY(!loop->callRunning());
        QVERIFY(bed.notes.contains(QStringLiteral("Спряно от потребителя.")));
        const QList<QVariantMap> cards = bed.blocksOf("tool");
        // Only the call that was working has a card; the one behind it never started and gets a
        // result but no card.
        QCOMPARE(cards.size(), 1);
        QCOMPARE(cards.at(0).value("st").toString(), QStringLiteral("error"));
        QCOMPARE(cards.at(0).value("detail").toString(), QStringLiteral("спряно от потребителя"));
        // The two texts differ for a reason: the working call may have had its effect, so the
        // model is told to check first, while the other one certainly did not run.
        QCOMPARE(resultsOf(*loop),
                 (QStringList{"toolu_1: Спряно от потребителя, докато slow_tool работеше — работата му "
                              "може да е завършена; провери резултата, преди да го извикаш отново.",
                              "toolu_2: Спряно от потребителя преди изпълнение."}));
        QVERIFY(loop->history().last().blocks.at(0).isError);

        // A new task's call waits until the stopped call has ended; the late
        // result is dropped and the new one is taken.
        bed.script.calls({{"calculate", calc("2+3")}});
        bed.script.reply(QStringLiteral("Пет."));
        QCOMPARE(loop->send(QStringLiteral("още")), QString());
        // callRunning is also true for a call that waits for its turn, as this one does behind the
        // stopped one.
        QVERIFY(LoopBed::spin([&] { return loop->callRunning(); }));
        // Proves that the new call is waiting, not running beside the old one.
        QVERIFY(slow->holding());
        slow->release();
        QVERIFY(LoopBed::spin([&] { return loop->status() == AgentLoop::Idle; }));
        const QStringList results = resultsOf(*loop);
        // Two results from the stopped task and one from the new. A late result let through would
        // make it four or take the place of toolu_3.
        QCOMPARE(results.size(), 3);
        QCOMPARE(results.last(), QStringLiteral("toolu_3: 5"));
        QCOMPARE(bed.blocksOf("tool").size(), 2);
        QCOMPARE(bed.blocksOf("tool").last().value("st").toString(), QStringLiteral("done"));
    }

    // Two chats share one executor. Destroying the loop whose call is working must neither block
    // nor deliver into the destroyed object, and the other chat's call must still get its turn.
    void loopGoesWhileItsCallWorks()
    {
        LoopBed bed;
        TestSlowTool *slow = bed.withSlowTool();
        const SlowRelease release{slow};
        auto loop = bed.make();
        auto other = bed.make(QStringLiteral("c2"));
        // Both loops draw on the same script, so the order of requests decides who gets which
        // entry. The second chat sends only after the first one's call is holding.
        bed.script.calls({{"slow_tool", slowInput()}});
        bed.script.calls({{"calculate", calc("3*3")}});
        bed.script.reply(QStringLiteral("Девет."));
        loop->send(QStringLiteral("бавно"));
        QVERIFY(LoopBed::spin([&] { return slow->holding(); }));

        // Another chat's call waits for its turn, also when the loop that
        // started the working call is gone.
        other->send(QStringLiteral("смятай"));
        QVERIFY(LoopBed::spin([&] { return other->callRunning(); }));
        loop.reset();
        QVERIFY(other->callRunning());
        slow->release();
        QVERIFY(LoopBed::spin([&] { return other->status() == AgentLoop::Idle; }));
        // The ids run on across both chats, so the second chat's first call is toolu_2.
        QCOMPARE(resultsOf(*other), (QStringList{"toolu_2: 9"}));
        QVERIFY(LoopBed::spin([&] { return !bed.executor->busy(); }));
    }

    // Unlike a call that is already working, one still waiting for its turn can be taken back
    // completely, so its result may say that it did not run.
    void stopWhileWaitingForItsTurn()
    {
        LoopBed bed;
        TestSlowTool *slow = bed.withSlowTool();
        const SlowRelease release{slow};
        auto first = bed.make();
        auto second = bed.make(QStringLiteral("c2"));
        bed.script.calls({{"slow_tool", slowInput("1")}});
        bed.script.calls({{"slow_tool", slowInput("2")}});
        bed.script.reply(QStringLiteral("Едно."));
        first->send(QStringLiteral("първо"));
        QVERIFY(LoopBed::spin([&] { return slow->holding(); }));
        second->send(QStringLiteral("второ"));
        QVERIFY(LoopBed::spin([&] { return second->callRunning(); }));

        // The waiting call is taken back: it never runs, as a call not yet started.
        second->stop();
        QCOMPARE(resultsOf(*second), (QStringList{"toolu_2: Спряно от потребителя преди изпълнение."}));
        // The first chat's call is still working and has no card yet, and the withdrawn call gets
        // none.
        QVERIFY(bed.blocksOf("tool").isEmpty());
        slow->release();
        QVERIFY(LoopBed::spin([&] { return first->status() == AgentLoop::Idle; }));
        QVERIFY(!bed.executor->busy());
        // Entered once, by the first chat's call; the withdrawn one never reached the tool. The
        // count is read with acquire order because the worker thread writes it.
        QCOMPARE(slow->entered.loadAcquire(), 1);
        QCOMPARE(resultsOf(*first), (QStringList{"toolu_1: бавно: 1"}));
    }

    void savedWhileACallWorks()
    {
        LoopBed bed;
        TestSlowTool *slow = bed.withSlowTool();
        const SlowRelease release{slow};
        auto loop = bed.make();
        bed.script.calls({{"calculate", calc("1+1")}, {"slow_tool", slowInput()}, {"calculate", calc("2+2")}});
        loop->send(QStringLiteral("бавно"));
        QVERIFY(LoopBed::spin([&] { return slow->holding(); }));

        // Saved in the middle of a call: toolu_1 is under results, toolu_2 under running and
        // toolu_3 under remaining.
        const QJsonObject pending = loop->pendingState();
        QCOMPARE(pending.value("running").toObject().value("toolId").toString(), QStringLiteral("toolu_2"));
        QCOMPARE(pending.value("remaining").toArray().size(), 1);
        QCOMPARE(pending.value("results").toArray().size(), 1);
        // A call on the worker thread is saved under its own key and not as a job, so restore
        // words its result differently and reports no interrupted job.
        QVERIFY(!pending.contains("job"));

        // Restored after a restart: the call that was working and the one
        // after it get failed results, and the loop waits paused.
        auto restored = bed.make(QStringLiteral("c9"));
        restored->restore(loop->history(), loop->statusName(), pending);
        QCOMPARE(restored->status(), AgentLoop::Paused);
        QVERIFY(restored->interruptedJobId().isEmpty());
        // Restore has turned the open calls into results in the history, so nothing is pending and
        // resume can go straight to the next request.
        QVERIFY(restored->pendingState().isEmpty());
        const llm::Message &last = restored->history().last();
        QCOMPARE(last.role, llm::Message::User);
        QCOMPARE(resultsOf(*restored),
                 (QStringList{"toolu_1: 2",
                              "toolu_2: Прекъснато — програмата беше затворена, докато slow_tool работеше. "
                              "Провери какво е записано, преди да го извикаш отново.",
                              "toolu_3: Не е изпълнено — програмата беше затворена преди него."}));
        QVERIFY(last.blocks.at(1).isError && last.blocks.at(2).isError);
    }
};

ZMO_TEST(TestLoopToolThreads)
#include "tst_toolthreads.moc"
