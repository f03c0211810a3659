#pragma once
// The drawing-reading tools: the list of the order's drawings, the picture
// of a page or region, its words and lines, the contour around a point, the
// openings in walls, measuring and sheet calibration.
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

// drawing_text: the words of a page or region with their boxes, filtered by
// a substring or a regular expression.
class DrawingTextTool : public DrawingReadTool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

// drawing_lines: the vector lines of a region, longest first.
class DrawingLinesTool : public DrawingReadTool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

// detect_region: the closed contour around a point, kept in the region store
// under a new id.
class DetectRegionTool : public KolSharedTool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

// find_openings: the doors and windows in the walls of a region with their
// sizes and the size labels written beside them.
class FindOpeningsTool : public KolTool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

// measure_drawing: lengths, total and area of a polyline, writing nothing.
class MeasureDrawingTool : public KolSharedTool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

// calibrate_sheet: makes a page a calibrated sheet of a quantity book, or
// calibrates its sheet again.
class CalibrateSheetTool : public KolSharedTool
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
