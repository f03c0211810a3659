#pragma once
// The agent's drawing tools: write a whole drawing text and look at the
// result, look at a stored drawing or a part of its sheet, check all the
// order's drawings, delete one; look at an attached sketch photo or scanned
// page; make the PDF of an as-built drawing and put it among the inputs.
#include "domains/det/tool.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

namespace det {

struct Document;

// "Детайл", "Скица" or "Екзекутив" by the drawing's kind.
QString kindWord(const Document &document);
// "лист W × H mm · id „title“ М 1:scale, …" with the drawn views listed.
QString drawingSummary(const Document &document);
// "Чертежът е с грешки:" with at most 40 of them, then how many more.
QString errorsMessage(const QStringList &errors);
// PNG bytes of the picture, colours kept; empty for a null picture.
QByteArray pngBytes(const QImage &image);

} // namespace det

class WriteDrawingTool : public ChertezhTool
{
public:
    QString name() const override { return QStringLiteral("write_drawing"); }
    QString description() const override;
    QJsonObject schema() const override;
    QString writesDocument(const QJsonObject &input, const ToolContext &context) const override;
    QString icon() const override { return QStringLiteral("architecture"); }
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

class ViewOwnDrawingTool : public ChertezhTool
{
public:
    QString name() const override { return QStringLiteral("view_own_drawing"); }
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override { return QStringLiteral("visibility"); }
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

class CheckDrawingsTool : public ChertezhTool
{
public:
    QString name() const override { return QStringLiteral("check_drawings"); }
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override { return QStringLiteral("fact_check"); }
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

class DeleteDrawingTool : public ChertezhTool
{
public:
    QString name() const override { return QStringLiteral("delete_drawing"); }
    QString description() const override;
    QJsonObject schema() const override;
    QString writesDocument(const QJsonObject &input, const ToolContext &context) const override;
    QString icon() const override { return QStringLiteral("delete"); }
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

class ViewSketchPhotoTool : public ChertezhTool
{
public:
    QString name() const override { return QStringLiteral("view_sketch_photo"); }
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override { return QStringLiteral("photo_camera"); }
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

class MakeExecutiveTool : public ChertezhTool
{
public:
    QString name() const override { return QStringLiteral("make_executive"); }
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override { return QStringLiteral("picture_as_pdf"); }
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};
