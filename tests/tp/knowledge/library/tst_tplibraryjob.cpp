// tp_library as a background job of an agent loop: the indexing on the pool,
// the progress text of a tick, the index rebuild after a change, and a stop
// that drops the late result.
#include "agent/loop/agentloop.h"
#include "agent/tools/documentlocks.h"
#include "agent/tools/toolexecutor.h"
#include "agent/tools/toolregistry.h"
#include "app/wiring.h"
#include "domains/base/baseindex.h"
#include "domains/tp/knowledge/tplibrarytool.h"
#include "folders/registry.h"
#include "orders/orderstore.h"
#include "support/fakeprovider.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QThreadPool>

#include <memory>

using namespace Qt::StringLiterals;

// Outside an anonymous namespace: the test's lambdas capture it.
struct JobBed
{
    // The order of the members matters. The store, the registry and the index take their paths
    // from root, and the executor keeps pointers to tools and locks. Members are destroyed in
    // reverse, so the temporary folder goes last, after those that use it.
    TempDataRoot root;
    OrderStore store{root.ordersDir()};
    folders::Registry registry{root.path() + u"/folders.json"_s};
    base::BaseIndex index{root.path() + u"/tp-biblioteka.sqlite"_s};
    ToolRegistry tools;
    DocumentLocks locks;
    ToolExecutor executor{&tools, &locks};
    QString order;
    std::function<void()> tick; // the progress tick the job installed

    explicit JobBed(bool withIndex)
    {
        wiring::wireOrderStore(store);
        order = store.create(u"Обект"_s);
        const QString dir = root.path() + u"/Предложения"_s;
        QDir().mkpath(dir);
        const QString fx = qEnvironmentVariable("ZMO_TPLIB_FIXTURES");
        for (const QString &name : QDir(fx).entryList({u"*.docx"_s}, QDir::Files))
            (void)QFile::copy(fx + u'/' + name, dir + u'/' + name);
        (void)registry.add(dir, order);
        // The path is copied into the callback, so the tool can ask for it without reaching into
        // the bed.
        const QString lib = libraryRoot();
        // Instead of a timer, the tool is given a function that only stores the tick. Progress
        // then appears exactly when a test calls tick, not at a moment that depends on the speed
        // of the machine.
        tools.add(new TpLibraryTool(&registry, withIndex ? &index : nullptr, [lib] { return lib; },
                                    [this](QObject *, std::function<void()> t) { tick = std::move(t); }));
    }

    QString libraryRoot() const { return root.path() + u"/tp-biblioteka"_s; }

    ToolContext context() const
    {
        ToolContext c;
        c.chatId = u"c1"_s;
        c.orderId = order;
        // The context holds a plain pointer to the store, while this method is const, hence the
        // cast.
        c.store = const_cast<OrderStore *>(&store);
        return c;
    }

    // The loop borrows the store, the executor and the locks from the bed, so the bed must outlive
    // it; the tests declare the bed first. The chat id is the same as in context().
    std::unique_ptr<AgentLoop> loop(FakeScript &script)
    {
        AgentLoop::Config config;
        config.provider = u"fake"_s;
        config.providers = script.factory();
        config.model = u"m"_s;
        config.orderId = order;
        config.store = &store;
        config.by = u"агент"_s;
        return std::make_unique<AgentLoop>(u"c1"_s, config, &executor, [this] { return tools.specs(); },
                                           [] { return u"k"_s; }, &locks);
    }

    void startJobs(AgentLoop *l, const std::function<void()> &afterStart)
    {
        // Queued, so the slot runs from the event loop after the signal has been emitted, not in
        // the middle of the loop's own step.
        QObject::connect(
            l, &AgentLoop::jobStarted, l,
            [this, l, afterStart](const QString &id, const QString &name, const QJsonObject &) {
                // Between the signal and this call the job may have been stopped or replaced by
                // another, and then it must not be run.
                if (!l->hasJob() || l->jobToolId() != id)
                    return;
                QVERIFY(tools.find(name)->runJob(l, id, l->jobInput(), context()));
                // Called after the job has been handed over, so a test can act while the indexing
                // runs or right after it. A failed QVERIFY above leaves only this lambda and skips
                // the call.
                afterStart();
            },
            Qt::QueuedConnection);
    }

    static bool spin(const std::function<bool()> &cond) { return testmain::waitFor(cond); }

