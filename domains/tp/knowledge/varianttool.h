#pragma once
#include "agent/tools/tool.h"

// choose_tp_variant: the program asks the user by which variant the technical
// proposal is made and stores the answer as "Вид на ТП" in the order's
// parameters. The agent never chooses the variant itself.
class ChooseTpVariantTool : public Tool
{
public:
    // The labels of the question's two answers, in the order offered.
    static QString optionA(); // "Вариант А"
    static QString optionB(); // "Вариант Б"

    QString name() const override;
    QString sections() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
    QString onAnswer(const QJsonObject &input, const QString &answer,
                     const ToolContext &context) override;
};
