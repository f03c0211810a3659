#pragma once
#include "agent/ordertools/ordertools.h"
#include "agent/tools/tool.h"

#include <QStringList>

// read_input: the extracted text of one input, in numbered parts of about
// 12 000 characters.
class ReadInputTool : public Tool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;

    // Cuts a text into the parts the tool shows: at most 12 000 characters,
    // ended after the last line break when that lies past the first 6 000.
    static QStringList parts(const QString &text);
};

// read_document: one of the order's documents with its current version; a
// proposal chapter with its table of contents, or only one of its sections.
class ReadDocumentTool : public Tool
{
public:
    explicit ReadDocumentTool(decltype(ordertools::ProposalReading::chapter) chapter);

    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;

private:
    decltype(ordertools::ProposalReading::chapter) m_chapter;
};