    static QString replyTo(const AgentLoop &l, bool *isError = nullptr)
    {
        // Returns the first tool reply in the history, which is enough for loops that make one
        // tool call. The error flag is written only when a reply is found.
        for (const llm::Message &m : l.history())
            for (const llm::ContentBlock &b : m.blocks)
                if (b.kind == llm::ContentBlock::ToolReply) {
                    if (isError)
                        *isError = b.isError;
                    return b.text;
                }
        return QString();
    }
};

// The indexing ends on a pool thread, but its result reaches the loop only through the event loop.
// The tests use this gap: waitForDone finishes the work while the result is still waiting, so they
// can look at or stop the job in between without depending on timing.
class TestTpLibraryJob : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void indexesShowsProgressAndRebuilds()
    {
        JobBed bed(true);
        FakeScript script;
        // The script has two answers: first the tool call, then the closing text once the tool has
        // replied.
        script.calls({{"tp_library", QJsonObject()}}).reply(u"ок"_s);
        auto loop = bed.loop(script);
        AgentLoop *l = loop.get();
        QStringList live;
        QObject::connect(l, &AgentLoop::liveChanged, l, [l, &live] { live << l->liveTool(); });
        // Once the pool has finished and before its result is delivered, a
        // tick shows the files done.
        bed.startJobs(l, [&bed] {
            QThreadPool::globalInstance()->waitForDone();
            bed.tick();
        });
        l->send(u"вземи разработките"_s);
        // The empty script shows that both answers were used, so an idle state before the run is
        // not mistaken for its end.
        QVERIFY(bed.spin([&] { return l->status() == AgentLoop::Idle && script.steps.isEmpty(); }));
        // Progress counts all files walked, the refused one included, while the reply below counts
        // only the 2 proposals taken.
        QVERIFY2(live.contains(u"Разлага разработките… 3 от 3 файла"_s), qPrintable(live.join('\n')));
        QVERIFY(live.contains(u"Индексира библиотеката…"_s));
        // Starts as true, so a missing reply fails the check instead of passing for a success.
        bool isError = true;
        const QString reply = JobBed::replyTo(*l, &isError);
        QVERIFY2(!isError, qPrintable(reply));
        QVERIFY(reply.startsWith(u"Библиотеката от папките: 2 разработки, "_s));
        QVERIFY(bed.index.stats().ok);
        // The index has to be built after the library is written, or it would already be out of
        // date here.
        QVERIFY(!bed.index.isStale(bed.libraryRoot()));

        // A second call changes nothing and finds the index current.
        live.clear();
        FakeScript again;
        // A new script and loop are needed because the first script is used up. The library and
        // the index in the bed are kept, and they are what this call must find unchanged.
        again.calls({{"tp_library", QJsonObject()}}).reply(u"ок"_s);
        auto second = bed.loop(again);
        AgentLoop *l2 = second.get();
        QObject::connect(l2, &AgentLoop::liveChanged, l2, [l2, &live] { live << l2->liveTool(); });
        bed.startJobs(l2, [] {});
        l2->send(u"пак"_s);
        QVERIFY(bed.spin([&] { return l2->status() == AgentLoop::Idle && again.steps.isEmpty(); }));
        QVERIFY2(!live.contains(u"Индексира библиотеката…"_s), qPrintable(live.join('\n')));
    }

    void aStopDropsTheLateResult()
    {
        JobBed bed(false);
        FakeScript script;
        script.calls({{"tp_library", QJsonObject()}}).reply(u"ок"_s);
        auto loop = bed.loop(script);
        AgentLoop *l = loop.get();
        // Stops the loop right after the job was handed to the pool, so the result can only come
        // back to a loop that no longer waits for it.
        bed.startJobs(l, [l] { l->stop(); });
        l->send(u"вземи разработките"_s);
        QVERIFY(bed.spin([&] { return !l->hasJob() && l->status() != AgentLoop::Running; }));
        // Lets the indexing finish and then delivers its waiting result. Without these two steps
        // the reply would be checked before the late result had a chance to replace it.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        const QString reply = JobBed::replyTo(*l);
        QVERIFY2(reply.startsWith(u"Спряно от потребителя"_s), qPrintable(reply));
        // The indexing still ran to its end and wrote the library.
        QVERIFY(QFileInfo::exists(bed.libraryRoot() + u"/state.json"_s));
    }
};

ZMO_TEST(TestTpLibraryJob)
#include "tst_tplibraryjob.moc"
