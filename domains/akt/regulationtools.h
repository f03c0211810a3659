#pragma once
#include "domains/akt/naredbitool.h"

// regulation: the table of contents of Ordinance No. 3 or the verbatim
// excerpt for a reference. Works without an order and writes nothing.
class RegulationTool : public NaredbiTool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

// search_regulation: the lines of Ordinance No. 3 that hold a phrase or
// all its words.
class SearchRegulationTool : public NaredbiTool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};
