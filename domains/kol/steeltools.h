#pragma once
// The tools that write the steel book: markups recorded on calibrated
// sheets (add_steel_items), changed, removed and copied by number
// (edit_, delete_, copy_steel_items), the take-off's scope with the
// requirements of the drawing notes (set_steel_scope) and the counts of the
// assembly marks (set_steel_marks). Every call writes all of its entries or
// none.
#include "domains/kol/books.h"
#include "domains/kol/toolfamily.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace kol {

// "<order>/kolm", the document the steel tools write.
QString steelDocumentKey(const ToolContext &context);
// The 22 properties of one item in the tools' input.
QJsonObject steelItemProperties();
// The sheets of the order's structural, architecture and timber books.
QList<Sheet> otherPartSheets(const ToolContext &context);
// Reads the properties the object has into *item, which holds what absent
// keys keep: the texts, the sheet, the method and the series fields, then
// the geometry and the support. Lengths and steps the book's text cannot
// hold are refused. False with *error at the first fault.
[[nodiscard]] bool readSteelItem(const QJsonObject &object, const ToolContext &context,
                                 const SteelBook &book, const QList<Sheet> &otherSheets,
                                 SteelItem *item, bool geometryRequired, QString *error);
// "№ 5 Колона (ос 2/А, +0,00, М1; профил; HEA 200 S235, марка К1): …" with
// the computed quantity.
QString steelItemLine(const SteelItem &item, const SteelBook &book);
// Sheets without vector lines, and drawn markups that lie on none of their
// sheet's lines; `nos` empty means every markup.
QStringList steelPlacementWarnings(const ToolContext &context, const SteelBook &book,
                                   const QList<int> &nos);
// "Нищо не е записано:" with the entry errors and then the check's errors.
ToolResult nothingWrittenResult(const QStringList &errors, const Issues &issues);

} // namespace kol

#define ZMO_STEEL_TOOL(Class)                                                                    \
    class Class : public WoodTool                                                                \
    {                                                                                            \
    public:                                                                                      \
        QString name() const override;                                                           \
        QString description() const override;                                                    \
        QJsonObject schema() const override;                                                     \
        QString writesDocument(const QJsonObject &input,                                         \
                               const ToolContext &context) const override;                       \
        QString icon() const override;                                                           \
        QString title(const QJsonObject &input) const override;                                  \
        ToolResult run(const QJsonObject &input, const ToolContext &context) override;           \
    };

ZMO_STEEL_TOOL(AddSteelItemsTool)
ZMO_STEEL_TOOL(EditSteelItemsTool)
ZMO_STEEL_TOOL(DeleteSteelItemsTool)
ZMO_STEEL_TOOL(CopySteelItemsTool)
ZMO_STEEL_TOOL(SetSteelScopeTool)
ZMO_STEEL_TOOL(SetSteelMarksTool)

#undef ZMO_STEEL_TOOL
