#pragma once
#include "agent/tools/tool.h"
#include "llm/records.h"

#include <QHash>
#include <QList>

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

    // Takes ownership and appends the tool. A tool whose name is already
    // registered is refused (deleted, false returned): the first stays.
    bool add(Tool *tool);
    Tool *find(const QString &name) const;
    QList<Tool *> available() const;
    // One offered-tool record (name, description, input schema) per tool, in order.
    QList<llm::ToolSpec> specs() const;

private:
    std::vector<std::unique_ptr<Tool>> m_tools;
    QHash<QString, Tool *> m_byName;
};
