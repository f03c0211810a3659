#pragma once
// The first drawing-reading tools: the list of the order's drawings and the
// picture of a page or region.
#include "domains/kol/toolfamily.h"

// list_drawings: the order's PDFs with their pages, scales and largest
// lettering, and the calibrated sheets.
class ListDrawingsTool : public DrawingReadTool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

// view_drawing: a picture of a page or region with rulers, a grid and the
// outlined take-off items.
class ViewDrawingTool : public DrawingReadTool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};
