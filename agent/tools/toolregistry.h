#pragma once
#include "agent/tools/tool.h"
#include "llm/records.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <memory>
#include <vector>

// Owns every tool, in registration order, and finds a tool by its wire name.
// The registration order is the order in which tools are offered to the
// model. Used on the GUI thread only.
class ToolRegistry
{
public:
    ToolRegistry();
    ~ToolRegistry();
    ToolRegistry(const ToolRegistry &) = delete;
    ToolRegistry &operator=(const ToolRegistry &) = delete;

    // Takes ownership and appends the tool, whose calls run on the given
    // thread (ToolTable states when a tool may leave the GUI thread). A tool
    // whose name is already registered is refused (deleted, false returned):
    // the first stays.
    bool add(Tool *tool, ToolThread thread = ToolThread::Gui);
    Tool *find(const QString &name) const;
    ToolThread threadOf(const Tool *tool) const;
    QList<Tool *> available() const;
    // One offered-tool record (name, description, input schema) per tool, in order.
    QList<llm::ToolSpec> specs() const;

private:
    std::vector<std::unique_ptr<Tool>> m_tools;
    QHash<QString, Tool *> m_byName;
    QSet<const Tool *> m_onWorker;
};
