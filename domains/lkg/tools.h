#pragma once
#include "agent/tools/tool.h"

class ToolTable;

// lkg_build: assembles the order's schedule from its bill of quantities,
// analyses and engineering estimate, plans it to the term and stores it.
class LkgBuildTool : public Tool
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

// lkg_edit: changes, inserts and removes rows and parameters of the
// schedule, replans and stores it only when the whole call succeeds.
class LkgEditTool : public Tool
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

// lkg_check: the report on the order's schedule, with the save buttons
// when it is clean.
class LkgCheckTool : public Tool
{
public:
    QString name() const override;
    QString sections() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

// lkg_method: one of the method texts on scheduling that the program carries.
class LkgMethodTool : public Tool
{
public:
    QString name() const override;
    QString sections() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

namespace lkg {

// The file of a method text under ":/grafici/" by its razdel; empty for an
// unknown one.
[[nodiscard]] QString methodFile(const QString &razdel);

// Adds the schedule tools to the program's tool table at their places.
void addToolRows(ToolTable &table);

} // namespace lkg
