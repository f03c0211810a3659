#pragma once
// A bed for the folder tools that read through the text cache: the bed of
// the other folder tools plus folder_inventory, search_folder_text,
// read_folder_files and view_folder_file over a text cache of its own whose
// reader can hold one document until the test lets it go, progress ticks
// that the test fires, and a prune flag of its own.
#include "fakereader.h"
#include "folders/delotools.h"
#include "folders/textcache.h"
#include "foldertoolbed.h"

#include <QDeadlineTimer>
#include <QFutureWatcher>
#include <QPointer>
#include <QSemaphore>

#include <atomic>
#include <memory>

// A document reader that holds its n-th read (from 1) until open().
class GatedReader
{
public:
    explicit GatedReader(delo::TextCache::Reader base = &FakeReader::read)
    {
        m_state->base = std::move(base);
    }

    delo::TextCache::Reader fn() const
    {
        const std::shared_ptr<State> s = m_state;
        return [s](const QString &path) {
            if (++s->calls == s->holdAt.load()) {
                s->arrived.release();
                s->gate.acquire();
            }
            return s->base(path);
        };
    }
    void holdAt(int n) { m_state->holdAt = n; }
    // Whether the held read has begun (no waiting).
    bool arrived() { return m_state->arrived.tryAcquire(); }
    void open()
    {
        if (!m_state->opened.exchange(true))
            m_state->gate.release();
    }
    int calls() const { return m_state->calls.load(); }

private:
    struct State
    {
        delo::TextCache::Reader base;
        std::atomic<int> calls{0};
        std::atomic<int> holdAt{0};
        std::atomic<bool> opened{false};
        QSemaphore arrived;
        QSemaphore gate;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// Progress ticks fired by the test: tick() calls every tick whose job is
// still running; with atFinish, each job also ticks once as its work's
// outcome comes in, before the call is completed.
struct TestTicks
{
    QList<QPair<QPointer<QObject>, std::function<void()>>> ticks;
    bool atFinish = false;

    folders::Ticker ticker()
    {
        return [this](QObject *owner, std::function<void()> tick) {
            ticks.append({owner, tick});
            if (auto *watcher = qobject_cast<QFutureWatcherBase *>(owner))
                QObject::connect(watcher, &QFutureWatcherBase::finished, owner, [this, tick] {
                    if (atFinish)
                        tick();
                });
        };
    }
    void tick()
    {
        for (const auto &t : std::as_const(ticks))
            if (t.first)
                t.second();
    }
};

struct DeloToolBed : FolderToolBed
{
    GatedReader reader;
    delo::TextCache cache{root.path() + QStringLiteral("/papki-tekst"), reader.fn()};
    std::atomic<bool> pruned{false};
    TestTicks ticks;

    DeloToolBed()
    {
        folders::JobSetup setup;
        setup.pruned = &pruned;
        setup.ticker = ticks.ticker();
        tools.add(new folders::FolderInventoryTool(&registry, &cache, setup));
        tools.add(new folders::SearchFolderTextTool(&registry, &cache, setup));
        tools.add(new folders::ReadFolderFilesTool(&registry, &cache, setup));
        tools.add(new folders::ViewFolderFileTool(&registry, &cache, setup));
    }
    ~DeloToolBed()
    {
        reader.open();
        QThreadPool::globalInstance()->waitForDone();
    }

    // Runs the event loop until the condition holds. Between rounds it waits
    // for the pool's work rather than counting rounds, so that a slow machine
    // gives the jobs the time they need; the guard only stops a hang.
    static bool settle(const std::function<bool()> &cond)
    {
        const QDeadlineTimer guard(120000);
        while (!guard.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (cond())
                return true;
            QThreadPool::globalInstance()->waitForDone(10);
        }
        return cond();
    }

    // The live texts the loop showed, in order.
    static std::shared_ptr<QStringList> liveTexts(AgentLoop *l)
    {
        auto seen = std::make_shared<QStringList>();
        QObject::connect(l, &AgentLoop::liveChanged, l, [l, seen] {
            if (seen->isEmpty() || seen->last() != l->liveTool())
                seen->append(l->liveTool());
        });
        return seen;
    }
};
