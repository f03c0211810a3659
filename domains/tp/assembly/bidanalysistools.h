#pragma once
#include "agent/tools/tool.h"

// classify_tp_files: the agent says what each file uploaded to the order is,
// proving the kind with a verbatim quote from the file's extracted text; the
// accepted kinds are recorded in the analysis document "tp/analiz".
class ClassifyTpFilesTool : public Tool
{
public:
    QString name() const override;
    QString sections() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString writesDocument(const QJsonObject &input, const ToolContext &context) const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

// write_tp_analysis: records one analysis of a finished bid in "tp/analiz",
// numbering its findings and replacing the earlier recording of the same
// analysis whole; once every needed analysis stands, the chat offers to open
// the analysis and to save it in Word.
class WriteTpAnalysisTool : public Tool
{
public:
    QString name() const override;
    QString sections() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString writesDocument(const QJsonObject &input, const ToolContext &context) const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};
