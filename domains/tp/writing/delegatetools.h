#pragma once
#include "agent/tools/tool.h"

#include <QJsonArray>
#include <QString>
#include <QStringList>

#include <functional>

// The proposal tools around the chapter tools: handing the writing to
// sub-agents, drawing an organisation scheme into a chapter, reading the
// proposal's working files and reading the work-programme method.

// delegate_tp: checks the tasks against the order and starts them as a job
// of sub-agents, each held to its own scope.
class DelegateTpTool : public Tool
{
public:
    // At most this many tasks start in one call; more are refused.
    static constexpr int MaxTasks = 24;
    // A task's brief is cut to this many characters.
    static constexpr int MaxBriefChars = 6000;

    // A chapter with more errors than this is split along its sections.
    static constexpr int MaxWholeFixes = 25;

    // The tasks of the fixes mode, made from the errors of the last full
    // check (a check run now when that one is stale or missing).
    struct Fixes
    {
        QJsonArray tasks;   // {chapter, whole, brief} or {chapter, sections, brief}
        QStringList forMain; // errors outside every task, for the main agent
        QStringList dropped; // the tasks beyond MaxTasks, named for the main agent
        bool ended = false;  // no task: the call ends with `result`
        ToolResult result;
    };
    static Fixes fixTasks(const OrderStore *store, const QString &orderId);

    QString name() const override;
    QString sections() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

// org_scheme: an organisation or communication scheme drawn as a picture
// under документи/тп/glavi/snimki and inserted into a chapter.
class OrgSchemeTool : public Tool
{
public:
    QString name() const override;
    QString sections() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString writesDocument(const QJsonObject &input, const ToolContext &context) const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

// read_order_file: lists, reads and searches the text files of the order's
// документи/тп, never outside it.
class ReadOrderFileTool : public Tool
{
public:
    // Files above this size are not read.
    static constexpr qint64 MaxFileBytes = 8 * 1024 * 1024;
    // A search stops counting after this many matching lines.
    static constexpr int MaxMatches = 5000;

    QString name() const override;
    QString sections() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

// read_method: one section of the work-programme method, or its headings.
class ReadMethodTool : public Tool
{
public:
    using Roots = std::function<QStringList()>;
    // `roots` gives the folders searched for the method; none without it.
    explicit ReadMethodTool(Roots roots = {});

    QString name() const override;
    QString sections() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;

private:
    Roots m_roots;
};

namespace tp {

// The canonical path of the method file in the roots ("01-metod-v4.md" in
// any root before "01-skelet-i-metod.md"); empty when there is none.
QString methodPath(const QStringList &roots);

// Section `number` of the method text, from its heading to the next heading
// of the same or a higher level; for an empty number the list of headings.
// A missing section gives an empty text and "В метода няма раздел %1.".
QString methodSection(const QString &text, const QString &number, QString *error = nullptr);

} // namespace tp
