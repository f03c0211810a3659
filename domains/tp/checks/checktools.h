#pragma once
#include "agent/tools/tool.h"
#include "domains/tp/checks/checkreport.h"
#include "domains/tp/checks/corrections.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// The agent's two checks of the technical proposal: run_check over the
// whole proposal and check_chapter over one chapter.

namespace tp {

// What run_check knows of the order beside the report.
struct RunCheckFacts
{
    bool barzo = false;             // the fast variant
    bool zadalzhitelnaBaza = false; // material must come from the base
    QList<PopravkiGlava> glavi;     // the corrections per document (fast variant)
    int baseChars = 0;              // characters copied from the base into the chapters
    QString importedDocx;           // the imported DOCX checked in place, relative to the order
                                    // folder; empty when the draft was assembled
};

struct RunCheckAnswer
{
    QString text;
    QString detail;
    QStringList lines; // the first error entries, for the step card
};

// The answer of run_check for a report.
[[nodiscard]] RunCheckAnswer runCheckAnswer(const CheckReport &report, const RunCheckFacts &facts);

// The content of "документи/тп/popravki.md".
[[nodiscard]] QString popravkiFail(const QList<PopravkiGlava> &glavi);

} // namespace tp

// run_check: the whole check before assembly, with the draft document
// assembled and checked, recorded in the order.
class RunCheckTool : public Tool
{
public:
    // Unset providers give no folders and no template.
    RunCheckTool(std::function<QStringList()> imageRoots, std::function<QByteArray()> wordTemplate);

    QString name() const override;
    QString sections() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;

private:
    std::function<QStringList()> m_imageRoots;
    std::function<QByteArray()> m_wordTemplate;
};

// check_chapter: the control of one chapter with its findings.
class CheckChapterTool : public Tool
{
public:
    QString name() const override;
    QString sections() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};
