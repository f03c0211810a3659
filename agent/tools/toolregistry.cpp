/*
 * Keeps the tools in a vector that owns them and fixes their order, with a name index and a set of
 * worker tools that only point into it. The pointers handed out stay valid until the registry is
 * destroyed.
 */
#include "agent/tools/toolregistry.h"
#include "agent/log.h"

ToolRegistry::ToolRegistry() = default;
ToolRegistry::~ToolRegistry() = default;

bool ToolRegistry::add(Tool *tool, ToolThread thread)
{
    // Owned from the first line, so a refused duplicate is deleted on return.
    std::unique_ptr<Tool> owned(tool);
    if (!tool)
        return false;
    const QString name = tool->name();
    if (m_byName.contains(name)) {
        qCWarning(lcAgent, "Tool registered twice: %s", qPrintable(name));
        return false;
    }
    m_byName.insert(name, tool);
    if (thread == ToolThread::Worker)
        m_onWorker.insert(tool);
    m_tools.push_back(std::move(owned));
    return true;
}

// A tool that was never registered also gives Gui.
ToolThread ToolRegistry::threadOf(const Tool *tool) const
{
    return m_onWorker.contains(tool) ? ToolThread::Worker : ToolThread::Gui;
}

Tool *ToolRegistry::find(const QString &name) const
{
    return m_byName.value(name, nullptr);
}

QList<Tool *> ToolRegistry::available() const
{
    QList<Tool *> out;
    out.reserve(qsizetype(m_tools.size()));
    for (const auto &t : m_tools)
        out << t.get();
    return out;
}

// Built afresh on each call from the tools' current descriptions and schemas.
QList<llm::ToolSpec> ToolRegistry::specs() const
{
    QList<llm::ToolSpec> out;
    out.reserve(qsizetype(m_tools.size()));
    for (const auto &t : m_tools)
        out << llm::ToolSpec{t->name(), t->description(), t->schema()};
    return out;
}
