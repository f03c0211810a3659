#pragma once
// The architecture book's tools: the report and check (check_architecture),
// which only reads and, with a book free of errors, offers the buttons that
// open the book and save it for Zamrik; and the tools that record markups on
// calibrated sheets (add_arch_items) and change them by number
// (edit_arch_items), each call writing all of its items or none.
#include "domains/kol/books.h"
#include "domains/kol/toolfamily.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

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

namespace kol {

// "<order>/kola", the document the architecture item tools write.
QString arhDocumentKey(const ToolContext &context);
// The seventeen properties of one item in the tools' input.
QJsonObject arhItemProperties();
// When the object has the key, *out becomes its text value (empty for a
// value that is not a string), trimmed; false when the key is absent.
bool readTrimmedString(const QJsonObject &object, const QString &key, QString *out);
// Reads the properties the object has into *item, the geometry last;
// `structuralSheets` only tell a structural sheet id from an unknown one.
// False with *error at the first fault.
[[nodiscard]] bool readArhItem(const QJsonObject &object, const ToolContext &context,
                               const ArhBook &book, const QList<Sheet> &structuralSheets,
                               ArhItem *item, bool geometryRequired, QString *error);
// "№ 3 Зидария 25 см (Спалня, 1 етаж, А1, стена): …" with the computed quantity.
QString arhItemLine(const ArhItem &item, const ArhBook &book);
// "Нищо не е записано:" with the entry errors and then the check's errors.
ToolResult arhFailResult(const QStringList &errors, const Issues &issues);

} // namespace kol

class AddArhItemsTool : public KolTool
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

class EditArhItemsTool : public KolTool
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
