#pragma once
// The agent's invoice and cost tools: their common base with the order
// guard, the lookup of an attached file, the register's lock key, number
// reading and schema pieces, and the five register tools.
#include "agent/tools/tool.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

class ToolTable;

namespace fak {

// The order guard: the error result "Чатът не е към поръчка." when the
// context has no store or the store holds no order of the context's id;
// true when the call may go on.
[[nodiscard]] bool orderGuard(const ToolContext &context, ToolResult *refusal);
// The attached input that `file` names (id, name, name without case or
// extension, part of a name); false with a Bulgarian message in *error.
[[nodiscard]] bool findInvoiceFile(const ToolContext &context, const QString &file, QJsonObject *input,
                                   QString *error);
// "order/docId": the key the executor locks for a writing tool.
QString fakDocumentKey(const ToolContext &context, const QString &docId);
// A JSON number, or a text with a decimal comma or point and blanks between
// thousands; *out is written only on success.
[[nodiscard]] bool jsonNumber(const QJsonValue &value, double *out);
// The largest amount a document may hold, in its currency.
constexpr double kMaxAmount = 1e12;
// Empty for a document's amount entered as printed (without a sign, up to
// kMaxAmount); otherwise the refusal naming the field.
QString amountProblem(const QString &field, double amount);
// Empty for a line value up to kMaxAmount either way; otherwise the refusal.
QString lineValueProblem(double value);
// {"type": "string"}, with the description when one is given.
QJsonObject fakTextProperty(const QString &description = QString());
// {"type": ["number", "string"], "description": …}.
QJsonObject fakNumberProperty(const QString &description);

// Adds the invoice and cost tools to the program's tool table at their
// places (view_invoice 128 to check_distribution 135).
void addToolRows(ToolTable &table);

} // namespace fak

// The invoice and cost tools serve the skill section of general work.
class FakTool : public Tool
{
public:
    QString sections() const override;
};

// view_invoice: a page of an attached invoice as a picture, with the page's
// text for a PDF that has it.
class ViewInvoiceTool : public FakTool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

// add_invoices: enters new invoices or replaces entered ones; each invoice
// is checked on its own, the good ones are written in one version.
class AddInvoicesTool : public FakTool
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

// delete_invoices: removes invoices by key.
class DeleteInvoicesTool : public FakTool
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

// mark_not_invoices: records, or removes, the attached files and pages that
// are not invoices, each with its reason.
class MarkNotInvoicesTool : public FakTool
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

// check_invoices: the register's report, its errors and warnings, and the
// buttons that open the register and save its workbook.
class CheckInvoicesTool : public FakTool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};
