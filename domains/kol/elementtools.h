#pragma once
// The tools that outline structural elements on calibrated sheets
// (add_elements), change them (edit_elements) and remove them
// (delete_elements), with what their answers and schemas share.
#include "domains/kol/books.h"
#include "domains/kol/structuralwritetool.h"

#include <QJsonObject>
#include <QString>

namespace kol {

// "Колона К1 (+0,00, Л1): 30 × 40 cm, h = 2,8 m → площ …, обем …, обрамчване …".
QString elementLine(const Element &element, const Book &book);
// kind, level, id and step: how a tool names one element.
QJsonObject elementKeyProperties();
// The first element of the item's kind, level and designation (and step,
// for footings); -1 with *error when there is none.
int findElement(const Book &book, const QJsonObject &item, QString *error);

} // namespace kol

class AddElementsTool : public StructuralWriteTool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

class EditElementsTool : public StructuralWriteTool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

class DeleteElementsTool : public StructuralWriteTool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};
