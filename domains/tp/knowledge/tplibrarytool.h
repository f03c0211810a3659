#pragma once
#include "agent/tools/tool.h"
#include "domains/tp/knowledge/librarydata.h"
#include "folders/delotools.h"

#include <functional>

namespace base {
class BaseIndex;
}
namespace folders {
class Registry;
}

// tp_library: indexes the user's proposal library from the order's attached
// folders as a background job, rebuilds the library's index when needed and
// reports what the library holds and where the order's ready text comes
// from.
class TpLibraryTool : public Tool
{
public:
    // `registry` and `index` (the library's own index) are owned elsewhere;
    // either may be null. `root` gives the library folder (root() when
    // empty); `ticker` the progress ticks (every 400 ms when empty).
    TpLibraryTool(folders::Registry *registry, base::BaseIndex *index,
                  std::function<QString()> root = {}, folders::Ticker ticker = {});

    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
    bool runJob(AgentLoop *loop, const QString &toolId, const QJsonObject &input,
                const ToolContext &context) override;

    // `text` followed by the lines on the order's source of ready text.
    static QString report(const QString &text, const ToolContext &ctx, bool hasDocuments);
    // The finished job's result for the state and an index error.
    static ToolResult result(const tp::biblioteka::Sastoyanie &state,
                             const QList<folders::Folder> &folders, const ToolContext &ctx,
                             const QString &indexError);

private:
    QList<folders::Folder> foldersOf(const ToolContext &context) const;
    QString libraryRoot() const;

    folders::Registry *m_registry;
    base::BaseIndex *m_index;
    std::function<QString()> m_root;
    folders::Ticker m_ticker;
};
