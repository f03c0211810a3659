#pragma once
#include "agent/tools/tool.h"

#include <QString>

#include <functional>
#include <memory>

class OrderStore;

namespace tp {

// Opens the order's unit-price analyses for the card texts written on this
// thread while the returned handle lives (the analyses library sits above
// this one, so the composition root supplies it); empty: cards without them.
using CardAnalysesOpener = std::function<std::shared_ptr<void>(const OrderStore *, const QString &)>;

} // namespace tp

// insert_block: one block into a chapter section or after an excerpt — own
// text, a copied (or copied and retold) source, the technology cards of bill
// positions, the skeletons of a schedule group, or a generated table.
class InsertBlockTool : public Tool
{
public:
    explicit InsertBlockTool(tp::CardAnalysesOpener analyses = {});
    QString name() const override;
    QString sections() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString writesDocument(const QJsonObject &input, const ToolContext &context) const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;

private:
    tp::CardAnalysesOpener m_analyses;
};

// fill_position: the parts of one technology card, activity block or older
// position block, from own text or copied sources.
class FillPositionTool : public Tool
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
