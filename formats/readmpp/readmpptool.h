#pragma once
// The agent's tool "read_mpp": an MS Project schedule attached to the order
// or lying in an attached folder, shown as a summary, tasks, resources,
// assignments or calendars. It only reads; nothing is computed anew.
#include "agent/tools/tool.h"
#include "formats/readmpp/projectcache.h"

namespace folders {
class Registry;
}
class ToolTable;

class ReadMppTool : public Tool
{
public:
    // The registry is read only; the cache defaults to the process-wide one.
    explicit ReadMppTool(folders::Registry *registry,
                         mpp::ProjectCache *cache = mpp::ProjectCache::instance());

    QString name() const override { return QStringLiteral("read_mpp"); }
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override { return QStringLiteral("view_timeline"); }
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;

private:
    folders::Registry *m_registry; // not owned
    mpp::ProjectCache *m_cache;    // not owned
};

namespace mpp {
// The tool's row in the program's tool table.
void addToolRows(ToolTable &table);
} // namespace mpp
