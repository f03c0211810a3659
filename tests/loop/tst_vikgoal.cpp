// The water and sewer goal guard in a real agent loop on the scripted
// provider: a turn without tool calls over an unfinished book sends the
// model back with the progress note, and the run ends after three idle
// checks.
#include "domains/vik/goal.h"
#include "domains/vik/tools.h"
#include "looptestbed.h"
#include "support/testmain.h"
#include "vik/goalorder.h"

#include <QTest>

class TestVikGoalLoop : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void idleTurnsOverAnUnfinishedBook()
    {
        GoalOrder order;
        QVERIFY(order.put(vikbooks::unfinished()));
        LoopBed bed;
        bed.registry.add(vik::newSetVikScopeTool(), ToolThread::Worker);
        bed.config.orderId = order.id;
        bed.config.store = &order.store;
        auto loop = bed.make();
        vik::GoalState state;
        loop->continuation = [&](int n) {
            return vik::goalContinuation(loop->history(), &order.store, order.id, n, state);
        };
        bed.script.calls({{QStringLiteral("set_vik_scope"),
                           QJsonObject{{"set", QStringLiteral("всички листове")}}}});
        for (int i = 0; i < 4; ++i)
            bed.script.reply(QStringLiteral("Спирам тук."));
        loop->send(QStringLiteral("Количествата за ВиК"));
        QVERIFY(LoopBed::settled(loop.get()));
        QCOMPARE(loop->status(), AgentLoop::Idle);
        // The scope call, then the first check and two idle ones each send
        // the note; the third idle check ends the run.
        QCOMPARE(bed.script.requests.size(), 5);
        const QString prefix = QStringLiteral(
            "Бележка от ZM Office:\nКоличествата за външните ВиК мрежи още не са готови — "
            "продължи работата сам, не спирай и не питай дали да продължиш.");
        for (int i = 2; i < 5; ++i) {
            const llm::Message &last = bed.script.requests.at(i).messages.last();
            // The loop's own notes go to the providers as user text.
            QCOMPARE(last.role, llm::Message::System);
            QVERIFY2(last.text().startsWith(prefix), qPrintable(last.text().left(200)));
            QVERIFY(last.text().contains(QStringLiteral("Грешки (2):\n- Участък без профил № 2")));
        }
        const QString status = QStringLiteral("Количествата още не са готови (2 грешки, 1 "
                                              "незавършени) — работата продължава.");
        QCOMPARE(bed.notes.count(status), 3);
        QCOMPARE(bed.notes.last(),
                 QStringLiteral("Работата по количествата спря: три поредни опита без промени в "
                                "документа (2 грешки, 1 незавършени). Вижте „Отвори количествата“ "
                                "и пишете в чата как да продължи."));
        QCOMPARE(order.version(), 1);
    }
};

ZMO_TEST(TestVikGoalLoop)
#include "tst_vikgoal.moc"
