#pragma once
// detail_materials: the catalogue of materials and ready-made blocks for the
// model before it writes a drawing; an overview without arguments, matching
// materials for words or a category. It only reads and needs no order.
#include "domains/det/tool.h"

class DetailMaterialsTool : public ChertezhTool
{
public:
    QString name() const override { return QStringLiteral("detail_materials"); }
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override { return QStringLiteral("texture"); }
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};
