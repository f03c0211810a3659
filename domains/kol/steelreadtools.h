#pragma once
// The steel tools that only read: how the catalogue reads given labels and
// which of its profiles begin with a text (steel_profiles), the labels of a
// calibrated steel sheet that no markup of the same profile covers
// (find_steel_labels), and the steel report with the buttons that save the
// quantities when the book has no errors (check_steel).
#include "domains/kol/toolfamily.h"

#include <QJsonObject>
#include <QString>

#define ZMO_STEEL_READ_TOOL(Class)                                                               \
    class Class : public WoodTool                                                                \
    {                                                                                            \
    public:                                                                                      \
        QString name() const override;                                                           \
        QString description() const override;                                                    \
        QJsonObject schema() const override;                                                     \
        QString icon() const override;                                                           \
        QString title(const QJsonObject &input) const override;                                  \
        ToolResult run(const QJsonObject &input, const ToolContext &context) override;           \
    };

ZMO_STEEL_READ_TOOL(ResolveSteelProfilesTool)
ZMO_STEEL_READ_TOOL(FindSteelLabelsTool)
ZMO_STEEL_READ_TOOL(CheckSteelTool)

#undef ZMO_STEEL_READ_TOOL
