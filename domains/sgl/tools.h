#pragma once
// The montage tools: write_montage stores a montage after inspecting it and
// building its PDF, view_montage lists the order's montages or shows one
// sheet or clip as it prints, delete_montage removes one by name.
#include "agent/tools/tool.h"

class ToolTable;

// The common base: the montage section and the order guard.
class SglobkaTool : public Tool
{
public:
    QString sections() const override;

protected:
    // Whether the call's chat belongs to an order the store holds.
    [[nodiscard]] static bool hasOrder(const ToolContext &context);
    // The failure of a call from a chat without an order.
    [[nodiscard]] static ToolResult noOrder();
};

class WriteMontageTool : public SglobkaTool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString writesDocument(const QJsonObject &input, const ToolContext &context) const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

class ViewMontageTool : public SglobkaTool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

class DeleteMontageTool : public SglobkaTool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString writesDocument(const QJsonObject &input, const ToolContext &context) const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

namespace sgl {

// "%1 %2" with the singular word for exactly 1, else the plural.
[[nodiscard]] QString countPhrase(qsizetype n, const QString &singular, const QString &plural);

// The errors of a refused montage listed in its message.
constexpr int kListedErrors = 40;

// Adds the three montage tools to the program's tool table at their places.
void addToolRows(ToolTable &table);

} // namespace sgl
