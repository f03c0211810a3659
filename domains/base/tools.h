#pragma once
// The agent's tools over the technical-solutions index: search_base,
// list_variants and get_variant. Each holds the program's own index (not
// owned, may be null), through which the proposal-library index is reached.
#include "agent/tools/tool.h"

#include <functional>

class ToolTable;

namespace base {

class BaseIndex;

// The refusal for an index that cannot be read now: a rebuild under way, an
// order that reads only the empty proposal library, or no index at all.
ToolResult baseNotReady(const BaseIndex *index);
// The object kinds of the chat's order: its name, object and display name.
QStringList orderObjectKinds(const ToolContext &context);
// At most n characters; a longer text ends in "…" at the n-th.
QString cutText(const QString &text, int n);

// Adds the three tools at their places; index gives the program's own index
// when the tools are built.
void addToolRows(ToolTable &table, const std::function<BaseIndex *()> &index);

} // namespace base

// search_base: variants of text by words and object kind, those for the
// order's kind of object first.
class SearchBaseTool : public Tool
{
public:
    explicit SearchBaseTool(base::BaseIndex *index) : m_index(index) {}
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;

private:
    base::BaseIndex *m_index;
};

// list_variants: the themes of the library, or the records of one theme file
// with its companion.
class ListVariantsTool : public Tool
{
public:
    explicit ListVariantsTool(base::BaseIndex *index) : m_index(index) {}
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;

private:
    base::BaseIndex *m_index;
};

// get_variant: one record by id, or one numbered section of it, in parts.
class GetVariantTool : public Tool
{
public:
    explicit GetVariantTool(base::BaseIndex *index) : m_index(index) {}
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;

private:
    base::BaseIndex *m_index;
};
