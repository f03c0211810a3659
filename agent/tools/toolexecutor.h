#pragma once
#include "agent/tools/tool.h"
#include "llm/records.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class DocumentLocks;
class ToolRegistry;

// Runs one tool call of the model: finds the tool, refuses input that is not
// valid JSON or breaks the tool's schema, takes the document lock, sets the
// order's library scope for the call and runs the tool. Every refusal is a
// failed ToolResult. One executor serves every agent loop.
//
// Calls run one at a time across every loop, in the order they were started:
// a call waits while another runs, so that no two tools ever work at once.
// The checks, the lock and the scope's lookup are made on the executor's
// thread (the GUI thread, where it is made and used) when a call's turn
// comes; a tool registered with ToolThread::Worker then runs on the
// executor's worker thread, and its result comes back to the GUI thread.
class ToolExecutor
{
public:
    // Without a lock table calls take no locks.
    explicit ToolExecutor(const ToolRegistry *registry, DocumentLocks *locks = nullptr);
    // Waits for a call still running on the worker thread; results not yet
    // delivered are dropped.
    ~ToolExecutor();
    ToolExecutor(const ToolExecutor &) = delete;
    ToolExecutor &operator=(const ToolExecutor &) = delete;

    // Runs the call on the calling thread, from the checks to the tool's end,
    // whichever thread the tool is registered for (the developer command and
    // checks of single tools).
    ToolResult run(const llm::ContentBlock &call, const ToolContext &context) const;

    using Done = std::function<void(const ToolResult &result)>;
    // Runs the call in its turn. When no call runs or waits and the call is
    // refused or its tool runs on the GUI thread, it runs now and its result
    // is returned. Otherwise nothing is returned and done is called later on
    // the GUI thread with the result, unless receiver is gone by then (a call
    // whose receiver went while it waited is not run at all).
    [[nodiscard]] std::optional<ToolResult> start(const llm::ContentBlock &call,
                                                  const ToolContext &context, QObject *receiver,
                                                  Done done) const;

    // Takes back the receiver's calls that wait for their turn (they do not
    // run and get no answer); true when there was one. A call already
    // running ends its work.
    bool withdraw(const QObject *receiver) const;

    // A call runs (on either thread) or waits for its turn.
    bool busy() const;

    const ToolRegistry *registry() const { return m_registry; }
    DocumentLocks *locks() const { return m_locks; }

private:
    // A call checked and locked, ready to run on its thread; or refused.
    struct Prepared;
    struct Calls;

    Prepared prepare(const llm::ContentBlock &call, const ToolContext &context) const;
    static ToolResult runPrepared(const Prepared &call);

    const ToolRegistry *m_registry;
    DocumentLocks *m_locks;
    std::unique_ptr<Calls> m_calls;
};
