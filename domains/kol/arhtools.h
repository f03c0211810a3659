#pragma once
// The report tool of the architecture book (check_architecture): totals by
// group and kind, the book check and the sheets that carry no markups. It
// only reads; with a book free of errors it offers the buttons that open the
// book and save it for Zamrik.
#include "domains/kol/toolfamily.h"

class CheckArchitectureTool : public KolTool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};
