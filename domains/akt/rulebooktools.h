#pragma once
#include "domains/akt/naredbitool.h"

// pipsmr: the list of the PIPSMR books, a book's table of contents or an
// excerpt. Works without an order and writes nothing.
class PipsmrTool : public NaredbiTool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

// search_pipsmr: the search over the PIPSMR books.
class SearchPipsmrTool : public NaredbiTool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};
