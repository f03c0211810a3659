#pragma once
#include "agent/tools/tool.h"

#include <QByteArray>
#include <QStringList>

#include <functional>

// assemble_preview: assembles the order's proposal as the user's Word export
// does and writes the result as a draft into the order's own folder
// ("документи/тп/izhod/tp-chernova.docx"), reporting its counts.
class AssemblePreviewTool : public Tool
{
public:
    using TemplateSource = std::function<QByteArray()>;
    using ImageRootsSource = std::function<QStringList()>;
    // Either may be empty: no template bytes, no extra roots.
    AssemblePreviewTool(TemplateSource templateSource, ImageRootsSource imageRootsSource);

    QString name() const override;
    QString sections() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;

private:
    TemplateSource m_templateSource;
    ImageRootsSource m_imageRootsSource;
};

namespace tp {
// The draft's path under the order's folder.
inline constexpr char16_t kDraftRelPath[] = u"/документи/тп/izhod/tp-chernova.docx";
} // namespace tp
