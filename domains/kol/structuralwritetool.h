#pragma once
// The base of the tools that write the structural book: each locks the
// order's "kol" and shows its family's icon.
#include "domains/kol/measuring.h"
#include "domains/kol/toolfamily.h"

class StructuralWriteTool : public KolTool
{
public:
    QString writesDocument(const QJsonObject &input, const ToolContext &context) const override
    {
        Q_UNUSED(input);
        return kol::kolDocumentKey(context);
    }
    QString icon() const override { return kol::familyIcon(name()); }
};
