#pragma once
#include "agent/tools/tool.h"

// calculate: evaluates one arithmetic expression for the model (quantities,
// areas, prices, percentages) so that it does not compute in its head.
class CalculateTool : public Tool
{
public:
    // Deepest nesting of parentheses, signs, powers and calls accepted.
    static constexpr int MaxDepth = 200;

    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;

    // Evaluates the expression: + - * / ^, parentheses, sqrt, abs, round,
    // ceil, floor, min, max and pi; the decimal comma outside function
    // arguments. On failure leaves result alone and writes the first error's
    // Bulgarian phrase to error.
    static bool evaluate(const QString &expression, double *result, QString *error);
    // The answer's number form: an integer when within 1e-9 of one, else at
    // most six decimals without trailing zeros.
    static QString format(double value);
};
