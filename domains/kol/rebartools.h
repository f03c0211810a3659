#pragma once
// The tools that record rebar call-outs as notes of the structural book
// (add_rebar), change them (edit_rebar), remove them (delete_rebar) and give
// their positions bar shapes (set_rebar_shapes).
#include "domains/kol/rebar.h"
#include "domains/kol/structuralwritetool.h"

#include <QJsonObject>
#include <QString>

namespace kol {

// "№ 1 (Греда Г2 × 3): „3N12 L=300“ → 3x3N12x300 · 9 пръти · 27 m · 23,98 kg".
QString rebarNoteLine(const Rebar &note);
// The properties of one note in add_rebar's input; edit_rebar takes them
// without file, page and drawing.
QJsonObject rebarItemProperties();

} // namespace kol

class AddRebarTool : public StructuralWriteTool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

class EditRebarTool : public StructuralWriteTool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

class DeleteRebarTool : public StructuralWriteTool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

class SetRebarShapesTool : public StructuralWriteTool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};
