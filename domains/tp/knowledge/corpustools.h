#pragma once
#include "agent/tools/tool.h"
#include "domains/tp/knowledge/variantselection.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <functional>

namespace base {
class BaseIndex;
}

namespace tp::varianti {

// The label of a variant in the technical-solutions index: "база: N", or
// "база: N (от папката)" for a variant of the library built from the
// attached folders; empty without an index or an id.
VariantLabel idLabel(const base::BaseIndex *index);

// A tool text for the model: whole up to 30 000 characters, else its first
// 30 000 and a line that points to the file.
QString zaModela(const QString &text);

// A list argument: the trimmed non-empty strings of an array, or one trimmed
// non-empty string.
QList<QString> spisak(const QJsonValue &value);

} // namespace tp::varianti

// select_variants: scores every ready variant of the order's libraries for
// each requirement and sub-point, writes izbor.md and returns the report.
class SelectVariantsTool : public Tool
{
public:
    // index may be null; techRoot gives the technical-solutions folder.
    SelectVariantsTool(base::BaseIndex *index, std::function<QString()> techRoot);
    ~SelectVariantsTool() override;

    QString name() const override;
    QString sections() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;

private:
    base::BaseIndex *m_index;
    std::function<QString()> m_techRoot;
};

// own_development: every variant of one earlier proposal, by the words of its
// source line.
class OwnDevelopmentTool : public Tool
{
public:
    OwnDevelopmentTool(base::BaseIndex *index, std::function<QString()> techRoot);
    ~OwnDevelopmentTool() override;

    QString name() const override;
    QString sections() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;

private:
    base::BaseIndex *m_index;
    std::function<QString()> m_techRoot;
};
