#pragma once
#include "agent/tools/tool.h"
#include "llm/records.h"

class DocumentLocks;
class ToolRegistry;

// Runs one tool call of the model: finds the tool, refuses input that is not
// valid JSON or breaks the tool's schema, takes the document lock, sets the
// order's library scope for the call and runs the tool. Every refusal is a
// failed ToolResult. One executor serves every agent loop.
class ToolExecutor
{
public:
    // Without a lock table calls take no locks.
    explicit ToolExecutor(const ToolRegistry *registry, DocumentLocks *locks = nullptr);

    ToolResult run(const llm::ContentBlock &call, const ToolContext &context) const;

    const ToolRegistry *registry() const { return m_registry; }
    DocumentLocks *locks() const { return m_locks; }

private:
    const ToolRegistry *m_registry;
    DocumentLocks *m_locks;
};
