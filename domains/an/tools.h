#pragma once
#include "agent/tools/tool.h"

#include <QStringList>

class ToolTable;

// kss_positions: the bill's positions for which analyses are made, with
// their targets and whether each has an analysis.
class KssPositionsTool : public Tool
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

// write_analyses: merges the model's changes into the analyses book,
// reconciles to the targets and stores the book.
class WriteAnalysesTool : public Tool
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

// check_analyses: the coverage report of the analyses book.
class CheckAnalysesTool : public Tool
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

namespace an {

// The chat actions of a finished book: open it, save it as a workbook or as
// a Zamrik file.
[[nodiscard]] QStringList analysesSaveActions();

// Adds the analyses tools to the program's tool table at their places.
void addToolRows(ToolTable &table);

} // namespace an
