#pragma once
// The tools that write the timber book: markups recorded on calibrated
// sheets (add_timber_items), changed by number (edit_timber_items), and the
// take-off's scope (set_timber_scope). The item tools write all of a call's
// entries or none and answer with each markup and its computed quantity.
#include "domains/kol/books.h"
#include "domains/kol/toolfamily.h"

#include <QJsonObject>
#include <QList>
#include <QPolygonF>
#include <QString>
#include <QStringList>

namespace kol {

// "<order>/kold", the document the timber tools write.
QString woodDocumentKey(const ToolContext &context);
// The 21 properties of one item in the tools' input.
QJsonObject woodItemProperties();
// Reads the properties the object has into *item, the geometry last and the
// support after it; `otherSheets` (of the structural, architecture and steel
// books) only tell another part's sheet id from an unknown one. False with
// *error at the first fault.
[[nodiscard]] bool readWoodItem(const QJsonObject &object, const ToolContext &context,
                                const WoodBook &book, const QList<Sheet> &otherSheets,
                                WoodItem *item, bool geometryRequired, QString *error);
// Turns a closed outline so that its side lying along the support, closest
// to it, comes first; direction and points stay. Outlines of fewer than three
// points stay as they are. False with *error unless the support is two
// distinct points.
[[nodiscard]] bool alignToSupport(QPolygonF &outline, const QPolygonF &support, QString *error);
// "№ 4 Ребра 8/14 (скат 1, покрив, Д1; през стъпка, 8×14 cm, през 0,6 m
// перпендикулярно): …" with the computed quantity.
QString woodItemLine(const WoodItem &item, const WoodBook &book);
// "Нищо не е записано:" with the entry errors and then the check's errors.
ToolResult woodFailResult(const QStringList &errors, const Issues &issues);

} // namespace kol

class AddWoodItemsTool : public WoodTool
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

class EditWoodItemsTool : public WoodTool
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

class SetWoodScopeTool : public WoodTool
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
